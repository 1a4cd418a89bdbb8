#pragma once
// The direct cell of a phase and its standard deviations from the refined
// metric coefficients A..F (PAR 6..11) and their covariance in the inverted
// normal matrix.
#include <array>

#include "engine/run/run_context.h"

namespace engine::profile {

using Cell_Covariance = std::array<std::array<float, 6>, 6>;

// Fills cell with a, b, c, alpha, beta, gamma of the phase in pattern p and
// covariance with the coefficients' covariance V(i, j) = m_i m_j RJAC(c_i,
// c_j), its diagonal replaced by the six standard deviations.  Returns false
// when the coefficients are degenerate (4 det of the reciprocal metric, or a
// cofactor product of an angle, is 0): the cell is then undefined, cell and
// covariance are zero and a line naming the phase goes to the listing.
bool Covariance_Sigma(run::Run_Context& rc, int p, Cell_Covariance& covariance,
                      std::array<float, 6>& cell, int phase);

}  // namespace engine::profile
