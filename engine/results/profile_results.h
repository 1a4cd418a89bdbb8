#pragma once
// The profile parameters of a phase in a pattern after a least-squares
// cycle: their shifts (with the box limits and the repairs of values that
// left their physical range), the propagation vectors, the cell derived from
// the refined metric with its standard deviations and the volume, and the
// report of the profile parameters.
#include <array>

#include "engine/run/run_context.h"

namespace engine::results {

// Applies the shifts of the profile slots and propagation vectors of the
// phase in the pattern, refreshes its cell and writes its profile results
// (listing under `listing`, summary and .rpa under `summary`).  count is the
// cycle's out-of-limits count.
void Write_Profile_Results(run::Run_Context& rc, int pattern, int phase, int& count, bool listing,
                           bool summary);

// The cell volume V = a b c sqrt(1 - cos^2 al - cos^2 be - cos^2 ga + 2 cos
// al cos be cos ga) of the cell (a, b, c, angles in degrees) and its
// variance from the covariance `cov` of the reciprocal-metric coefficients
// A, B, C, D, E, F (1/d^2 = A h^2 + B k^2 + C l^2 + D kl + E hl + F hk):
// V = det(G*)^(-1/2), so dV/dA = -V a^2 / 2, dV/dD = -V b c cos al / 2 and
// likewise; the variance is g' cov g with every correlation.
struct Volume_Result {
  double V = 0.0, Variance = 0.0;
};
Volume_Result Cell_Volume_Variance(const std::array<double, 6>& cell,
                                   const std::array<std::array<double, 6>, 6>& cov);

}  // namespace engine::results
