// Three instrument layouts: NLS (counts and standard deviations on
// alternating lines), Nx01 (summed scans with their contribution counts,
// ended by a marker) and old Nx01 (the same pairs after a free-format range).
#include <array>
#include <cmath>
#include <string>

#include "orbelin/patterns/pattern_readers.h"
#include "orbelin/patterns/reader_support.h"
#include "orbelin/text/list_input.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::patterns {

using namespace detail;

namespace {

// The variances |y| * factor / counter; one beyond single precision (a
// large monitor ratio) is refused, naming the point's data record (ten
// points a record from line `first_line`).
void finish_counter_points(Diffraction_Pattern& p, const std::vector<float>& y,
                           const std::vector<int>& counters, float factor, bool engine,
                           Read_Info* info, const Line_Source& source, std::string_view message,
                           int first_line) {
  if (!Store_Points(p, y)) return;
  for (int i = 0; i < p.n_points; ++i) {
    // Under the engine rules a zero, negative or tiny intensity becomes 1 before its variance is
    // taken. Under the library rules the intensity stays as read, and a variance of zero is left
    // to Variance_Floor below.
    if (engine && p.y[i] <= 1e-5f) p.y[i] = 1.0f;
    // The product is formed in double, so a huge ratio reaches the check below as a number instead
    // of overflowing in single precision. An intensity of 51 with factor 2 and 2 contributions
    // gives 51 * 2 / 2 = 51. The counters must not be zero; Nx01 raises them to at least 1 before
    // the call.
    const double v = std::fabs(static_cast<double>(p.y[i])) * factor / counters[i];
    // Integer division finds the record: i = 23 lies in the third one, two lines after first_line,
    // while the message counts points from 1 and says 24.
    if (!Within_Range(v, Single_Max, message, source, first_line + i / 10,
                      "variance of point " + std::to_string(i + 1)))
      return;
    p.sigma[i] = Variance_Floor(static_cast<float>(v));
  }
  Fill_Constant_X(p, p.n_points);
  Set_Y_Limits(p);
  if (info != nullptr) info->counters.assign(counters.begin(), counters.end());
}

}  // namespace

