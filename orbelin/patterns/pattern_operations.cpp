/*
 * Measures and reshapes patterns held in Diffraction_Pattern: peak width at half height, merging
 * on a common grid, filling the background and replacing spikes. Each public function resets the
 * shared Pattern_Error before it checks its input and reports failure only there, so a caller has
 * to look at the flag before the next call clears it. Loops are bounded by points(), and positions
 * are found with point_below, which relies on increasing x. The background estimate, the
 * background file and the spike filter work in local buffers, so rejected input leaves the
 * pattern's data as it was; Merge_Patterns instead clears its output on entry.
 */
#include "orbelin/patterns/pattern_operations.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "orbelin/math/integer_vector.h"
#include "orbelin/math/splines.h"
#include "orbelin/patterns/line_source.h"
#include "orbelin/patterns/reader_support.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/list_input.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::patterns {

namespace {

// The point i with x[i] <= v < x[i+1] among the first n (0 when v is at or
// before the first point, n-1 at or after the last).
int point_below(std::span<const float> x, int n, float v) {
  int j = math::Locate_Sorted(x, n, v);
  if (j < 0) return 0;
  // Moves on by one when v equals the next point, so that a value lying exactly on a grid point
  // yields that point and not the one before it.
  if (j + 1 < n && x[j + 1] <= v) ++j;
  return j;
}

// The number of points that can be indexed in both x and y: n_points, cut to the shorter array,
// with a negative count taken as 0. Loops use this instead of n_points, which may exceed the
// arrays.
int points(const Diffraction_Pattern& p) {
  return std::min<int>(std::max(p.n_points, 0), static_cast<int>(std::min(p.x.size(), p.y.size())));
}

// Gives the record a background array of n_points zeros when it lacks one.
void ensure_background(Diffraction_Pattern& p) {
  // Only grows the array: earlier values stay, so a caller that needs zeros has to clear them
  // itself.
  const auto n = static_cast<std::size_t>(std::max(p.n_points, 0));
  if (p.background.size() < n) p.background.resize(n, 0.0f);
  p.background_allocated = p.background_present = true;
}

}  // namespace

// Scans outward from the point at or below x0 to the first count under the half level on each
// side, then interpolates between that point and its inner neighbour. For a triangle of top 100 at
// x = 20 that loses 100 per unit of x, the level is 50, the crossings are 19.5 and 20.5, and the
// width is 1.
float Peak_FWHM(const Diffraction_Pattern& p, float x0, float y_top, float y_bkg, float window) {
  Init_Err_Pattern();
  const int n = points(p);
  if (n < 2) {
    Pattern_Error.set("The index for X(i1) <= x < X(i1+1) was zero!");
    return -1.0f;
  }
  const float h = (y_top - y_bkg) * 0.5f + y_bkg;
  const float dx = p.x[1] - p.x[0];
  // The window as a number of points, measured with the first interval: 0.6 at a step of 0.05
  // gives 12. It is capped at n, and a first interval that is not positive lets the scan cover the
  // whole pattern.
  const int c = dx > 0 ? static_cast<int>(std::min<double>(std::lround(window / dx), n)) : n;
  const int i0 = point_below(p.x, n, x0);
  const auto& x = p.x;
  const auto& y = p.y;
  // Crossing between points a and b: the interpolated x, or the x of a
  // when the two counts are equal.
  const auto crossing = [&](int a, int b) {
    // The level may coincide with two equal counts, where the division below would be by zero.
    const float d = y[b] - y[a];
    if (d == 0.0f) return x[a];
    return x[a] + (x[b] - x[a]) * (h - y[a]) / d;
  };
  int i = i0;
  for (int k = i0; k >= std::max(0, i0 - c); --k) {
    if (y[k] < h) {
      i = k;
      break;
    }
  }
  // The scan to the left stops on the outer point, so the crossing lies between i and i + 1; on
  // the right it lies between j - 1 and j.
  const float left = i + 1 < n ? crossing(i, i + 1) : x[i];
  int j = i0;
  for (int k = i0; k <= std::min(i0 + c, n - 1); ++k) {
    if (y[k] < h) {
      j = k;
      break;
    }
  }
  const float right = j > 0 ? crossing(j - 1, j) : x[j];
  return right - left;
}

