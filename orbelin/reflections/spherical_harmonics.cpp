#include "orbelin/reflections/spherical_harmonics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "orbelin/reflections/harmonics_tables.h"

namespace orbelin::reflections {

namespace {

// P_l^m(x) with the Condon-Shortley phase, in double precision; root is
// sqrt(1 - x²), given by the caller from the direction itself so that it
// keeps its digits near the poles.
double Legendre(int l, int m, double x, double root) {
  double pmm = 1.0;
  for (int i = 1; i <= m; ++i) pmm = -pmm * root * static_cast<double>(2 * i - 1);
  if (l == m) return pmm;
  double pm1 = static_cast<double>(2 * m + 1) * x * pmm;
  if (l == m + 1) return pm1;
  double pk = 0.0;
  for (int k = m + 2; k <= l; ++k) {
    pk = (x * static_cast<double>(2 * k - 1) * pm1 - static_cast<double>(k + m - 1) * pmm) /
         static_cast<double>(k - m);
    pmm = pm1;
    pm1 = pk;
  }
  return pk;
}

// N(l, m)·P_l^m(x), with the factor sqrt(2) of the real harmonics for m > 0,
// by the recurrence of the normalised functions: no factorial or double
// factorial is formed, so no degree overflows or underflows.
double Normalised_Legendre(int l, int m, double x, double root) {
  double p = 1.0 / std::sqrt(4.0 * std::numbers::pi);
  for (int i = 1; i <= m; ++i)
    p *= -root * std::sqrt(static_cast<double>(2 * i - 1) / static_cast<double>(2 * i));
  p *= std::sqrt(static_cast<double>(2 * m + 1));
  if (m > 0) p *= std::numbers::sqrt2;
  if (l == m) return p;
  double prev = p;
  double cur = x * std::sqrt(static_cast<double>(2 * m + 3)) * p;
  double a_prev = std::sqrt(static_cast<double>(2 * m + 3));  // a(m + 1, m)
  for (int k = m + 2; k <= l; ++k) {
    const double kk = static_cast<double>(k) * k, mm = static_cast<double>(m) * m;
    const double a = std::sqrt((4.0 * kk - 1.0) / (kk - mm));
    const double next = a * (x * cur - prev / a_prev);
    prev = cur;
    cur = next;
    a_prev = a;
  }
  return cur;
}

float Harmonic(int l, int m, int p, double x, double root, double mphi) {
  const double t = p >= 1 ? std::cos(mphi) : std::sin(mphi);
  return static_cast<float>(t * Normalised_Legendre(l, m, x, root));
}

}  // namespace

void Init_Err_Harmonics() { Harmonics_Error.clear(); }

float Assoc_Legendre(int l, int m, float x) {
  if (m < 0 || m > l || std::fabs(x) > 1.0f) return 0.0f;
  const double dx = x;
  return static_cast<float>(Legendre(l, m, dx, std::sqrt((1.0 - dx) * (1.0 + dx))));
}

float Real_Ylm(int l, int m, int p, const Vec3F& v) {
  if (l == 0 && m == 0) return 0.2820948f;
  if (m < 0 || m > l) return 0.0f;
  const double vx = v[0], vy = v[1], vz = v[2];
  const double s = vx * vx + vy * vy + vz * vz;
  if (s <= 1.0e-5) return 0.0f;
  // Always normalised: a vector a little longer than 1 would otherwise give
  // a cosine beyond 1, where the Legendre function is 0.  sin(theta) comes
  // from the components across z and phi from the vector however close to
  // the pole it is: both keep their digits at small polar angles.
  const double r = std::sqrt(s);
  const double z = std::clamp(vz / r, -1.0, 1.0);
  const double root = std::sqrt(vx * vx + vy * vy) / r;
  const double phi = std::atan2(vy, vx);
  return Harmonic(l, m, p, z, root, static_cast<double>(m) * phi);
}

float Real_Ylm_Angles(int l, int m, int p, float theta, float phi) {
  if (m < 0 || m > l) return 0.0f;
  constexpr double degree = 0.017453292519943295;
  const double t = static_cast<double>(theta) * degree;
  const float mphi = static_cast<float>(m) * phi;
  return Harmonic(l, m, p, std::cos(t), std::fabs(std::sin(t)), static_cast<double>(mphi) * degree);
}

float Density_Ylm(int l, int m, int p, const Vec3F& v) {
  if (l > 10 || l < 0 || m > l || m < 0) return 0.0f;
  const double factor = detail::Density_Factors[l][m][p >= 1 ? 0 : 1];
  return static_cast<float>(factor * static_cast<double>(Real_Ylm(l, m, p, v)));
}

}  // namespace orbelin::reflections
