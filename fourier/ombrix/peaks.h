#pragma once
// The peak search of the finished map and the peaks file (.pks).
#include <ostream>

#include "fourier/ombrix/fourier_job.h"

namespace fourier::ombrix {

// Searches up to peaks_wanted maxima of |rho| in the asymmetric unit (holes
// of a difference map keep their negative density), gives each the
// occupancy of its site, and writes the peak table to the peaks file;
// peaks_wanted becomes the number found.
void Search_Map_Peaks(Ombrix_Run& run);

// "Number of Peaks = n", the column heads and one line per peak:
// "Pk_i" right-justified in 11 columns, then x, y, z, occupancy and density
// as F10.4.
void Write_Peak_Table(const Ombrix_Run& run, std::ostream& out);

}  // namespace fourier::ombrix
