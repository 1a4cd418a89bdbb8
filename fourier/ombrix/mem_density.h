#pragma once
// The density map read from a maximum-entropy density file in place of the
// Fourier map.  The file's grid usually covers a fraction of the cell: the map
// is then enlarged to the whole cell and the points the file does not hold are
// filled from the symmetry images of the points it does.
//
// File: record 1 any text; record 2 the grid points nx, ny, nz (columns 1-4,
// 5-8, 9-12); records 3 to 5 the lower and upper limits along x, y and z
// (columns 1-6 and 7-12); record 6 any text; then the nx ny nz values, x
// fastest, eight to a record in fields of 10 columns.  A real without a
// decimal point has three implied decimals.
#include "fourier/ombrix/fourier_job.h"

namespace fourier::ombrix {

// Reads the job's mem_file into the map.  The file's first point lies at its
// lower limits; along an axis whose extent (upper - lower limit) is below 1
// the map takes nint(1 / extent) times the file's points.  A damaged file or
// impossible limits end the step with a message naming the file and record.
void Read_MEM_Density(Ombrix_Run& run);

}  // namespace fourier::ombrix