// Works in three stages: collect the usable patterns and the limits of the common grid, prepare
// one spline per pattern, then average the scaled spline values at each grid point. `merged` must
// not be one of the input patterns, because it is emptied before they are read.
void Merge_Patterns(std::span<const Diffraction_Pattern> patterns, int n,
                    std::span<const bool> active, Diffraction_Pattern& merged,
                    std::optional<float> norm) {
  merged = Diffraction_Pattern();
  Init_Err_Pattern();
  std::vector<const Diffraction_Pattern*> used;
  // An entry beyond the end of `active` counts as inactive, and a pattern without points is passed
  // over. Only pointers are kept, so the inputs have to stay in place during the call.
  for (int j = 0; j < std::min<int>(n, static_cast<int>(patterns.size())); ++j)
    if (static_cast<std::size_t>(j) < active.size() && active[j] && points(patterns[j]) > 0)
      used.push_back(&patterns[j]);
  if (used.empty()) {
    Pattern_Error.set("No active pattern to merge! ");
    return;
  }
  float x0 = used[0]->x_min, x1 = used[0]->x_max, d = used[0]->step, ymax = used[0]->y_max;
  int largest = 0;
  for (const auto* p : used) {
    x0 = std::min(x0, p->x_min);
    x1 = std::max(x1, p->x_max);
    d = std::min(d, p->step);
    ymax = std::max(ymax, p->y_max);
    largest = std::max(largest, p->n_points);
  }
  if (largest < 1) {
    Pattern_Error.set("Number of Points in the new Pattern was zero! ");
    return;
  }
  if (std::fabs(d) <= 1e-5f) {
    Pattern_Error.set("Step size in the new Pattern was close to zero! ");
    return;
  }
  // second[j] belongs to used[j]. It is computed once here because Spline_Value needs it at every
  // grid point.
  std::vector<std::vector<float>> second(used.size());
  for (std::size_t j = 0; j < used.size(); ++j) {
    second[j].assign(static_cast<std::size_t>(points(*used[j])), 0.0f);
    math::Spline_Setup_Secant(used[j]->x, used[j]->y, points(*used[j]), second[j]);
  }
  const double span = (static_cast<double>(x1) - x0) / d;
  // Written as a negated comparison so that a NaN span is rejected too, before it is rounded to an
  // integer.
  if (!(span < Max_Pattern_Points)) {
    Pattern_Error.set("Number of Points in the new Pattern was too large! ");
    return;
  }
  // Rounding absorbs the float error of the step, and the 1 adds the starting point: 10 to 25 at
  // 0.05 spans 300 steps and gives 301 points.
  const int m = static_cast<int>(std::lround(span)) + 1;
  Allocate_Diffraction_Pattern(merged, m);
  if (Pattern_Error.flag) return;
  const float reference = norm ? *norm : ymax;
  for (int i = 0; i < m; ++i) {
    // Computed from the index, not by repeated addition, so rounding errors do not build up along
    // the grid.
    const float xi = x0 + static_cast<float>(i) * d;
    merged.x[i] = xi;
    int count = 0;
    double sum = 0, variance = 0;
    for (std::size_t j = 0; j < used.size(); ++j) {
      const Diffraction_Pattern& p = *used[j];
      // The tolerance keeps the end points of a pattern when rounding puts the grid x slightly
      // outside its range.
      const int np = points(p);
      // Only inside the pattern's own range (within a thousandth of the step).
      const float tolerance = 1e-3f * std::fabs(d);
      if (xi < p.x[0] - tolerance || xi > p.x[static_cast<std::size_t>(np - 1)] + tolerance)
        continue;
      const int k = point_below(p.x, np, xi);
      const float v = math::Spline_Value(p.x, p.y, second[j], np, xi);
      const float scale = p.y_max != 0.0f ? reference / p.y_max : 1.0f;
      sum += static_cast<double>(scale) * v;
      // The variance is taken from the point at or below xi and is not interpolated; a pattern
      // whose sigma array is too short adds 0.
      variance += static_cast<std::size_t>(k) < p.sigma.size() ? p.sigma[k] : 0.0f;
      ++count;
    }
    if (count >= 1) {
      merged.y[i] = static_cast<float>(sum / count);
      // Variance of a mean: two contributions of variance v give 2v / 4 = v / 2.
      merged.sigma[i] =
          static_cast<float>(std::fabs(variance) / (static_cast<double>(count) * count));
      merged.n_contrib[i] = count;
    } else {
      merged.y[i] = 0.0f;
      merged.sigma[i] = 1.0f;
      merged.n_contrib[i] = 0;
    }
  }
  merged.monitor = reference;
  merged.x_min = x0;
  merged.x_max = x1;
  merged.step = d;
  Set_Y_Limits(merged);
}

