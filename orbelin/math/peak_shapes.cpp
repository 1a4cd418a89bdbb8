#include "orbelin/math/peak_shapes.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace orbelin::math {

namespace {

// The rational Chebyshev approximation of erfc(z) for z >= 0 is
// t·exp(-z² - 1.26551223 + p(t)) with t = 1/(1 + z/2); p(t) in the precision T.
template <class T>
T erfc_chebyshev_polynomial(T t) {
  return t * (T(1.00002368) +
              t * (T(0.37409196) +
                   t * (T(0.09678418) +
                        t * (T(-0.18628806) +
                             t * (T(0.27886807) +
                                  t * (T(-1.13520398) +
                                       t * (T(1.48851587) + t * (T(-0.82215223) + t * T(0.17087277)))))))));
}

// The rational Chebyshev approximation of erfc, in the precision T.
template <class T>
T erfc_chebyshev(T x) {
  const T z = std::abs(x);
  const T t = T(1) / (T(1) + T(0.5) * z);
  const T p = erfc_chebyshev_polynomial(t);
  const T y = t * std::exp(-z * z - T(1.26551223) + p);
  return x < T(0) ? T(2) - y : y;
}

constexpr double kEulerGamma = 0.5772156649015328;
constexpr double kInvSqrtPi = 0.56418958354775628;  // 1/sqrt(pi)
constexpr double kPi = 3.141592653589793;

// nint with halves away from zero, limited to the range where the count of
// the exponential split is meaningful; a NaN gives 1.
int split_count(double x) {
  // round(v) > 1 exactly when v >= 1.5: most calls need no rounding.
  const double v = 0.003 * x;
  if (!(v >= 1.5)) return 1;
  const double n = std::round(v);
  return n < 1.0e6 ? static_cast<int>(n) : 1000000;
}

}  // namespace

double Erfc_Dp(double x) { return erfc_chebyshev<double>(x); }
float Erfc_Sp(float x) { return erfc_chebyshev<float>(x); }

double Erfc_Deriv_Dp(double x) { return -1.128379167096 * std::exp(-x * x); }
float Erfc_Deriv_Sp(float x) { return -1.1283792f * std::exp(-x * x); }

namespace {

// Power series of E1(z) + gamma + ln z, times exp(z): the terms
// t(k) = t(k-1)·f(k)·z with f(k) = -k/(k+1)², summed until the terms fall
// below 1e-15 of the sum (near |z| = 50 about 200 terms).  The terms are
// formed in four interleaved chains, t(k+4) = t(k)·z⁴·f(k+1)···f(k+4), so
// that the products do not wait on each other; real arithmetic throughout
// (the complex operators of the library test for infinities at every
// product).
constexpr int kSeriesTerms = 400;

struct Series_Steps {
  double g[kSeriesTerms + 4];  // g[k] = f(k+1)·f(k+2)·f(k+3)·f(k+4)
  constexpr Series_Steps() : g{} {
    auto f = [](int k) { return -static_cast<double>(k) / ((k + 1.0) * (k + 1.0)); };
    for (int k = 0; k < kSeriesTerms + 4; ++k) g[k] = f(k + 1) * f(k + 2) * f(k + 3) * f(k + 4);
  }
};
constexpr Series_Steps kSeriesSteps;

std::complex<double> exp_e1_series(double x, double y) {
  // t(0) .. t(3)
  double tr[4], ti[4];
  tr[0] = 1.0;
  ti[0] = 0.0;
  for (int k = 1; k < 4; ++k) {
    const double f = -static_cast<double>(k) / ((k + 1.0) * (k + 1.0));
    tr[k] = f * (tr[k - 1] * x - ti[k - 1] * y);
    ti[k] = f * (tr[k - 1] * y + ti[k - 1] * x);
  }
  double sr[4] = {tr[0], tr[1], tr[2], tr[3]}, si[4] = {ti[0], ti[1], ti[2], ti[3]};
  // z⁴
  const double z2r = x * x - y * y, z2i = 2.0 * x * y;
  const double z4r = z2r * z2r - z2i * z2i, z4i = 2.0 * z2r * z2i;
  for (int k = 0; k + 4 <= kSeriesTerms; k += 4) {
    double block = 0.0;
    for (int q = 0; q < 4; ++q) {
      const double g = kSeriesSteps.g[k + q];
      const double nr = g * (tr[q] * z4r - ti[q] * z4i);
      ti[q] = g * (tr[q] * z4i + ti[q] * z4r);
      tr[q] = nr;
      sr[q] += tr[q];
      si[q] += ti[q];
      block = std::max(block, tr[q] * tr[q] + ti[q] * ti[q]);
    }
    const double tsr = (sr[0] + sr[1]) + (sr[2] + sr[3]), tsi = (si[0] + si[1]) + (si[2] + si[3]);
    if (block <= 1.0e-30 * (tsr * tsr + tsi * tsi)) break;
  }
  const double Sr = (sr[0] + sr[1]) + (sr[2] + sr[3]), Si = (si[0] + si[1]) + (si[2] + si[3]);
  // exp(z)·(-gamma - ln z + z·s)
  const double br = -kEulerGamma - 0.5 * std::log(x * x + y * y) + (x * Sr - y * Si);
  const double bi = -std::atan2(y, x) + (x * Si + y * Sr);
  const double e = std::exp(x), c = std::cos(y), s = std::sin(y);
  return {e * (c * br - s * bi), e * (c * bi + s * br)};
}

// The even contraction of the continued fraction of exp(z)·E1(z),
//   1/F,  F = z + 1 - 1²/(z + 3 - 2²/(z + 5 - 3²/(z + 7 - ...))),
// F evaluated forwards (modified Lentz) until a step changes it by less than
// 1e-15 of it: 4 to 25 steps over most of the plane where it is used, many
// more close to the negative real axis.  False when max_steps did not
// converge.  Used where |z + 1| >= 5, so F starts away from 0.
bool exp_e1_fraction(double x, double y, int max_steps, std::complex<double>& w) {
  constexpr double tiny = 1.0e-300;
  double fr = x + 1.0, fi = y;  // F so far
  double cr = fr, ci = fi;      // C = b + a/C
  double dr = 0.0, di = 0.0;    // D = 1/(b + a·D)
  bool converged = false;
  for (int j = 1; j <= max_steps && !converged; ++j) {
    const double a = -static_cast<double>(j) * static_cast<double>(j);
    const double br = x + (2.0 * j + 1.0), bi = y;
    double er = br + a * dr, ei = bi + a * di;
    double n = er * er + ei * ei;
    if (n == 0.0) {
      er = tiny;
      n = tiny * tiny;
    }
    dr = er / n;
    di = -ei / n;
    const double cn = cr * cr + ci * ci;
    double ncr = br + a * cr / cn, nci = bi - a * ci / cn;
    if (ncr == 0.0 && nci == 0.0) ncr = tiny;
    cr = ncr;
    ci = nci;
    const double xr = cr * dr - ci * di, xi = cr * di + ci * dr;
    const double nfr = fr * xr - fi * xi;
    fi = fr * xi + fi * xr;
    fr = nfr;
    converged = (xr - 1.0) * (xr - 1.0) + xi * xi <= 1.0e-30;
  }
  const double fn = fr * fr + fi * fi;
  w = {fr / fn, -fi / fn};
  return converged;
}

}  // namespace

