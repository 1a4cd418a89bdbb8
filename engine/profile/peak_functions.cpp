/*
 * Evaluates normalised peak shapes, their slopes and the asymmetry correction for a point at a
 * given distance from a reflection. The caller fills the Context of the shared Peak_Shape_State
 * with distance, widths and shape terms, then calls Profile_Function, which returns the value and
 * leaves derivative information in the same Context. The mixing parameter or exponent is looked up
 * by pattern and Cur_Phase, so both must be set first. For code 6, PearsonVII_M must also have run
 * since the exponent last changed. The small pseudo-Voigt functions work on the squared reduced
 * distance x and are shared by several codes.
 */
#include "engine/profile/peak_functions.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "engine/profile/listing.h"
#include "engine/run/boxes.h"
#include "orbelin/math/integer_vector.h"
#include "orbelin/math/tof_shapes.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::profile {

#include "engine/profile/gamma_ratio_table.inc"

namespace {

constexpr float kG0 = 0.93943727f;  // 2 sqrt(ln2/pi)
constexpr float kL0 = 0.63661975f;  // 2/pi
// Puts half height at Delta = H/2, where x = 0.25: exp(-2.7725887 * 0.25) = 0.5, just as 1 / (1 +
// 4 * 0.25) = 0.5 for the Lorentzian.
constexpr float kC = 2.7725887f;    // 4 ln2
constexpr float kLn2 = 0.69314718f;

// Element for a pattern and phase, both counted from 1; phase must lie within NPHT. The vector
// grows on first use and new entries are zero. Growth can move the storage, so a reference must
// not be kept across a call with a larger p.
template <class T>
T& at(std::vector<std::array<T, model::NPHT>>& v, int p, int phase) {
  if (static_cast<int>(v.size()) < p) v.resize(static_cast<std::size_t>(std::max(p, 1)));
  return v[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(phase - 1)];
}

// psi(x) for x above 40 by its asymptotic series (error below 1e-16).
double digamma_large(double x) {
  const double r = 1.0 / (x * x);
  return std::log(x) - 0.5 / x - r * (1.0 / 12 - r * (1.0 / 120 - r * (1.0 / 252 - r / 240)));
}

// psi(x) for x above 0: the recurrence up to 40, then the series.
double digamma(double x) {
  // Uses psi(x) = psi(x + 1) - 1/x: for x = 38.5 it subtracts 1/38.5 and 1/39.5 and continues with
  // the series at 40.5. At x = 0 the first step would divide by zero.
  double s = 0.0;
  while (x < 40.0) {
    s -= 1.0 / x;
    x += 1.0;
  }
  return s + digamma_large(x);
}

orbelin::math::Axial_Asym_Geometry& geometry(Profile_Context& c) {
  return c.Geometry != nullptr ? *c.Geometry : c.Own_Geometry;
}

}  // namespace

// Holds the mixing parameter for the pseudo-Voigt codes but the exponent m for code 6.
float& Peak_Shape_State::eta(int p, int phase) { return at(Shape_Eta, p, phase); }
float& Peak_Shape_State::eta_right(int p, int phase) { return at(Shape_Eta_Right, p, phase); }
PVII_Values& Peak_Shape_State::pvii(int p, int phase) { return at(PVII_Aux, p, phase); }

Peak_Shape_State& Peak_Shapes(Run_Context& rc) { return rc.State<Peak_Shape_State>(); }

float PV_Value(float eta, float x) {
  // Both parts have unit area, so any mixture has too. With eta = 0.5 the centre is 0.788 and x =
  // 0.25 gives half of that.
  return (1.0f - eta) * kG0 * std::exp(-kC * x) + eta * kL0 / (1.0f + 4.0f * x);
}
float PV_Slope(float eta, float x) {
  const float u = 1.0f + 4.0f * x;
  // The factors are 4 kL0 and kC kG0, from differentiating the two parts of PV_Value; the sign is
  // turned so that a falling shape gives a positive slope.
  return eta * 2.546479f / (u * u) + (1.0f - eta) * 2.6046731f * std::exp(-kC * x);
}
float PV_Eta_Deriv(float x) { return kL0 / (1.0f + 4.0f * x) - kG0 * std::exp(-kC * x); }
float PV_Height1(float eta, float x) {
  // Scaled to height 1 at x = 0 for any eta, instead of to unit area.
  return (1.0f - eta) * std::exp(-kC * x) + eta / (1.0f + 4.0f * x);
}
float PV_Height1_Eta_Deriv(float x) { return 1.0f / (1.0f + 4.0f * x) - std::exp(-kC * x); }

