#pragma once
// Ombrix's listing (.fout): the start banner, the sections of the run
// (files, cell, space group, transform, atoms, peaks, atoms in the cell,
// structure factors read, distances between atoms and peaks) and the
// end-of-run block.
#include <ostream>

#include "fourier/ombrix/fourier_job.h"

namespace fourier::ombrix {

// The names of the synthesis types 1 to 7, 15 characters each.
std::string_view Synthesis_Name(int type);

void Write_Banner(const Ombrix_Run& run, std::ostream& out);
void Write_End_Of_Run(const Ombrix_Run& run, std::ostream& out);

// The body of the listing; prepares the display title first.
void Write_Listing(Ombrix_Run& run, std::ostream& out);

// The lines of the section "FFT Information".
void Write_FFT_Summary(const Ombrix_Run& run, std::ostream& out);

}  // namespace fourier::ombrix
