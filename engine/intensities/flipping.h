#pragma once
// Flipping ratios of polarised neutrons: R = I+ / I- of one reflection of a
// phase of nuclear and magnetic scatterers (Jbt 10 and -10) whose data in
// the pattern are flipping ratios (Itypdata 2).
//
// With the nuclear structure factor F_N (the nuclear kernel's, or the
// file's with iNuc), the magnetic structure factor F_M = s F_M0 (s the
// scale of the reflection's code 1..6: Scale1..Scale5 and Scale6), the
// magnetic interaction factor G = sin^2(gamma) of the reflection (GAM) and
// the beam polarisations P+ and P-:
//   I+ = |F_N|^2 + G |F_M|^2 + 2 P+ G X,  I- = |F_N|^2 + G |F_M|^2 - 2 P- G X,
//   X = Re F_N Re F_M + Im F_N Im F_M.
// The magnetisation is taken along the field: F_M0 is the component of the
// moment model's magnetic structure factor M(h) along the direction of the
// phase's net moment (M(0)); a phase without net moment has F_M0 = 0.
//
// Derivatives: the scale (analytic) and every refined moment parameter of
// the phase's atoms (central differences of R; M(h) is linear in the axis
// components).  No nuclear derivative is formed.
#include <array>

#include "engine/run/run_context.h"

namespace engine::intensities {

// The flipping ratio of slot i of pattern n for phase p (h the real
// indices, v the vector number, s2 = (sin(theta)/lambda)^2).  Writes GGI,
// CCI (F_N), ASFA, BSFA (F_M), FHASEN (the phase of F_M) and the magnetic
// part G |F_M|^2 in the reflection's BK entry; adds the derivatives to
// DERIV when asked and the run refines parameters (|Cry| < 2).
float Flipping_Ratio(run::Run_Context& rc, int n, int i, int p, const std::array<float, 3>& h, int v,
                     float s2, bool derivatives);

}  // namespace engine::intensities
