/*
 * Finds peaks as sign changes of the derivative of a twice smoothed copy of the intensities. The
 * copy decides where a peak is; position and height are then taken from the raw pattern.
 */
#include "plotter/peak_derivative.h"

#include <algorithm>
#include <cmath>

#include "plotter/smoothing.h"

namespace plotter {

int Peak_Detection_Derivative(const Diffraction_Pattern& p, float x_min, float x_max,
                              std::vector<Detected_Peak>& table, std::string& message) {
  const int n = std::min({p.n_points, static_cast<int>(p.x.size()), static_cast<int>(p.y.size())});
  auto X = [&](int i) { return p.x[static_cast<std::size_t>(i)]; };
  auto Y = [&](int i) { return p.y[static_cast<std::size_t>(i)]; };
  if (n < 1 || x_min > X(n - 1) || X(0) > x_max) {
    message = "Zone of peak detection out of range";
    return -1;
  }
  int f = 0;
  while (f < n && X(f) < x_min) ++f;
  int d = n - 1;
  while (d >= 0 && X(d) > x_max) --d;
  // Counts points inclusively: f = 3 and d = 12 are ten points and pass.
  if (d - f < 9) {
    message = "Number of points < 10";
    return -1;
  }
  std::vector<float> w(p.y.begin(), p.y.begin() + n);
  Smooth_Five_Points(w);
  Smooth_Five_Points(w);
  auto W = [&](int i) { return w[static_cast<std::size_t>(i)]; };
  std::vector<float> D = w;
  // The abscissa step is left out, since only the sign of the result is used.
  auto derivative = [&](int i) { return (8 * (W(i + 1) - W(i - 1)) + W(i - 2) - W(i + 2)) / 12; };
  for (int i = f + 3; i <= d - 2; ++i) D[static_cast<std::size_t>(i)] = derivative(i);
  // The last tested position compares with the derivative one point
  // further, which is computed there when the pattern reaches two points
  // beyond it; otherwise that position is not tested.
  int last = d - 3;
  if (d + 1 < n) {
    D[static_cast<std::size_t>(d - 1)] = derivative(d - 1);
    last = d - 2;
  }
  for (int j = f + 3; j <= last; ++j) {
    const float s = W(j - 2) + W(j - 1) + W(j) + W(j + 1) + W(j + 2);
    if (!(D[static_cast<std::size_t>(j)] > 0 && D[static_cast<std::size_t>(j + 1)] <= 0)) continue;
    // The flank mean times five is taken off the sum, and the rest must exceed the root of the
    // sum. Smoothed 10, 40, 60, 40, 10 gives 160 - 50 = 110 > 12.6; a flat 50 gives 0.
    if (!(s >= 0 && s - 2.5f * (W(j - 2) + W(j + 2)) > std::sqrt(s))) continue;
    if (table.size() >= 200) {
      message = "Max num. peaks";
      return -1;
    }
    // The crossing lies between j and j + 1, so the raw maximum may be either.
    const int k = Y(j + 1) > Y(j) && Y(j + 1) > Y(j + 2) ? j + 1 : j;
    table.push_back({X(k), Y(k), 0.0f});
  }
  return 0;
}

}  // namespace plotter
