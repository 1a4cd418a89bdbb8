#pragma once
// The background of a profile pattern: its value at a point (the stored
// background, or for a background read from a file that curve resampled at
// a corrected abscissa and scaled by the background coefficients c1..c4),
// the refresh of the refined background models at the start of a cycle, and
// the Fourier-filtered background.  The background coefficients 1..24 of a
// pattern are its pattern slots 14..37.
#include <array>
#include <vector>

#include "engine/run/run_context.h"

namespace engine::refine {

// The additional background profiles of each pattern (MORE 2 or 3), filled
// by the run set-up: profile k of pattern n, point i at
// rc.State<Background_Profiles>().Profiles[n - 1][k - 1][i - 1].  Their
// coefficients are pattern slots 291..300.
struct Background_Profiles {
  std::vector<std::vector<std::vector<float>>> Profiles;
};

// Whether the pattern's background is read from a file (Nba 1 given
// positive): then Background_At_Point resamples it.
bool File_Background(const model::Pattern_Record& p);

// The background at point i (1..NPTS) of pattern n.
float Background_At_Point(const run::Run_Context& rc, int i, int n);

// The same with its derivatives by c1..c4 (all 0 but a file background's).
float Background_At_Point(const run::Run_Context& rc, int i, int n, std::array<float, 4>& derivs);

// Whether the cycle refreshes the pattern's background: polynomial (Nba 0),
// the models given as -1, -3, -4, -5, or refined node heights.
bool Background_Refresh_Flag(const model::Pattern_Record& p);

// The polynomial background at the abscissae x[0 .. npts): with xc =
// max(x, 0.1) and u = xc / bkpos - 1 (0 when bkpos is 0),
// sum_k c_k u^(k-1) (k = 1..9) + c_10 / xc + c_11 / xc^2 + c_12 / xc^3,
// into yb, in single precision.
void Polynomial_Background(const float* x, float* yb, int npts, const std::array<float, 12>& c, float bkpos);

// Evaluates the refreshed background model of pattern n at every point into
// BK (nodes, Chebyshev, Fourier cosine or polynomial; Debye-like terms, the
// additional profiles, and the clamp of refinement runs: a background below
// 0 or above the highest observed intensity counts 0 there).  Returns the
// number of points whose background was above that intensity.
int Refresh_Background(run::Run_Context& rc, int n);

// The variable of the Chebyshev background at x: 2 (x - mid) / (Thmax -
// Thmin) over the pattern's range, clamped to [-1, 1].
float Chebyshev_Variable(const model::Pattern_Record& p, float x);

// Before the first cycle: a Chebyshev background whose refined terms are
// fitted over a much narrower range than the pattern's (excluded regions
// that keep a part of the points), where they are nearly dependent (their
// normal matrix near singular, while over the fitted range it is not), is
// named on the screen and the listing: the terms, the fitted range and the
// range they are normalised over.  The normalisation stays the pattern's
// range, which stored coefficients rely on.
void Warn_Chebyshev_Range(run::Run_Context& rc, int n);

// Adds share x twice the low-pass filtered residual (observed - calculated
// - background, excluded regions blanked; twice the filtered value is the
// residual's broad part) to the background of pattern n, with a work array
// of m values (4 x (round(FWINDOW) + NPTS) by the caller).  The cycle calls
// it before its least-squares pass, on the calculated profile of the
// cycle's parameters.
void Background_Fourier_Filter(run::Run_Context& rc, int n, int m, float share = 1.0f);

}  // namespace engine::refine
