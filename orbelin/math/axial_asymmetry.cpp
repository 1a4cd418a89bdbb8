#include "orbelin/math/axial_asymmetry.h"

#include <algorithm>
#include <cmath>

#include "orbelin/math/peak_shapes.h"

namespace orbelin::math {

namespace {

#include "orbelin/math/axial_asymmetry_nodes.inc"

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;
constexpr float kHalfPi = 1.5707964f;

float to_radians(float degrees) { return static_cast<float>(degrees * kDegToRad); }

// Axial_Asin_Term with the sine of y given.
float asin_term(float x, float y, float sin_y) {
  if (std::abs(x - y) < 1.0e-5f) return kHalfPi;
  const float s = std::sin(x);
  const float c = sin_y;
  const float c2 = c * c;
  return 0.5f * (std::asin(std::min(1.0f, (s - c2) / std::abs((s - 1.0f) * c))) -
                 std::asin(std::max(-1.0f, -(c2 + s) / std::abs((s + 1.0f) * c))));
}

void compute_geometry(Axial_Asym_Geometry& g, float S_L, float D_L, float tth0,
                      bool sum_and_difference) {
  g.filled = true;
  g.sum_and_difference = sum_and_difference;
  g.tth0 = tth0;
  g.s_l = S_L;
  g.d_l = D_L;
  const float t0 = to_radians(tth0);
  const float s0 = std::sin(t0);
  const float c0 = std::cos(t0);
  g.cos_tth0 = c0;

  float A, B;
  if (sum_and_difference || D_L < 1.0e-6f) {
    A = 0.5f * (S_L - D_L);
    B = 0.5f * (S_L + D_L);
  } else {
    A = S_L;
    B = D_L;
  }
  g.a = A;
  g.b = B;
  g.a_plus_b = A + B;
  const bool eq = std::abs(A - B) < 1.0e-5f;

  // Inflection of the weight function.
  const float q = std::sqrt((A - B) * (A - B) + 1.0f) * c0;
  if (std::abs(q) > 1.0f || std::abs(c0) >= std::abs(q)) {
    g.tth_infl = tth0;
  } else {
    g.tth_infl = static_cast<float>(std::acos(q) * kRadToDeg);
  }
  g.cos_infl = static_cast<float>(std::cos(g.tth_infl * kDegToRad));
  if (std::abs(A) <= 1.0e-6f || std::abs(B) <= 1.0e-6f || eq) g.tth_infl = tth0;

  // Lowest apparent position.
  const float q2 = std::sqrt((A + B) * (A + B) + 1.0f) * c0;
  if (std::abs(q2) <= 1.0f) {
    g.tth_min = static_cast<float>(std::acos(q2) * kRadToDeg);
  } else {
    g.tth_min = q2 > 0.0f ? 0.0f : 180.0f;
  }

  // Normalisation and derivative coefficients.
  const float a_min = asin_term(to_radians(g.tth_min), t0, s0);
  const float K = 0.5f / B;
  const float log_diff =
      Axial_Log_Term(to_radians(g.tth_infl)) - Axial_Log_Term(to_radians(g.tth_min));
  if (eq) {
    g.h = (kHalfPi - a_min) - K * log_diff;
    g.c_s = K * (kHalfPi - a_min);
    g.c_d = g.c_s - 2.0f * K * g.h;
  } else {
    const float a_infl = asin_term(to_radians(g.tth_infl), t0, s0);
    g.h = (A + B) * K * (a_infl - a_min) - 2.0f * K * log_diff +
          (std::min(A, B) / B) * (kHalfPi - a_infl);
    const float outer = static_cast<float>(3.141592653589793 - a_min - a_infl);
    if (A > B) {
      g.c_s = K * (a_infl - a_min);
      g.c_d = K * outer - 2.0f * K * g.h;
    } else {
      g.c_s = K * outer;
      g.c_d = K * (a_infl - a_min) - 2.0f * K * g.h;
    }
  }

  // One quadrature point per millidegree of range, 6 to 1000 points.
  // (A range that is not a number takes the largest rule.)
  const float range_md = 1000.0f * (tth0 - g.tth_min);
  const int k = range_md < 1.0e6f ? (range_md > -1.0e6f ? static_cast<int>(range_md) : -1) : 1000000;
  std::size_t rule = Gauss_Legendre_Points.size() - 1;
  for (std::size_t i = 0; i < Gauss_Legendre_Points.size(); ++i) {
    if (Gauss_Legendre_Points[i] >= k) {
      rule = i;
      break;
    }
  }
  g.points = Gauss_Legendre_Points[rule];
  g.half = g.points / 2;
  g.start = Gauss_Legendre_Start[rule];
}

}  // namespace

const std::array<int, 14> Gauss_Legendre_Points = kRulePoints;
const std::array<int, 14> Gauss_Legendre_Start = kRuleStart;
// Constant-initialised, so every caller sees the rules from the start.
constinit Gauss_Legendre_Table Gauss_Legendre_Tables = {kAbscissae, kWeights};

void Set_Gauss_Legendre_Tables() {
  Gauss_Legendre_Tables.abscissae = kAbscissae;
  Gauss_Legendre_Tables.weights = kWeights;
  Gauss_Legendre_Set = true;
}

float Axial_Asin_Term(float x, float y) { return asin_term(x, y, std::sin(y)); }

float Axial_Log_Term(float x) {
  const float s = std::sin(x);
  return 0.25f * (std::log(std::abs(1.0f + s)) - std::log(std::abs(s - 1.0f)));
}

void Prof_Axial_Asym(float eta, float H, float S_L, float D_L, float tth, float tth0,
                     float& d_tth0, float& d_H, float& d_eta, float& d_S_L, float& d_D_L,
                     float& value, bool use_asymmetry, bool sum_and_difference) {
  if (!use_asymmetry) {
    detail::PseudoVoigt<float>(tth - tth0, eta, H, d_tth0, d_H, d_eta, value);
    d_S_L = 0.0f;
    d_D_L = 0.0f;
    return;
  }

  Axial_Asym_Geometry& g = Axial_Asym_Cache;
  if (!g.filled || g.sum_and_difference != sum_and_difference ||
      std::abs(tth0 - g.tth0) > 1.0e-6f || std::abs(S_L - g.s_l) > 1.0e-6f ||
      std::abs(D_L - g.d_l) > 1.0e-6f) {
    compute_geometry(g, S_L, D_L, tth0, sum_and_difference);
  }

  const float A = g.a, B = g.b, c0 = g.cos_tth0;
  const float min_ab = std::min(A, B);
  const float m = 0.5f * (tth0 + g.tth_min);
  const float r = 0.5f * (tth0 - g.tth_min);
  const float infl_range = std::abs(g.tth_infl - g.tth_min);
  const float abs_cos_infl = std::abs(g.cos_infl);

  float s_w = 0, s_p = 0, s_x0 = 0, s_h = 0, s_eta = 0, s_s = 0, s_d = 0;
  const auto& x = Gauss_Legendre_Tables.abscissae;
  const auto& w = Gauss_Legendre_Tables.weights;
  for (int j = g.start; j < g.start + g.half; ++j) {
    const auto jj = static_cast<std::size_t>(j);
    for (const float delta : {m + x[jj] * r, m - x[jj] * r}) {
      float cd = static_cast<float>(std::cos(delta * kDegToRad));
      if (std::abs(cd) < 1.0e-15f) cd = 1.0e-15f;
      const float rc = std::abs(1.0f / cd);
      const float t = cd * cd - c0 * c0;
      const float f = t > 0.0f ? std::abs(c0) / std::sqrt(t) : 0.0f;
      const float W = std::abs(delta - g.tth_min) <= infl_range ? (g.a_plus_b * f - 1.0f) * rc
                                                                : 2.0f * min_ab * f * rc;
      const float wg = w[jj] * W;

      float p_x0, p_h, p_eta, P;
      detail::PseudoVoigt<float>((tth + tth0 - delta) - tth0, eta, H, p_x0, p_h, p_eta, P);
      s_w += wg;
      s_p += wg * P;
      s_x0 += wg * p_x0;
      s_h += wg * p_h;
      s_eta += wg * p_eta;

      if (std::abs(cd) <= abs_cos_infl) {
        const float term = w[jj] * 2.0f * rc * f * P;
        if (B <= A) {
          s_d += term;
        } else {
          s_s += term;
        }
      } else {
        const float term = w[jj] * f * rc * P;
        s_s += term;
        s_d += term;
      }
    }
  }

  if (std::abs(s_w) <= 1.0e-6f) s_w = 1.0f;
  value = s_p / s_w;
  d_tth0 = s_x0 / s_w;
  d_H = s_h / s_w;
  d_eta = s_eta / s_w;

  if (g.h <= 1.0e-6f) g.h = 1.0f;
  const float xd = s_d / s_w - value / B - g.c_d * value / g.h;
  const float xs = s_s / s_w - g.c_s * value / g.h;
  if (sum_and_difference || D_L < 1.0e-6f) {
    d_S_L = 0.5f * (xd + xs);
    d_D_L = 0.5f * (xd - xs);
  } else {
    d_S_L = xs;
    d_D_L = xd;
  }
}

}  // namespace orbelin::math
