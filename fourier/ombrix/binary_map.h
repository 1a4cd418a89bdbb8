#pragma once
// The binary map file of a run (the layout of orbelin/geometry/map_file.h):
// the job, the map and, after a peak search, the peaks merged with the atoms.
#include "fourier/ombrix/fourier_job.h"
#include "orbelin/geometry/map_file.h"

namespace fourier::ombrix {

// The record of the file as the run holds it (the density is not copied).
orbelin::geometry::Map_File_Record Map_Record(const Ombrix_Run& run);

// Writes the job's binary_file, replacing an existing file.
void Write_Binary_Map(Ombrix_Run& run);

}  // namespace fourier::ombrix
