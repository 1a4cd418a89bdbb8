#pragma once
// The incident spectrum of a Laue pattern at one wavelength, with the
// derivatives the least squares need.
//
// Chebyshev models: with x(lambda) = 2 (lambda - mid) / range over the
// pattern's Lambda_min..Lambda_max, the basis d_i = T_i(x) - T_i(x0),
// x0 = x(Lambda_norm), so that the spectrum is 1 at Lambda_norm.  The
// tabulated spectrum interpolates linearly between its points; a wavelength
// on the last point takes that point's value with the whole weight.
#include <span>

#include "engine/run/run_context.h"

namespace engine::intensities {

// d_1..d_m of lambda for pattern n into d.
void Chebyshev_Basis(const model::Pattern_Record& p, float lambda, std::span<float> d);

// S = exp(-(a_1 d_1 + ... + a_m d_m)); dS/da_i = -S d_i into deriv when it
// is not empty.
float Spectrum_Chebyshev_Exp(const model::Pattern_Record& p, float lambda, std::span<const float> a,
                             std::span<float> deriv = {});
// P = a_1 d_1 + ... + a_m d_m; dP/da_i = d_i into deriv when not empty.
float Spectrum_Chebyshev_Sum(const model::Pattern_Record& p, float lambda, std::span<const float> a,
                             std::span<float> deriv = {});

// The tabulated spectrum at lambda: x the wavelengths (ascending), y the
// values, code the parameter numbers of the points (0 fixed).  Outside the
// table the value is 1 and ok false.
struct Spectrum_Point {
  float value = 1.0f;
  bool ok = false;
  int code[2] = {0, 0};      // the parameters of the two points around lambda
  float weight[2] = {0, 0};  // and the derivatives of the value by them
};
Spectrum_Point Incident_Spectrum_Interpolate(std::span<const float> x, std::span<const float> y,
                                             std::span<const int> code, float lambda);

}  // namespace engine::intensities
