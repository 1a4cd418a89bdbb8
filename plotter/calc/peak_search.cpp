/*
 * The search finds background points and peaks in a window of a pattern from the smoothed
 * derivative of a spline. Auto_Search_Profile copies the window, interpolates it on a grid of half
 * the step, picks background points, locates peaks, estimates the background under them and
 * filters the list before writing and returning it. The steps share the arrays of Search_Module
 * and rely on this order, as each reads what the one before left there. These arrays count from 1,
 * with element 0 unused, while the pattern and the result count from 0.
 */
#include "plotter/calc/peak_search.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <span>

#include "orbelin/math/splines.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace plotter::calc {

namespace {

using orbelin::text::Trim_Right;
using orbelin::text::Write_F;

// The elements 1..n of a 1-based array as a span.
std::span<float> from1(std::vector<float>& v, int n) {
  // v needs at least n + 1 elements; the span begins after the unused element 0.
  return std::span<float>(v).subspan(1, static_cast<std::size_t>(n));
}

// Parameters, message and error flag stay, so a failure can still be read after the arrays are
// gone.
void release(Search_Module& m) {
  m.bgr_x.clear();
  m.bgr_y.clear();
  m.peak_x.clear();
  m.peak_y.clear();
  m.peak_bgr.clear();
  m.nb = m.np = 0;
}

void fail(Search_Module& m, const std::string& message) {
  m.message = message;
  m.error = true;
}

double sin_deg(double a) { return std::sin(a * std::numbers::pi / 180.0); }

// Keeps the peak entries whose flag is set, in order.
void pack_peaks(Search_Module& m, const std::vector<bool>& keep) {
  // Packing in place works because k never passes i. The arrays keep their length, and only np
  // tells how many entries count.
  int k = 0;
  for (int i = 1; i <= m.np; ++i) {
    if (!keep[static_cast<std::size_t>(i)]) continue;
    ++k;
    m.peak_x[static_cast<std::size_t>(k)] = m.peak_x[static_cast<std::size_t>(i)];
    m.peak_y[static_cast<std::size_t>(k)] = m.peak_y[static_cast<std::size_t>(i)];
    m.peak_bgr[static_cast<std::size_t>(k)] = m.peak_bgr[static_cast<std::size_t>(i)];
  }
  m.np = k;
}

// Writes entries 1 to count, with a third column if c is given. On false the error is already
// recorded in m.
bool write_list(Search_Module& m, const char* file, const Diffraction_Pattern& p, const char* heading,
                int count, const std::vector<float>& a, const std::vector<float>& b, const std::vector<float>* c,
                const std::string& open_failure, const std::string& write_failure) {
  std::ofstream out(file, std::ios::trunc);
  if (!out.is_open()) {
    fail(m, open_failure);
    return false;
  }
  out << "! Data file: " << Trim_Right(p.file_name) << '\n';
  out << "! Format:    " << Trim_Right(p.instrument.substr(0, std::min<std::size_t>(20, p.instrument.size())))
      << '\n';
  if (!out) {
    fail(m, write_failure);
    return false;
  }
  out << heading << '\n';
  for (int i = 1; i <= count; ++i) {
    const auto k = static_cast<std::size_t>(i);
    out << Write_F(a[k], 15, 5) << Write_F(b[k], 15, 5);
    if (c) out << Write_F((*c)[k], 15, 5);
    out << '\n';
  }
  return true;
}

}  // namespace