namespace {

// exp(z)·E1(z) by the series or the continued fraction.
std::complex<double> exp_e1_direct(std::complex<double> z) {
  const double x = z.real(), y = z.imag();
  const double r2 = x * x + y * y;
  if (r2 == 0.0) return {1.0e300, 0.0};
  // The series loses digits in the right half-plane as |z| grows, exp(z)
  // cancelling its bracket (1e-10 at |z| = 6, 3.5e-7 at 10): from |z| = 6
  // on there the continued fraction takes over, converged to double
  // precision from |z| = 2.  Near the negative real axis the continued
  // fraction converges slowly, and a value converged in the whole still
  // leaves the small imaginary part there with few digits, while the series
  // has no cancellation (its terms keep one sign): it serves Re z <= 0
  // within |z| < 50 and |Im z| < 10.  Farther from the axis the series
  // cancels again (1e-9 near z = 20i) and the continued fraction is good to
  // 1e-10.
  if (r2 <= 36.0 || (x <= 0.0 && r2 < 2500.0 && std::abs(y) < 10.0)) return exp_e1_series(x, y);
  std::complex<double> w;
  exp_e1_fraction(x, y, 2000, w);
  if (x <= 0.0 && std::abs(y) <= 1.0e-9) {
    // On the axis the fraction gives the principal value's real part alone.
    const double e = std::exp(x);
    w -= std::complex<double>(-e * kPi * std::sin(y), e * kPi * std::cos(y));
  }
  return w;
}

// W(z) = exp(z)·E1(z) in the closed upper half-plane from tables of W at the
// nodes of fifteen square grids and the Taylor series about the nearest node.
// Each grid serves a band R/2 <= max(|x|, y) < R, R = 2^-6 to 256, with the
// step R/32: the point is within 0.71 steps of its node and the node
// at least 15.5 steps from the origin, W's only singularity, so the series
// converges by a factor 0.046 a term at worst.  Its terms follow from
// W' = W - 1/z: with h = z - z0 and q = -h/z0, t(0) = W(z0) and
// t(n) = (t(n-1)·h + q^n)/n, of the size of q^n·W.  Eight of them leave a
// truncation error below 1e-12 of W, under the error the nodes carry from
// the series and the continued fraction (2e-11 at worst).  One evaluation costs a few dozen
// multiplications in place of up to hundreds of terms of the series with its
// exp, cos, sin, log and atan2.
constexpr int kFirstExponent = -6;  // the first band is [2^-7, 2^-6)
constexpr int kGrids = 15;         // the last [128, 256)
constexpr int kStepsLog2 = 5;
constexpr int kHalfNodes = 1 << kStepsLog2;  // steps from the axis to the band's outer edge
constexpr int kRowNodes = 2 * kHalfNodes + 1;
constexpr int kGridNodes = kRowNodes * (kHalfNodes + 1);
constexpr int kInnerEdge = kHalfNodes / 2 - 1;  // nodes nearer the origin serve no point
constexpr int kTaylorTerms = 8;
constexpr auto kInverse = [] {
  std::array<double, kTaylorTerms + 1> a{};
  for (int n = 1; n <= kTaylorTerms; ++n) a[static_cast<std::size_t>(n)] = 1.0 / n;
  return a;
}();

struct Exp_E1_Node {
  double wr, wi;  // W(z0)
  double ur, ui;  // -1/z0
};

struct Exp_E1_Grids {
  std::vector<Exp_E1_Node> nodes;  // grid k, row j (y = j·step), column i + kHalfNodes
  // Out of line: built once, it keeps its registers and stack out of the
  // lookups that reach it.
  [[gnu::noinline, gnu::cold]] Exp_E1_Grids() : nodes(static_cast<std::size_t>(kGrids * kGridNodes)) {
    for (int k = 0; k < kGrids; ++k) {
      const double step = std::ldexp(1.0, k + kFirstExponent - kStepsLog2);
      for (int j = 0; j <= kHalfNodes; ++j)
        for (int i = -kHalfNodes; i <= kHalfNodes; ++i) {
          if (std::max(std::abs(i), j) < kInnerEdge) continue;
          const double x0 = i * step, y0 = j * step, n0 = x0 * x0 + y0 * y0;
          // y = +0 on the negative real axis: the limit from above.
          const std::complex<double> w = exp_e1_direct({x0, y0});
          nodes[static_cast<std::size_t>(k * kGridNodes + j * kRowNodes + i + kHalfNodes)] = {
              w.real(), w.imag(), -x0 / n0, y0 / n0};
        }
    }
  }
};

const Exp_E1_Grids& exp_e1_grids() {
  static const Exp_E1_Grids grids;
  return grids;
}

// A point's node and its offset h = z - z0.
struct Grid_Point {
  const Exp_E1_Node* node = nullptr;
  double hr = 0.0, hi = 0.0;
};

// False where no grid serves z (Im z < 0, max(|x|, y) outside [2^-7, 256),
// not finite).
inline bool exp_e1_locate(const Exp_E1_Node* table, double x, double y, Grid_Point& g) {
  if (std::signbit(y)) return false;
  const double m = std::max(std::abs(x), y);
  // m in [2^(e-1), 2^e) is served by grid k = e - kFirstExponent, whose step
  // is 2^(e - kStepsLog2).
  const int e = static_cast<int>(std::bit_cast<std::uint64_t>(m) >> 52) - 1022;
  const int k = e - kFirstExponent;
  if (k < 0 || k >= kGrids) return false;
  const double inv_step = std::bit_cast<double>(static_cast<std::uint64_t>(1023 + kStepsLog2 - e) << 52);
  const double step = std::bit_cast<double>(static_cast<std::uint64_t>(1023 - kStepsLog2 + e) << 52);
  // Nearest integers of values below 2^51 in size, by the rounding of the addition.
  constexpr double kRound = 6755399441055744.0;
  const double fi = (x * inv_step + kRound) - kRound, fj = (y * inv_step + kRound) - kRound;
  const int i = static_cast<int>(fi), j = static_cast<int>(fj);
  g.node = table + (k * kGridNodes + j * kRowNodes + i + kHalfNodes);
  g.hr = x - fi * step;
  g.hi = y - fj * step;
  return true;
}

// The Taylor sums of two located points at once, one in each lane.
typedef double Lanes __attribute__((vector_size(16)));

// w = {Re wa, Im wa, Re wb, Im wb}.
[[gnu::always_inline]] inline void exp_e1_taylor(const Grid_Point& a, const Grid_Point& b, double (&w)[4]) {
  const Lanes hr = {a.hr, b.hr}, hi = {a.hi, b.hi};
  const Lanes ur = {a.node->ur, b.node->ur}, ui = {a.node->ui, b.node->ui};
  const Lanes qr = hr * ur - hi * ui, qi = hr * ui + hi * ur;  // q = -h/z0
  // t(n) = t(n-1)·(h/n) + q^n/n: the chain of t waits on a product and an
  // addition a term, the powers of q form beside it.
  Lanes tr = {a.node->wr, b.node->wr}, ti = {a.node->wi, b.node->wi};
  Lanes sr = tr, si = ti, pr = qr, pi = qi;
#pragma GCC unroll 8
  for (int n = 1; n <= kTaylorTerms; ++n) {
    if (n > 1) {
      const Lanes npr = pr * qr - pi * qi;
      pi = pr * qi + pi * qr;
      pr = npr;
    }
    const double fn = kInverse[static_cast<std::size_t>(n)];
    const Lanes f = {fn, fn};
    const Lanes ar = hr * f, ai = hi * f;
    const Lanes ntr = tr * ar - ti * ai + pr * f;
    ti = tr * ai + ti * ar + pi * f;
    tr = ntr;
    sr += tr;
    si += ti;
  }
  w[0] = sr[0];
  w[1] = si[0];
  w[2] = sr[1];
  w[3] = si[1];
}

// The same for four points in the four lanes of a 256-bit register, where
// the processor has them: the same operations lane by lane (no fused
// multiply-add), so the same numbers.
typedef double Lanes4 __attribute__((vector_size(32)));

// The four points' nodes and offsets h = z - z0 in lanes.
[[gnu::always_inline]] inline void exp_e1_taylor4_lanes(const Exp_E1_Node* const (&node)[4], const Lanes4& hr,
                                                        const Lanes4& hi, double (&w1)[4], double (&w2)[4]) {
  const Lanes4 ur = {node[0]->ur, node[1]->ur, node[2]->ur, node[3]->ur};
  const Lanes4 ui = {node[0]->ui, node[1]->ui, node[2]->ui, node[3]->ui};
  const Lanes4 qr = hr * ur - hi * ui, qi = hr * ui + hi * ur;
  Lanes4 tr = {node[0]->wr, node[1]->wr, node[2]->wr, node[3]->wr};
  Lanes4 ti = {node[0]->wi, node[1]->wi, node[2]->wi, node[3]->wi};
  Lanes4 sr = tr, si = ti, pr = qr, pi = qi;
#pragma GCC unroll 8
  for (int n = 1; n <= kTaylorTerms; ++n) {
    if (n > 1) {
      const Lanes4 npr = pr * qr - pi * qi;
      pi = pr * qi + pi * qr;
      pr = npr;
    }
    const double fn = kInverse[static_cast<std::size_t>(n)];
    const Lanes4 f = {fn, fn, fn, fn};
    const Lanes4 ar = hr * f, ai = hi * f;
    const Lanes4 ntr = tr * ar - ti * ai + pr * f;
    ti = tr * ai + ti * ar + pi * f;
    tr = ntr;
    sr += tr;
    si += ti;
  }
  w1[0] = sr[0];
  w1[1] = si[0];
  w1[2] = sr[1];
  w1[3] = si[1];
  w2[0] = sr[2];
  w2[1] = si[2];
  w2[2] = sr[3];
  w2[3] = si[3];
}

__attribute__((target("avx"))) void exp_e1_taylor4(const Grid_Point (&g)[4], double (&w1)[4], double (&w2)[4]) {
  const Lanes4 hr = {g[0].hr, g[1].hr, g[2].hr, g[3].hr}, hi = {g[0].hi, g[1].hi, g[2].hi, g[3].hi};
  const Exp_E1_Node* const node[4] = {g[0].node, g[1].node, g[2].node, g[3].node};
  exp_e1_taylor4_lanes(node, hr, hi, w1, w2);
}

bool has_avx() {
  static const bool avx = __builtin_cpu_supports("avx");
  return avx;
}

// Four points located and summed in 256-bit lanes where the processor has
// AVX2: exp_e1_locate's operations lane by lane (the exponent field of
// max(|x|, y) picks the grid, the rounding of the addition the node), then
// exp_e1_taylor4's; the same numbers.  False, with nothing written, when a
// point lies outside the tables.
typedef std::int64_t Lane_Bits4 __attribute__((vector_size(32)));

// The points' parts come by value, in registers: the lanes are formed from
// them, not loaded from numbers the caller has just stored one by one (a
// vector load of those waits for the stores).
__attribute__((target("avx2"))) bool exp_e1_quad_avx2(const Exp_E1_Node* table, double x0, double y0, double x1,
                                                      double y1, double x2, double y2, double x3, double y3,
                                                      double (&w1)[4], double (&w2)[4]) {
  const Lanes4 x = {x0, x1, x2, x3}, y = {y0, y1, y2, y3};
  const Lane_Bits4 ybits = (Lane_Bits4)y;
  const Lanes4 ax = (Lanes4)((Lane_Bits4)x & 0x7fffffffffffffffLL);
  const Lanes4 m = ax < y ? y : ax;  // std::max(|x|, y)
  const Lane_Bits4 e = ((Lane_Bits4)m >> 52) - 1022;
  const Lane_Bits4 k = e - kFirstExponent;
  const Lane_Bits4 ok = (ybits >= 0) & (k >= 0) & (k < kGrids);
  if ((ok[0] & ok[1] & ok[2] & ok[3]) == 0) return false;
  const Lanes4 inv_step = (Lanes4)((1023 + kStepsLog2 - e) << 52);
  const Lanes4 step = (Lanes4)((1023 - kStepsLog2 + e) << 52);
  constexpr double kRound = 6755399441055744.0;
  const Lanes4 fi = (x * inv_step + kRound) - kRound, fj = (y * inv_step + kRound) - kRound;
  const Lane_Bits4 at = k * kGridNodes + __builtin_convertvector(fj, Lane_Bits4) * kRowNodes +
                        __builtin_convertvector(fi, Lane_Bits4) + kHalfNodes;
  const Lanes4 hr = x - fi * step, hi = y - fj * step;
  const Exp_E1_Node* const node[4] = {table + at[0], table + at[1], table + at[2], table + at[3]};
  exp_e1_taylor4_lanes(node, hr, hi, w1, w2);
  return true;
}

bool has_avx2_lanes() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}

}  // namespace

