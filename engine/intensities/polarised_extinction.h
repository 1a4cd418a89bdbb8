#pragma once
// The extinction factors of one flipping-ratio reflection: y+ and y- of the
// non-spin-flip intensities for incident spin + and -, and y0 of the
// spin-flip part, from the intensities
//   I+ = |F_N|^2 + G (|F_M|^2 + 2 X),  I- = |F_N|^2 + G (|F_M|^2 - 2 X),
//   I0 = G (1 - G) |F_M|^2,            X = Re F_N Re F_M + Im F_N Im F_M,
// (G the magnetic interaction factor of the reflection, F_M after scaling)
// by the phase's extinction model:
//   1: isotropic, y = (1 + g V I)^(-1/2), g = Ext1;
//   2, 3: the mosaic formula (Gaussian, Lorentzian) of Ext1 and Ext2 with
//      the reflection's extinction coefficients;
//   4: anisotropic, y = (1 + q V I d^2)^(-1/2), q = Ext1 h^2 + Ext2 k^2 +
//      Ext3 l^2 + Ext4 hk + Ext5 hl + Ext6 kl, d^2 = 0.25 / s2;
// with V = lambda^3 0.001 / sin(2 theta).  Any other model, a reflection at
// the origin (|h| + |k| + |l| rounds to 0) and powder intensities of peak
// clusters (|iPow| >= 2) give factors 1.  The factors come with their
// derivatives by Ext1..Ext6 and by Re F_M, Im F_M (models 1 and 4; those of
// a part are formed only while its intensity is above 0.001 in magnitude
// (model 1) or at least 1e-5 (model 4)).
#include <array>
#include <complex>

#include "engine/run/run_context.h"

namespace engine::intensities {

struct Polarised_Extinction {
  double y_plus = 1.0, y_minus = 1.0, y0 = 1.0;
  // By Ext1..Ext6 (element j - 1 for Ext j).
  std::array<double, 6> dy_plus{}, dy_minus{}, dy0{};
  // dy+/dRe F_M, dy+/dIm F_M, dy-/dRe, dy-/dIm, dy0/dRe, dy0/dIm.
  std::array<double, 6> dyF{};
};

// Everything the factors depend on.
struct Polarised_Extinction_Input {
  int model = 0;
  std::array<double, 6> ext{};  // Ext1..Ext6
  double lambda = 0.0;
  int ipow = 0;
  double G = 0.0;
  std::array<double, 3> hkl{};
  double s2 = 0.0;
  std::array<double, 3> refs{};     // the reflection's extinction coefficients (REFS 1, 2, 3)
  bool mosaic_derivatives = false;  // Ext1 or Ext2 refined (models 2 and 3)
  std::complex<double> FN, FM;
};

Polarised_Extinction Polarised_Extinction_Factors(const Polarised_Extinction_Input& in);

// The same for slot i of pattern n and phase p from the run's tables.
Polarised_Extinction Polarised_Extinction_Factors(run::Run_Context& rc, int n, int i, int p,
                                                  const std::array<float, 3>& h, float s2,
                                                  std::complex<double> FN, std::complex<double> FM);

}  // namespace engine::intensities