void Asymmetry_Fa_Fb(float z, float& fa, float& fb) {
  fa = 2.0f * z * std::exp(-z * z);
  fb = fa * (4.0f * z * z - 3.0f);
}

void Asymmetry_Fa_Fb_Derivs(float z, float& dfa, float& dfb) {
  const float e = std::exp(-z * z);
  const float fa = 2.0f * z * e;
  dfa = 2.0f * e * (1.0f - 2.0f * z * z);
  // Product rule on fb = (4 z^2 - 3) fa; at z = 0 it gives -3 * 2 = -6.
  dfb = (4.0f * z * z - 3.0f) * dfa + 8.0f * z * fa;
}

Asymmetry_Terms Asymmetry_Factor(bool on, float delta, float H, const std::array<float, 4>& asy,
                                 float tan_t, float tan_2t) {
  Asymmetry_Terms a;
  // With the correction off the defaults stand: A = 1 and zero derivatives.
  if (!on) return a;
  // z keeps its sign. fa and fb are odd in z, so what one side of the peak loses the other gains:
  // asy[0] = 0.05 alone, tan_t = 0.2 and z = 0.5 give d = 0.195, hence A = 0.805 there and 1.195
  // at z = -0.5.
  const float z = delta / H;
  Asymmetry_Fa_Fb(z, a.fa, a.fb);
  const float it = 1.0f / tan_t, i2t = 1.0f / tan_2t;
  a.d = (asy[0] * a.fa + asy[1] * a.fb) * it + (asy[2] * a.fa + asy[3] * a.fb) * i2t;
  // A stays positive, which the division by A further down relies on; d keeps its unfloored value.
  if (1.0f - a.d <= 0.0f) {
    a.A = 1.0e-4f;  // floored: A no longer depends on the point
    return a;
  }
  a.A = 1.0f - a.d;
  float dfa, dfb;
  Asymmetry_Fa_Fb_Derivs(z, dfa, dfb);
  const float dd = (asy[0] * dfa + asy[1] * dfb) * it + (asy[2] * dfa + asy[3] * dfb) * i2t;
  // A = 1 - d(z), z = (x - P)/H: dA/dP = d'(z)/H, dA/dH = z d'(z)/H.
  a.dlnA_dP = dd / (a.A * H);
  a.dlnA_dH = z * dd / (a.A * H);
  return a;
}

PVII_Values Pearson_VII_Values(float m) {
  // R = Gamma(m)/Gamma(m - 1/2) from lgamma and R'/R = psi(m) - psi(m - 1/2)
  // for every m.  The tabulated R interpolated linearly has a slope that
  // jumps at the nodes by ~1 % of R', and d ln C/dm = R'/R - a/m^2 is a
  // small difference (0.07 at m = 2.2), so the table's value and any
  // derivative disagree by up to 20 %; the closed forms keep C and its
  // derivative consistent.  They agree with the table at its nodes.
  const double md = m;
  // The difference of logarithms avoids the overflow that the gamma functions themselves would
  // reach at large m. m must be above 0.5.
  const double R = std::exp(std::lgamma(md) - std::lgamma(md - 0.5));
  const double dR = R * (digamma(md) - digamma(md - 0.5));
  PVII_Values v{};
  // For m = 1, p = 2 and w2 = w = 1, so v[5] = 4 and v[6] = 2/pi: the Lorentzian of code 1.
  const double p = std::exp2(1.0 / m);
  const double w2 = p - 1.0;
  const double w = std::sqrt(w2);
  const double a = kLn2 * p / (2.0 * w2);
  v[0] = static_cast<float>(w);
  v[1] = static_cast<float>(a);
  v[2] = static_cast<float>(4.0 * kLn2 * p / m);
  v[3] = static_cast<float>(4.0 * m * w2);
  // ln C depends on m through R and w, and dln(w)/dm = -a/m^2.
  v[4] = static_cast<float>(dR / R - a / (static_cast<double>(m) * m));
  v[5] = static_cast<float>(4.0 * w2);
  v[6] = static_cast<float>(2.0 * R * w / 1.7724538509055159);
  return v;
}

void PearsonVII_M(Run_Context& rc, int p) {
  Peak_Shape_State& s = Peak_Shapes(rc);
  const int phase = s.Context.Cur_Phase;
  const float m = s.eta(p, phase);
  // Written as a negation so that a NaN exponent is refused as well. The stored values are then
  // left as they were.
  if (!(m >= 0.6f)) {
    if (std::ostream* out = Listing(rc))
      *out << " => Unacceptable M value in calculating Pearson VII function"
           << orbelin::text::Write_G(m, 14, 6) << '\n';
    run::Stop_Warning_Box(rc, " Pearson VII M-value unacceptable!", 1);
    return;
  }
  s.pvii(p, phase) = Pearson_VII_Values(m);
}