// Splits the window into `count` equal intervals, takes the lowest point of each and accepts it
// where the slope hardly changes. On return count holds the number of accepted points. d is the
// derivative on the fine grid, xw and yw are the window's own points.
void Select_Background_Points(Search_Module& m, const std::vector<float>& xw, const std::vector<float>& yw, int n,
                              const std::vector<float>& d, int M, int& count) {
  // The largest change of the derivative over two fine steps sets the scale, so the threshold is a
  // fraction of the steepest change in this window.
  float big_d = -1e30f;
  for (int k = 1; k <= M - 2; ++k)
    big_d = std::max(big_d, std::fabs(d[static_cast<std::size_t>(k)] - d[static_cast<std::size_t>(k + 2)]));
  const float limit = big_d * m.params.bkg_threshold;
  const int intervals = count;
  m.bgr_x.assign(static_cast<std::size_t>(intervals) + 1, 0.0f);
  m.bgr_y.assign(static_cast<std::size_t>(intervals) + 1, 0.0f);
  // Candidates run from 2 to n - 1, so both neighbours exist for the mean below. p carries on from
  // one interval to the next.
  int p = 2, best = 2, found = 0;
  auto X = [&](int i) { return xw[static_cast<std::size_t>(i)]; };
  auto Y = [&](int i) { return yw[static_cast<std::size_t>(i)]; };
  auto D = [&](int i) { return d[static_cast<std::size_t>(i)]; };
  for (int k = 1; k <= intervals; ++k) {
    // For a window from 10 to 40 and 3 intervals the upper ends are 20, 30 and 40.
    const float upper = static_cast<float>(k) * (X(n) - X(1)) / static_cast<float>(intervals) + X(1);
    float lowest = 1e30f;
    while (p <= n - 1 && X(p) < upper) {
      if (Y(p) < lowest) {
        lowest = Y(p);
        best = p;
      }
      ++p;
    }
    // An interval without points keeps the previous `best`, so a point can be listed twice;
    // Background_Under_Peaks drops the repeat.
    if (2 * best > M) continue;  // the three differences around it lie on the grid
    // Window point j has index 2j - 1 on the fine grid, so best = 5 reads D(8), D(9) and D(10):
    // the point and half a step to each side.
    const float a = D(2 * best - 2), b = D(2 * best - 1), c = D(2 * best);
    const float spread = std::max({a, b, c}) - std::min({a, b, c});
    // The comparison is strict: where the derivative is constant throughout, the limit is zero and
    // no point is accepted.
    if (spread < limit) {
      ++found;
      m.bgr_x[static_cast<std::size_t>(found)] = X(best);
      // The mean of three points dampens the noise that a lowest point picks up.
      m.bgr_y[static_cast<std::size_t>(found)] = (Y(best - 1) + Y(best) + Y(best + 1)) / 3.0f;
    }
  }
  count = found;
  m.nb = found;
  // Sets the text but not the error flag; the caller tests nb and fails with its own message.
  if (found < 2) m.message = " ! Not enough data points to determine correctly background points ! ";
}

