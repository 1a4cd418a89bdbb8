// The X-Y-sigma column file: x, intensity, optional standard deviation and
// calculated intensity per line, with an optional "XYDATA" header.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "orbelin/math/splines.h"
#include "orbelin/patterns/pattern_readers.h"
#include "orbelin/patterns/reader_support.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/free_format.h"
#include "orbelin/text/list_input.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::patterns {

using namespace detail;

namespace {

// Library rules report a bad header or a file without points with this text. The engine rules use
// the next one for faults in the INTER line and in the points.
constexpr std::string_view header_error = " Error reading a profile DATA file of XYSigma format";
constexpr std::string_view engine_reader_error = " Error reading a profile DATA file:";

// The defaults describe a file without an INTER line: both factors are 1 and code 0 asks for no
// regrid, so the points stay as read.
struct Inter_Line {
  float x_factor = 1, y_factor = 1, step = 0;
  int code = 0;
};

// The INTER line through the free-format reader, descriptor "5ffif".
bool read_inter(std::string_view line, int line_number, Inter_Line& inter) {
  // The free-format reader works on its own copy of the line and derives `format` from the compact
  // descriptor. Read_Formatted then applies that format to the same copy, so the two calls must
  // stay in this order.
  std::string copy(line), format, word;
  text::FreeFormat_Error.line_number = line_number;
  text::Read_Free_Format_Line(nullptr, copy, "5ffif", format);
  // The free-format reader reports through the global FreeFormat_Error and not through a return
  // value, so it has to be looked at before `format` is used.
  if (text::FreeFormat_Error.error_code != 0) return false;
  float xf = 0, yf = 0, step = 0;
  int code = 0;
  if (!text::Read_Formatted(copy, format, {&word, &xf, &yf, &code, &step})) return false;
  // A factor of zero, a negative one or a NaN counts as "no scaling" and becomes 1. The code and
  // the step are passed on unchecked; the callers test the step once they know whether a regrid is
  // wanted.
  inter.x_factor = xf > 0 ? xf : 1.0f;
  inter.y_factor = yf > 0 ? yf : 1.0f;
  inter.code = code;
  inter.step = step;
  return true;
}

// TEMP line: the sample and the set-point temperature from columns 5-80; a
// single value is both, an unreadable one gives 0 for both.
void read_temp(std::string_view line, Diffraction_Pattern& p) {
  const std::string_view values = Columns(line, 5, 80);
  std::array<float, 2> t{};
  int got = 0;
  text::Read_List(values, std::span<float>(t), got);
  // "TEMP 300 295" gives sample 300 and set point 295, while "TEMP 300" gives 300 for both. The
  // set point falls back on p.t_sample, so that one must be assigned first.
  p.t_sample = got >= 1 ? t[0] : 0.0f;
  p.t_setting = got >= 2 ? t[1] : p.t_sample;
}

// A line that begins as a data line (a number, then a word that is written
// as a number: digits, a sign or a point first, or nan / inf) but cannot
// be read as one: a damaged first data line, not a header line.
bool damaged_data_line(std::string_view line) {
  // "10.0 counts" is therefore still header text, since its second word does not look like a
  // number, while "10.0 5x" is damage. Without this test the header loops would pass over a broken
  // first point and start the scan at the second one.
  std::size_t pos = 0;
  std::string_view first, second;
  float x = 0;
  if (!text::Next_List_Item(line, pos, first) || !text::Parse_Real(first, x)) return false;
  return text::Next_List_Item(line, pos, second) && Written_As_Number(second);
}

bool is_comment(std::string_view line) {
  // The blank test must come first: it keeps line[0] from being read on an empty line.
  return Is_Blank(line) || line[0] == '!' || line[0] == '#';
}

// The points after the header, as the library or the engine keep them.
struct Point_Rules {
  // The defaults are the library's: four columns, the last being the calculated intensity.
  // engine_rules sets three columns and fills in the limits and `info`.
  bool engine = false;
  int descriptor_fields = 4;
  Inter_Line inter;
  // Limits on x as written in the file, before x_factor is applied. A limit of 1 or less is
  // switched off.
  float tof_low = 0, tof_high = 0;
  Read_Info* info = nullptr;  // takes the questionable points (engine rules)
};

// x, y and the variance of one point must be finite in single precision (a
// deviation of 1e20 has no single-precision square).
bool finite_point(const Line_Source& source, const Point_Rules& rules, std::size_t done, float x,
                  float y, float variance) {
  // The values arrive already scaled, so a factor from the INTER line can also push a readable
  // number out of range here.
  if (std::isfinite(x) && std::isfinite(y) && std::isfinite(variance)) return true;
  const char* what = !std::isfinite(x) ? "x" : !std::isfinite(y) ? "intensity" : "standard deviation";
  Fail(rules.engine ? engine_reader_error : std::string_view(" Error reading X,Y, Sigma Ycalc in profile DATA file"),
       source, source.line_number(),
       std::string(what) + " of point " + std::to_string(done + 1) + " (beyond single precision)",
       source.line(source.line_number()));
  return false;
}

// Reads from the current line to the end of the file into local vectors and fills the pattern only
// at the end, so a failure on a data line leaves the pattern's arrays untouched. The two sums go
// back to the caller: variance_sum tells whether the file had deviations at all, step_sum gives
// the mean step.
bool read_points(Line_Source& source, Diffraction_Pattern& p, const Point_Rules& rules,
                 const Read_Options& options, std::size_t max_lines, double& variance_sum,
                 double& step_sum) {
  std::vector<float> x, y, s, yc;
  // Only a reservation, not a limit on the points. The shortest x-y line, such as "1 2" with its
  // line end, takes 4 bytes, so the remaining bytes bound the estimate even when max_lines is the
  // largest size_t, as the engine rules pass it.
  const std::size_t hint = std::min<std::size_t>(max_lines, source.remaining_bytes() / 4 + 1);
  x.reserve(hint);
  y.reserve(hint);
  s.reserve(hint);
  if (!rules.engine) yc.reserve(hint);
  variance_sum = 0;
  step_sum = 0;
  std::array<float, 4> v{};
  // The span covers the first three or four elements of v, so under the engine rules v[3] is never
  // filled or used.
  const std::span<float> fields(v.data(), static_cast<std::size_t>(rules.descriptor_fields));
  std::string_view line;
  const float xf = rules.inter.x_factor, yf = rules.inter.y_factor;
  while (source.next(line)) {
    if (is_comment(line)) continue;
    if (!Read_Real_Fields(line, source.line_number(), fields)) {
      // Only the library rules distinguish the two kinds of failure; the engine has one message
      // for both.
      const bool read_error = text::FreeFormat_Error.error_code < -100;
      const std::string_view message =
          rules.engine ? engine_reader_error
          : read_error ? std::string_view(" Error in Intensity file, check your instr parameter!")
                       : std::string_view(" Error reading X,Y, Sigma Ycalc in profile DATA file");
      Fail(message, source, source.line_number(),
           "point " + std::to_string(x.size() + 1) + " (x, y, sigma)", line);
      return false;
    }
    if (rules.engine) {
      // Points outside the limits are counted and dropped before anything else is done with them,
      // so they do not count towards max_points, the questionable points or the sums.
      if (rules.tof_low > 1.0f && v[0] < rules.tof_low) {
        if (rules.info != nullptr) ++rules.info->range_below;
        continue;
      }
      if (rules.tof_high > 1.0f && v[0] > rules.tof_high) {
        if (rules.info != nullptr) ++rules.info->range_above;
        continue;
      }
      // The engine skips an all-zero line and reads on, whereas the library takes such a line as
      // the end of the data.
      if (std::fabs(v[0]) < 1e-5f && v[1] < 1e-5f && v[2] < 1e-5f) continue;
      // Tested before the point is stored: with max_points = 3 three points are accepted and the
      // fourth one fails.
      if (options.max_points > 0 && x.size() >= static_cast<std::size_t>(options.max_points)) {
        Fail(" Too many points ", source, source.line_number(), "points",
             "more than " + std::to_string(options.max_points) + " points");
        return false;
      }
      const float yy = yf * v[1];
      // Judged on the values in the file, before scaling and before the replacements below. The
      // negated comparison also catches a NaN deviation.
      if (rules.info != nullptr && (v[1] < 0.0f || !(v[2] > 0.0f))) {
        Read_Info& q = *rules.info;
        // Every such point is counted, but only the first one leaves its line and values in
        // `info`.
        if (q.questionable_points++ == 0) {
          q.first_questionable_line = source.line_number();
          q.first_questionable_x = v[0];
          q.first_questionable_y = v[1];
          q.first_questionable_sigma = v[2];
        }
      }
      // The factor scales the deviation, so the variance grows with its square: yf = 2 and a
      // deviation of 3 give 36.
      float var = (yf * v[2]) * (yf * v[2]);
      if (!finite_point(source, rules, x.size(), xf * v[0], yy, var)) return false;
      // Summed before small variances are replaced by 1. Summed afterwards, a file without
      // deviations would no longer give a total near zero, and the caller could not recognise it.
      variance_sum += var;
      // A standard deviation of 0: no measurement (Stated_Variance).
      const bool unmeasured = var <= Unmeasured_Variance;
      // Must follow the `unmeasured` test, which needs the variance as stated in the file and not
      // the 1 put in its place.
      if (var < 1e-5f) var = 1.0f;
      x.push_back(xf * v[0]);
      // An unmeasured point keeps its intensity and is marked by a variance of exactly 0, which
      // regrid later looks for. A measured point with an intensity below 1e-5 is stored as 1e-5
      // with variance 1.
      if (unmeasured) {
        y.push_back(yy);
        s.push_back(0.0f);
      } else if (yy < 1e-5f) {
        y.push_back(1e-5f);
        s.push_back(1.0f);
      } else {
        y.push_back(yy);
        s.push_back(var);
      }
    } else {
      // A line of zeros ends the data only once ten points are stored; before that it is an
      // ordinary point, so a scan may start at x = 0 with no counts.
      if (x.size() >= 10 && std::fabs(v[0]) < 1e-6f && v[1] < 1e-6f && v[2] < 1e-6f) break;
      const float var = (yf * v[2]) * (yf * v[2]);
      if (!finite_point(source, rules, x.size(), xf * v[0], yf * v[1], var)) return false;
      x.push_back(xf * v[0]);
      y.push_back(yf * v[1]);
      yc.push_back(yf * v[3]);
      variance_sum += var;
      s.push_back(var < 1e-6f ? 1.0f : var);
    }
    // Differences are taken between stored points, after scaling and after skipped lines. For x =
    // 10, 10.5, 11 the sum is 1.0, which mean_step divides by 2.
    if (x.size() > 1) step_sum += static_cast<double>(x.back()) - x[x.size() - 2];
  }
  if (x.empty()) {
    Fail(rules.engine ? Engine_Error : header_error, source, source.line_number(), "data lines",
         "no point");
    return false;
  }
  // The copies below do not enlarge their targets, so p.x, p.sigma and p.ycalc must have room for
  // all the points by the time this call returns.
  if (!Store_Points(p, y)) return false;
  std::copy(x.begin(), x.end(), p.x.begin());
  std::copy(s.begin(), s.end(), p.sigma.begin());
  if (!rules.engine) std::copy(yc.begin(), yc.end(), p.ycalc.begin());
  return true;
}

// Puts the points on the constant step `step`: natural cubic splines
// through the points read (copies: the values are overwritten in place).
// With `at_least_one` (the engine's rules) the intensities and variances
// are at least 1, but a point whose nearest point read has no measurement
// (variance 0) has none either.
// Where the splines leave single precision (values near its limit on close
// abscissae) the read fails with `message`, naming the first such point,
// and the pattern keeps the points read.
bool regrid(const Line_Source& source, std::string_view message, Diffraction_Pattern& p, int n_new,
            float step, bool at_least_one) {
  const int n = p.n_points;
  // Expects increasing x, which both callers check with increasing_x beforehand; the splines and
  // the search for the nearest point depend on it.
  const std::vector<float> x(p.x.begin(), p.x.begin() + n);
  const std::vector<float> y(p.y.begin(), p.y.begin() + n);
  const std::vector<float> v(p.sigma.begin(), p.sigma.begin() + n);
  std::vector<float> y2(static_cast<std::size_t>(n));
  const float first = x[0];
  std::vector<float> new_y(static_cast<std::size_t>(n_new)), new_v(static_cast<std::size_t>(n_new));
  math::Spline_Setup(x, y, n, 9.9e32f, 9.9e32f, y2);
  for (int i = 0; i < n_new; ++i)
    new_y[i] = math::Spline_Value(x, y, y2, n, first + static_cast<float>(i) * step);
  // This overwrites y2, so all the new intensities have to be evaluated before the spline of the
  // variances is set up.
  math::Spline_Setup(x, v, n, 9.9e32f, 9.9e32f, y2);
  // A spline can swing below zero between positive points; the absolute value keeps the variance
  // from turning negative before the floor is applied.
  for (int i = 0; i < n_new; ++i)
    new_v[i] = Variance_Floor(
        std::fabs(math::Spline_Value(x, v, y2, n, first + static_cast<float>(i) * step)));
  // Nothing in the pattern has been changed up to here, which is what lets a failed regrid leave
  // the points read in place.
  for (int i = 0; i < n_new; ++i)
    if (!std::isfinite(new_y[static_cast<std::size_t>(i)]) ||
        !std::isfinite(new_v[static_cast<std::size_t>(i)])) {
      Fail(message, source, source.line_number(),
           "regrid point " + std::to_string(i + 1) + " of the INTER line",
           "the spline through the points read leaves single precision at x = " +
               std::to_string(first + static_cast<float>(i) * step));
      return false;
    }
  if (at_least_one) {
    for (auto& a : new_y) a = std::max(a, 1.0f);
    for (int i = 0; i < n_new; ++i) {
      const float xi = first + static_cast<float>(i) * step;
      // `above` is the first point read that is not below xi. It is 0 at the start of the scan and
      // x.size() when rounding carries the grid past the last point; both are handled before x is
      // indexed. Halfway between two points the upper one wins: with points at 10 and 11, xi =
      // 10.25 takes the first and 10.5 the second.
      const auto above = static_cast<std::size_t>(std::lower_bound(x.begin(), x.end(), xi) - x.begin());
      const std::size_t near =
          above == 0 ? 0 : above == x.size() || xi - x[above - 1] < x[above] - xi ? above - 1 : above;
      // Zero is the exact mark of an unmeasured point, so it is copied and not raised to 1;
      // otherwise the interpolated variance would make the point look measured.
      new_v[static_cast<std::size_t>(i)] = v[near] == 0.0f ? 0.0f : std::max(new_v[static_cast<std::size_t>(i)], 1.0f);
    }
  }
  // The smaller of the two counts keeps the copy inside both the old array and the new one.
  std::vector<float> yc(p.ycalc.begin(), p.ycalc.begin() + std::min(n, n_new));
  Allocate_Diffraction_Pattern(p, n_new);
  std::copy(new_y.begin(), new_y.end(), p.y.begin());
  std::copy(new_v.begin(), new_v.end(), p.sigma.begin());
  std::copy(yc.begin(), yc.end(), p.ycalc.begin());
  // Fill_Constant_X is given only the pattern and the count, so the start and the step must be in
  // the pattern before it is called.
  p.x_min = first;
  p.step = step;
  Fill_Constant_X(p, n_new);
  // The end of the new grid, which need not be the last x read: from 10 to 12.2 in steps of 0.5
  // the grid stops at 12.
  p.x_max = p.x_min + static_cast<float>(n_new - 1) * step;
  return true;
}

// The number of intervals is one less than the number of points; a single point has no interval
// and gets step 0 instead of a division by zero.
float mean_step(double sum, int n) { return n > 1 ? static_cast<float>(sum / (n - 1)) : 0.0f; }

// The splines of the regrid need increasing x: a point whose x is not above
// the one before it is refused, naming it.
bool increasing_x(const Line_Source& source, const Diffraction_Pattern& p,
                  std::string_view message) {
  // Equal neighbours are refused as well, since the splines would divide by their zero distance.
  for (int i = 1; i < p.n_points; ++i)
    if (!(p.x[static_cast<std::size_t>(i)] > p.x[static_cast<std::size_t>(i - 1)])) {
      Fail(message, source, source.line_number(), "x of point " + std::to_string(i + 1),
           "not above the one before it");
      return false;
    }
  return true;
}

// Reads the header, then the points through read_points, then settles the deviations and the step.
// Each failure is recorded by Fail and ends the function, so steps further down can rely on the
// earlier ones.
void library_rules(Line_Source& source, Diffraction_Pattern& p, Read_Info* info) {
  p.t_sample = p.t_setting = p.reserved = p.monitor = 0;
  p.scat_var.clear();
  const int start = source.line_number();
  // Counts the lines from the current position on, header included. It also serves below as the
  // upper bound for the size of a regridded pattern.
  const int lines = source.line_count() - start;
  if (lines < 1) {
    Fail(" Error in Intensity file, Number of points negative or zero!", source, start,
         "number of lines", "empty file");
    return;
  }
  Point_Rules rules;
  std::string_view line;
  // The result needs no test because at least one line is left. This line is always header and
  // becomes the title until a TITLE line replaces it, so data can start on the second line at the
  // earliest.
  source.next(line);
  if (info != nullptr) info->header.emplace_back(line);
  Set_Text(p.title, line, Diffraction_Pattern::title_length);
  if (Starts_With(line, "XYDATA")) {
    // An XYDATA header is exactly six lines long, the first one included. A shorter file is an
    // error, and the seventh line is the first that read_points sees.
    for (int k = 0; k < 5; ++k) {
      if (!source.next(line)) {
        Fail(header_error, source, source.line_number(), "header line " + std::to_string(k + 2),
             "end of file");
        return;
      }
      if (info != nullptr) info->header.emplace_back(line);
      const std::string_view left = orbelin::text::Trim_Left_Blanks_Tabs(line);
      if (Starts_With(left, "TITLE"))
        Set_Text(p.title, orbelin::text::Trim_Left_Blanks_Tabs(left.substr(5)), Diffraction_Pattern::title_length);
      if (line.find("Scattering variable:") != std::string_view::npos)
        Set_Text(p.scat_var, orbelin::text::Trim_Left_Blanks_Tabs(After(line, "Scattering variable:")),
                 Diffraction_Pattern::scat_var_length);
      if (line.find("Legend_X") != std::string_view::npos)
        Set_Text(p.x_legend, orbelin::text::Trim_Left_Blanks_Tabs(After(line, "Legend_X")),
                 Diffraction_Pattern::legend_length);
      if (line.find("Legend_Y") != std::string_view::npos)
        Set_Text(p.y_legend, orbelin::text::Trim_Left_Blanks_Tabs(After(line, "Legend_Y")),
                 Diffraction_Pattern::legend_length);
      // TEMP and INTER must start in the first column, whereas TITLE may be indented.
      if (Starts_With(line, "TEMP")) {
        read_temp(line, p);
        if (info != nullptr) info->temperature_read = true;
      }
      if (Starts_With(line, "INTER") && !read_inter(line, source.line_number(), rules.inter)) {
        Fail(" Error reading", source, source.line_number(), "INTER line", line);
        return;
      }
    }
  } else {
    // Without XYDATA the header has no fixed length: it runs until a line starts with two numbers.
    // INTER and TEMP are not looked for here, so these files are neither scaled nor regridded.
    for (;;) {
      if (!source.next(line)) {
        Fail(header_error, source, source.line_number(), "first data line", "end of file");
        return;
      }
      const std::string_view left = orbelin::text::Trim_Left_Blanks_Tabs(line);
      if (Starts_With(left, "TITLE")) {
        Set_Text(p.title, orbelin::text::Trim_Left_Blanks_Tabs(left.substr(5)), Diffraction_Pattern::title_length);
      } else if (left.find("Scattering variable:") != std::string_view::npos) {
        Set_Text(p.scat_var, orbelin::text::Trim_Left_Blanks_Tabs(After(left, "Scattering variable:")),
                 Diffraction_Pattern::scat_var_length);
      } else if (left.find("Legend_X") != std::string_view::npos) {
        Set_Text(p.x_legend, orbelin::text::Trim_Left_Blanks_Tabs(After(left, "Legend_X")),
                 Diffraction_Pattern::legend_length);
      } else if (left.find("Legend_Y") != std::string_view::npos) {
        Set_Text(p.y_legend, orbelin::text::Trim_Left_Blanks_Tabs(After(left, "Legend_Y")),
                 Diffraction_Pattern::legend_length);
      } else if (!left.empty() && (left[0] == '!' || left[0] == '#')) {
      } else {
        std::array<float, 2> two{};
        int got = 0;
        if (text::Read_List(left, std::span<float>(two), got)) {
          // The line just tested is the first point; it is handed back so that read_points reads
          // it again with all its columns.
          source.back();
          break;
        }
        if (damaged_data_line(left)) {
          Fail(" Error reading X,Y, Sigma Ycalc in profile DATA file", source,
               source.line_number(), "point 1 (x, y, sigma)", line);
          return;
        }
      }
      if (info != nullptr) info->header.emplace_back(line);
    }
  }
  // Under the library rules codes 0 and 2 keep the points as read, and every other code regrids.
  // Code 2 only declares that the step is already constant.
  const int code = rules.inter.code;
  if (code == 0) p.constant_step = false;
  if (code == 1 || code == 2) p.constant_step = true;
  const bool interpolate = code != 0 && code != 2;
  // Tested before the points are read, because the step later divides the range. The negated
  // comparison refuses a NaN too.
  if (interpolate && !(rules.inter.step > 1e-6f)) {
    Fail(" Error reading", source, source.line_number(), "StepIn of the INTER line",
         std::to_string(rules.inter.step));
    return;
  }
  double variance_sum = 0, step_sum = 0;
  // Default options are passed because the library rules do not receive the caller's; the caller's
  // max_points has no effect here.
  if (!read_points(source, p, rules, Read_Options{}, static_cast<std::size_t>(lines), variance_sum,
                   step_sum))
    return;
  const int n = p.n_points;
  p.x_min = p.x[0];
  p.x_max = p.x[static_cast<std::size_t>(n - 1)];
  // No deviations in the file: read_points has stored 1 for each variance, and the variance of the
  // counts now replaces them.
  if (variance_sum < 1e-6)
    for (int i = 0; i < n; ++i) p.sigma[i] = Count_Variance(p.y[i]);
  if (!interpolate) {
    p.step = mean_step(step_sum, n);
  } else {
    if (!increasing_x(source, p, " Error reading")) return;
    const float range = p.x_max - p.x_min;
    // For 10 to 12 in steps of 0.5 this is 4 + 1.05 = 5.05, hence 5 points with both ends. The
    // extra 0.05 keeps the last point when rounding leaves the quotient just under a whole number.
    const int m = Clamp_Count(range / rules.inter.step + 1.05);
    // A step so fine that it asks for more points than the file had lines is not used; the same
    // range is divided into the n points read, at their mean step.
    if (m > lines || m < 1) {
      if (!regrid(source, " Error reading", p, n, mean_step(range, n), false)) return;
    } else {
      if (!regrid(source, " Error reading", p, m, rules.inter.step, false)) return;
    }
  }
  Set_Y_Limits(p);
}

// Differs from library_rules in that the first six lines are always header, the caller's limits
// apply, zero deviations mark unmeasured points, and every non-zero INTER code regrids, code 2
// included.
void engine_rules(Line_Source& source, Diffraction_Pattern& p, const Read_Options& options,
                  Read_Info* info) {
  p.constant_step = false;
  Point_Rules rules;
  rules.engine = true;
  rules.descriptor_fields = 3;
  rules.tof_low = options.tof_low;
  rules.tof_high = options.tof_high;
  rules.info = info;
  // read_points only increments these counters, so a reused `info` would otherwise carry over the
  // numbers of an earlier file.
  if (info != nullptr) info->questionable_points = info->range_below = info->range_above = 0;
  std::string_view line;
  if (!source.next(line)) {
    Fail(Engine_Error, source, source.line_number(), "first line", "end of file");
    return;
  }
  if (info != nullptr) info->header.emplace_back(line);
  const bool heading = Starts_With(line, "XYDATA");
  // A file that ends within these lines just ends the loop; the search for the first data line
  // then reports it.
  for (int k = 0; k < 5 && source.next(line); ++k) {
    if (info != nullptr) info->header.emplace_back(line);
    // Without XYDATA these lines are searched for the sample temperature only; INTER and TEMP have
    // no meaning in them.
    if (!heading) {
      Keyword_Temperature(line, "TSAMP", p, info);
      continue;
    }
    if (Starts_With(line, "INTER")) {
      if (!read_inter(line, source.line_number(), rules.inter)) {
        Fail(engine_reader_error, source, source.line_number(), "INTER line", line);
        return;
      }
      if (info != nullptr) {
        info->inter_line = true;
        info->x_factor = rules.inter.x_factor;
        info->y_factor = rules.inter.y_factor;
      }
    }
    if (Starts_With(line, "TEMP")) {
      std::array<float, 1> v{};
      int got = 0;
      // Only the first value is used, as the sample temperature; unlike read_temp, this leaves the
      // set point alone.
      p.t_sample = text::Read_List(Columns(line, 5, 80), std::span<float>(v), got) ? v[0] : 0.0f;
      if (info != nullptr) {
        info->temperature_read = true;
        info->bank = 1;
        info->numor = 1;
      }
    }
  }
  // The first data line: the first line that is not a comment and starts
  // with two numbers.
  for (;;) {
    if (!source.next(line)) {
      Fail(Engine_Error, source, source.line_number(), "first data line", "end of file");
      return;
    }
    const std::string_view left = orbelin::text::Trim_Left_Blanks_Tabs(line);
    // Tests the trimmed line, so an indented comment is skipped too. Other text that does not
    // start with two numbers is also passed over, without being added to info->header.
    if (left.empty() || left[0] == '!' || left[0] == '#') continue;
    std::array<float, 2> two{};
    int got = 0;
    if (text::Read_List(left, std::span<float>(two), got)) {
      source.back();
      break;
    }
    if (damaged_data_line(left)) {
      Fail(engine_reader_error, source, source.line_number(), "point 1 (x, y, sigma)", line);
      return;
    }
  }
  const int code = rules.inter.code;
  p.constant_step = code == 1 || code == 2;
  if (code != 0 && !(rules.inter.step > 1e-6f)) {
    Fail(engine_reader_error, source, source.line_number(), "regrid step of the INTER line",
         std::to_string(rules.inter.step));
    return;
  }
  double variance_sum = 0, step_sum = 0;
  if (!read_points(source, p, rules, options, static_cast<std::size_t>(-1), variance_sum, step_sum))
    return;
  const int n = p.n_points;
  p.x_min = p.x[0];
  p.x_max = p.x[static_cast<std::size_t>(n - 1)];
  // Uses the sum of the variances as stated in the file. When it is practically zero the zero
  // marks are overwritten as well, so a file without deviations does not end up with every point
  // unmeasured.
  if (variance_sum < 1e-5)
    for (int i = 0; i < n; ++i) p.sigma[i] = Count_Variance(p.y[i]);
  if (info != nullptr) info->deviations_read = !(variance_sum < 1e-5);
  if (code == 0) {
    p.step = mean_step(step_sum, n);
  } else {
    const int m = Clamp_Count((p.x_max - p.x_min) / rules.inter.step + 1.05);
    // max_points limits the new grid as well as the points read, and is tested before regrid
    // allocates anything.
    if (Too_Many(source, m, options)) return;
    if (!increasing_x(source, p, engine_reader_error)) return;
    if (!regrid(source, engine_reader_error, p, std::max(m, 1), rules.inter.step, true)) return;
  }
  Set_Y_Limits(p);
}

}  // namespace

// Clears the error state first, so a failure of an earlier read is not taken for one of this read.
// Nothing is returned: the caller has to look at the pattern error state afterwards. Only the
// engine rules receive `options`, so the x limits and max_points do nothing under the library
// rules.
void Read_Pattern_XYSigma(Line_Source& source, Diffraction_Pattern& pattern,
                          const Read_Options& options, Read_Info* info) {
  Init_Err_Pattern();
  if (options.rules == Pattern_Rules::engine)
    engine_rules(source, pattern, options, info);
  else
    library_rules(source, pattern, info);
}

}  // namespace orbelin::patterns