float Profile_Function(Run_Context& rc, int p, int code, float x, float t) {
  Peak_Shape_State& s = Peak_Shapes(rc);
  Profile_Context& c = s.Context;
  // Cleared first because codes 7, 9, 10, 12 and 13 do not set it, nor does code 8 outside its
  // table.
  c.Dlog_Dx = 0.0f;
  const float H = c.Fwhm;
  switch (code) {
    case 0:
      c.Dlog_Dx = kC;
      return kG0 * std::exp(-kC * x) / H;
    case 1: {
      const float u = 1.0f + 4.0f * x;
      c.Dlog_Dx = 4.0f / u;
      return kL0 / u / H;
    }
    case 2: {
      // u is sqrt(2) at x = 0.25, so 1/u^2 is one half there; the slope factor is twice the factor
      // in u.
      const float u = 1.0f + 1.6568543f * x;
      c.Dlog_Dx = 3.3137085f / u;
      return 0.81944966f / (u * u) / H;
    }
    case 3: {
      const float u = 1.0f + 2.3496041f * x;
      c.Dlog_Dx = 3.5244062f / u;
      // u^(-3/2) from the reciprocal square root with one Newton step.
      float r = 1.0f / std::sqrt(u);
      r = r * (1.5f - 0.5f * u * r * r);
      return 0.76642096f * r * r * r / H;
    }
    case 4: {
      const float eta = s.eta(p, c.Cur_Phase);
      const float X = c.Trip_X, Y = c.Trip_Y, D = c.Trip_D;
      // The component of weight X is centred at Delta = -D, that of weight Y at +D. The three
      // weights add up to 1, which keeps the area.
      const float bp = (c.Delta + D) / H, bm = (c.Delta - D) / H;
      const float xp = bp * bp, xm = bm * bm;
      const float v = X * PV_Value(eta, xp) + (1.0f - X - Y) * PV_Value(eta, x) + Y * PV_Value(eta, xm);
      const float sl = X * PV_Slope(eta, xp) + (1.0f - X - Y) * PV_Slope(eta, x) + Y * PV_Slope(eta, xm);
      c.Dlog_Dx = v != 0.0f ? sl / v : 0.0f;
      return v / H;
    }
    case 5: {
      const float eta = s.eta(p, c.Cur_Phase);
      const float v = PV_Value(eta, x);
      c.Dlog_Dx = v != 0.0f ? PV_Slope(eta, x) / v : 0.0f;
      return v / H;
    }
    case 6: {
      // These values were derived from m by PearsonVII_M; a[3] is m times a[5].
      const PVII_Values& a = s.pvii(p, c.Cur_Phase);
      const float m = s.eta(p, c.Cur_Phase);
      const float u = 1.0f + a[5] * x;
      c.Dlog_Dx = a[3] / u;
      return a[6] / std::pow(u, m) / H;
    }
    case 7:
    case 12: {
      float value = 0.0f;
      auto& d = c.Axial_Derivs;
      // H goes into the routine, so the value is not divided by H again; the derivatives come back
      // in Axial_Derivs instead of Dlog_Dx.
      orbelin::math::Prof_Axial_Asym(geometry(c), s.eta(p, c.Cur_Phase), H, c.Axial_SL, c.Axial_DL,
                                     c.Tth_Point, c.Tth_Peak, d[0], d[1], d[2], d[3], d[4], value,
                                     c.Asym_Flag, c.Asym_Mode_Flag);
      return value;
    }
    case 8: {
      const Numerical_Shape_Tables& tb = s.Shapes;
      const int nu = static_cast<int>(tb.U.size()), nt = static_cast<int>(tb.T.size());
      if (nu < 2 || nt < 1) return 0.0f;
      const float u = c.Delta / H;
      int j = 1;
      float w = 0.0f;
      if (nt >= 2) {
        j = orbelin::math::Locate_Sorted(tb.T, nt, t) + 1;
        if (j >= nt) {
          // At or beyond the last angle: the last profile.
          j = nt - 1;
          // Weight 1 on column j + 1 = nt selects the last profile without reading past the table.
          w = 1.0f;
        } else {
          // With angles 20, 40, 60 and t = 50, j = 2 and w = 0.5, the mean of the second and third
          // profiles.
          w = (t - tb.T[static_cast<std::size_t>(j - 1)]) /
              (tb.T[static_cast<std::size_t>(j)] - tb.T[static_cast<std::size_t>(j - 1)]);
        }
      }
      const int i = orbelin::math::Locate_Sorted(tb.U, nu, u) + 1;
      if (i >= nu) return 0.0f;
      const float ui = tb.U[static_cast<std::size_t>(i - 1)];
      const float du = tb.U[static_cast<std::size_t>(i)] - ui;
      float A, B;
      if (nt < 2) {
        A = tb.value(i, 1);
        B = tb.value(i + 1, 1);
      } else {
        A = w * tb.value(i, j + 1) + (1.0f - w) * tb.value(i, j);
        B = w * tb.value(i + 1, j + 1) + (1.0f - w) * tb.value(i + 1, j);
      }
      const float slope = (B - A) / du;
      const float P = A + (u - ui) * slope;
      // The slope is by u while Dlog_Dx is by x = u^2, hence the division by 2u. Close to the
      // centre or where the profile vanishes it stays 0.
      if (std::abs(u) > 1.0e-5f && P > 1.0e-5f) c.Dlog_Dx = -slope / (2.0f * u * P);
      return P / H;
    }
    case 9:
    case 10: {
      float value = 0.0f;
      orbelin::math::Prof_TOF_Btb(c.Delta, c.TOF[0], c.TOF[1], c.TOF[2], c.TOF[3], value);
      return value;
    }
    case 11: {
      const bool left = c.Delta <= 0.0f;
      const float el = s.eta(p, c.Cur_Phase), er = s.eta_right(p, c.Cur_Phase);
      const float eta = left ? el : er;
      const float e = std::exp(-kC * x);
      const float u = 1.0f + 4.0f * x;
      const float P = eta / u + (1.0f - eta) * e;
      // Area of the two half peaks of height 1, each with its own eta and width. For eta = 0 and
      // equal widths it is 1.0645 H, and 1/1.0645 = 0.9394 is kG0 again. The right half fits this
      // area when x was formed with the right width.
      const float n4 = 0.25f * ((1.0126586f * el + 2.128934f) * H +
                                (1.0126586f * er + 2.128934f) * c.Fwhm_Right);
      if (std::abs(P) > 1.0e-6f) c.Dlog_Dx = (4.0f * eta / (u * u) + kC * (1.0f - eta) * e) / P;
      return P / n4;
    }
    case 13: {
      float value = 0.0f;
      // The angle is read only for an existing pattern; otherwise 0 is passed.
      const float bank = p >= 1 && p <= static_cast<int>(rc.Model.Patterns.size())
                             ? rc.Model.pattern(p).slot(model::Pattern_Slot::TOF_2Theta).value
                             : 0.0f;
      orbelin::math::Prof_TOF_Moderator(c.Delta, c.TOF[5], c.TOF[0], c.TOF[1], c.TOF[2], c.TOF[3],
                                        c.TOF[4], bank, value);
      return value;
    }
    default:
      run::Stop_Warning_Box(rc, " Illegal profile function request", 1);
      return 0.0f;
  }
}