// Three passes add to one list: sign changes of the derivative, then shoulders on falling flanks,
// then shoulders on rising flanks. The caller must have sized peak_x and peak_y, because their
// length limits the number of peaks; further finds are dropped.
void Locate_Peaks(Search_Module& m, const std::vector<float>& xf, const std::vector<float>& yf,
                  const std::vector<float>& d, const std::vector<float>& c, int M) {
  auto D = [&](int i) { return d[static_cast<std::size_t>(i)]; };
  auto C = [&](int i) { return c[static_cast<std::size_t>(i)]; };
  auto X = [&](int i) { return xf[static_cast<std::size_t>(i)]; };
  auto Y = [&](int i) { return yf[static_cast<std::size_t>(i)]; };
  const int L = M - 2, L3 = M - 3;
  const std::size_t capacity = m.peak_x.size() - 1;
  std::vector<std::pair<float, float>> found;
  auto add = [&](float x, float y) {
    if (found.size() < capacity) found.emplace_back(x, y);
  };
  // The drop of the derivative across a sign change, from the maximum on its left to the minimum
  // on its right. Values 1, 4, 2, -3, -5, -1 with the change between 2 and -3 give 4 - (-5) = 9.
  auto swing = [&](int k) {
    int j = k;
    while (j - 1 >= 2 && D(j - 1) > D(j)) --j;
    const float top = D(j);
    j = k + 1;
    while (j + 1 <= M - 1 && D(j + 1) < D(j)) ++j;
    return top - D(j);
  };
  float largest = -1e30f;
  for (int k = 2; k <= L; ++k)
    if (D(k) > 0 && D(k + 1) < 0) largest = std::max(largest, swing(k));
  // A peak has to reach this fraction of the largest swing, which removes small ripples.
  const float t1 = largest * m.params.peak_threshold;
  for (int k = 2; k <= L; ++k) {
    if (!(D(k) > 0 && D(k + 1) < 0) || !(swing(k) > t1)) continue;
    // The peak lies where the line through the two derivative values crosses zero. With 2 at 30.00
    // and -2 at 30.02 the slope is -200 and p is 30.01. The signs differ, so s is not zero.
    const float s = (D(k + 1) - D(k)) / (X(k + 1) - X(k));
    const float p = -(D(k) - X(k) * s) / s;
    add(p, Y(k) + (p - X(k)) * (Y(k + 1) - Y(k)) / (X(k + 1) - X(k)));
  }
  // The noise level is the largest spread of the derivative within seven fine points around a
  // background point, where no peak should disturb it.
  float noise = -1e30f;
  for (int b = 1; b <= m.nb; ++b) {
    int j = L3;
    for (int i = 4; i <= L3; ++i)
      if (X(i) > m.bgr_x[static_cast<std::size_t>(b)]) {
        j = i;
        break;
      }
    // Windows that would leave the grid 1..M are passed over.
    if (j - 3 < 1 || j + 3 > M) continue;
    float lo = D(j - 3), hi = D(j - 3);
    for (int i = j - 2; i <= j + 3; ++i) {
      lo = std::min(lo, D(i));
      hi = std::max(hi, D(i));
    }
    noise = std::max(noise, hi - lo);
  }
  const float t2 = noise * m.params.shoulder_threshold;
  for (int k = 4; k <= L3; ++k) {
    // On a falling flank the derivative is negative; a local maximum there, with three rising
    // steps before and three falling ones after, marks a shoulder that never reaches a zero
    // crossing.
    const bool peak_shape = D(k - 3) < D(k - 2) && D(k - 2) < D(k - 1) && D(k - 1) < D(k) && D(k) > D(k + 1) &&
                            D(k + 1) > D(k + 2) && D(k + 2) > D(k + 3);
    if (!(D(k) < 0 && peak_shape)) continue;
    // The next minimum of the derivative to the right; the depth between it and the maximum has to
    // exceed the noise limit.
    int j = M - 2;
    for (int i = k; i <= L3; ++i)
      if (D(i + 1) > D(i)) {
        j = i;
        break;
      }
    if (!(std::fabs(D(j) - D(k)) > t2)) continue;
    // The shoulder is placed at the first index from k on where c stops falling.
    int at = M - 2;
    for (int i = k; i <= L3; ++i)
      if (C(i + 1) > C(i)) {
        at = i;
        break;
      }
    add(X(at), Y(at));
  }
  for (int k = 4; k <= L3; ++k) {
    // The mirror case on a rising flank: a local minimum of a positive derivative, with the
    // searches for j and `at` running to the left.
    const bool dip_shape = D(k - 3) > D(k - 2) && D(k - 2) > D(k - 1) && D(k - 1) > D(k) && D(k) < D(k + 1) &&
                           D(k + 1) < D(k + 2) && D(k + 2) < D(k + 3);
    if (!(D(k) > 0 && dip_shape)) continue;
    int j = 3;
    for (int i = k; i >= 4; --i)
      if (D(i) > D(i - 1)) {
        j = i;
        break;
      }
    if (!(std::fabs(D(j) - D(k)) > t2)) continue;
    int at = 3;
    for (int i = k; i >= 4; --i)
      if (C(i - 1) > C(i)) {
        at = i;
        break;
      }
    add(X(at), Y(at));
  }
  m.np = static_cast<int>(found.size());
  for (int i = 1; i <= m.np; ++i) {
    m.peak_x[static_cast<std::size_t>(i)] = found[static_cast<std::size_t>(i - 1)].first;
    m.peak_y[static_cast<std::size_t>(i)] = found[static_cast<std::size_t>(i - 1)].second;
  }
  // The passes append by kind and not by position. Remove_Doublet_Peaks compares neighbours, so
  // the list has to be in ascending order.
  for (int i = 1; i < m.np; ++i)
    for (int j = i + 1; j <= m.np; ++j)
      if (m.peak_x[static_cast<std::size_t>(i)] > m.peak_x[static_cast<std::size_t>(j)]) {
        std::swap(m.peak_x[static_cast<std::size_t>(i)], m.peak_x[static_cast<std::size_t>(j)]);
        std::swap(m.peak_y[static_cast<std::size_t>(i)], m.peak_y[static_cast<std::size_t>(j)]);
      }
}

void Background_Under_Peaks(Search_Module& m) {
  // A background point listed twice (an interval without window points)
  // is taken once, so that the spline has no zero step.
  std::vector<float> bx, by;
  for (int b = 1; b <= m.nb; ++b) {
    const float x = m.bgr_x[static_cast<std::size_t>(b)];
    if (!bx.empty() && x <= bx.back()) continue;
    bx.push_back(x);
    by.push_back(m.bgr_y[static_cast<std::size_t>(b)]);
  }
  const int n = static_cast<int>(bx.size());
  std::vector<float> y2(bx.size());
  orbelin::math::Spline_Setup_Secant(bx, by, n, y2);
  for (int i = 1; i <= m.np; ++i) {
    const float x = m.peak_x[static_cast<std::size_t>(i)];
    // The value -1 marks a peak at or before the first background point, where the spline has no
    // support on the left.
    m.peak_bgr[static_cast<std::size_t>(i)] =
        n >= 1 && x > m.bgr_x[1] ? orbelin::math::Spline_Value(bx, by, y2, n, x) : -1.0f;
  }
}

