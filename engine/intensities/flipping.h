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
// With an extinction model (Ext-Model not 0) the non-spin-flip parts
// |F_N +- G F_M|^2 and the spin-flip part G (1 - G) |F_M|^2 are weighted by
// the polarised extinction factors y+, y- and y0 (polarised_extinction.h):
//   I+ = y+ (1 + P+)/2 |F_N + G F_M|^2 + y- (1 - P+)/2 |F_N - G F_M|^2 + y0 G (1 - G) |F_M|^2,
//   I- = y+ (1 - P-)/2 |F_N + G F_M|^2 + y- (1 + P-)/2 |F_N - G F_M|^2 + y0 G (1 - G) |F_M|^2.
// The magnetisation is taken along the field: F_M0 is the magnetic
// structure factor of the phase's density-model and MPOL atoms
// (Density_Magnetic_Structure_Factor) plus, for the atoms with moments, the
// component of the moment model's M(h) along the direction of the phase's
// net moment (M(0); none without a net moment).
//
// Magnetic domains add their intensities: with the phase's domain set
// (rotation, translation, twin mode, and each domain again with the
// opposite chirality when the set asks for it), or the two chiralities
// mixed by the chiral fraction c when k is not equivalent to -k,
//   R = sum_d w_d I+_d / sum_d w_d I-_d,
// w_d the populations ((1 - c) and c for the chiralities), I+-_d the
// intensities above with the moment model's M(h) of domain d (and its
// extinction factors); the density-model share is that of every domain.
// The listed F_M and the magnetic part are the population means of F_M and
// |F_M|^2, and each domain's own ratio is kept for the domain trace.
//
// Derivatives: the scale and Ext1..Ext6 (analytic, the factors following
// F_M), the refined form-factor parameters of the density-model and MPOL
// atoms (analytic) and every refined moment parameter of the phase's atoms
// (central differences of R; M(h) is linear in the axis components), the
// refined populations (each against the compensating one: the last domain,
// the last chirality domain, or the first chirality of the chiral
// fraction).  No nuclear derivative is formed.
#include <array>
#include <complex>

#include "engine/intensities/polarised_extinction.h"
#include "engine/run/run_context.h"

namespace engine::intensities {

// The two intensities of a reflection, their ratio (1 when I- is 0) and
// the ratio's derivatives by Re F_M and Im F_M (the extinction factors
// following F_M through their dyF) and by Ext1..Ext6, for the factors e
// (all 1 without an extinction model).
struct Flip_Terms {
  double plus = 0, minus = 0, R = 1;
  double dR_re = 0, dR_im = 0;
  std::array<double, 6> dR_ext{};
  // The intensities' own derivatives by Re F_M, Im F_M and Ext1..Ext6.
  std::array<double, 2> dplus_F{}, dminus_F{};
  std::array<double, 6> dplus_ext{}, dminus_ext{};
};
Flip_Terms Flipping_Ratio_Terms(std::complex<double> FN, std::complex<double> FM, double G, double Pp, double Pm,
                                const Polarised_Extinction& e);

// The flipping ratio of slot i of pattern n for phase p (h the real
// indices, v the vector number, s2 = (sin(theta)/lambda)^2).  Writes GGI,
// CCI (F_N), ASFA, BSFA (F_M), FHASEN (the phase of F_M) and the magnetic
// part |F_M|^2 in the reflection's MAG_F2 entry (the amplitudes of the whole
// cell: a centric phase's cosine sums doubled); adds the derivatives to
// DERIV when asked and the run refines parameters (|Cry| < 2).
float Flipping_Ratio(run::Run_Context& rc, int n, int i, int p, const std::array<float, 3>& h, int v,
                     float s2, bool derivatives);

// Reflections whose I- is 0 (below 1e-10; I+ / I- undefined, the ratio
// returned is 1):
// each call of Flipping_Ratio marks or clears slot i of pattern n.  The
// least squares give a marked reflection weight 0, the agreement factors
// pass it over and the fit listing counts the marked reflections of a phase
// (slots first..last).
bool Flipping_Ratio_Undefined(run::Run_Context& rc, int n, int i);
int Undefined_Flipping_Ratios(run::Run_Context& rc, int n, int first, int last);

}  // namespace engine::intensities
