#pragma once
// Error functions and the elementary peak shapes: the complementary error
// function and its derivative, the scaled complex exponential integral
// exp(z)·E1(z), the normalised Gaussian, Lorentzian and pseudo-Voigt profiles
// with their derivatives, and the back-to-back exponentials convolved with a
// Gaussian (the Gaussian time-of-flight peak).
//
// All of them are pure functions: no state, no error state.  H is the full
// width at half maximum in the unit of x, x0 the peak position; derivatives
// "by x0" are derivatives by the peak position (the negative of those by x).
// The profiles take and give single-precision values; the erfc and E1 forms
// suffixed _Dp and Exp_E1_Complex work in double precision.
#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

namespace orbelin::math {

// erfc(x) by a rational Chebyshev approximation (fractional error < 1.2e-7);
// the double form uses the same coefficients and is no more accurate.
double Erfc_Dp(double x);
float Erfc_Sp(float x);
// d erfc/dx = -(2/sqrt(pi))·exp(-x²).
double Erfc_Deriv_Dp(double x);
float Erfc_Deriv_Sp(float x);

// exp(z)·E1(z) with the principal branch; (1e300, 0) at z = 0.  In the upper
// half-plane with 2^-7 <= max(|Re z|, Im z) < 256 (where the time-of-flight
// shapes need it) a short Taylor series about the nearest node of a table
// built on first use; elsewhere the series serves |z| <= 6, and Re z <= 0
// with |z| < 50 and |Im z| < 10, the continued fraction the rest.  Relative
// error below 1e-8 in both parts over the plane, the imaginary part near the
// negative real axis included.
std::complex<double> Exp_E1_Complex(std::complex<double> z);
// exp(a)·E1(a) and exp(b)·E1(b) at once (two lanes of one evaluation where
// both lie in the tables), equal to two calls of Exp_E1_Complex.
// The same from the parts, a = ax + i ay and b = bx + i by, into
// w = {Re wa, Im wa, Re wb, Im wb}: no complex number crosses the call.
void Exp_E1_Pair_Parts(double ax, double ay, double bx, double by, double (&w)[4]);
// Two pairs at once, z = {a1, b1, a2, b2} in parts (real, imaginary), into
// w1 and w2 as Exp_E1_Pair_Parts gives them: the two pairs' series run side
// by side.
void Exp_E1_Quad_Parts(const double (&z)[8], double (&w1)[4], double (&w2)[4]);
inline void Exp_E1_Complex_Pair(std::complex<double> a, std::complex<double> b, std::complex<double>& wa,
                                std::complex<double>& wb) {
  double w[4];
  Exp_E1_Pair_Parts(a.real(), a.imag(), b.real(), b.imag(), w);
  wa = {w[0], w[1]};
  wb = {w[2], w[3]};
}

// Normalised Gaussian of FWHM H, zero beyond 6 H from x0.
void Prof_Gaussian(float x, float x0, float H, float& dG_dx0, float& dG_dH, float& G);
// Normalised Lorentzian of FWHM H.
void Prof_Lorentzian(float x, float x0, float H, float& dL_dx0, float& dL_dH, float& L);
// eta·Lorentzian + (1 - eta)·Gaussian of the same FWHM H.
void Prof_PseudoVoigt(float x, float x0, float eta, float H, float& dP_dx0, float& dP_dH,
                      float& dP_deta, float& P);

// Back-to-back exponentials (rise alpha, decay beta) convolved with a Gaussian
// of variance sigma2, at delta = t - t0.  deriv, when given, receives the
// derivatives by alpha, beta, delta, sigma2 and the Gaussian FWHM.
void Prof_TOF_Btb_Gauss(float delta, float alpha, float beta, float sigma2, float& value,
                        std::array<float, 5>* deriv = nullptr);

namespace detail {

// The profile formulas in the working precision T.  The single-precision
// entry points and the time-of-flight and axial-divergence shapes evaluate
// them with T = float; d = x - x0.
template <class T>
inline void Gaussian(T d, T H, T& d_x0, T& d_H, T& G) {
  if (std::abs(d) / H > T(6)) {
    d_x0 = d_H = G = T(0);
    return;
  }
  T b = T(1.6651093) * d / H;
  b *= b;
  G = T(0.93943727) * std::exp(-b) / H;
  d_x0 = T(5.545178) * d * G / (H * H);
  d_H = (T(2) * b - T(1)) * G / H;
}

template <class T>
inline void Lorentzian(T d, T H, T& d_x0, T& d_H, T& L) {
  const T dd = T(4) * d * d;
  const T q = H * H + dd;
  const T q2 = q * q;
  if (std::isfinite(q2) && q2 > T(0)) {
    L = T(0.63661975) * H / q;
    d_x0 = T(5.092958) * H * d / q2;
    d_H = T(0.63661975) * (dd - H * H) / q2;
    return;
  }
  // Far in the tail (or for a vanishing width) q^2 leaves the range of T:
  // the same expressions with H and 2d scaled by s = max(H, 2|d|), the
  // powers of s divided out one at a time (d/H = 1e19 gives dL/dH near
  // 1.6e-39 in single precision, not inf/inf).
  const T s = std::max(std::abs(H), T(2) * std::abs(d));
  if (!(s > T(0))) {
    L = d_x0 = d_H = T(0);
    return;
  }
  const T h = H / s, e = T(2) * d / s;
  const T r = h * h + e * e;
  L = T(0.63661975) * h / r / s;
  d_x0 = T(2.546479) * h * e / (r * r) / s / s;
  d_H = T(0.63661975) * (e * e - h * h) / (r * r) / s / s;
}

template <class T>
inline void PseudoVoigt(T d, T eta, T H, T& d_x0, T& d_H, T& d_eta, T& P) {
  T g, g_x0, g_H, l, l_x0, l_H;
  Gaussian(d, H, g_x0, g_H, g);
  Lorentzian(d, H, l_x0, l_H, l);
  P = eta * l + (T(1) - eta) * g;
  d_x0 = eta * l_x0 + (T(1) - eta) * g_x0;
  d_H = eta * l_H + (T(1) - eta) * g_H;
  d_eta = l - g;
}

// exp(x)·factor with exp(x) applied as n equal factors exp(x/n),
// n = max(1, nint(0.003·x)), so that a large x does not overflow where the
// product itself is representable.
double Split_Exp_Product(double x, double factor);

// Where exp(x)·erfc(s) stops being formed from erfc(s) itself: from here on
// erfc(s) underflows soon (s = 26.6) and its 1.2e-7 error is multiplied by
// about 2s² in the derivatives, where s·erfc(s) nearly cancels exp(-s²)/sqrt(pi).
inline constexpr double kScaledErfcFrom = 10.0;

// At and below this argument Erfc_Dp gives 2 exactly.
inline constexpr double kErfcTwoBelow = -6.0;

// erfc(s)·exp(s²) by its asymptotic series, accurate to double precision for
// s >= kScaledErfcFrom.
double Erfcx_Asymptotic(double s);

// exp(x)·erfc(s), where gauss = x - s² is passed as formed by the caller
// without cancellation: for s < 0 as the split product of erfc(s); from 0 to
// kScaledErfcFrom as t·exp(gauss - 1.26551223 + p(t)), the approximation of
// erfc with its exponent and exp(x) in one exponential; from there on as
// exp(gauss)·erfcx(s), which neither underflows nor loses the derivatives'
// digits.
double Exp_Erfc_Product(double x, double s, double gauss);

// Gaussian part of the back-to-back exponentials (w = sqrt(2·sigma2)):
// E = exp(u)·erfc(y) of the rising side, M = exp(v)·erfc(z) of the decaying
// side, R and S the slopes -(2/sqrt(pi))·exp(-y²)·exp(u) and
// -(2/sqrt(pi))·exp(-z²)·exp(v) (both equal -(2/sqrt(pi))·exp(-delta²/(2 sigma2))),
// N the normalisation and G = N·(E + M).  Without slopes (a value alone) R
// and S are left 0, saving an exponential.
struct Btb_Gauss_Terms {
  double N, w, y, z, E, M, R, S, G;
};
Btb_Gauss_Terms Btb_Gauss_Part(double delta, double alpha, double beta, double sigma2, bool slopes = true);

// What the Gaussian part takes of one reflection whatever the point: formed
// once per reflection, the terms at each point then need only delta, and
// are the same numbers as Btb_Gauss_Part's (the same products, rounded as
// there).
struct Btb_Gauss_Constants {
  double alpha = 0, beta = 0, sigma2 = 0;
  double N = 0, w = 0;              // the normalisation, sqrt(2 sigma2)
  double inv_w = 0;                 // 1 / w
  double minus_inv_two_sigma2 = 0;  // -1 / (2 sigma2)
  double alpha_sigma2 = 0, beta_sigma2 = 0;  // alpha sigma2, beta sigma2
  double half_alpha = 0, half_beta = 0;      // alpha / 2, beta / 2
};
Btb_Gauss_Constants Btb_Gauss_Setup(double alpha, double beta, double sigma2);
// The exponentials a point needs (the Gaussian, and those of exp(u) erfc(y)
// and exp(v) erfc(z) with the erfc approximation's own) are formed together,
// four lanes of one polynomial evaluation (Exp_Lanes); the numbers differ
// from one std::exp each in the last bits only.
Btb_Gauss_Terms Btb_Gauss_Part(const Btb_Gauss_Constants& c, double delta, bool slopes = true);
// Two points (two reflections at a point) at once: the same numbers as two
// calls.
void Btb_Gauss_Part_Two(const Btb_Gauss_Constants& c1, double delta1, bool slopes1, Btb_Gauss_Terms& t1,
                        const Btb_Gauss_Constants& c2, double delta2, bool slopes2, Btb_Gauss_Terms& t2);

// exp(x) of eight numbers at once, each within two units in the last place
// of the exact value: reduction by multiples of ln 2 and a polynomial of
// degree 13, in vector lanes; numbers outside [-708, 709] (or not finite)
// are passed to std::exp.
void Exp_Lanes(double (&x)[8]);

// Prof_TOF_Btb_Gauss in double precision throughout; deriv as there.
double Tof_Btb_Gauss_Dp(double delta, double alpha, double beta, double sigma2,
                        std::array<double, 5>* deriv);

}  // namespace detail
}  // namespace orbelin::math