// Reads the range line, then pairs of lines with up to ten intensities and ten deviations. Both
// lists are gathered in y and s, so a damaged data line returns before any point is stored, though
// the range in p has already changed by then.
void Read_Pattern_NLS(Line_Source& source, Diffraction_Pattern& p, const Read_Options& options,
                      Read_Info* info) {
  Init_Err_Pattern();
  const bool engine = options.rules == Pattern_Rules::engine;
  p.t_sample = p.t_setting = p.reserved = p.monitor = 0;
  std::string_view line;
  bool first = true;
  for (;;) {
    if (!source.next(line)) {
      Fail(engine ? Engine_Error : Instr_Error2, source, source.line_number(), "range line",
           "end of file");
      return;
    }
    if (info != nullptr) info->header.emplace_back(line);
    const std::string_view left = orbelin::text::Trim_Left_Blanks_Tabs(line);
    if (!engine && first) Set_Text(p.title, left, Diffraction_Pattern::title_length);
    first = false;
    // The library rules skip lines whose first character after blanks or tabs is '!'; a blank line
    // ends the search and is itself taken as the range line. The engine takes the first line
    // whatever it holds.
    if (engine || left.empty() || left[0] != '!') break;
  }
  std::array<float, 3> range{};
  int got = 0;
  std::string_view bad;
  if (!text::Read_List(line, std::span<float>(range), got, &bad)) {
    Fail(engine ? Engine_Error : Instr_Error2, source, source.line_number(),
         got == 0   ? "first x of the range line"
         : got == 1 ? "step of the range line"
                    : "last x of the range line",
         bad.empty() ? line : bad);
    return;
  }
  p.x_min = range[0];
  p.step = range[1];
  p.x_max = range[2];
  // Both ends of the range are points, hence the 1, and the other 0.5 rounds to the nearest count
  // once the fraction is dropped: 10 to 19 in steps of 1 gives 9 + 1.5 = 10.5, so 10 points. A
  // range that runs against its step, such as 20 to 10, gives -8.5 and is refused.
  const int n = Clamp_Count((static_cast<double>(p.x_max) - p.x_min) / p.step + 1.5);
  if (n <= 0) {
    Fail(engine ? Engine_Error : No_Points, source, source.line_number(), "number of points",
         std::to_string(n));
    return;
  }
  if (Too_Many(source, n, options)) return;
  // Ten intensities, then their ten standard deviations; the engine reads
  // one pair of lines more than the full groups, and its deviations have one
  // implied decimal.
  static const Column_Layout counts = Layout("(10F8.0)");
  static const Column_Layout deviations_engine = Layout("(10F8.1)");
  const Column_Layout& deviations = engine ? deviations_engine : counts;
  // For 15 points both rules give 2 groups. For 10 points the library gives 1 and the engine 2,
  // the second of them empty.
  const long long groups = engine ? n / 10 + 1 : (static_cast<long long>(n) + 9) / 10;
  std::vector<float> y, s;
  y.reserve(Reserve_Hint(source, n));
  s.reserve(y.capacity());
  std::array<double, 10> v{};
  Read_Fault fault;
  for (long long g = 0; g < groups; ++g) {
    const long long done = g * 10;
    const auto take =
        static_cast<std::size_t>(std::max<long long>(0, std::min<long long>(10, n - done)));
    // Reached only under the engine rules, when n is a multiple of ten, so Engine_Error needs no
    // choice between the rule sets.
    if (take == 0) {
      // The engine's pair of lines after a last full group: read, not used.
      std::string_view extra;
      for (int k = 0; k < 2; ++k) {
        if (!source.next(extra)) {
          Fail(Engine_Error, source, source.line_number(),
               k == 0 ? "intensity line after the data" : "deviation line after the data",
               "end of file");
          return;
        }
      }
      continue;
    }
    if (!Read_Column_Values(source, counts, std::span<double>(v.data(), take), fault)) {
      // The fault counts within its group; adding the points already done turns index 2 of the
      // second group into 12.
      fault.index += static_cast<int>(done);
      Fail_Read(
          engine ? Engine_Error
                 : std::string_view(" Error in (NLS) Intensity file, check your instr parameter!1"),
          source, fault, "intensity");
      return;
    }
    for (std::size_t k = 0; k < take && static_cast<long long>(y.size()) < n; ++k)
      y.push_back(static_cast<float>(v[k]));
    if (!Read_Column_Values(source, deviations, std::span<double>(v.data(), take), fault)) {
      fault.index += static_cast<int>(done);
      Fail_Read(
          engine ? Engine_Error
                 : std::string_view(" Error in (NLS) Intensity file, check your instr parameter!2"),
          source, fault, "standard deviation");
      return;
    }
    for (std::size_t k = 0; k < take && static_cast<long long>(s.size()) < n; ++k) {
      // The deviation is squared into the variance.
      if (!Within_Range(v[k], Deviation_Max,
                        engine ? Engine_Error
                               : std::string_view(
                                     " Error in (NLS) Intensity file, check your instr parameter!2"),
                        source, source.line_number(),
                        "standard deviation " + std::to_string(s.size() + 1)))
        return;
      s.push_back(static_cast<float>(v[k]));
    }
  }
  if (!Store_Points(p, y)) return;
  float previous = 1.0f;
  for (int i = 0; i < n; ++i) {
    float d = s[static_cast<std::size_t>(i)];
    if (engine) {
      // The first point is left out, so its intensity stays as read even when it is zero or
      // negative.
      if (i > 0 && p.y[i] < 1e-5f) p.y[i] = 1.0f;
      if (d < 1e-5f) d = previous;  // the engine repeats the previous deviation
      // Keeping the replaced value carries a deviation over a run of zeros: 10, 0, 0, 30 becomes
      // 10, 10, 10, 30. A zero at the very start becomes the initial 1.
      previous = d;
    } else if (d < 1e-5f) {
      d = 1.0f;
    }
    p.sigma[i] = d * d;
  }
  Fill_Constant_X(p, n);
  Set_Y_Limits(p);
}

