#include "orbelin/math/axial_asymmetry.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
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
  if (sum_and_difference || std::abs(D_L) < 1.0e-6f) {
    A = 0.5f * (S_L - D_L);
    B = 0.5f * (S_L + D_L);
  } else {
    A = S_L;
    B = D_L;
  }
  // The weight is that of the sizes of the ratios: a ratio a refinement has
  // shifted below 0 is the same geometry as its opposite.  (Taken with its
  // sign, the inflection would fall below 2phi_min, every node would weigh
  // by A + B alone and the derivatives by the two ratios would be one.)
  g.sign_a = A < 0.0f ? -1.0f : 1.0f;
  g.sign_b = B < 0.0f ? -1.0f : 1.0f;
  A = std::abs(A);
  B = std::abs(B);
  g.a = A;
  g.b = B;
  g.a_plus_b = A + B;
  const bool eq = std::abs(A - B) < 1.0e-5f;

  // Inflection of the weight function and the lowest apparent position, in
  // double: 1 + (A - B)^2 in single precision keeps only a few digits of a
  // small difference of the ratios, and the inflection then jumps with it.
  const double t0d = tth0 * kDegToRad;
  const double c0d = std::cos(t0d);
  const double q = std::sqrt(static_cast<double>(A - B) * (A - B) + 1.0) * c0d;
  double infl = t0d;
  if (std::abs(q) <= 1.0 && std::abs(c0d) < std::abs(q)) infl = std::acos(q);
  g.tth_infl = infl == t0d ? tth0 : static_cast<float>(infl * kRadToDeg);
  g.cos_infl = static_cast<float>(std::cos(g.tth_infl * kDegToRad));
  if (std::abs(A) <= 1.0e-6f || std::abs(B) <= 1.0e-6f || eq) {
    g.tth_infl = tth0;
    infl = t0d;
  }

  const double sum = static_cast<double>(A) + B;
  const double root2 = std::sqrt(sum * sum + 1.0);
  const double q2 = root2 * c0d;
  g.d_tth_min = 0.0f;
  if (std::abs(q2) <= 1.0) {
    g.tth_min = static_cast<float>(std::acos(q2) * kRadToDeg);
    g.range = static_cast<float>((t0d - std::acos(q2)) * kRadToDeg);
    g.infl_range = static_cast<float>((infl - std::acos(q2)) * kRadToDeg);
    // d(2phi_min)/d(A + B): the lowest apparent position moves with the sum
    // of the ratios, and the quadrature nodes with it.
    const double sin_min = std::sqrt(std::max(0.0, 1.0 - q2 * q2));
    if (sin_min > 0.0) g.d_tth_min = static_cast<float>(-sum * c0d / (root2 * sin_min) * kRadToDeg);
  } else {
    g.tth_min = q2 > 0.0 ? 0.0f : 180.0f;
    g.range = tth0 - g.tth_min;
    g.infl_range = static_cast<float>(infl * kRadToDeg - g.tth_min);
  }

  // Closed-form normalisation (the integral of the weight).  The derivative
  // coefficients are taken from the quadrature itself once the rule is
  // chosen (fill_geometry), so that the ratio derivatives are those
  // of the value the quadrature returns.
  const float a_min = asin_term(to_radians(g.tth_min), t0, s0);
  const float K = 0.5f / B;
  const float log_diff =
      Axial_Log_Term(to_radians(g.tth_infl)) - Axial_Log_Term(to_radians(g.tth_min));
  if (eq) {
    g.h = (kHalfPi - a_min) - K * log_diff;
  } else {
    const float a_infl = asin_term(to_radians(g.tth_infl), t0, s0);
    g.h = (A + B) * K * (a_infl - a_min) - 2.0f * K * log_diff +
          (std::min(A, B) / B) * (kHalfPi - a_infl);
  }
  if (g.h <= 1.0e-6f) g.h = 1.0f;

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

// One quadrature node of the geometry: the offset of its apparent position
// delta from 2theta0, the weight of the value w W, and the weights of the derivatives of the sums by
// the ratios A and B used: w (dW/dA + dW/ddelta ddelta/ds) and likewise for
// B, and w W ddelta/ds, which multiplies the derivative of the profile by
// its centre (s = A + B moves 2phi_min and so every node).
struct Node {
  float offset, wg, ws, wd, wx;  // offset: delta - 2theta0, formed in double
};