std::complex<double> Exp_E1_Complex(std::complex<double> z) {
  Grid_Point g;
  if (!exp_e1_locate(exp_e1_grids().nodes.data(), z.real(), z.imag(), g)) return exp_e1_direct(z);
  double w[4];
  exp_e1_taylor(g, g, w);
  return {w[0], w[1]};
}

void Exp_E1_Pair_Parts(double ax, double ay, double bx, double by, double (&w)[4]) {
  // The table fetched once, before the points' numbers are formed: its
  // first-use check is a call the lookups would keep their registers across.
  const Exp_E1_Node* const table = exp_e1_grids().nodes.data();
  Grid_Point ga, gb;
  const bool ta = exp_e1_locate(table, ax, ay, ga), tb = exp_e1_locate(table, bx, by, gb);
  if (ta && tb) {
    exp_e1_taylor(ga, gb, w);
    return;
  }
  double u[4];
  if (ta) {
    exp_e1_taylor(ga, ga, u);
  } else {
    const std::complex<double> v = exp_e1_direct({ax, ay});
    u[0] = v.real();
    u[1] = v.imag();
  }
  if (tb) {
    exp_e1_taylor(gb, gb, w);
    w[2] = w[0];
    w[3] = w[1];
  } else {
    const std::complex<double> v = exp_e1_direct({bx, by});
    w[2] = v.real();
    w[3] = v.imag();
  }
  w[0] = u[0];
  w[1] = u[1];
}

