/*
 * Turns the geometry and radiation of a pattern into one multiplicative factor for a reflection.
 * Time-of-flight, energy, Q and 1/d patterns return early with short rules of their own.
 * Constant-wavelength patterns build R in a fixed order: the Lorentz term with the absorption of
 * the geometry, the polarisation for X-rays, a term for inclined layers, and last the spectrum
 * factor.
 */
#include "engine/data/lorentz_factor.h"

#include <algorithm>
#include <cmath>

#include "engine/data/corrections.h"
#include "engine/model/flag_codes.h"
#include "engine/run/run_context.h"
#include "orbelin/math/trig_bessel.h"

namespace engine::data {

using orbelin::math::Sin_Deg;
using orbelin::math::Tan_Deg;
using model::Pattern_Record;

namespace {

// Absorption of a cylindrical sample of absorption mu at sin(theta) s.
float cylinder_absorption(float mu, float s) {
  const Cylinder_Coefs k = Cylinder_Absorption_Coefs(s);
  // The exponent has no constant term, so mu = 0 gives exactly 1. From mu = 3 on the power law
  // takes over: bm is 1 at mu = 3, which gives k.P.
  if (mu < 3.0f) return std::exp(-mu * (k.c0 + mu * (k.c1 + mu * (k.c2 + mu * k.c3))));
  const float bm = 1.0f + (mu - 3.0f) * k.q;
  return k.Ainf + (k.P - k.Ainf) / std::pow(bm, k.e);
}

}  // namespace

float Lorentz_Absorption_Factor(const run::Run_Context& rc, int j, int p, float r, float sin_theta,
                                float cos_theta, float x, int w) {
  const Pattern_Record& pat = rc.Model.pattern(p);
  if (pat.Uni == model::uni::Time_Of_Flight) {
    const float B = pat.slot(model::Pattern_Slot::TOF_2Theta).value;
    const float d2 = r * r;
    return 0.5f * B * d2 * d2 * Spectrum_Factor(rc, p, x);
  }
  // Energy is the one exit that leaves out the spectrum factor.
  if (pat.Uni == model::uni::Energy) return r * r;
  // Q and 1/d patterns carry no angle: only the spectrum factor.
  if (pat.Uni == model::uni::Q || pat.Uni == model::uni::Inverse_D) return Spectrum_Factor(rc, p, x);
  const float s = sin_theta, s2 = s * s, c = cos_theta;
  const bool xray = pat.Job == model::job::X_Ray || pat.Job == model::job::X_Ray_Calculation;
  const int ilo = pat.Ilo;
  const float omega = pat.PSD;
  float Y = 1.0f;
  // Scales down reflections whose theta is under half of Sent0: with Sent0 = 60 and theta = 20
  // degrees, Y = 0.342 / 0.5 = 0.684.
  if (pat.Sent0 > 0.0f && ilo == model::ilo::Bragg_Brentano && xray) Y = std::min(1.0f, s / Sin_Deg(pat.Sent0 / 2.0f));
  float g = 1.0f;
  if (ilo == model::ilo::Flat_Plate_PSD) g = 1.0f + Sin_Deg(omega) / Sin_Deg(x - omega);
  const float mu = w == 2 ? pat.muR2 : pat.muR;
  // Theta must lie strictly between 0 and 90 degrees, as either end makes the divisor zero.
  const float lorentz = 1.0f / (2.0f * s2 * c);
  float R;
  if (ilo == model::ilo::Layered || ilo == model::ilo::Layered_Inclined) {
    float A = 1.0f;
    if (xray) {
      // Phase order is layer order: phases 1 to j - 1 lie above phase j and each attenuates it.
      for (int i = 1; i < j; ++i) A *= std::exp(-2.0f * rc.Model.phase_pattern(i, p).Rmua / s);
      const float own = rc.Model.phase_pattern(j, p).Rmua;
      // The threshold keeps the quotient away from 0 / 0. With own = 0.3 and s = 0.5 the term is
      // 0.5 * (1 - 0.301) / 0.3 = 1.165.
      if (own > 1.0e-5f) A *= 0.5f * (1.0f - std::exp(-2.0f * own / s)) / own;
    }
    R = A * lorentz;
  } else if (ilo == model::ilo::No_Lorentz_Polarisation) {
    R = 1.0f;
  } else if (ilo == model::ilo::Flat_Plate_PSD) {
    R = lorentz / g;
  } else if (mu >= 1.0e-6f && (ilo == model::ilo::Bragg_Brentano || ilo == model::ilo::Synchrotron || ilo == model::ilo::Debye_Scherrer)) {
    float A = 1.0f;
    // Other Iabscor codes leave A at 1 even when mu is set.
    if (pat.Iabscor == 2)
      A = std::exp((-1.7133f + 0.0368f * s2) * mu + (0.0927f + 0.375f * s2) * mu * mu);
    else if (pat.Iabscor == 4)
      A = cylinder_absorption(mu, s);
    R = A * lorentz;
  } else if (mu >= 1.0e-6f && ilo == model::ilo::Transmission) {
    R = std::exp(-mu / c) / c * lorentz;
  } else if (mu >= 1.0e-6f && ilo == model::ilo::Transmission_Flat_Plate) {
    const float s_out = Sin_Deg(x + omega), s_in = Sin_Deg(omega);
    R = (std::exp(-mu / s_out) - std::exp(-mu / s_in)) / (1.0f - s_in / s_out) * lorentz;
  } else {
    R = lorentz;
  }
  if (pat.Job == model::job::X_Ray || (pat.Job == model::job::X_Ray_Calculation && ilo != model::ilo::No_Lorentz_Polarisation)) {
    const float c2t = 1.0f - 2.0f * s2;
    const float p2 = c2t * c2t;
    const float K = pat.Rpolarz, C = pat.Cthm;
    // Tested first, so Ins 4 overrides the rule of the geometry, Y included.
    if (pat.Ins == 4) {
      R *= (1.0f - K) + K * p2;
    } else if (ilo == model::ilo::Bragg_Brentano || ilo == model::ilo::Flat_Plate_PSD || ilo == model::ilo::Layered_Inclined) {
      R *= Y * (1.0f + C * p2);
    } else if (ilo == model::ilo::Transmission || ilo == model::ilo::Transmission_Flat_Plate) {
      const float rc2 = std::sqrt(C);
      // Each part is divided by its value at p2 = 1, so the factor is 1 there whatever K is.
      R *= K * (1.0f + C * p2) / (1.0f + C) + (1.0f - K) * (1.0f + rc2 * p2) / (1.0f + rc2);
    } else if (ilo == model::ilo::Synchrotron || ilo == model::ilo::Debye_Scherrer) {
      R *= (1.0f - K) + K * p2;
    }
  }
  if (ilo == model::ilo::Layered_Inclined) {
    const float phi = pat.Sent0 / 2.0f, theta = x / 2.0f;
    const float t = Tan_Deg(phi);
    R *= (2.0f * s * t / (s2 - t * t * c * c)) /
         ((1.0f / Sin_Deg(phi + theta) + 1.0f / Sin_Deg(theta - phi)) * Sin_Deg(phi));
  }
  return R * Spectrum_Factor(rc, p, x);
}

}  // namespace engine::data
