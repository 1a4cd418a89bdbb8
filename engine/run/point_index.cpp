#include "engine/run/point_index.h"

#include <algorithm>
#include <cmath>

#include "orbelin/math/integer_vector.h"

namespace engine::run {

namespace {

// The integer part of k within +-2e9; 1 for a k that is not a number.
int truncated(double k) {
  if (std::isnan(k)) return 1;
  if (k >= 2.0e9) return 2000000000;
  if (k <= -2.0e9) return -2000000000;
  return static_cast<int>(k);
}

// v - x[j] over the interval from x[j] to x[j + 1] (0 for an interval that
// is not above 0).
double fraction(std::span<const float> x, std::size_t j, float v) {
  const double w = static_cast<double>(x[j + 1]) - x[j];
  return w > 0.0 ? (static_cast<double>(v) - x[j]) / w : 0.0;
}

// The position of v among the points, 1.5 above its 0-based fraction of the
// steps: its integer part is the nearest point, 1-based (Point_Index).
double position(std::span<const float> x, bool constant, float x0, float step, float v) {
  if (constant) {
    // In single precision, as the points of a constant step were placed.
    const float k = (v - x0) / step + 1.5f;
    return static_cast<double>(k);
  }
  const std::size_t n = x.size();
  if (n < 2 || std::isnan(v)) return 1.0;
  // The 0-based position of v among the points, a fraction of a step.
  double f;
  if (v <= x[0]) {
    f = fraction(x, 0, v);
  } else if (v >= x[n - 1]) {
    f = static_cast<double>(n - 2) + fraction(x, n - 2, v);
  } else {
    // x[j] < v <= x[j + 1]
    const auto j = static_cast<std::size_t>(orbelin::math::Locate_Sorted(x, static_cast<int>(n), v));
    f = static_cast<double>(j) + fraction(x, j, v);
  }
  return f + 1.5;
}

// The position of v among the points of pattern p.
double position(const Run_Context& rc, int p, float v) {
  const model::Pattern_Record& pat = rc.Model.pattern(p);
  const auto& t = rc.Arrays.TXV;
  const std::size_t n = static_cast<std::size_t>(std::clamp(pat.NPTS, 0, static_cast<int>(t.rows)));
  if (pat.Const_Step == 1 && pat.Step > 0.0f) return position({}, true, pat.Thmin, pat.Step, v);
  if (n == 0) return 1.0;
  return position(std::span<const float>(&t.data[(static_cast<std::size_t>(p) - 1) * t.rows], n), false, 0.0f, 0.0f,
                  v);
}

}  // namespace

int Point_Index(std::span<const float> x, bool constant, float x0, float step, float v) {
  return truncated(position(x, constant, x0, step, v));
}

int Point_Index(const Run_Context& rc, int p, float v) { return truncated(position(rc, p, v)); }

int Region_Limit_Index(const Run_Context& rc, int p, float v) { return truncated(position(rc, p, v) + 0.01); }

std::vector<char> Excluded_Points(const Run_Context& rc, int p) {
  const model::Pattern_Record& pat = rc.Model.pattern(p);
  const int n = std::max(pat.NPTS, 0);
  std::vector<char> out(static_cast<std::size_t>(n), 0);
  if (n == 0) return out;
  const bool constant = pat.Const_Step == 1 && pat.Step > 0.0f;
  const float first = constant ? pat.Thmin : rc.Arrays.TXV(1, static_cast<std::size_t>(p));
  for (const auto& e : pat.Excluded) {
    if (!(e[1] > first)) continue;
    const int a = std::max(Region_Limit_Index(rc, p, e[0]), 1), b = std::min(Region_Limit_Index(rc, p, e[1]), n);
    for (int i = a; i <= b; ++i) out[static_cast<std::size_t>(i - 1)] = 1;
  }
  if (const Unmeasured_Points* u = rc.Find_State<Unmeasured_Points>();
      u != nullptr && static_cast<std::size_t>(p) <= u->of.size()) {
    const std::vector<char>& none = u->of[static_cast<std::size_t>(p) - 1];
    for (std::size_t i = 0; i < std::min(none.size(), out.size()); ++i)
      if (none[i] != 0) out[i] = 1;
  }
  return out;
}

}  // namespace engine::run
