#pragma once
// The principal axes of an atom's displacement tensor for the listing of
// the final cycle: the eigenvalues of U (A^2) with their Cartesian
// eigenvectors, Uequiv and Bequiv, and for a positive definite U the r.m.s.
// displacements with the angles of each axis to a, b and c.  The betas are
// given times 1e4 as the summary lists them (b11 b22 b33 b12 b13 b23), and
// U = C (beta / 2 pi^2) C' with C the phase's fractional-to-Cartesian matrix.
#include <array>
#include <iosfwd>

#include "engine/run/run_context.h"
#include "orbelin/crystal/cell.h"

namespace engine::results {

void Write_U_Eigen_Analysis(std::ostream& out, const orbelin::crystal::Cell_Type& cell,
                            const std::array<float, 6>& betas_1e4);
// To the run's listing, with the cell of the phase.
void Write_U_Eigen_Analysis(run::Run_Context& rc, int phase, const std::array<float, 6>& betas_1e4);

}  // namespace engine::results