template <class F>
void for_each_node(const Axial_Asym_Geometry& g, F&& f) {
  const double A = g.a, B = g.b, a_plus_b = g.a_plus_b;
  const double min_ab = std::min(A, B);
  const double r = 0.5 * static_cast<double>(g.range);
  const double infl_range = std::abs(static_cast<double>(g.infl_range));
  const double t0 = g.tth0 * kDegToRad, abs_c0 = std::abs(std::cos(t0));
  const auto& x = Gauss_Legendre_Tables.abscissae;
  const auto& w = Gauss_Legendre_Tables.weights;
  for (int j = g.start; j < g.start + g.half; ++j) {
    const auto jj = static_cast<std::size_t>(j);
    for (const double sign : {1.0, -1.0}) {
      // The node delta = m + sign x r, m and r the centre and half range of
      // [2phi_min, 2theta0], as its distance below 2theta0.  The weight is
      // singular at 2theta0, where the nodes crowd: it is formed in double
      // from that distance, with cos^2(delta) - cos^2(2theta0) =
      // sin(u) sin(2 2theta0 - u), since the difference of the squared
      // cosines in single precision is rounding noise at the nearest nodes.
      const double u_deg = r * (1.0 - sign * static_cast<double>(x[jj]));
      const double u = u_deg * kDegToRad;
      double cd = std::cos(t0 - u);
      if (std::abs(cd) < 1.0e-15) cd = 1.0e-15;
      const double rc = std::abs(1.0 / cd);
      const double t = std::sin(u) * std::sin(2.0 * t0 - u);
      const double fw = t > 0.0 ? abs_c0 / std::sqrt(t) : 0.0;
      // Derivatives by cos(delta) of f and of 1/|cos delta|, then by delta
      // (degrees); ddelta/ds: the centre m moves by half of d(2phi_min),
      // the half range r by minus half of it.
      const double f_c = t > 0.0 ? -fw * cd / t : 0.0;
      const double rc_c = -rc / cd;
      const double c_delta = -std::sin(t0 - u) * kDegToRad;
      const double d_delta = 0.5 * g.d_tth_min * (1.0 - sign * static_cast<double>(x[jj]));
      double W, W_delta, W_a, W_b;
      if (std::abs(2.0 * r - u_deg) <= infl_range) {  // |delta - 2phi_min|
        W = (a_plus_b * fw - 1.0) * rc;
        W_delta = (a_plus_b * f_c * rc + (a_plus_b * fw - 1.0) * rc_c) * c_delta;
        W_a = W_b = fw * rc;
      } else {
        W = 2.0 * min_ab * fw * rc;
        W_delta = 2.0 * min_ab * (f_c * rc + fw * rc_c) * c_delta;
        W_a = A < B ? 2.0 * fw * rc : 0.0;
        W_b = A < B ? 0.0 : 2.0 * fw * rc;
      }
      const double wj = w[jj];
      f(Node{static_cast<float>(-u_deg), static_cast<float>(wj * W),
             static_cast<float>(wj * (W_a + W_delta * d_delta)),
             static_cast<float>(wj * (W_b + W_delta * d_delta)),
             static_cast<float>(wj * W * d_delta)});
    }
  }
}

// The geometry of a peak at tth0 with the derivative coefficients of the
// weight sum: c_s and c_d are d ln(sum w W)/dA and /dB on the chosen rule.
void fill_geometry(Axial_Asym_Geometry& g, float S_L, float D_L, float tth0,
                   bool sum_and_difference) {
  compute_geometry(g, S_L, D_L, tth0, sum_and_difference);
  double s_w = 0.0, s_a = 0.0, s_b = 0.0;
  for_each_node(g, [&](const Node& n) {
    s_w += n.wg;
    s_a += n.ws;
    s_b += n.wd;
  });
  if (std::abs(s_w) <= 1.0e-6) s_w = 1.0;
  g.c_s = static_cast<float>(s_a / s_w);
  g.c_d = static_cast<float>(s_b / s_w);
}

