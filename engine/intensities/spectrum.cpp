/*
 * Evaluates an incident spectrum at one wavelength, either from Chebyshev coefficients or from a
 * table, together with its derivatives by the parameters. The exponential form builds on the sum,
 * which builds on the basis; the table lookup stands apart. The functions keep no state between
 * calls.
 */
#include "engine/intensities/spectrum.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine::intensities {

void Chebyshev_Basis(const model::Pattern_Record& p, float lambda, std::span<float> d) {
  const double mid = 0.5 * (static_cast<double>(p.Lambda_min) + p.Lambda_max);
  const double range = static_cast<double>(p.Lambda_max) - p.Lambda_min;
  // An empty wavelength range puts x and x0 both at 0, so the basis vanishes instead of dividing
  // by zero.
  const auto x_of = [&](double l) { return range != 0.0 ? 2.0 * (l - mid) / range : 0.0; };
  const double x = x_of(lambda), x0 = x_of(p.Lambda_norm);
  // T_i by the recurrence T_{i+1} = 2 x T_i - T_{i-1}.
  double t_prev = 1.0, t = x, u_prev = 1.0, u = x0;
  for (std::size_t i = 0; i < d.size(); ++i) {
    // The basis starts at T_1, as a constant term would cancel. For x = 0.5 and x0 = 0, d_1 = 0.5
    // and d_2 = -0.5 - (-1) = 0.5.
    d[i] = static_cast<float>(t - u);
    const double tn = 2.0 * x * t - t_prev, un = 2.0 * x0 * u - u_prev;
    t_prev = t;
    t = tn;
    u_prev = u;
    u = un;
  }
}

float Spectrum_Chebyshev_Sum(const model::Pattern_Record& p, float lambda, std::span<const float> a,
                             std::span<float> deriv) {
  if (a.empty()) return 0.0f;
  std::vector<float> d(a.size());
  Chebyshev_Basis(p, lambda, d);
  double P = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) P += static_cast<double>(a[i]) * d[i];
  for (std::size_t i = 0; i < std::min(deriv.size(), d.size()); ++i) deriv[i] = d[i];
  return static_cast<float>(P);
}

float Spectrum_Chebyshev_Exp(const model::Pattern_Record& p, float lambda, std::span<const float> a,
                             std::span<float> deriv) {
  std::vector<float> d(a.size());
  // Without coefficients the sum is 0 and the spectrum 1.
  const float P = Spectrum_Chebyshev_Sum(p, lambda, a, d);
  const float S = std::exp(-P);
  for (std::size_t i = 0; i < std::min(deriv.size(), d.size()); ++i) deriv[i] = -S * d[i];
  return S;
}

Spectrum_Point Incident_Spectrum_Interpolate(std::span<const float> x, std::span<const float> y,
                                             std::span<const int> code, float lambda) {
  Spectrum_Point r;
  const std::size_t m = std::min({x.size(), y.size(), code.size()});
  if (m < 2 || lambda < x[0] || lambda > x[m - 1]) return r;
  // j with x(j) <= lambda < x(j+1); on the last point j = m - 1, f = 1.
  std::size_t j = static_cast<std::size_t>(std::upper_bound(x.begin(), x.begin() + static_cast<long>(m), lambda) -
                                           x.begin());
  // On the last point upper_bound gives m, and the clamp keeps j + 1 inside the table: for points
  // 1, 2, 3 and lambda 3, j is 1 and f is 1.
  j = std::clamp<std::size_t>(j, 1, m - 1) - 1;
  const float span = x[j + 1] - x[j];
  // Two points at one wavelength take the upper one's value, without a division by zero.
  const float f = span > 0.0f ? std::min(1.0f, (lambda - x[j]) / span) : 1.0f;
  r.value = y[j] + (y[j + 1] - y[j]) * f;
  if (code[j] != 0) {
    r.code[0] = code[j];
    r.weight[0] = 1.0f - f;
  }
  if (code[j + 1] != 0) {
    r.code[1] = code[j + 1];
    r.weight[1] = f;
  }
  r.ok = true;
  return r;
}

}  // namespace engine::intensities