// Keeps a peak only if five neighbouring fine points all exceed the background by the peak
// threshold: with 0.02 and a background of 100, each must be above 102.
void Filter_Peaks_Above_Background(Search_Module& m, const std::vector<float>& xf, const std::vector<float>& yf,
                                   int M) {
  const float f = 1.0f + m.params.peak_threshold;
  std::vector<bool> keep(static_cast<std::size_t>(m.np) + 1, false);
  for (int i = 1; i <= m.np; ++i) {
    const float bgr = m.peak_bgr[static_cast<std::size_t>(i)];
    // Drops the peaks marked -1 and equally those whose spline background came out negative.
    if (bgr < 0) continue;
    // j becomes the first fine point right of the peak, at least 4 so that j - 3 stays on the
    // grid.
    int j = M - 1;
    if (M - 2 < 4) {
      j = 4;
    } else {
      for (int k = 4; k <= M - 2; ++k)
        if (xf[static_cast<std::size_t>(k)] > m.peak_x[static_cast<std::size_t>(i)]) {
          j = k;
          break;
        }
    }
    bool above = j + 1 < static_cast<int>(yf.size());
    for (int k = j - 3; above && k <= j + 1; ++k) above = yf[static_cast<std::size_t>(k)] > bgr * f;
    keep[static_cast<std::size_t>(i)] = above;
  }
  pack_peaks(m, keep);
}

// Drops the second line of a doublet: a peak whose sine ratio to its left neighbour matches the
// type's ratio and whose height above background is about half. For type 2, peaks at 30.00 and
// 30.08 give about 1.0026 against 1.0025. A dropped peak still serves as the neighbour of the next
// one. Types without a ratio get 0, which no ascending pair matches.
void Remove_Doublet_Peaks(Search_Module& m) {
  const float ratio = m.params.peak_type == 2 ? 1.0025f : m.params.peak_type == 3 ? 1.006f
                                                       : m.params.peak_type == 4 ? 1.0022f : 0.0f;
  std::vector<bool> keep(static_cast<std::size_t>(m.np) + 1, true);
  for (int i = 2; i <= m.np; ++i) {
    const auto a = static_cast<std::size_t>(i - 1), b = static_cast<std::size_t>(i);
    const double position = sin_deg(m.peak_x[b] * 0.5) / sin_deg(m.peak_x[a] * 0.5);
    const double height = (m.peak_y[b] - m.peak_bgr[b]) / (m.peak_y[a] - m.peak_bgr[a]);
    if (std::fabs(position - ratio) < 0.005 && std::fabs(height - 0.5) < 0.2) keep[b] = false;
  }
  pack_peaks(m, keep);
}