// Smooths a padded copy of the counts in the range. With n_iter below 1 no pass runs and the
// background is just the clipped counts.
void Estimate_Background_Range(Diffraction_Pattern& p, int n_iter, int m, std::optional<float> x_lo,
                               std::optional<float> x_hi) {
  Init_Err_Pattern();
  const int n = points(p);
  if (n < 1) {
    Pattern_Error.set("No Pattern points are defined");
    return;
  }
  const float lo_x = x_lo ? *x_lo : p.x_min;
  const float hi_x = x_hi ? *x_hi : p.x_max;
  int nb = 0;
  for (int i = 0; i < n; ++i)
    if (p.x[i] >= lo_x && p.x[i] <= hi_x) ++nb;
  if (nb < 1) {
    Pattern_Error.set("No background points was determined into the range");
    return;
  }
  const int i1 = std::fabs(lo_x - p.x_min) <= 1e-4f ? 0 : point_below(p.x, n, lo_x);
  const int i2 = std::fabs(hi_x - p.x_max) <= 1e-4f ? n - 1 : point_below(p.x, n, hi_x);
  if (i1 == i2) {
    Pattern_Error.set("Lower and Upper index for Xmin and Xmax are the same");
    return;
  }
  const int lo = std::min(i1, i2), hi = std::max(i1, i2);
  // The located indices must enclose exactly the counted points. A lower limit between two points
  // fails here: for integer x and the range 10.5 to 50, the indices 10 to 50 are 41 points but
  // only 40 lie inside.
  if (nb != hi - lo + 1) {
    Pattern_Error.set("Error in total numbers of points into the defined range");
    return;
  }
  if (m < 1) {
    Pattern_Error.set("The averaging half-width must be at least one point");
    return;
  }
  // Layout of w and s: m padding cells, the nb points of the range, m padding cells. Cell m + k
  // stands for y[lo + k], and the padding lets the averaging window run past both ends without an
  // index test.
  const auto total = static_cast<std::size_t>(nb + 2 * m);
  std::vector<float> w(total), s(total);
  for (int k = 0; k < m; ++k) {
    w[k] = p.y[lo];
    w[static_cast<std::size_t>(m + nb + k)] = p.y[hi];
  }
  for (int k = 0; k < nb; ++k) w[static_cast<std::size_t>(m + k)] = p.y[lo + k];
  float ymin = p.y[lo];
  double mean = 0;
  for (int k = lo; k <= hi; ++k) {
    ymin = std::min(ymin, p.y[k]);
    mean += p.y[k];
  }
  mean /= nb;
  // Limits how far tall peaks can lift the averages around them: a mean of 110 and a minimum of
  // 100 give a clip of 130.
  const float clip = static_cast<float>(mean + 2.0 * (mean - ymin));
  for (auto& v : w) v = std::min(v, clip);
  for (int pass = 0; pass < n_iter; ++pass) {
    std::fill(s.begin(), s.end(), 0.0f);
    for (int i = 0; i < nb; ++i) {
      double sum = 0;
      for (int j = -m; j <= m; ++j)
        if (j != 0) sum += w[static_cast<std::size_t>(m + i + j)];
      // The centre is left out of the average, so a point cannot hold itself up. The bound is the
      // observed count, not the clipped one. Writing to s makes each pass depend only on the
      // results of the previous one.
      s[static_cast<std::size_t>(m + i)] = std::min(static_cast<float>(sum / (2 * m)), p.y[lo + i]);
    }
    // The padding follows the new end values; otherwise the first counts would keep pulling on the
    // edges in later passes.
    for (int k = 0; k < m; ++k) {
      s[k] = s[static_cast<std::size_t>(m)];
      s[static_cast<std::size_t>(m + nb + k)] = s[static_cast<std::size_t>(m + nb - 1)];
    }
    w = s;
  }
  // Reached only after all checks, so a refused range leaves the earlier background in place.
  ensure_background(p);
  std::fill(p.background.begin(), p.background.begin() + n, 0.0f);
  for (int k = 0; k < nb; ++k) p.background[lo + k] = w[static_cast<std::size_t>(m + k)];
}

