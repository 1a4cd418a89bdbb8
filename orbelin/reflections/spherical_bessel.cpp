#include "orbelin/reflections/spherical_bessel.h"

#include <climits>
#include <cmath>

namespace orbelin::reflections {

namespace {

// Truncation toward zero, kept inside the integer range.
int Truncated(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

// Secant search for the order at which the envelope reaches target.
int Secant_Order(double a0, int na, double target) {
  double fa = Bessel_Envelope(na, a0) - target;
  int nb = na + 5;
  double fb = Bessel_Envelope(nb, a0) - target;
  int nc = nb;
  for (int i = 0; i < 20; ++i) {
    nc = Truncated(static_cast<double>(nb) - static_cast<double>(nb - na) / (1.0 - fa / fb));
    if (nc == nb) break;
    const double fc = Bessel_Envelope(nc, a0) - target;
    na = nb;
    fa = fb;
    nb = nc;
    fb = fc;
  }
  return nc;
}

// j1(x) by its power series, for |x| below kSeriesBelow where the closed
// form (sin x / x - cos x) / x loses about log10(1/x²) digits to
// cancellation (all of them from x = 1e-8 on).
constexpr double kSeriesBelow = 0.5;
double J1_Series(double x) {
  const double q = -0.5 * x * x;
  double term = x / 3.0, sum = term;
  for (int k = 1; k <= 30; ++k) {
    term *= q / (k * (2.0 * k + 3.0));
    sum += term;
    if (std::fabs(term) <= 1.0e-17 * std::fabs(sum)) break;
  }
  return sum;
}

// The downward recurrence grows by up to some 10^(mp) from its start and,
// for large arguments, by far more than the start-order estimate assumes
// (past 1e308 from x of about 4000): it is rescaled whenever it passes
// kRescaleAbove.  Orders stored before a rescaling shrink with it; those
// that fall below the smallest double are negligible beside j_0 and j_1.
constexpr double kRescaleAbove = 1.0e250;
constexpr double kRescaleBy = 1.0e-250;

}  // namespace

double Bessel_Envelope(int n, double x) {
  const double dn = static_cast<double>(n);
  return 0.5 * std::log10(6.28 * dn) - dn * std::log10(1.36 * x / dn);
}

int Bessel_Start_Order(double x, int mp) {
  const double a0 = std::fabs(x);
  return Secant_Order(a0, Truncated(1.1 * a0) + 1, static_cast<double>(mp));
}

int Bessel_Start_Order_Digits(double x, int n, int mp) {
  const double a0 = std::fabs(x);
  const double h = 0.5 * mp;
  const double e = Bessel_Envelope(n, a0);
  if (e <= h) return Secant_Order(a0, Truncated(1.1 * a0) + 1, static_cast<double>(mp)) + 10;
  return Secant_Order(a0, n, h + e) + 10;
}

void Spherical_Bessel(int n, double x, int& nm, std::vector<double>& sj, std::vector<double>& dj) {
  nm = n;
  if (n < 0) return;
  const std::size_t size = static_cast<std::size_t>(n) + 1;
  if (sj.size() < size) sj.resize(size);
  if (dj.size() < size) dj.resize(size);
  if (std::fabs(x) <= 1.0e-30) {
    for (std::size_t k = 0; k < size; ++k) sj[k] = dj[k] = 0.0;
    sj[0] = 1.0;
    if (n >= 1) dj[1] = 1.0 / 3.0;
    return;
  }
  const bool small = std::fabs(x) < kSeriesBelow;
  const double sa = std::sin(x) / x;
  const double sb = small ? J1_Series(x) : (sa - std::cos(x)) / x;
  sj[0] = sa;
  if (n >= 1) sj[1] = sb;
  if (n >= 2) {
    int m = Bessel_Start_Order(x, 200);
    if (m < n)
      nm = m;
    else
      m = Bessel_Start_Order_Digits(x, n, 15);
    double f0 = 0.0, f1 = 1.0e-100, f = 0.0;
    for (int k = m; k >= 0; --k) {
      f = (2.0 * k + 3.0) * f1 / x - f0;
      if (k <= nm) sj[static_cast<std::size_t>(k)] = f;
      f0 = f1;
      f1 = f;
      if (std::fabs(f) > kRescaleAbove) {
        f *= kRescaleBy;
        f0 *= kRescaleBy;
        f1 = f;
        for (int i = k; i <= nm; ++i) sj[static_cast<std::size_t>(i)] *= kRescaleBy;
      }
    }
    const double c = std::fabs(sa) > std::fabs(sb) ? sa / f : sb / f0;
    for (int k = 0; k <= nm; ++k) sj[static_cast<std::size_t>(k)] *= c;
  }
  // dj(0) = -j1(x), from the series where the closed form cancels.
  dj[0] = small ? -sb : (std::cos(x) - sa) / x;
  for (int k = 1; k <= nm; ++k)
    dj[static_cast<std::size_t>(k)] =
        sj[static_cast<std::size_t>(k - 1)] - (k + 1.0) * sj[static_cast<std::size_t>(k)] / x;
  // Orders beyond the start of the recurrence are below 1e-200: zero.
  for (int k = nm + 1; k <= n; ++k)
    sj[static_cast<std::size_t>(k)] = dj[static_cast<std::size_t>(k)] = 0.0;
}

double Radial_Bessel_Integral_Double(int n, int l, double a, double b) {
  if (n < -1 || l > n + 1 || l < 0) return 0.0;
  // l! and (2b/d)^l leave the single-precision range long before the
  // recurrence does.
  const double d = a * a + b * b;
  const double t = 2.0 * b / d;
  double f = 1.0;
  for (int i = 2; i <= l; ++i) f *= i;
  const double q = std::pow(t, l);
  double fkm2 = f * q / d;  // F(l - 1)
  if (l == n + 1) return fkm2;
  double fkm1 = (2.0 * l + 2.0) * f * q * a / d / d;  // F(l)
  if (l == n) return fkm1;
  for (int k = l + 1; k <= n; ++k) {
    const double fk =
        (2.0 * a * (k + 1) * fkm1 - static_cast<double>(k + l + 1) * (k - l) * fkm2) / d;
    fkm2 = fkm1;
    fkm1 = fk;
  }
  return fkm1;
}

float Radial_Bessel_Integral(int n, int l, float a, float b) {
  return static_cast<float>(Radial_Bessel_Integral_Double(n, l, a, b));
}

}  // namespace orbelin::reflections
