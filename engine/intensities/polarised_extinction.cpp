/*
 * Computes extinction factors for the spin-plus, spin-minus and spin-flip intensities of one
 * reflection, with their slopes. The second overload gathers the inputs from the run's tables and
 * hands them to the first, which reads nothing but its argument. The three parts keep one order
 * throughout (plus, minus, spin-flip), and an early return leaves the defaults: factors 1, slopes
 * 0.
 */
#include "engine/intensities/polarised_extinction.h"

#include <cmath>

#include "engine/data/corrections.h"

namespace engine::intensities {

namespace {

// (1 + x)^(-1/2) in single precision.
double inverse_root(double x) { return 1.0 / std::sqrt(static_cast<float>(1.0 + x)); }

}  // namespace

Polarised_Extinction Polarised_Extinction_Factors(const Polarised_Extinction_Input& in) {
  Polarised_Extinction r;
  const auto& h = in.hkl;
  if (std::lround(std::abs(h[0]) + std::abs(h[1]) + std::abs(h[2])) == 0) return r;
  if (std::abs(in.ipow) >= 2) return r;
  if (in.model < 1 || in.model > 4) return r;

  // With s2 = (sin(theta)/lambda)^2, l2 is sin^2(theta) and sin2t is 2 sin(theta) cos(theta). For
  // s2 = 0.0434 and lambda = 0.84, l2 is 0.0306 and sin2t 0.345. An l2 above 1 is clamped to a
  // zero sin2t, which returns before the division in V.
  const double l2 = in.s2 * in.lambda * in.lambda;
  const double sin2t = 2.0 * std::sqrt(std::max(0.0, l2 * (1.0 - l2)));
  if (!(sin2t > 0.0)) return r;
  const double V = in.lambda * in.lambda * in.lambda * 0.001 / sin2t;
  const std::complex<double> FN = in.FN, FM = in.FM;
  const double G = in.G;
  const double X = FN.real() * FM.real() + FN.imag() * FM.imag();
  const double I[3] = {std::norm(FN) + G * (std::norm(FM) + 2.0 * X),
                       std::norm(FN) + G * (std::norm(FM) - 2.0 * X),
                       G * (1.0 - G) * std::norm(FM)};
  double* y[3] = {&r.y_plus, &r.y_minus, &r.y0};
  std::array<double, 6>* dy[3] = {&r.dy_plus, &r.dy_minus, &r.dy0};

  // dy/dF_M of the three parts: (y^3 - y) times dI/dF_M / (2 I).
  auto structure_factor_terms = [&](bool guard_abs, double limit) {
    const double c[3][2] = {{G * (FN.real() + FM.real()), G * (FN.imag() + FM.imag())},
                            {G * (FM.real() - FN.real()), G * (FM.imag() - FN.imag())},
                            {G * (1.0 - G) * FM.real(), G * (1.0 - G) * FM.imag()}};
    for (int k = 0; k < 3; ++k) {
      // A part below the limit keeps zero slopes, which avoids dividing by a vanishing I.
      const bool ok = guard_abs ? std::abs(I[k]) > limit : I[k] >= limit;
      if (!ok) continue;
      // Needs the factors already stored through y. As y^-2 - 1 is the whole extinction term,
      // neither g nor q is needed: a term of 3 gives y = 0.5 and y^3 - y = -0.375.
      const double yk = *y[k], f = (yk * yk * yk - yk) / I[k];
      r.dyF[static_cast<std::size_t>(2 * k)] = f * c[k][0];
      r.dyF[static_cast<std::size_t>(2 * k + 1)] = f * c[k][1];
    }
  };

  if (in.model == 1) {
    const double g = in.ext[0];
    for (int k = 0; k < 3; ++k) {
      const double yk = inverse_root(g * V * I[k]);
      *y[k] = yk;
      (*dy[k])[0] = -0.5 * yk * yk * yk * V * I[k];
    }
    structure_factor_terms(true, 0.001);
  } else if (in.model == 4) {
    const double c[6] = {h[0] * h[0], h[1] * h[1], h[2] * h[2],
                         h[0] * h[1], h[0] * h[2], h[1] * h[2]};
    double q = 0.0;
    for (int j = 0; j < 6; ++j) q += in.ext[static_cast<std::size_t>(j)] * c[j];
    for (int k = 0; k < 3; ++k) {
      // 0.25 / s2 is d^2; s2 = 0 has already returned through sin2t.
      const double w = V * I[k] * 0.25 / in.s2;
      const double yk = inverse_root(q * w);
      *y[k] = yk;
      for (int j = 0; j < 6; ++j)
        (*dy[k])[static_cast<std::size_t>(j)] = -0.5 * yk * yk * yk * w * c[j];
    }
    structure_factor_terms(false, 1.0e-5);
  } else {
    // Models 2 and 3 become distributions 1 and 2. Without mosaic_derivatives null pointers are
    // passed and both slopes stay 0; dyF is not filled here.
    const data::Extinction_Coefs R{in.refs[0], in.lambda / sin2t, in.refs[1], in.refs[2]};
    for (int k = 0; k < 3; ++k) {
      double dB = 0.0, dC = 0.0;
      *y[k] = data::Extinction_Mosaic(I[k], R, in.ext[0], in.ext[1], in.model - 1,
                                      in.mosaic_derivatives ? &dB : nullptr,
                                      in.mosaic_derivatives ? &dC : nullptr);
      (*dy[k])[0] = dB;
      (*dy[k])[1] = dC;
    }
  }
  return r;
}

Polarised_Extinction Polarised_Extinction_Factors(run::Run_Context& rc, int n, int i, int p,
                                                  const std::array<float, 3>& h, float s2,
                                                  std::complex<double> FN,
                                                  std::complex<double> FM) {
  const model::PCR_Model& m = rc.Model;
  run::Work_Arrays& A = rc.Arrays;
  const model::Phase_Pattern_Record& pp = m.phase_pattern(p, n);
  const auto I = static_cast<std::size_t>(i), N = static_cast<std::size_t>(n);
  Polarised_Extinction_Input in;
  in.model = m.phase(p).Ext_Model;
  for (int j = 0; j < 6; ++j)
    in.ext[static_cast<std::size_t>(j)] = pp.slot(model::Phase_Slot::Ext1 + j).value;
  in.mosaic_derivatives =
      pp.slot(model::Phase_Slot::Ext1).number != 0 || pp.slot(model::Phase_Slot::Ext1 + 1).number != 0;
  // A positive wavelength of the phase takes precedence over the pattern's.
  in.lambda =
      pp.Int_Lambda > 0.0f ? pp.Int_Lambda : m.pattern(n).slot(model::Pattern_Slot::Lambda).value;
  in.ipow = pp.iPow;
  in.G = A.GAM(I, N);
  in.hkl = {h[0], h[1], h[2]};
  in.s2 = s2;
  in.refs = {A.REFS_at(I, 1, N), A.REFS_at(I, 2, N), A.REFS_at(I, 3, N)};
  in.FN = FN;
  in.FM = FM;
  return Polarised_Extinction_Factors(in);
}

}  // namespace engine::intensities