// Mode "background" stops after the background points, "satellites" searches what the calculated
// profile leaves over, and other modes search the measured profile itself. Failures are reported
// through m.error and m.message.
void Auto_Search_Profile(Search_Module& m, const Diffraction_Pattern& pattern, float x_low, float x_high,
                         std::string_view mode, Search_Result& result) {
  m.error = false;
  release(m);
  const std::string kind(Trim_Right(mode));
  const bool background = kind == "background", satellites = kind == "satellites";
  // The shortest of the three lengths bounds all reads of x and y.
  const int npts = std::min({pattern.n_points, static_cast<int>(pattern.x.size()), static_cast<int>(pattern.y.size())});
  const std::string too_few = " The number of determined background points is too low, peak search impossible!";
  if (satellites && (static_cast<int>(pattern.ycalc.size()) < npts || static_cast<int>(pattern.background.size()) < npts)) {
    fail(m, " The pattern has no calculated or background profile for a satellite search");
    return;
  }
  int i1 = 1;
  for (int i = 1; i <= npts; ++i)
    if (pattern.x[static_cast<std::size_t>(i - 1)] >= x_low) {
      i1 = i;
      break;
    }
  int n = 0;
  while (i1 + n <= npts && pattern.x[static_cast<std::size_t>(i1 + n - 1)] <= x_high) ++n;
  if (n < 3) {
    fail(m, too_few);
    return;
  }
  std::vector<float> xw(static_cast<std::size_t>(n) + 1), yw(static_cast<std::size_t>(n) + 1);
  for (int j = 1; j <= n; ++j) {
    const auto s = static_cast<std::size_t>(i1 + j - 2);
    xw[static_cast<std::size_t>(j)] = pattern.x[s];
    float y = pattern.y[s];
    // The difference is put back on the background and floored at zero: 120 measured, 110
    // calculated and 20 background give 30.
    if (satellites) y = std::max(0.0f, y - pattern.ycalc[s] + pattern.background[s]);
    yw[static_cast<std::size_t>(j)] = y;
  }
  // The fine grid of 2n - 1 points.
  std::vector<float> y2(static_cast<std::size_t>(n));
  orbelin::math::Spline_Setup_Secant(from1(xw, n), from1(yw, n), n, y2);
  // n = 5 window points give 9 fine points; M = 8 leaves the last one out of the derivative and
  // the searches.
  const int mpts = 2 * n - 1, M = 2 * n - 2;
  std::vector<float> xf(static_cast<std::size_t>(mpts) + 1), yf(static_cast<std::size_t>(mpts) + 1);
  std::vector<float> d(static_cast<std::size_t>(mpts) + 1, 0.0f), c(static_cast<std::size_t>(mpts) + 1, 0.0f);
  const float h = ((xw[static_cast<std::size_t>(n)] - xw[1]) / static_cast<float>(n - 1)) * 0.5f;
  for (int k = 1; k <= 2 * n - 2; ++k) {
    xf[static_cast<std::size_t>(k)] = xw[1] + static_cast<float>(k - 1) * h;
    yf[static_cast<std::size_t>(k)] = orbelin::math::Spline_Value(from1(xw, n), from1(yw, n), y2, n, xf[static_cast<std::size_t>(k)]);
  }
  // The end point is copied, so rounding in the steps of h cannot shift it.
  xf[static_cast<std::size_t>(mpts)] = xw[static_cast<std::size_t>(n)];
  yf[static_cast<std::size_t>(mpts)] = yw[static_cast<std::size_t>(n)];
  orbelin::math::Spline_Setup_Secant(from1(xf, mpts), from1(yf, mpts), mpts, from1(c, mpts));
  orbelin::math::Spline_Derivative(from1(xf, M), from1(yf, M), M, from1(c, M), from1(d, M));
  // The searches compare neighbouring derivative values, so unsmoothed noise would produce false
  // turns.
  orbelin::math::Smooth_Array(from1(d, M), M, m.params.iterations);

  // The number of intervals grows with the root of the window's size: 400 points give 20.
  int count = static_cast<int>(std::sqrt(static_cast<float>(n)));
  Select_Background_Points(m, xw, yw, n, d, M, count);
  if (m.nb < 2) {
    fail(m, too_few);
    release(m);
    return;
  }
  if (background) {
    if (!write_list(m, "background.xy", pattern, "! position      background_value", m.nb, m.bgr_x, m.bgr_y, nullptr,
                    " Problem opening the 'background.xy' file",
                    " Problem writing in the 'background.xy' file: please check file properties ! "))
      return;
    // On this path m keeps its background points after the return; the next search clears them.
    result.count = m.nb;
    result.x.assign(m.bgr_x.begin() + 1, m.bgr_x.begin() + 1 + m.nb);
    result.y.assign(m.bgr_y.begin() + 1, m.bgr_y.begin() + 1 + m.nb);
    return;
  }
  // c is smoothed only now because Spline_Derivative needed the spline's own values.
  orbelin::math::Smooth_Array(from1(c, M), M, m.params.iterations);
  m.peak_x.assign(static_cast<std::size_t>(n) + 1, 0.0f);
  m.peak_y.assign(static_cast<std::size_t>(n) + 1, 0.0f);
  Locate_Peaks(m, xf, yf, d, c, M);
  if (m.np == 0) {
    fail(m, " ! No peak detected ! ");
    release(m);
    return;
  }
  // Sized once np is known, and before the next call writes into it; both filters below read it.
  m.peak_bgr.assign(static_cast<std::size_t>(m.np) + 1, 0.0f);
  Background_Under_Peaks(m);
  Filter_Peaks_Above_Background(m, xf, yf, M);
  if (m.params.peak_type != 1) Remove_Doublet_Peaks(m);
  // When the filters leave no peak the search ends without an error, and `result` is not touched.
  if (m.np == 0) {
    release(m);
    return;
  }
  if (!write_list(m, "peak.aps", pattern, "! peak_position   peak_intensity   background", m.np, m.peak_x, m.peak_y,
                  &m.peak_bgr, " Problem opening the 'peak.aps' file: please check the file properties. ",
                  " Problem writing in the 'peak.aps' file: please check the file properties. ")) {
    release(m);
    return;
  }
  result.count = m.np;
  result.x.assign(m.peak_x.begin() + 1, m.peak_x.begin() + 1 + m.np);
  result.y.assign(m.peak_y.begin() + 1, m.peak_y.begin() + 1 + m.np);
  result.bgr.assign(m.peak_bgr.begin() + 1, m.peak_bgr.begin() + 1 + m.np);
  release(m);
}

}  // namespace plotter::calc