void Tripled_PV_Derivs(Run_Context& rc, int p, int which, float& out) {
  Peak_Shape_State& s = Peak_Shapes(rc);
  const Profile_Context& c = s.Context;
  const float eta = s.eta(p, c.Cur_Phase);
  const float H = c.Fwhm, X = c.Trip_X, Y = c.Trip_Y;
  // The results belong to the shape before its division by H.
  const float b = c.Delta / H, bp = b + c.Trip_D / H, bm = b - c.Trip_D / H;
  switch (which) {
    case 1:
      out = X * PV_Eta_Deriv(bp * bp) + (1.0f - X - Y) * PV_Eta_Deriv(b * b) + Y * PV_Eta_Deriv(bm * bm);
      return;
    case 2:
      // The central weight is 1 - X - Y, so raising X takes the same amount from the centre.
      out = PV_Value(eta, bp * bp) - PV_Value(eta, b * b);
      return;
    case 3:
      out = PV_Value(eta, bm * bm) - PV_Value(eta, b * b);
      return;
    case 4:
      // bp grows and bm falls with D, which gives the two terms opposite signs. At Delta = 0 the
      // result is negative for positive weights and D: side peaks moving outwards lower the
      // middle.
      out = 2.0f * (Y * bm * PV_Slope(eta, bm * bm) - X * bp * PV_Slope(eta, bp * bp)) / H;
      return;
    default:
      return;
  }
}

}  // namespace engine::profile
