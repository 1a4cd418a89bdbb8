#pragma once
// The second step of a run: the checks of the job, the atom file, the
// atoms' occupancies, the reflection file read into the reflection table by
// the job's column map, the range of sin(theta)/lambda and the grid.
//
// Reflection file: one reflection per line, at least 5 numbers, the columns
// by the `form` directive (default h k l fo fc phase); "!" or "#" in the
// first column starts a comment; up to three short heading lines are
// skipped; 0 0 0 ends the list, and so does a line holding "Phase" after the
// fifth line (the next phase of a file of several phases).
#include "fourier/ombrix/fourier_job.h"

namespace fourier::ombrix {

void Read_Reflections_And_Atoms(Ombrix_Run& run);

// The largest |index| along each axis over the held reflections and all
// their symmetry equivalents (the grid must hold every equivalent index).
Vec3I Equivalent_Index_Bounds(const Fourier_Reflections& refl, const orbelin::symmetry::Spg_Record& spg);

// The grid of the job: about one point every 0.25 angstrom, at least
// 2 h + 1 points, raised to powers of two from 8; a given grid that cannot
// hold the indices is replaced (with a warning).  False, with the run's
// error, when the grid exceeds the capacities.
bool Set_Grid(Ombrix_Run& run, const Vec3I& bounds);

}  // namespace fourier::ombrix
