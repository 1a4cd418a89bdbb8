#include "orbelin/reflections/spherical_harmonics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "orbelin/reflections/harmonics_tables.h"

namespace orbelin::reflections {

namespace {

// N(l, m) with the factorial ratio (l - m)! / (l + m)! formed by successive
// divisions.
double Normalisation(int l, int m) {
  double ratio = 2.0 * l + 1.0;
  for (int i = l - m + 1; i <= l + m; ++i) ratio /= static_cast<double>(i);
  const double base = m == 0 ? 4.0 * std::numbers::pi : 2.0 * std::numbers::pi;
  return std::sqrt(ratio / base);
}

float Product(float t, float p, int l, int m) {
  return static_cast<float>(static_cast<double>(t) * static_cast<double>(p) * Normalisation(l, m));
}

}  // namespace

void Init_Err_Harmonics() { Harmonics_Error.clear(); }

float Assoc_Legendre(int l, int m, float x) {
  if (m < 0 || m > l || std::fabs(x) > 1.0f) return 0.0f;
  float pmm = 1.0f;
  const float root = std::sqrt((1.0f - x) * (1.0f + x));
  for (int i = 1; i <= m; ++i) pmm = -pmm * root * static_cast<float>(2 * i - 1);
  if (l == m) return pmm;
  float pm1 = static_cast<float>(2 * m + 1) * x * pmm;
  if (l == m + 1) return pm1;
  float pk = 0.0f;
  for (int k = m + 2; k <= l; ++k) {
    pk = (x * static_cast<float>(2 * k - 1) * pm1 - static_cast<float>(k + m - 1) * pmm) /
         static_cast<float>(k - m);
    pmm = pm1;
    pm1 = pk;
  }
  return pk;
}

float Real_Ylm(int l, int m, int p, const Vec3F& v) {
  if (l == 0 && m == 0) return 0.2820948f;
  if (m < 0 || m > l) return 0.0f;
  const float s = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  if (s <= 1.0e-5f) return 0.0f;
  // Always normalised: a vector a little longer than 1 would otherwise give
  // a cosine beyond 1, where the Legendre function is 0.
  const float r = std::sqrt(s);
  const float x = v[0] / r, y = v[1] / r;
  const float z = std::clamp(v[2] / r, -1.0f, 1.0f);
  float phi = 0.0f;
  if (!(std::fabs(1.0f - z) < 1.0e-5f || std::fabs(1.0f + z) < 1.0e-5f)) phi = std::atan2(y, x);
  const float mphi = static_cast<float>(m) * phi;
  const float t = p >= 1 ? std::cos(mphi) : std::sin(mphi);
  return Product(t, Assoc_Legendre(l, m, z), l, m);
}

float Real_Ylm_Angles(int l, int m, int p, float theta, float phi) {
  if (m < 0 || m > l) return 0.0f;
  constexpr double degree = 0.017453292519943295;
  const float x = static_cast<float>(std::cos(static_cast<double>(theta) * degree));
  const float mphi = static_cast<float>(m) * phi;
  const double a = static_cast<double>(mphi) * degree;
  const float t = static_cast<float>(p >= 1 ? std::cos(a) : std::sin(a));
  return Product(t, Assoc_Legendre(l, m, x), l, m);
}

float Density_Ylm(int l, int m, int p, const Vec3F& v) {
  if (l > 10 || l < 0 || m > l || m < 0) return 0.0f;
  const double factor = detail::Density_Factors[l][m][p >= 1 ? 0 : 1];
  return static_cast<float>(factor * static_cast<double>(Real_Ylm(l, m, p, v)));
}

}  // namespace orbelin::reflections