// The derivatives by S_L and D_L from those by the ratios used, A and B.
void ratio_derivatives(const Axial_Asym_Geometry& g, float by_a, float by_b, float& d_S_L,
                       float& d_D_L) {
  by_a *= g.sign_a;
  by_b *= g.sign_b;
  if (g.sum_and_difference || std::abs(g.d_l) < 1.0e-6f) {
    d_S_L = 0.5f * (by_b + by_a);
    d_D_L = 0.5f * (by_b - by_a);
  } else {
    d_S_L = by_a;
    d_D_L = by_b;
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
    fill_geometry(g, S_L, D_L, tth0, sum_and_difference);
  }

  // The distance of the point from a node is taken as (2theta - 2theta0)
  // less the node's offset from 2theta0, both small numbers: the nodes'
  // own positions in single precision would round their distances to the
  // spacing of floats near 2theta, which moves in steps as the nodes move
  // with the ratios.
  const float dx = tth - tth0;
  float s_w = 0, s_p = 0, s_x0 = 0, s_h = 0, s_eta = 0, s_s = 0, s_d = 0, s_m = 0;
  for_each_node(g, [&](const Node& n) {
    float p_x0, p_h, p_eta, P;
    detail::PseudoVoigt<float>(dx - n.offset, eta, H, p_x0, p_h, p_eta, P);
    s_w += n.wg;
    s_p += n.wg * P;
    s_x0 += n.wg * p_x0;
    s_h += n.wg * p_h;
    s_eta += n.wg * p_eta;
    s_s += n.ws * P;
    s_d += n.wd * P;
    s_m += n.wx * p_x0;
  });

  if (std::abs(s_w) <= 1.0e-6f) s_w = 1.0f;
  value = s_p / s_w;
  d_tth0 = s_x0 / s_w;
  d_H = s_h / s_w;
  d_eta = s_eta / s_w;
  // The value is sum w W P / sum w W: its derivative by a ratio is the
  // weighted sum of dP (the moving nodes) and of P dW, less the value times
  // the relative change of the weight sum.
  const float moved = s_m / s_w;
  const float xs = s_s / s_w + moved - g.c_s * value;
  const float xd = s_d / s_w + moved - g.c_d * value;
  ratio_derivatives(g, xs, xd, d_S_L, d_D_L);
}

namespace {

// The node loop runs over blocks of kBlock nodes with the compiler's vector
// types (the width of the baseline SIMD registers), so that the
// exponentials and divisions of a block are formed together; the
// exponential is a polynomial one (below), the same in every build.
constexpr int kBlock = 4;
using Block = float __attribute__((vector_size(4 * kBlock)));
using Block_I = std::int32_t __attribute__((vector_size(4 * kBlock)));

[[gnu::always_inline]] inline Block splat(float v) {
  Block b;
  for (int i = 0; i < kBlock; ++i) b[i] = v;
  return b;
}

[[gnu::always_inline]] inline Block load(const float* p) {
  Block b;
  std::memcpy(&b, p, sizeof b);
  return b;
}

// exp(x) for x <= 0 to about one unit in the last place: x = n ln 2 + r,
// |r| <= ln 2 / 2, exp(r) by its degree-7 polynomial (the coefficients of
// the Cephes expf), times 2^n through the exponent bits; below -87 (where
// the result leaves the normal range) 0.
[[gnu::always_inline]] inline Block exp_nonpositive(Block x) {
  const Block y = x * splat(1.44269504f) - splat(0.5f);
  const Block_I n = __builtin_convertvector(y, Block_I);  // rounds towards zero: ceil for y < 0
  const Block fn = __builtin_convertvector(n, Block);
  Block r = x - fn * splat(0.693359375f);
  r = r - fn * splat(-2.12194440e-4f);
  Block p = splat(1.9875691500e-4f);
  p = p * r + splat(1.3981999507e-3f);
  p = p * r + splat(8.3334519073e-3f);
  p = p * r + splat(4.1665795894e-2f);
  p = p * r + splat(1.6666665459e-1f);
  p = p * r + splat(5.0000001201e-1f);
  p = p * r * r + r + splat(1.0f);
  const Block_I bits = (n + 127) << 23;
  Block two_n;
  std::memcpy(&two_n, &bits, sizeof two_n);
  const Block e = p * two_n;
  return x >= splat(-87.0f) ? e : splat(0.0f);
}

// The lanes of a block summed in double.
[[gnu::always_inline]] inline double lanes(Block v) {
  double s = 0.0;
  for (int i = 0; i < kBlock; ++i) s += v[i];
  return s;
}

struct Node_Sums {
  double p = 0, x0 = 0, h = 0, eta = 0, s = 0, d = 0, m = 0;
};

// The weighted sums over the nodes of the pseudo-Voigt at dx - offset_j and
// (with derivatives) of its slopes: in single precision over runs of at most
// kRun blocks, lane by lane, and the runs in double.
constexpr int kRun = 4;

template <bool derivatives>
Node_Sums node_sums(const Axial_Asym_Nodes& nodes, float eta_f, float H_f, float inv_H_f, float dx_f) {
  Node_Sums out;
  const Block eta = splat(eta_f), one_eta = splat(1.0f - eta_f), H = splat(H_f), inv_H = splat(inv_H_f);
  const Block H2 = H * H, dx = splat(dx_f), zero = splat(0.0f);
  const int blocks = (nodes.count + kBlock - 1) / kBlock;
  for (int b0 = 0; b0 < blocks; b0 += kRun) {
    Block p = zero, x0 = zero, h = zero, et = zero, s = zero, d_ = zero, m = zero;
    for (int b = b0; b < std::min(blocks, b0 + kRun); ++b) {
      const std::size_t j = static_cast<std::size_t>(b) * kBlock;
      const Block d = dx - load(nodes.offset.data() + j);
      const Block u = d * inv_H;
      const Block bb = splat(2.7725887f) * u * u;
      const Block inside = u * u <= splat(36.0f) ? splat(1.0f) : zero;
      const Block g = inside * (splat(0.93943727f) * exp_nonpositive(-bb) * inv_H);
      const Block dd = splat(4.0f) * d * d;
      const Block iq = splat(1.0f) / (H2 + dd);
      const Block l = splat(0.63661975f) * H * iq;
      const Block v = eta * l + one_eta * g;
      const Block wg = load(nodes.weight.data() + j);
      p += wg * v;
      if constexpr (derivatives) {
        const Block g_x0 = splat(5.545178f) * u * inv_H * g;
        const Block g_H = (splat(2.0f) * bb - splat(1.0f)) * g * inv_H;
        const Block l_x0 = splat(5.092958f) * H * d * iq * iq;
        const Block l_H = splat(0.63661975f) * (dd - H2) * iq * iq;
        const Block v_x0 = eta * l_x0 + one_eta * g_x0;
        x0 += wg * v_x0;
        h += wg * (eta * l_H + one_eta * g_H);
        et += wg * (l - g);
        s += load(nodes.weight_s.data() + j) * v;
        d_ += load(nodes.weight_d.data() + j) * v;
        m += load(nodes.weight_x.data() + j) * v_x0;
      }
    }
    out.p += lanes(p);
    if constexpr (derivatives) {
      out.x0 += lanes(x0);
      out.h += lanes(h);
      out.eta += lanes(et);
      out.s += lanes(s);
      out.d += lanes(d_);
      out.m += lanes(m);
    }
  }
  return out;
}

}  // namespace