namespace {

// Linear interpolation between background points into `background`
// (already n_points long).
void interpolate(const Diffraction_Pattern& p, std::vector<float> bx, std::vector<float> by,
                 std::vector<float>& background) {
  // bx and by are taken by value because a closing point may be added to them. `background` must
  // hold at least points(p) values.
  const int n = points(p);
  const int nb = static_cast<int>(bx.size());
  if (nb < 1 || n < 1) return;
  int first = 0;
  if (bx[0] >= p.x_min) {
    // On a constant grid the nearest point is computed directly: adding 1.5 and truncating gives
    // the rounded 1-based index, and 1 is taken off again. With x_min 5, step 1 and a first
    // position of 10 this is 6.5, then 6, then index 5.
    if (p.constant_step && p.step != 0.0f)
      first = static_cast<int>(std::clamp<double>((bx[0] - p.x_min) / p.step + 1.5, 1.0, n)) - 1;
    else
      first = point_below(p.x, n, bx[0]);
    first = std::clamp(first, 0, n - 1);
    for (int i = 0; i <= first; ++i) background[i] = by[0];
  }
  // Repeating the last value at x_max makes the tail flat. Positions 10 and 20 with values 100 and
  // 200 on a pattern ending at 30 give 150 at x = 15 and 200 from x = 20 on.
  if (bx.back() <= p.x_max) {
    bx.push_back(p.x_max);
    by.push_back(by.back());
  }
  std::size_t k = 1;
  for (int i = first; i < n; ++i) {
    while (k < bx.size() && !(bx[k] > p.x[i])) ++k;
    if (k >= bx.size()) {
      background[i] = by.back();  // at or past the last point
      if (k > 1) k = bx.size() - 1;
      continue;
    }
    const float dx = bx[k] - bx[k - 1];
    const float slope = std::fabs(dx) > 1e-4f ? (by[k] - by[k - 1]) / dx : 0.0f;
    background[i] = by[k - 1] + (p.x[i] - bx[k - 1]) * slope;
    if (k > 1) --k;  // the search for the next point starts one segment back
  }
}

// The numbers of a background line: the text before a "!" or "#".
std::string_view data_part(std::string_view line) {
  // find returns npos, the largest value, for an absent mark, so the minimum picks the earlier
  // mark, or the whole line when there is none.
  return line.substr(0, std::min(line.find('!'), line.find('#')));
}

}  // namespace

void Background_From_Points(Diffraction_Pattern& p, std::span<const float> values,
                            std::span<const float> positions, int n) {
  Init_Err_Pattern();
  // n is cut to the shorter array; with no point left the call returns without an error and
  // without touching the background.
  n = std::min<int>({n, static_cast<int>(values.size()), static_cast<int>(positions.size())});
  if (n < 1) return;
  ensure_background(p);
  interpolate(p, std::vector<float>(positions.begin(), positions.begin() + n),
              std::vector<float>(values.begin(), values.begin() + n), p.background);
}

