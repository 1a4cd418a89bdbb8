#pragma once
// The frames of a magnetic structure in the multi-frame structure file of
// an annealing search (.snl, Ls2 6): once per phase a symmetry header (the
// number of copies and the operators' texts), then per frame every
// distinct symmetry copy of every magnetic atom as an "ATOM " line and the
// Fourier component of its moment on a "Sk_j " line, in the keyword form
// the structure viewer reads.
#include <array>
#include <iosfwd>

#include "engine/run/run_context.h"

namespace engine::search {

// Appends one frame of phase p (atoms first + 1 .. first + Nat) to out; the
// header goes before the first frame of the phase in the run.  An atom is
// magnetic when it has a magnetic set (Mag above 0).
void Write_Magnetic_Structure(run::Run_Context& rc, int p, int first, std::ostream& out);

// The components along the cell axes of a moment of magnitude M with
// spherical angles phi, theta (degrees) in a cell of angle gamma (degrees).
std::array<float, 3> Cell_Metric_A(float M, float phi, float theta, float gamma);

}  // namespace engine::search
