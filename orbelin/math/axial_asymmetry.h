#pragma once
// Pseudo-Voigt peak of a constant-wavelength pattern with the low-angle
// asymmetry of axial divergence (Finger, Cox and Jephcoat): the symmetric
// pseudo-Voigt averaged over the apparent positions 2phi between 2phi_min and
// the true position 2theta0, weighted by the axial-divergence weight, by
// Gauss-Legendre quadrature.  The asymmetry depends on S_L (source width over
// detector distance) and D_L (detector width over detector distance).  Angles
// are in degrees; arguments and results are single precision.  The geometry
// and the nodes' weights are formed in double: the weight is singular at
// 2theta0, and single-precision differences of cosines there would make the
// value jump as the ratios move.
//
// The geometry of the last asymmetric evaluation is kept in Axial_Asym_Cache,
// so the points of one reflection pay for it once; the routine is therefore
// not reentrant.
#include <array>
#include <cmath>
#include <vector>

namespace orbelin::math {

// Gauss-Legendre rules on [-1, 1] with 6, 10, 20, 40, 60, 80, 100, 150, 200,
// 300, 400, 600, 800 and 1000 points.  Of each rule only the n/2 positive
// abscissae are stored, ascending, with their weights; rule i occupies the
// n_i/2 entries from Gauss_Legendre_Start[i] on.
struct Gauss_Legendre_Table {
  std::array<float, 1883> abscissae;
  std::array<float, 1883> weights;
};
extern const std::array<int, 14> Gauss_Legendre_Points;
extern const std::array<int, 14> Gauss_Legendre_Start;
// Holds the rules from the start of the program, before any set-up call.
extern Gauss_Legendre_Table Gauss_Legendre_Tables;

// Rewrites the tables from their constants and sets Gauss_Legendre_Set.
void Set_Gauss_Legendre_Tables();

// Geometry of the last asymmetric evaluation.  It is recomputed when
// 2theta0, S_L or D_L moves by more than 1e-6, or when the
// sum-and-difference flag changes.
struct Axial_Asym_Geometry {
  bool filled = false;
  bool sum_and_difference = false;
  float tth0 = 0, s_l = 0, d_l = 0;  // key inputs of the last evaluation
  float a = 0, b = 0, a_plus_b = 0;  // ratios used (|A|, |B|) and their sum
  float sign_a = 1, sign_b = 1;      // signs of A and B (the weight takes their sizes)
  float cos_tth0 = 0;
  float tth_min = 0, tth_infl = 0;  // 2phi_min and 2phi_infl, degrees
  float cos_infl = 0;
  float range = 0, infl_range = 0;  // 2theta0 - 2phi_min, 2phi_infl - 2phi_min
  float d_tth_min = 0;     // d(2phi_min)/d(A + B), degrees
  float h = 0;             // closed-form normalisation
  // Derivative coefficients: d ln(sum w W)/dA and /dB, the relative change of
  // the quadrature's weight sum with the ratios used.
  float c_s = 0, c_d = 0;
  int points = 0, half = 0, start = 0;  // chosen rule
};
// The state of the axial-asymmetry module: one instance for the program,
// reached through the names below; orbelin::Owned_State (math/module_state.h)
// gives a run or a test its own.
struct Axial_Asym_Module_State {
  // Set by Set_Gauss_Legendre_Tables.
  bool Gauss_Legendre_Set = false;
  Axial_Asym_Geometry Axial_Asym_Cache;
};
inline Axial_Asym_Module_State Axial_Asym_Module;
inline bool& Gauss_Legendre_Set = Axial_Asym_Module.Gauss_Legendre_Set;
inline Axial_Asym_Geometry& Axial_Asym_Cache = Axial_Asym_Module.Axial_Asym_Cache;

namespace detail {
// The normalised pseudo-Voigt of FWHM H at d = x - x0 with its derivatives,
// given 1/H: one exponential and one division.  The Gaussian part is 0
// beyond 6 H, as in the elementary Gaussian.
struct PV_Terms {
  float value, d_x0, d_H, d_eta;
};
inline PV_Terms PseudoVoigt_Inv(float d, float eta, float H, float inv_H) {
  const float u = d * inv_H;
  float g = 0.0f, g_x0 = 0.0f, g_H = 0.0f;
  if (std::abs(u) <= 6.0f) {
    const float b = 2.7725887f * u * u;
    g = 0.93943727f * std::exp(-b) * inv_H;
    g_x0 = 5.545178f * u * inv_H * g;
    g_H = (2.0f * b - 1.0f) * g * inv_H;
  }
  const float dd = 4.0f * d * d;
  const float iq = 1.0f / (H * H + dd);
  const float l = 0.63661975f * H * iq;
  const float l_x0 = 5.092958f * H * d * iq * iq;
  const float l_H = 0.63661975f * (dd - H * H) * iq * iq;
  return {eta * l + (1.0f - eta) * g, eta * l_x0 + (1.0f - eta) * g_x0,
          eta * l_H + (1.0f - eta) * g_H, l - g};
}
// The value alone, by the same expressions, from the terms of the peak that
// do not depend on d (formed once for the points of a peak: the same
// products, so the same value).  The Gaussian part is formed for
// |d|/H <= gauss_within: 6 as in the elementary Gaussian, or less for the
// points of a window (PseudoVoigt_Window_Terms) where it is too small to
// change the single-precision sum with the Lorentzian part.
struct PV_Value_Terms {
  float eta, one_minus_eta, inv_H, H2, cH;  // eta, 1 - eta, 1/H, H², (2/pi) H
  float gauss_within = 6.0f;
};
inline PV_Value_Terms PseudoVoigt_Value_Terms(float eta, float H, float inv_H) {
  return {eta, 1.0f - eta, inv_H, H * H, 0.63661975f * H};
}
// The terms of a peak whose points lie within |d| <= wdt H.  There the
// Lorentzian part l is at least eta (2/pi) / (H (1 + 4 wdt²)), and where the
// Gaussian part e = (1 - eta) 0.9394 exp(-b) / H (b = 4 ln2 d²/H²) is below
// l 2^-25, under half a unit in the last place of l, l + e rounds to l: the
// value is the same with e left out.  gauss_within is the |d|/H beyond
// which that holds, with margins for the roundings of every product and of
// expf (a unit in the last place); 0 < eta < 1 only, else 6.
inline PV_Value_Terms PseudoVoigt_Window_Terms(float eta, float H, float inv_H, float wdt) {
  PV_Value_Terms t = PseudoVoigt_Value_Terms(eta, H, inv_H);
  if (!(eta > 0.0f && eta < 1.0f && H > 0.0f && inv_H > 0.0f && std::isfinite(H) && std::isfinite(wdt)))
    return t;
  const double h = H, w2 = static_cast<double>(wdt) * wdt * 1.0001;
  const double l_min = 0.9999 * eta * 0.63661975 / (h * (1.0 + 4.0 * w2));
  // Subnormal products carry absolute errors: 1e-44 covers them.
  const double room = l_min * 0x1p-25 - 1.0e-44;
  if (!(room > 0.0)) return t;
  const double a = static_cast<double>(t.one_minus_eta) * 0.93943727 * inv_H * (1.0 + 0x1p-20);
  const double b_min = std::log(a / room);
  if (!(b_min > 0.0)) return t;
  // b = (2.7725887 u) u in single precision is at least 2.7725887 u² (1 - 2^-22).
  const double u = std::sqrt(b_min / (2.7725887 * (1.0 - 0x1p-21))) * (1.0 + 1.0e-6);
  if (u < 6.0) t.gauss_within = static_cast<float>(u);
  return t;
}
inline float PseudoVoigt_Value_Inv(float d, const PV_Value_Terms& t) {
  // The Lorentzian first: less to keep across the exponential's call.
  const float dd = 4.0f * d * d;
  const float iq = 1.0f / (t.H2 + dd);
  const float l = t.eta * (t.cH * iq);
  const float u = d * t.inv_H;
  float g = 0.0f;
  if (std::abs(u) <= t.gauss_within) {
    const float b = 2.7725887f * u * u;
    g = 0.93943727f * std::exp(-b) * t.inv_H;
  }
  return l + t.one_minus_eta * g;
}
inline float PseudoVoigt_Value_Inv(float d, float eta, float H, float inv_H) {
  return PseudoVoigt_Value_Inv(d, PseudoVoigt_Value_Terms(eta, H, inv_H));
}
}  // namespace detail

// Closed-form terms of the normalisation integral; x, y in radians.
float Axial_Asin_Term(float x, float y);
float Axial_Log_Term(float x);

// The profile value at 2theta of a peak at 2theta0 with FWHM H and mixing
// eta, with its derivatives.  The derivatives by S_L and D_L are those of
// the quadrature's value: the weight's own dependence on the ratios, the
// nodes' movement with 2phi_min and the change of the weight sum.  use_asymmetry false gives the symmetric
// pseudo-Voigt and zero ratio derivatives without touching the cache.  With
// sum_and_difference (or D_L < 1e-6) the ratios used are (S_L - D_L)/2 and
// (S_L + D_L)/2.  A half-height ratio has no sign: the weight takes the
// sizes of the ratios used, and their derivatives carry the signs back.
void Prof_Axial_Asym(float eta, float H, float S_L, float D_L, float tth, float tth0,
                     float& d_tth0, float& d_H, float& d_eta, float& d_S_L, float& d_D_L,
                     float& value, bool use_asymmetry, bool sum_and_difference);

// The same with the caller's geometry in place of Axial_Asym_Cache: a caller
// that interleaves the points of several reflections keeps one geometry per
// reflection, so that each is computed once.  The global cache is not
// touched.
void Prof_Axial_Asym(Axial_Asym_Geometry& geometry, float eta, float H, float S_L, float D_L,
                     float tth, float tth0, float& d_tth0, float& d_H, float& d_eta,
                     float& d_S_L, float& d_D_L, float& value, bool use_asymmetry,
                     bool sum_and_difference);

// The quadrature of one reflection made ready for many points: the geometry
// and, per node j, the offset 2phi_j - 2theta0 of the apparent position, the
// normalised weight
// w_j W_j / sum w W of the value and of its position, width and mixing
// derivatives, the normalised weights of the sums by the ratios A and B
// (dW and the moving node), and the normalised weight of the profile's
// slope that the nodes' movement with A + B brings.  The value at a point
// is then sum_j weight_j PV((2theta - 2theta0) - offset_j): one pseudo-Voigt
// per node and nothing else.
struct Axial_Asym_Nodes {
  Axial_Asym_Geometry geometry;
  int count = 0;
  std::vector<float> offset, weight, weight_s, weight_d, weight_x;
};

// Fills the node table for a peak at tth0 with S_L and D_L (the switch as
// in Prof_Axial_Asym) unless it already holds them (tth0, S_L and D_L
// within 1e-6 and the same switch); returns true when it was filled.
bool Set_Axial_Asym_Nodes(Axial_Asym_Nodes& nodes, float S_L, float D_L, float tth0,
                          bool sum_and_difference);

// The asymmetric profile value at tth from a filled node table: the result
// of Prof_Axial_Asym with use_asymmetry set (its exponential a polynomial
// one, within about an ulp), the terms of blocks of nodes summed in single
// and the blocks in double precision.
// H and its inverse are given, so that no division is made per node.
void Prof_Axial_Asym(const Axial_Asym_Nodes& nodes, float eta, float H, float inv_H, float tth,
                     float& d_tth0, float& d_H, float& d_eta, float& d_S_L, float& d_D_L,
                     float& value);
// The value alone.
float Prof_Axial_Asym_Value(const Axial_Asym_Nodes& nodes, float eta, float H, float inv_H,
                            float tth);

}  // namespace orbelin::math
