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
  Prof_Axial_Asym(Axial_Asym_Cache, eta, H, S_L, D_L, tth, tth0, d_tth0, d_H, d_eta, d_S_L,
                  d_D_L, value, use_asymmetry, sum_and_difference);
}

namespace {

bool geometry_holds(const Axial_Asym_Geometry& g, float S_L, float D_L, float tth0,
                    bool sum_and_difference) {
  return g.filled && g.sum_and_difference == sum_and_difference &&
         std::abs(tth0 - g.tth0) <= 1.0e-6f && std::abs(S_L - g.s_l) <= 1.0e-6f &&
         std::abs(D_L - g.d_l) <= 1.0e-6f;
}

// One quadrature node of the geometry: its apparent position, the weight of
// the value and the terms of the S_L and D_L sums (per unit of the profile).
struct Node {
  float delta, wg, ws, wd;
};

template <class F>
void for_each_node(const Axial_Asym_Geometry& g, F&& f) {
  const float A = g.a, B = g.b, c0 = g.cos_tth0;
  const float min_ab = std::min(A, B);
  const float m = 0.5f * (g.tth0 + g.tth_min);
  const float r = 0.5f * (g.tth0 - g.tth_min);
  const float infl_range = std::abs(g.tth_infl - g.tth_min);
  const float abs_cos_infl = std::abs(g.cos_infl);
  const auto& x = Gauss_Legendre_Tables.abscissae;
  const auto& w = Gauss_Legendre_Tables.weights;
  for (int j = g.start; j < g.start + g.half; ++j) {
    const auto jj = static_cast<std::size_t>(j);
    for (const float delta : {m + x[jj] * r, m - x[jj] * r}) {
      float cd = static_cast<float>(std::cos(delta * kDegToRad));
      if (std::abs(cd) < 1.0e-15f) cd = 1.0e-15f;
      const float rc = std::abs(1.0f / cd);
      const float t = cd * cd - c0 * c0;
      const float fw = t > 0.0f ? std::abs(c0) / std::sqrt(t) : 0.0f;
      const float W = std::abs(delta - g.tth_min) <= infl_range ? (g.a_plus_b * fw - 1.0f) * rc
                                                                 : 2.0f * min_ab * fw * rc;
      Node n{delta, w[jj] * W, 0.0f, 0.0f};
      if (std::abs(cd) <= abs_cos_infl) {
        const float term = w[jj] * 2.0f * rc * fw;
        if (B <= A) {
          n.wd = term;
        } else {
          n.ws = term;
        }
      } else {
        n.ws = n.wd = w[jj] * fw * rc;
      }
      f(n);
    }
  }
}

}  // namespace

void Prof_Axial_Asym(Axial_Asym_Geometry& g, float eta, float H, float S_L, float D_L,
                     float tth, float tth0, float& d_tth0, float& d_H, float& d_eta,
                     float& d_S_L, float& d_D_L, float& value, bool use_asymmetry,
                     bool sum_and_difference) {
  if (!use_asymmetry) {
    detail::PseudoVoigt<float>(tth - tth0, eta, H, d_tth0, d_H, d_eta, value);
    d_S_L = 0.0f;
    d_D_L = 0.0f;
    return;
  }

  if (!geometry_holds(g, S_L, D_L, tth0, sum_and_difference)) {
    compute_geometry(g, S_L, D_L, tth0, sum_and_difference);
  }

  const float B = g.b;
  float s_w = 0, s_p = 0, s_x0 = 0, s_h = 0, s_eta = 0, s_s = 0, s_d = 0;
  for_each_node(g, [&](const Node& n) {
    float p_x0, p_h, p_eta, P;
    detail::PseudoVoigt<float>((tth + tth0 - n.delta) - tth0, eta, H, p_x0, p_h, p_eta, P);
    s_w += n.wg;
    s_p += n.wg * P;
    s_x0 += n.wg * p_x0;
    s_h += n.wg * p_h;
    s_eta += n.wg * p_eta;
    s_s += n.ws * P;
    s_d += n.wd * P;
  });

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

bool Set_Axial_Asym_Nodes(Axial_Asym_Nodes& nodes, float S_L, float D_L, float tth0,
                          bool sum_and_difference) {
  Axial_Asym_Geometry& g = nodes.geometry;
  if (geometry_holds(g, S_L, D_L, tth0, sum_and_difference)) return false;
  compute_geometry(g, S_L, D_L, tth0, sum_and_difference);
  const auto n = static_cast<std::size_t>(g.points);
  nodes.position.resize(n);
  nodes.weight.resize(n);
  nodes.weight_s.resize(n);
  nodes.weight_d.resize(n);
  std::size_t k = 0;
  double s_w = 0.0;
  for_each_node(g, [&](const Node& e) {
    nodes.position[k] = e.delta;
    nodes.weight[k] = e.wg;
    nodes.weight_s[k] = e.ws;
    nodes.weight_d[k] = e.wd;
    s_w += e.wg;
    ++k;
  });
  nodes.count = static_cast<int>(k);
  if (std::abs(s_w) <= 1.0e-6) s_w = 1.0;
  const auto inv = static_cast<float>(1.0 / s_w);
  for (std::size_t j = 0; j < k; ++j) {
    nodes.weight[j] *= inv;
    nodes.weight_s[j] *= inv;
    nodes.weight_d[j] *= inv;
  }
  if (g.h <= 1.0e-6f) g.h = 1.0f;
  nodes.inv_b = 1.0f / g.b;
  nodes.c_d = g.c_d / g.h;
  nodes.c_s = g.c_s / g.h;
  return true;
}

void Prof_Axial_Asym(const Axial_Asym_Nodes& nodes, float eta, float H, float inv_H, float tth,
                     float& d_tth0, float& d_H, float& d_eta, float& d_S_L, float& d_D_L,
                     float& value) {
  double s_p = 0, s_x0 = 0, s_h = 0, s_eta = 0, s_s = 0, s_d = 0;
  const float* pos = nodes.position.data();
  const float* wg = nodes.weight.data();
  const float* ws = nodes.weight_s.data();
  const float* wd = nodes.weight_d.data();
  for (int j = 0; j < nodes.count; ++j) {
    const detail::PV_Terms t = detail::PseudoVoigt_Inv(tth - pos[j], eta, H, inv_H);
    s_p += wg[j] * t.value;
    s_x0 += wg[j] * t.d_x0;
    s_h += wg[j] * t.d_H;
    s_eta += wg[j] * t.d_eta;
    s_s += ws[j] * t.value;
    s_d += wd[j] * t.value;
  }
  value = static_cast<float>(s_p);
  d_tth0 = static_cast<float>(s_x0);
  d_H = static_cast<float>(s_h);
  d_eta = static_cast<float>(s_eta);
  const float xd = static_cast<float>(s_d) - value * nodes.inv_b - nodes.c_d * value;
  const float xs = static_cast<float>(s_s) - nodes.c_s * value;
  const Axial_Asym_Geometry& g = nodes.geometry;
  if (g.sum_and_difference || g.d_l < 1.0e-6f) {
    d_S_L = 0.5f * (xd + xs);
    d_D_L = 0.5f * (xd - xs);
  } else {
    d_S_L = xs;
    d_D_L = xd;
  }
}

}  // namespace orbelin::math