void Exp_E1_Quad_Parts(const double (&z)[8], double (&w1)[4], double (&w2)[4]) {
  const Exp_E1_Node* const table = exp_e1_grids().nodes.data();
  if (has_avx2_lanes() && exp_e1_quad_avx2(table, z[0], z[1], z[2], z[3], z[4], z[5], z[6], z[7], w1, w2)) return;
  Grid_Point g[4];
  bool all = true;
  for (int k = 0; k < 4; ++k) all = exp_e1_locate(table, z[2 * k], z[2 * k + 1], g[k]) && all;
  if (!all) {
    Exp_E1_Pair_Parts(z[0], z[1], z[2], z[3], w1);
    Exp_E1_Pair_Parts(z[4], z[5], z[6], z[7], w2);
    return;
  }
  if (has_avx()) {
    exp_e1_taylor4(g, w1, w2);
    return;
  }
  // Two independent chains in one stretch of code: the processor overlaps them.
  exp_e1_taylor(g[0], g[1], w1);
  exp_e1_taylor(g[2], g[3], w2);
}

void Prof_Gaussian(float x, float x0, float H, float& dG_dx0, float& dG_dH, float& G) {
  detail::Gaussian<float>(x - x0, H, dG_dx0, dG_dH, G);
}

void Prof_Lorentzian(float x, float x0, float H, float& dL_dx0, float& dL_dH, float& L) {
  detail::Lorentzian<float>(x - x0, H, dL_dx0, dL_dH, L);
}