bool Set_Axial_Asym_Nodes(Axial_Asym_Nodes& nodes, float S_L, float D_L, float tth0,
                          bool sum_and_difference) {
  Axial_Asym_Geometry& g = nodes.geometry;
  if (geometry_holds(g, S_L, D_L, tth0, sum_and_difference)) return false;
  fill_geometry(g, S_L, D_L, tth0, sum_and_difference);
  // Room for whole blocks of the node loop: the padding has weight 0.
  const auto n = static_cast<std::size_t>(g.points + kBlock - 1) / kBlock * kBlock;
  for (auto* v : {&nodes.offset, &nodes.weight, &nodes.weight_s, &nodes.weight_d, &nodes.weight_x})
    v->assign(n, 0.0f);
  std::size_t k = 0;
  double s_w = 0.0;
  for_each_node(g, [&](const Node& e) {
    nodes.offset[k] = e.offset;
    nodes.weight[k] = e.wg;
    nodes.weight_s[k] = e.ws;
    nodes.weight_d[k] = e.wd;
    nodes.weight_x[k] = e.wx;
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
    nodes.weight_x[j] *= inv;
  }
  return true;
}

void Prof_Axial_Asym(const Axial_Asym_Nodes& nodes, float eta, float H, float inv_H, float tth,
                     float& d_tth0, float& d_H, float& d_eta, float& d_S_L, float& d_D_L,
                     float& value) {
  const Node_Sums t = node_sums<true>(nodes, eta, H, inv_H, tth - nodes.geometry.tth0);
  value = static_cast<float>(t.p);
  d_tth0 = static_cast<float>(t.x0);
  d_H = static_cast<float>(t.h);
  d_eta = static_cast<float>(t.eta);
  const Axial_Asym_Geometry& g = nodes.geometry;
  const float xs = static_cast<float>(t.s + t.m) - g.c_s * value;
  const float xd = static_cast<float>(t.d + t.m) - g.c_d * value;
  ratio_derivatives(g, xs, xd, d_S_L, d_D_L);
}

float Prof_Axial_Asym_Value(const Axial_Asym_Nodes& nodes, float eta, float H, float inv_H,
                            float tth) {
  return static_cast<float>(node_sums<false>(nodes, eta, H, inv_H, tth - nodes.geometry.tth0).p);
}

}  // namespace orbelin::math