void Read_Pattern_Nx01(Line_Source& source, Diffraction_Pattern& p, const Read_Options& options,
                       Read_Info* info) {
  Init_Err_Pattern();
  const bool engine = options.rules == Pattern_Rules::engine;
  const std::string_view message = engine ? Engine_Error : Instr_Error;
  std::string_view line;
  if (!source.next(line)) {
    Fail(message, source, source.line_number(), "title", "end of file");
    return;
  }
  if (info != nullptr) info->header.emplace_back(line);
  Set_Text(p.title, line, Diffraction_Pattern::title_length);
  p.t_sample = p.t_setting = p.reserved = p.monitor = 0;
  // Must follow the reset above, which would otherwise wipe out the temperature taken from the
  // title.
  if (engine) Keyword_Temperature(line, "TSAMP", p, info);
  static const Column_Layout step_layout = Layout("(16X,F8.3)");
  static const Column_Layout first_layout = Layout("(F8.3)");
  static const Column_Layout monitors_layout = Layout("(2F8.0)");
  std::array<double, 2> v{};
  Read_Fault fault;
  // The order of this table fixes the header indices used below: step in 0, first angle in 1, the
  // two monitors in 2 and 3. A record added or moved here shifts them.
  const struct {
    const Column_Layout* l;
    std::size_t n;
    const char* what;
  } records[] = {{&step_layout, 1, "step (columns 17-24)"},
                 {&first_layout, 1, "first angle (columns 1-8)"},
                 {&monitors_layout, 2, "monitor"}};
  std::array<double, 4> header{};
  std::size_t at = 0;
  for (const auto& r : records) {
    if (!Read_Column_Values(source, *r.l, std::span<double>(v.data(), r.n), fault)) {
      Fail_Read(message, source, fault, r.what, 1, r.n > 1);
      return;
    }
    if (info != nullptr) info->header.emplace_back(source.line(source.line_number()));
    for (std::size_t k = 0; k < r.n; ++k) header[at++] = v[k];
  }
  p.step = static_cast<float>(header[0]);
  p.x_min = static_cast<float>(header[1]);
  const float m1 = static_cast<float>(header[2]);
  const float m2 = static_cast<float>(header[3]);
  p.monitor = m1;
  // A second monitor below 1, zero included, means no scaling and avoids the division: 200000 and
  // 100000 give factor 2, 100000 and 0 give 1.
  const float factor = m2 >= 1.0f ? m1 / m2 : 1.0f;
  if (info != nullptr) info->monitor_ratio = factor;
  // The step limits how many records are searched for the marker: 0.1 allows 180. The upper bound
  // keeps ten points a record within an int.
  const int records_max = Clamp_Count(std::round(18.0 / p.step));
  if (records_max <= 0 || records_max > INT32_MAX / 10) {
    Fail(engine ? Engine_Error : No_Points, source, source.line_number(), "step",
         std::to_string(p.step));
    return;
  }
  static const Column_Layout pairs = Layout("(10(I2,F6.0))");
  std::vector<float> y;
  std::vector<int> counters;
  std::array<double, 20> w{};
  const int first_record = source.line_number() + 1;
  for (int r = 0; r < records_max; ++r) {
    // The marker record may stop after its first pair; any other record
    // holds ten.
    std::string_view record;
    if (!source.next(record)) {
      Fail(message, source, source.line_number(),
           "data record " + std::to_string(r + 1) + " (no end marker)", "end of file");
      return;
    }
    if (!Read_Column_Record(record, pairs, std::span<double>(w.data(), 2), fault)) {
      fault.line = source.line_number();
      Fail_Pair(message, source, fault, 10LL * r);
      return;
    }
    const double first_y = w[1];
    // The library waits for -1000, within 0.001. The engine stops at any first intensity below
    // 0.001, so a record that begins with a zero intensity ends the scan too.
    if (engine ? first_y < 0.001 : std::fabs(first_y + 1000.0) < 0.001) break;
    if (!Read_Column_Record(record, pairs, w, fault)) {
      fault.line = source.line_number();
      Fail_Pair(message, source, fault, 10LL * r);
      return;
    }
    for (int k = 0; k < 10; ++k) {
      const int c = static_cast<int>(w[2 * k]);
      counters.push_back(c <= 0 ? 1 : c);
      y.push_back(static_cast<float>(w[2 * k + 1]));
    }
    // Ten points are left out of the limit because the latest record is dropped if the next one is
    // the marker.
    if (Too_Many(source, static_cast<long long>(y.size()) - 10, options)) return;
  }
  // The record before the marker is not part of the pattern either.
  const long long n = static_cast<long long>(y.size()) - 10;
  // A marker in the first record makes n -10 and in the second 0, so at least two data records
  // must come before it.
  if (n <= 0) {
    Fail(engine ? Engine_Error : No_Points, source, source.line_number(), "end marker",
         "the marker stands in data record " + std::to_string(y.size() / 10 + 1));
    return;
  }
  y.resize(static_cast<std::size_t>(n));
  counters.resize(static_cast<std::size_t>(n));
  p.x_max = p.x_min + static_cast<float>(n - 1) * p.step;
  finish_counter_points(p, y, counters, factor, engine, info, source, message, first_record);
}

// Unlike Nx01, the count comes from the range ahead of the data, so no marker is looked for and no
// record is dropped.
void Read_Pattern_Old_Nx01(Line_Source& source, Diffraction_Pattern& p, const Read_Options& options,
                           Read_Info* info) {
  Init_Err_Pattern();
  const bool engine = options.rules == Pattern_Rules::engine;
  const std::string_view message = engine ? Engine_Error : Instr_Error;
  std::array<float, 3> range{};
  Read_Fault fault;
  if (!Read_Free_Values(source, range, fault)) {
    static const char* what[] = {"first x", "step", "last x"};
    Fail_Read(message, source, fault, what[std::min(fault.index, 2)], 1, false);
    return;
  }
  p.x_min = range[0];
  p.step = range[1];
  p.x_max = range[2];
  if (!engine) p.title = " No title: data format -> old Nx01";
  p.t_sample = p.t_setting = p.reserved = p.monitor = 0;
  const int n = Clamp_Count((static_cast<double>(p.x_max) - p.x_min) / p.step + 1.5);
  if (n <= 0) {
    Fail(engine ? Engine_Error : No_Points, source, source.line_number(), "number of points",
         std::to_string(n));
    return;
  }
  if (Too_Many(source, n, options)) return;
  static const Column_Layout pairs = Layout("(10(I2,F6.0))");
  std::vector<float> y;
  std::vector<int> counters;
  // Taken after the range, which may cover several lines, so that a refused variance is reported
  // at the right data record.
  const int first_record = source.line_number() + 1;
  if (!Read_Pairs(source, pairs, n, y, counters, message)) return;
  // This layout has no monitors, so the factor is 1 and a variance is the intensity over its
  // contributions: 20 counts of 2 give 10.
  finish_counter_points(p, y, counters, 1.0f, engine, info, source, message, first_record);
}

}  // namespace orbelin::patterns