void Prof_PseudoVoigt(float x, float x0, float eta, float H, float& dP_dx0, float& dP_dH,
                      float& dP_deta, float& P) {
  detail::PseudoVoigt<float>(x - x0, eta, H, dP_dx0, dP_dH, dP_deta, P);
}

void Prof_TOF_Btb_Gauss(float delta, float alpha, float beta, float sigma2, float& value,
                        std::array<float, 5>* deriv) {
  if (deriv == nullptr) {
    value = static_cast<float>(detail::Tof_Btb_Gauss_Dp(delta, alpha, beta, sigma2, nullptr));
    return;
  }
  std::array<double, 5> d{};
  value = static_cast<float>(detail::Tof_Btb_Gauss_Dp(delta, alpha, beta, sigma2, &d));
  for (std::size_t i = 0; i < d.size(); ++i) (*deriv)[i] = static_cast<float>(d[i]);
}

namespace detail {

double Split_Exp_Product(double x, double factor) {
  const int n = split_count(x);
  if (n == 1) return factor * std::exp(x);  // x / 1 is x
  const double e = std::exp(x / n);
  double p = factor * e;
  // Once the product is 0 or no longer finite, further factors change nothing.
  for (int i = 1; i < n && p != 0.0 && std::isfinite(p); ++i) p *= e;
  return p;
}

namespace {

// erfc(s)·exp(s²) = (1/(sqrt(pi)·s))·sum (-1)^n (2n-1)!!/(2s²)^n; from
// s = 10 on, the terms to n = 13 reach double precision (the next is below
// 1e-17 of the sum), summed in Estrin's scheme: pairs of terms, then pairs
// of pairs by x², x⁴ and x⁸, with no test a term and a short chain of
// dependent operations.  T: double, or a vector of doubles (the same
// operations lane by lane), into out (a 256-bit vector is not returned by
// value: that would change with the instruction set).
template <class T>
[[gnu::always_inline]] inline void erfcx_asymptotic(const T& s, T& out) {
  const T inv_s = 1.0 / s;
  const T x = 0.5 * (inv_s * inv_s);
  const T x2 = x * x, x4 = x2 * x2, x8 = x4 * x4;
  const T p01 = 1.0 - x, p23 = 3.0 - 15.0 * x, p45 = 105.0 - 945.0 * x, p67 = 10395.0 - 135135.0 * x;
  const T p89 = 2027025.0 - 34459425.0 * x, p1011 = 654729075.0 - 13749310575.0 * x;
  const T p1213 = 316234143225.0 - 7905853580625.0 * x;
  const T q0 = p01 + x2 * p23, q1 = p45 + x2 * p67, q2 = p89 + x2 * p1011;
  const T sum = (q0 + x4 * q1) + x8 * (q2 + x4 * p1213);
  out = sum * (inv_s * kInvSqrtPi);
}

}  // namespace

double Erfcx_Asymptotic(double s) {
  double e;
  erfcx_asymptotic(s, e);
  return e;
}

double Exp_Erfc_Product(double x, double s, double gauss) {
  // From s = -6 down erfc(s) = 2 - t exp(-s² - 1.26551223 + p(t)) with
  // t <= 1/4 and p(t) < 0.28: the subtrahend is below 2.2e-17, under half a
  // unit in the last place below 2, so the difference rounds to 2.
  if (!(s >= 0.0)) return Split_Exp_Product(x, s <= kErfcTwoBelow ? 2.0 : Erfc_Dp(s));
  if (s < kScaledErfcFrom) {
    // exp(x)·t·exp(-s² - 1.26551223 + p(t)) with x - s² = gauss: one
    // exponential, and no overflow of exp(x) to split.
    const double t = 1.0 / (1.0 + 0.5 * s);
    return t * std::exp(gauss - 1.26551223 + erfc_chebyshev_polynomial(t));
  }
  return std::exp(gauss) * Erfcx_Asymptotic(s);
}

namespace {

typedef double Exp_Vector __attribute__((vector_size(32)));
typedef std::int64_t Exp_Bits __attribute__((vector_size(32)));

// exp(x) in four lanes for x in [-708, 709]: x = n ln2 + r with |r| <= ln2/2
// (ln 2 in two parts, the first with trailing zeros so that n·ln2_hi is
// exact), exp(r) = 1 + r + r²·q(r) with q the Taylor polynomial to r^11/13!
// (truncation 5e-18) in Estrin's scheme, times 2^n built in the exponent bits.
// In place (a 256-bit vector is passed by reference: by value it would
// change with the instruction set).
[[gnu::always_inline]] inline void exp_vector(Exp_Vector& x) {
  constexpr double kLog2e = 1.4426950408889634;
  constexpr double kLn2Hi = 6.93147180369123816490e-01, kLn2Lo = 1.90821492927058770002e-10;
  constexpr double kRound = 6755399441055744.0;  // 1.5·2^52: adding it rounds to an integer
  const Exp_Vector k = x * kLog2e + kRound;
  const Exp_Vector n = k - kRound;
  const Exp_Vector r = (x - n * kLn2Hi) - n * kLn2Lo;
  // q(r) = sum r^k/(k+2)! for k = 0..11 in Estrin's scheme: pairs of terms
  // joined by r², r⁴ and r⁸, a short chain of dependent operations.
  const Exp_Vector r2 = r * r, r4 = r2 * r2, r8 = r4 * r4;
  const Exp_Vector q01 = 0.5 + r * (1.0 / 6.0), q23 = 1.0 / 24.0 + r * (1.0 / 120.0);
  const Exp_Vector q45 = 1.0 / 720.0 + r * (1.0 / 5040.0), q67 = 1.0 / 40320.0 + r * (1.0 / 362880.0);
  const Exp_Vector q89 = 1.0 / 3628800.0 + r * (1.0 / 39916800.0);
  const Exp_Vector q1011 = 1.0 / 479001600.0 + r * (1.0 / 6227020800.0);
  const Exp_Vector q = ((q01 + r2 * q23) + r4 * (q45 + r2 * q67)) + r8 * (q89 + r2 * q1011);
  const Exp_Vector e = 1.0 + (r + r2 * q);
  // The low bits of k hold n: 2^n is (n + 1023) in the exponent field.
  // (A cast between vector types of one size keeps the bits.)
  const Exp_Bits scale = ((Exp_Bits)k - std::bit_cast<std::int64_t>(kRound) + 1023) << 52;
  x = e * (Exp_Vector)scale;
}

}  // namespace

namespace {

[[gnu::always_inline]] inline void exp_lanes(double (&x)[8]) {
  Exp_Vector a, b;
  std::memcpy(&a, &x[0], sizeof a);
  std::memcpy(&b, &x[4], sizeof b);
  // Lanes outside [-708, 709] (or not a number) compare false.
  typedef std::int64_t Exp_Mask __attribute__((vector_size(32)));
  const Exp_Mask in = (a >= -708.0 && a <= 709.0) & (b >= -708.0 && b <= 709.0);
  const bool outside = (in[0] & in[1] & in[2] & in[3]) == 0;
  double y[8];
  if (outside) std::copy(std::begin(x), std::end(x), y);
  exp_vector(a);
  exp_vector(b);
  std::memcpy(&x[0], &a, sizeof a);
  std::memcpy(&x[4], &b, sizeof b);
  if (!outside) return;
  for (int i = 0; i < 8; ++i)
    if (!(y[i] >= -708.0 && y[i] <= 709.0)) x[i] = std::exp(y[i]);
}

// The same operations in 256-bit registers where the processor has AVX2
// (no fused multiply-add: the same numbers).
__attribute__((target("avx2"))) void exp_lanes_avx2(double (&x)[8]) { exp_lanes(x); }

bool has_avx2() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}

}  // namespace

