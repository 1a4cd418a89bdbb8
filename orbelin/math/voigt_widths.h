#pragma once
// The Gaussian and Lorentzian FWHM of the Voigt function that a
// pseudo-Voigt of FWHM h and mixing eta stands for, by two methods that
// differ by a few per cent (h = 1, eta = 0.5: HG 0.738 and 0.753, HL 0.436
// and 0.422):
// - from the integral breadths of the pseudo-Voigt (the engine's
//   resolution tables);
// - by inverting the Thompson-Cox-Hastings formulas of the pseudo-Voigt's
//   eta and FWHM with a bracketing root finder (the peak fits' resolution
//   list).
#include <functional>

namespace orbelin::math {

// By integral breadths: phi = 2 (eta/pi + (1 - eta)/sqrt(pi/ln 2)), the
// ratio of FWHM to integral breadth; below 2/pi all Gaussian.
void Voigt_Widths_From_PV(float h, float eta, float& hg, float& hl);

// By inverting the formulas: q = HL/H from eta, then HG from H; false
// (widths untouched) when H < 1e-6 or eta outside [1e-6, 1].
bool Voigt_Widths_By_TCH_Inversion(float H, float eta, float& HG, float& HL);

// Brent's root finder on [x1, x2] to tol; bracketed is false when f has
// the same sign at both ends (the search runs anyway).
float Brent_Root(const std::function<float(float)>& f, float x1, float x2, float tol,
                 bool& bracketed);

}  // namespace orbelin::math
