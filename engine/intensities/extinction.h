#pragma once
// The extinction correction of one integrated reflection: the factor y of
// the phase's extinction model times the reflection's prefactor c0, stored
// as CORR, with the derivatives of the calculated intensity by the refined
// extinction parameters.
//
// Models (Ext-Model of the phase; any other value: no extinction):
//   1  isotropic, one parameter:  y = (1 + E1 p1)^-1/2,
//      p1 = 0.001 lambda^3 F^2 / sin(2 theta);
//   2  secondary extinction, Gaussian mosaic (Becker and Coppens), and
//   3  the same with a Lorentzian mosaic, parameters E1 (size) and E2
//      (mosaic width):  y = (1 + 2X + A X^2 / (1 + B X))^-1/2 with
//      X = x (REFS1 F^2 / 1.5) phi(x, E2), x = 1.5 E1 / Q and A, B the
//      coefficients of the reflection's cos(2 theta) (REFS columns 2, 3);
//   4  anisotropic, six parameters:  y = (1 + p4 sum_j Ej t_j)^-1/2 with
//      t = (h1^2, h2^2, h3^2, h1 h2, h1 h3, h2 h3).
//
// The derivative stored for a parameter E is F^2 (dy/dE) / y, so that the
// caller's DERIV(E) x CORR = F^2 c0 dy/dE is the derivative of F^2 CORR.
// The derivatives of F^2 by the structural parameters, which DERIV holds on
// entry, are multiplied by 1 + (F^2 / y) dy/dF^2, so that they too become
// derivatives of F^2 CORR / CORR: extinction weakens the growth of a strong
// reflection.
#include <array>

#include "engine/run/run_context.h"

namespace engine::intensities {

// What a model needs of one reflection.
struct Extinction_Input {
  int model = 0;
  float F2 = 0.0f;     // calculated F^2
  float s2 = 0.0f;     // (sin(theta)/lambda)^2
  float lambda = 0.0f;
  float refs1 = 0.0f, A = 0.0f, B = 0.0f;  // REFS columns 1, 2 and 3
  bool per_reflection_lambda = false;      // Jtyp -1: the path factor (lambda / sin theta)^2
  bool xray = false;                       // Jtyp 0 or 2 (the unit of model 4)
  std::array<float, 3> h{};
  std::array<float, 6> ext{};  // Ext1..Ext6
};

struct Extinction_Result {
  float y = 1.0f;
  bool angle_failed = false;  // |sin(theta)| > 1: y is 1 and no derivative
  // d y / d Ext_j divided by y, for j = 1..6 (0 where the model has none).
  std::array<float, 6> dlny{};
  // (F^2 / y) dy / dF^2: y falls as F^2 grows.
  float dlny_dlnF2 = 0.0f;
};

// The extinction factor of a model for one reflection.  Model 1 with a
// negative E1 works with 1.0e-5 (the caller keeps that value).
Extinction_Result Extinction_Model_Factor(const Extinction_Input& in);

// CORR of slot i of pattern n of phase p, and DERIV(code) of its refined
// extinction parameters (assigned); h the reflection (propagation vector
// included), s2 its (sin(theta)/lambda)^2, lambda the wavelength used.  A
// model-1 E1 below 0 is set to 1.0e-5 in the model; an impossible angle
// leaves CORR = c0 and sets the run's deferred extinction warning.
void Extinction_Factor(run::Run_Context& rc, int n, int i, int p, const std::array<float, 3>& h,
                       float s2, float lambda);

}  // namespace engine::intensities