void Exp_Lanes(double (&x)[8]) {
  if (has_avx2()) {
    exp_lanes_avx2(x);
    return;
  }
  exp_lanes(x);
}

Btb_Gauss_Constants Btb_Gauss_Setup(double alpha, double beta, double sigma2) {
  Btb_Gauss_Constants c;
  c.alpha = alpha;
  c.beta = beta;
  c.sigma2 = sigma2;
  c.N = alpha * beta / (2.0 * (alpha + beta));
  c.w = std::sqrt(2.0 * sigma2);
  c.inv_w = 1.0 / c.w;
  c.minus_inv_two_sigma2 = -1.0 / (2.0 * sigma2);
  c.alpha_sigma2 = alpha * sigma2;
  c.beta_sigma2 = beta * sigma2;
  c.half_alpha = 0.5 * alpha;
  c.half_beta = 0.5 * beta;
  return c;
}

namespace {

// One side of the Gaussian part, exp(x)·erfc(s) as Exp_Erfc_Product forms
// it, in two steps: the exponents it needs (e0, and e1 of the negative
// form), then the product from their exponentials.
struct Erfc_Side {
  enum Form : unsigned char { chebyshev, negative, two, scaled, general } form;
  double t = 0.0;  // 1 / (1 + |s|/2)
  double e0 = 0.0, e1 = 0.0;
  double erfcx = 0.0;  // the scaled form's erfcx(s), formed in lanes
};

// t = 1/(1 + |s|/2) and P, the erfc polynomial p(t), come from the caller
// (formed for the four sides of two points in vector lanes).
[[gnu::always_inline]] inline Erfc_Side erfc_side(double x, double s, double gauss, double t, double P) {
  Erfc_Side d{};
  if (s >= 0.0) {
    if (s < kScaledErfcFrom) {
      d.form = Erfc_Side::chebyshev;
      d.t = t;
      d.e0 = gauss - 1.26551223 + P;
    } else {
      d.form = Erfc_Side::scaled;
    }
    return d;
  }
  // s < 0 (or not a number): exp(x)·erfc(s) with exp(x) not split.
  if (!(0.003 * x < 1.5)) {
    d.form = Erfc_Side::general;
    return d;
  }
  d.e0 = x;
  if (s <= kErfcTwoBelow) {
    d.form = Erfc_Side::two;
    return d;
  }
  d.form = Erfc_Side::negative;
  const double z = -s;
  d.t = t;
  d.e1 = -z * z - 1.26551223 + P;
  return d;
}

[[gnu::always_inline]] inline double erfc_side_value(const Erfc_Side& d, double x, double s, double gauss, double eg,
                                                     double e0, double e1) {
  switch (d.form) {
    case Erfc_Side::chebyshev: return d.t * e0;
    case Erfc_Side::negative: return (2.0 - d.t * e1) * e0;
    case Erfc_Side::two: return 2.0 * e0;
    case Erfc_Side::scaled: return eg * d.erfcx;
    case Erfc_Side::general: break;
  }
  return Exp_Erfc_Product(x, s, gauss);
}

// What a point needs before its exponentials: u, v, the Gaussian's exponent
// and the two sides' exponents.  The four exponentials of a point: the
// Gaussian, the rising side's first, the decaying side's first and the
// negative side's erfc exponential (lane 3).
struct Gauss_Point {
  double u, v, gauss;
  Erfc_Side rise, decay;
  bool slopes;
  double lane3;
};

// The point's u, v, y, z and Gaussian exponent.
[[gnu::always_inline]] inline Gauss_Point gauss_point(const Btb_Gauss_Constants& c, double delta, bool slopes,
                                                      Btb_Gauss_Terms& t) {
  Gauss_Point g{};
  g.slopes = slopes;
  t.N = c.N;
  t.w = c.w;
  g.u = c.half_alpha * (c.alpha_sigma2 + 2.0 * delta);
  t.y = (delta + c.alpha_sigma2) * c.inv_w;
  g.v = c.half_beta * (c.beta_sigma2 - 2.0 * delta);
  t.z = (c.beta_sigma2 - delta) * c.inv_w;
  // u - y² = v - z² = -delta²/(2 sigma2): the Gaussian itself, formed
  // without the cancellation of the two large terms.
  g.gauss = delta * delta * c.minus_inv_two_sigma2;
  return g;
}

// The point's two sides from t and P of y (rise) and z (decay).
[[gnu::always_inline]] inline void gauss_sides(Gauss_Point& g, const Btb_Gauss_Terms& t, double ty, double Py,
                                               double tz, double Pz) {
  g.rise = erfc_side(g.u, t.y, g.gauss, ty, Py);
  g.decay = erfc_side(g.v, t.z, g.gauss, tz, Pz);
  // Both sides negative (y + z <= 0, only for a non-positive alpha + beta)
  // would need a fifth exponential: the decaying side then goes the general way.
  if (g.rise.form == Erfc_Side::negative && g.decay.form == Erfc_Side::negative) g.decay.form = Erfc_Side::general;
  g.lane3 = g.rise.form == Erfc_Side::negative ? g.rise.e1 : g.decay.form == Erfc_Side::negative ? g.decay.e1 : 0.0;
}

// eg, e1, e2, e3: the exponentials of the point's four lanes.
[[gnu::always_inline]] inline void gauss_finish(const Gauss_Point& g, double eg, double e1, double e2, double e3,
                                                Btb_Gauss_Terms& t) {
  // Far in a tail a term is exp(gauss)·erfcx(s), and the slopes take
  // exp(gauss) too.
  t.E = erfc_side_value(g.rise, g.u, t.y, g.gauss, eg, e1, e3);
  t.M = erfc_side_value(g.decay, g.v, t.z, g.gauss, eg, e2, e3);
  t.R = g.slopes ? -1.128379167096 * eg : 0.0;
  t.S = t.R;
  t.G = t.N * (t.E + t.M);
}

// The exponentials of two lanes of four in place, std::exp's for a lane
// outside [-708, 709] (or not a number).
[[gnu::always_inline]] inline void exp_two_vectors(Exp_Vector& a, Exp_Vector& b) {
  typedef std::int64_t Exp_Mask __attribute__((vector_size(32)));
  const Exp_Mask in = (a >= -708.0 && a <= 709.0) & (b >= -708.0 && b <= 709.0);
  const bool outside = (in[0] & in[1] & in[2] & in[3]) == 0;
  const Exp_Vector a0 = a, b0 = b;
  exp_vector(a);
  exp_vector(b);
  if (!outside) return;
  for (int i = 0; i < 4; ++i) {
    if (!(a0[i] >= -708.0 && a0[i] <= 709.0)) a[i] = std::exp(a0[i]);
    if (!(b0[i] >= -708.0 && b0[i] <= 709.0)) b[i] = std::exp(b0[i]);
  }
}

// One or two points, everything in one function: the exponents go to the
// lanes from registers (a vector load of numbers just stored one by one
// would wait for the stores).
[[gnu::always_inline]] inline void gauss_two(const Btb_Gauss_Constants& c1, double delta1, bool slopes1,
                                             Btb_Gauss_Terms& t1, const Btb_Gauss_Constants* c2, double delta2,
                                             bool slopes2, Btb_Gauss_Terms& t2) {
  // Every member of t1 (and of t2 with c2) is set below.
  Gauss_Point g1 = gauss_point(c1, delta1, slopes1, t1);
  Gauss_Point g2{};
  if (c2 != nullptr) g2 = gauss_point(*c2, delta2, slopes2, t2);
  // t = 1/(1 + |s|/2) and the erfc polynomial p(t) of the four sides in
  // lanes (of the sides that need neither, unused); p in Estrin's scheme,
  // pairs of terms joined by t², t⁴ and t⁸: erfc_chebyshev_polynomial but
  // for the last bits, with a shorter chain of dependent operations.
  const Exp_Vector side = {t1.y, t1.z, t2.y, t2.z};
  const Exp_Vector size = (Exp_Vector)((Exp_Bits)side & 0x7fffffffffffffffLL);  // |s|
  const Exp_Vector tv = 1.0 / (1.0 + 0.5 * size);
  const Exp_Vector t2v = tv * tv, t4v = t2v * t2v, t8v = t4v * t4v;
  const Exp_Vector p01 = 1.00002368 + 0.37409196 * tv, p23 = 0.09678418 - 0.18628806 * tv;
  const Exp_Vector p45 = 0.27886807 - 1.13520398 * tv, p67 = 1.48851587 - 0.82215223 * tv;
  const Exp_Vector P = tv * ((p01 + t2v * p23) + t4v * (p45 + t2v * p67) + t8v * 0.17087277);
  gauss_sides(g1, t1, tv[0], P[0], tv[1], P[1]);
  if (c2 != nullptr) gauss_sides(g2, t2, tv[2], P[2], tv[3], P[3]);
  // The scaled form's erfcx of the four sides in lanes, when a side needs
  // it (a side that does not gets s = 10 in its lane, unused).
  const auto scaled = [](const Gauss_Point& g) {
    return g.rise.form == Erfc_Side::scaled || g.decay.form == Erfc_Side::scaled;
  };
  if (scaled(g1) || (c2 != nullptr && scaled(g2))) {
    const Exp_Vector far = side >= kScaledErfcFrom ? side : Exp_Vector{kScaledErfcFrom, kScaledErfcFrom, kScaledErfcFrom, kScaledErfcFrom};
    Exp_Vector x;
    erfcx_asymptotic(far, x);
    g1.rise.erfcx = x[0];
    g1.decay.erfcx = x[1];
    g2.rise.erfcx = x[2];
    g2.decay.erfcx = x[3];
  }
  Exp_Vector a = {g1.gauss, g1.rise.e0, g1.decay.e0, g1.lane3};
  Exp_Vector b = {g2.gauss, g2.rise.e0, g2.decay.e0, g2.lane3};
  exp_two_vectors(a, b);
  gauss_finish(g1, a[0], a[1], a[2], a[3], t1);
  if (c2 != nullptr) gauss_finish(g2, b[0], b[1], b[2], b[3], t2);
}

__attribute__((target("avx2"))) void gauss_two_avx2(const Btb_Gauss_Constants& c1, double delta1, bool slopes1,
                                                    Btb_Gauss_Terms& t1, const Btb_Gauss_Constants* c2,
                                                    double delta2, bool slopes2, Btb_Gauss_Terms& t2) {
  gauss_two(c1, delta1, slopes1, t1, c2, delta2, slopes2, t2);
}

void gauss_two_any(const Btb_Gauss_Constants& c1, double delta1, bool slopes1, Btb_Gauss_Terms& t1,
                   const Btb_Gauss_Constants* c2, double delta2, bool slopes2, Btb_Gauss_Terms& t2) {
  if (has_avx2()) {
    gauss_two_avx2(c1, delta1, slopes1, t1, c2, delta2, slopes2, t2);
    return;
  }
  gauss_two(c1, delta1, slopes1, t1, c2, delta2, slopes2, t2);
}

}  // namespace

