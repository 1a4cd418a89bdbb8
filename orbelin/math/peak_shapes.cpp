#include "orbelin/math/peak_shapes.h"

#include <cstdlib>

namespace orbelin::math {

namespace {

// The rational Chebyshev approximation of erfc, in the precision T.
template <class T>
T erfc_chebyshev(T x) {
  const T z = std::abs(x);
  const T t = T(1) / (T(1) + T(0.5) * z);
  const T p =
      t * (T(1.00002368) +
           t * (T(0.37409196) +
                t * (T(0.09678418) +
                     t * (T(-0.18628806) +
                          t * (T(0.27886807) +
                               t * (T(-1.13520398) +
                                    t * (T(1.48851587) + t * (T(-0.82215223) + t * T(0.17087277)))))))));
  const T y = t * std::exp(-z * z - T(1.26551223) + p);
  return x < T(0) ? T(2) - y : y;
}

constexpr double kEulerGamma = 0.5772156649015328;
constexpr double kSqrtPi = 1.7724538509055159;
constexpr double kPi = 3.141592653589793;

// nint with halves away from zero, limited to the range where the count of
// the exponential split is meaningful; a NaN gives 1.
int split_count(double x) {
  const double n = std::round(0.003 * x);
  if (!(n > 1.0)) return 1;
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

std::complex<double> Exp_E1_Complex(std::complex<double> z) {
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
  const double e = std::exp(x / n);
  double p = factor * e;
  // Once the product is 0 or no longer finite, further factors change nothing.
  for (int i = 1; i < n && p != 0.0 && std::isfinite(p); ++i) p *= e;
  return p;
}

double Erfcx_Asymptotic(double s) {
  // erfc(s)·exp(s²) = (1/(sqrt(pi)·s))·sum (-1)^n (2n-1)!!/(2s²)^n; from
  // s = 10 on, 13 terms reach double precision.
  const double x = 1.0 / (2.0 * s * s);
  double term = 1.0, sum = 1.0;
  for (int n = 1; n <= 40; ++n) {
    term *= -(2.0 * n - 1.0) * x;
    sum += term;
    if (std::abs(term) < 1.0e-17 * std::abs(sum)) break;
  }
  return sum / (kSqrtPi * s);
}

double Exp_Erfc_Product(double x, double s, double gauss) {
  if (s < kScaledErfcFrom) return Split_Exp_Product(x, Erfc_Dp(s));
  return std::exp(gauss) * Erfcx_Asymptotic(s);
}

Btb_Gauss_Terms Btb_Gauss_Part(double delta, double alpha, double beta, double sigma2) {
  Btb_Gauss_Terms t{};
  t.N = alpha * beta / (2.0 * (alpha + beta));
  t.w = std::sqrt(2.0 * sigma2);
  const double u = 0.5 * alpha * (alpha * sigma2 + 2.0 * delta);
  t.y = (delta + alpha * sigma2) / t.w;
  const double v = 0.5 * beta * (beta * sigma2 - 2.0 * delta);
  t.z = (beta * sigma2 - delta) / t.w;
  // u - y² = v - z² = -delta²/(2 sigma2): the Gaussian itself, formed
  // without the cancellation of the two large terms.
  const double gauss = -delta * delta / (2.0 * sigma2);
  t.E = Exp_Erfc_Product(u, t.y, gauss);
  t.M = Exp_Erfc_Product(v, t.z, gauss);
  t.R = -1.128379167096 * std::exp(gauss);
  t.S = t.R;
  t.G = t.N * (t.E + t.M);
  return t;
}

double Tof_Btb_Gauss_Dp(double delta, double alpha, double beta, double sigma2,
                        std::array<double, 5>* deriv) {
  const Btb_Gauss_Terms t = Btb_Gauss_Part(delta, alpha, beta, sigma2);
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
