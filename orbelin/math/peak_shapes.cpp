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

std::complex<double> Exp_E1_Complex(std::complex<double> z) {
  const double r = std::abs(z);
  if (r == 0.0) return {1.0e300, 0.0};
  // The series loses digits in the right half-plane as |z| grows, exp(z)
  // cancelling its bracket (1e-10 at |z| = 6, 3.5e-7 at 10): from |z| = 6
  // on there the continued fraction takes over, converged to double
  // precision from |z| = 2.  Near the negative real axis the continued
  // fraction converges so slowly that 120 terms leave Im W wrong by percents
  // up to |z| of about 40, while the series has no cancellation there (its
  // terms keep one sign): it serves Re z <= 0 within |z| < 50 and
  // |Im z| < 10.  Farther from the axis the series cancels again (1e-9 near
  // z = 20i) and the continued fraction is good to 1e-10.
  const bool series = r <= 6.0 || (z.real() <= 0.0 && r < 50.0 && std::abs(z.imag()) < 10.0);
  if (series) {
    // Power series of E1(z) + gamma + ln z; near |z| = 50 it needs about 200
    // terms.
    std::complex<double> s = 1.0, term = 1.0;
    for (int k = 1; k <= 400; ++k) {
      const double kp1 = k + 1.0;
      term = -term * static_cast<double>(k) * z / (kp1 * kp1);
      s += term;
      if (std::norm(term) <= 1.0e-30 * std::norm(s)) break;
    }
    return std::exp(z) * (-kEulerGamma - std::log(z) + z * s);
  }
  // Continued fraction of exp(z)·E1(z) = 1/(z + 1/(1 + 1/(z + 2/(1 + 2/(z + ...))))),
  // no exponential of a large argument, evaluated forwards (modified Lentz)
  // so that it stops once converged: far from the negative real axis after a
  // few dozen terms; its 240 terms at most are the 120 levels the slowest
  // region needs.  The divisors stay away from 0 and infinity, so the plain
  // reciprocal conj(b)/|b|^2 needs none of the scaling of the library's
  // complex division (the time-of-flight profile sums spend most of their
  // time here).
  auto inverse = [](std::complex<double> b) {
    const double n = 1.0 / (b.real() * b.real() + b.imag() * b.imag());
    return std::complex<double>(b.real() * n, -b.imag() * n);
  };
  // The denominator g = z + 1/(1 + 1/(z + 2/(1 + ...))): its partial
  // numerators a_j = floor(j/2) and denominators 1 (j even) or z (j odd).
  std::complex<double> g = z, C = z, D = 0.0;
  for (int j = 2; j <= 240; ++j) {
    const double a = static_cast<double>(j / 2);
    const std::complex<double> b = (j % 2 == 1) ? z : std::complex<double>(1.0, 0.0);
    D = inverse(b + a * D);
    C = b + a * inverse(C);
    const std::complex<double> delta = C * D;
    g *= delta;
    if (std::norm(delta - 1.0) < 1.0e-32) break;
  }
  std::complex<double> w = inverse(g);
  if (z.real() <= 0.0 && std::abs(z.imag()) <= 1.0e-9) {
    w -= std::complex<double>(0.0, kPi) * std::exp(z);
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
