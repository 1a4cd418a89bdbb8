#pragma once
// The low-pass filter of a profile, which the Fourier-filtered background
// (Nba -2) applies to the residual of every cycle: a padded real Fourier
// transform, a parabolic window on its coefficients and the inverse
// transform, in place.
#include <span>

#include "engine/run/run_context.h"

namespace engine::refine {

// The padded length of the filter of n values with window pts: the smallest
// power of two, at least 2, not below int(n + 2 pts).
int Fourier_Filter_Length(int n, float pts);

// Low-pass filters y in place: positions n+1 .. e are set to 0, the first
// e/2 values transformed, the coefficients windowed by
// max(0, (1 - k^2 (pts/e)^2) / (e/2)) (zero from the first that falls to
// 1e-8), and transformed back without further scaling, so an unwindowed
// spectrum returns half the input.  An e beyond the capacity (or the array)
// stops the run with "=> Too many points for Fourier filtering!".
void Fourier_Filter(run::Run_Context& rc, std::span<float> y, int n, float pts, int capacity);

}  // namespace engine::refine