void Background_Polynomial(Diffraction_Pattern& p, float x0, std::span<const float> c, int m) {
  Init_Err_Pattern();
  if (x0 == 0.0f) {
    Pattern_Error.set(" The reference x of the background polynomial is zero");
    return;
  }
  const int n = points(p);
  p.background.assign(static_cast<std::size_t>(std::max(p.n_points, 0)), 0.0f);
  p.background_allocated = p.background_present = true;
  m = std::min<int>(m, static_cast<int>(c.size()));
  for (int i = 0; i < n; ++i) {
    // With x0 = 10 and coefficients 1 and 2, x = 11 gives t = 0.1 and a background of 1.2.
    const double t = p.x[i] / x0 - 1.0;
    double v = 0, power = 1;
    for (int k = 0; k < m; ++k, power *= t) v += c[k] * power;
    p.background[i] = static_cast<float>(v);
  }
}

// The file is read completely before the mode is checked, so a file that cannot be read is
// reported ahead of a wrong mode.
void Read_Background_File(std::string_view file_name, std::string_view mode,
                          Diffraction_Pattern& p) {
  Init_Err_Pattern();
  std::string name;
  Line_Source source;
  if (!detail::Open_Pattern_File(file_name, " Error opening the file: ", source, name)) return;
  std::vector<float> bx, by;
  std::string_view line;
  while (source.next(line)) {
    const std::string_view data = data_part(line);
    if (text::Trim_Right(data).empty()) continue;
    std::array<float, 2> v{};
    int got = 0;
    std::string_view bad;
    if (!text::Read_List(data, std::span<float>(v), got, &bad)) {
      Pattern_Error.set(" Error reading background file!");
      // The count of values already read tells which of the two numbers failed; without an
      // offending token the whole line is quoted.
      Pattern_Error_Where = {name, source.line_number(),
                             got == 0 ? "background x" : "background value",
                             std::string(bad.empty() ? line : bad)};
      return;
    }
    bx.push_back(v[0]);
    by.push_back(v[1]);
  }
  // Only the first three letters count, so "interpolate" is accepted as INT.
  const std::string m(text::Upper_Case(mode.substr(0, std::min<std::size_t>(3, mode.size()))));
  if (m != "POL" && m != "INT") {
    Pattern_Error.set(" Not a valid mode");
    return;
  }
  if (bx.empty()) {
    Pattern_Error.set(" Error reading background file!");
    Pattern_Error_Where = {name, source.line_count(), "background points", "none"};
    return;
  }
  const int n = points(p);
  std::vector<float> background(static_cast<std::size_t>(std::max(p.n_points, 0)), 0.0f);
  if (m == "POL") {
    for (int i = 0; i < n; ++i) {
      // The first number of line k is the coefficient of t^k; the second numbers are not used in
      // this mode. At x = 50 t is 0 and the first coefficient alone remains.
      const double t = p.x[i] / 50.0 - 1.0;
      double v = 0, power = 1;
      for (std::size_t k = 0; k < bx.size(); ++k, power *= t) v += bx[k] * power;
      background[i] = static_cast<float>(v);
    }
  } else {
    // Starts from the earlier values because interpolate writes only the first points(p) cells,
    // which can be fewer than n_points.
    if (p.background.size() >= background.size())
      std::copy(p.background.begin(), p.background.begin() + static_cast<long>(background.size()),
                background.begin());
    interpolate(p, bx, by, background);
  }
  p.background = std::move(background);
  p.background_allocated = p.background_present = true;
}

