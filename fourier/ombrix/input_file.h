#pragma once
// The Fourier input file: one directive per line, matched on its first four
// letters without regard to case (titl, cell, f000, spgr, atom, four, tran,
// refl, grid, form, file, scan, list, end); "!" starts a comment line.  The
// first error ends the reading with its message on the listing and the run's
// error flag.
#include "fourier/ombrix/fourier_job.h"

namespace fourier::ombrix {

// Reads the open input file into the job; afterwards every atom gets the
// multiplicity of its site, and an atom without an occupancy the ratio of
// that multiplicity to the general one.
void Read_Input_Control_File(Ombrix_Run& run);

// The title of a titl line without text.
inline constexpr std::string_view Default_Title = " !****  Fourier Maps Calculations Program ****!";

}  // namespace fourier::ombrix