Btb_Gauss_Terms Btb_Gauss_Part(const Btb_Gauss_Constants& c, double delta, bool slopes) {
  Btb_Gauss_Terms t, unused{};
  gauss_two_any(c, delta, slopes, t, nullptr, 0.0, false, unused);
  return t;
}

void Btb_Gauss_Part_Two(const Btb_Gauss_Constants& c1, double delta1, bool slopes1, Btb_Gauss_Terms& t1,
                        const Btb_Gauss_Constants& c2, double delta2, bool slopes2, Btb_Gauss_Terms& t2) {
  gauss_two_any(c1, delta1, slopes1, t1, &c2, delta2, slopes2, t2);
}

Btb_Gauss_Terms Btb_Gauss_Part(double delta, double alpha, double beta, double sigma2, bool slopes) {
  return Btb_Gauss_Part(Btb_Gauss_Setup(alpha, beta, sigma2), delta, slopes);
}

double Tof_Btb_Gauss_Dp(double delta, double alpha, double beta, double sigma2,
                        std::array<double, 5>* deriv) {
  const Btb_Gauss_Terms t = Btb_Gauss_Part(delta, alpha, beta, sigma2, deriv != nullptr);
  const double P = t.G;
  if (deriv == nullptr) return P;
  std::array<double, 5>& d = *deriv;
  if (P <= static_cast<double>(1.0e-30f)) {
    d.fill(0.0);
    return P;
  }
  const double w3 = t.w * t.w * t.w;
  d[0] = t.N * ((t.y * t.E + 0.5 * t.R) * t.w + 2.0 * P / (alpha * alpha));
  d[1] = t.N * ((t.z * t.M + 0.5 * t.S) * t.w + 2.0 * P / (beta * beta));
  d[2] = t.N * (alpha * t.E - beta * t.M + (t.R - t.S) / t.w);
  d[3] = 0.5 * t.N *
         (alpha * alpha * t.E + beta * beta * t.M +
          2.0 * ((alpha * sigma2 - delta) * t.R + (delta + beta * sigma2) * t.S) / w3);
  d[4] = 2.0 * std::sqrt(sigma2 * 0.18033688011112042) * d[3];
  return P;
}

}  // namespace detail
}  // namespace orbelin::math