// Filters a copy of y from left to right and writes it back at the end. The report is opened
// first, so a file that cannot be created stops the call before a count changes.
void Remove_Noisy_Points(Diffraction_Pattern& p, int& n_noisy,
                         std::optional<std::string_view> report_file) {
  Init_Err_Pattern();
  n_noisy = 0;
  const int n = points(p);
  if (n < 1) {
    Pattern_Error.set("No Pattern points are defined");
    return;
  }
  std::ofstream report;
  std::string name;
  if (report_file) {
    name = std::string(text::Trim_Right(*report_file));
    report.open(name, std::ios::binary | std::ios::trunc);
    if (!report) {
      Pattern_Error.set(" Error opening the file: " + name + " for writing!");
      return;
    }
    report << " => Analysis of Noisy points of Pattern " << text::Trim_Right(p.title) << "\n\n"
           << "\n => A Noisy point means the following:\n\n"
           << "        NoMono .and. Iosci = .true. \n\n"
           << " where:\n\n"
           << "     ci2 : counts at          left-left position\n"
           << "     ci1 : counts at               left position\n"
           << "     cc  : counts at            current position\n"
           << "     cd1 : counts at              right position\n"
           << "     cd2 : counts at              right position\n"
           << "     sc  : 8.0*sqrt((ci1+ci2+cd1+cd2)/4.0)\n"
           << "     dif1: cc -2.0*ci1+ci2\n"
           << "     dif2: cc -2.0*cd1+cd2\n"
           << "    Iosci: .not.(dif1 < sc .or. dif2 < sc)\n"
           << "   NoMono: Non monotonic ci2,ci1,cc,cd1,cd2\n"
           << "  cc(new): 0.5*(ci1+cd1)\n\n";
  }
  std::vector<float> c(p.y.begin(), p.y.begin() + n);
  const auto count = [](float v) { return text::Write_I(std::lround(v), 6); };
  // The test needs two neighbours on each side, so the two points at either end are never
  // replaced, and a pattern of fewer than five points passes unchanged.
  for (int i = 2; i + 2 < n; ++i) {
    const float ci2 = c[i - 2], ci1 = c[i - 1], cc = c[i], cd1 = c[i + 1], cd2 = c[i + 2];
    if (ci2 <= 0 || ci1 <= 0 || cc <= 0 || cd1 <= 0 || cd2 <= 0) continue;
    const bool increasing = ci2 < ci1 && ci1 < cc && cc < cd1 && cd1 < cd2;
    const bool decreasing = ci2 > ci1 && ci1 > cc && cc > cd1 && cd1 > cd2;
    const float sc = 8.0f * std::sqrt((ci1 + ci2 + cd1 + cd2) / 4.0f);
    const float dif1 = cc - 2.0f * ci1 + ci2;
    const float dif2 = cc - 2.0f * cd1 + cd2;
    // The excess has to reach sc on both sides. For 100, 100, 400, 100, 100 both differences are
    // 300 and sc is 80, so the 400 becomes 100.
    if (increasing || decreasing || dif1 < sc || dif2 < sc) continue;
    const float replaced = 0.5f * (ci1 + cd1);
    if (report.is_open())
      report << "   Counts-left: " << count(ci2) << count(ci1) << " Counts: " << count(cc) << " ("
             << count(replaced) << ")"
             << " Counts-right: " << count(cd1) << count(cd2) << "\n";
    ++n_noisy;
    // Stored in the working copy at once, so the windows of the next two points see the replaced
    // count.
    c[i] = replaced;
  }
  if (report.is_open()) {
    report << "\n";
    if (n_noisy == 0)
      report << " => No noisy points were found for this Pattern!\n";
    else if (n_noisy == 1)
      report << " => Only one noisy point was found for this Pattern!\n";
    else
      report << " => A " << text::Write_I(n_noisy, 3)
             << " noisy points were found for this Pattern!\n";
    // Closing flushes the buffer, so a write error that shows up only then is still caught by the
    // test below.
    report.close();
    if (report.fail()) Pattern_Error.set(" Error writing the file: " + name);
  }
  std::copy(c.begin(), c.end(), p.y.begin());
}

}  // namespace orbelin::patterns
