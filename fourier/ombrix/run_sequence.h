#pragma once
// The run of Ombrix: the command line, then the steps in their fixed order
// (files, input file, reflections and atoms, density, peaks, listing, binary
// map), each only while no earlier step failed; the VTK, PDB and grid
// exports of a map that was made; the release of the work storage, the
// end-of-run block and the closing of the files.
#include <istream>
#include <ostream>
#include <span>
#include <string>

#include "fourier/ombrix/fourier_job.h"

namespace fourier::ombrix {

// Runs the program on its arguments; returns the exit code, 0 when the run
// ended "Fourier Program finished OK", 1 when it ended in error.
int Ombrix_Main(Ombrix_Run& run, std::span<const std::string> args);

// stem.vts, stem.pdb and stem.pgrid of the map, the cell, the space group
// and the atoms, as result files of the run; nothing for a blank stem.
void Write_Exports(Ombrix_Run& run);

// Puts the result files in place together after a run without error (a
// failure names the file and the system's reason); after a failed run they
// are dropped and the earlier files stay.
void Put_Results_In_Place(Ombrix_Run& run);

// Gives back the map and the peak list.
void Release_Map_Storage(Ombrix_Run& run);

// Closes the run's files that are still open, the listing last (a listing
// that cannot be written is reported on the screen and fails the run).
void Close_Run_Files(Ombrix_Run& run);

}  // namespace fourier::ombrix
