// Instrument intensity files with a range line (first x, step, last x):
// the counting-conditions layout, the DMC/HRPT layout and the
// variable-counting-time layout.
#include <array>
#include <cmath>
#include <string>

#include "orbelin/patterns/pattern_readers.h"
#include "orbelin/patterns/reader_support.h"
#include "orbelin/text/list_input.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace orbelin::patterns {

using namespace detail;

namespace {

// Appends to lines without clearing it, so the DMC reader can call this twice and still find the
// title in head[0]. The views are used after further lines have been read, so the text behind them
// must stay in place. At the end of the file the lines already taken stay in lines and in info,
// and the caller has to stop.
bool read_lines(Line_Source& source, int count, std::string_view message,
                std::vector<std::string_view>& lines, Read_Info* info) {
  for (int k = 0; k < count; ++k) {
    std::string_view line;
    if (!source.next(line)) {
      Fail(message, source, source.line_number(), "header line " + std::to_string(k + 1),
           "end of file");
      return false;
    }
    lines.push_back(line);
    if (info != nullptr) info->header.emplace_back(line);
  }
  return true;
}

// On success the step is above 0, which lets the callers divide by it. The three values go into p
// before they are checked, so a refused range still shows there. A last x equal to the first is
// accepted and describes a single point.
bool read_range(Line_Source& source, Diffraction_Pattern& p, std::string_view message) {
  std::array<float, 3> range{};
  Read_Fault fault;
  if (!Read_Free_Values(source, range, fault)) {
    static const char* what[] = {"first x", "step", "last x"};
    // The index is capped at 2 so that it cannot run past the three names.
    Fail_Read(message, source, fault, what[std::min(fault.index, 2)], 1, false);
    return false;
  }
  p.x_min = range[0];
  p.step = range[1];
  p.x_max = range[2];
  // A step of 0 or below, or a last x before the first, describes no
  // pattern: x would not increase from point to point.
  if (!(range[1] > 0.0f) || range[2] < range[0]) {
    // The step is named first when both values are wrong. Testing for "not above 0" rather than "0
    // or below" refuses a NaN step as well.
    Fail(message, source, source.line_number(), range[1] > 0.0f ? "last x" : "step",
         range[1] > 0.0f ? "below the first x" : "not above 0");
    return false;
  }
  return true;
}

// After the blocks of values the header counts, a line that begins with a
// number means that the file holds more values than its count: read by the
// count, the intensities past it would be taken for standard deviations and
// the rest left out, so the file is refused, naming that line.  The source
// is left where it was.
bool nothing_more(Line_Source& source, std::string_view message, int n, std::string_view count) {
  const int after = source.line_number();
  std::string_view line;
  while (source.next(line)) {
    if (Is_Blank(line)) continue;
    std::size_t pos = 0;
    std::string_view item;
    // Only the first item of the first line that is not blank decides: "end 5" passes, "5 end" is
    // refused.
    if (text::Next_List_Item(line, pos, item) && Written_As_Number(item)) {
      Fail(message, source, source.line_number(),
           "values after the " + std::to_string(n) + " points of the " + std::string(count),
           orbelin::text::Trim_Blanks_Tabs(line));
      return false;
    }
    break;
  }
  source.seek(after);
  return true;
}

// Fill_Constant_X takes its count from p.n_points, so the callers set that before they come here.
// They fill p.sigma only after this has succeeded.
bool store(Diffraction_Pattern& p, const std::vector<float>& y) {
  if (!Store_Points(p, y)) return false;
  Fill_Constant_X(p, p.n_points);
  return true;
}

}  // namespace

// Here the number of points is stated in the file, while the other two readers work it out from
// the range line. The order of reading is fixed: three header lines, "!" lines, conditions, range,
// intensities, then deviations if the flag asks for them.
void Read_Pattern_Lx03(Line_Source& source, Diffraction_Pattern& p, const Read_Options& options,
                       Read_Info* info) {
  Init_Err_Pattern();
  const bool engine = options.rules == Pattern_Rules::engine;
  const std::string_view message =
      engine ? Engine_Error
             : std::string_view(" Error in Intensity file, check your instr parameter! ");
  std::vector<std::string_view> head;
  if (!read_lines(source, 3, message, head, info)) return;
  if (!engine) Set_Text(p.title, head[0], Diffraction_Pattern::title_length);
  std::string_view line;
  for (;;) {
    if (!source.next(line)) {
      Fail(message, source, source.line_number(), "counting-conditions line", "end of file");
      return;
    }
    // The engine's rules want the "!" in the first column; the library's also accept it after
    // blanks or tabs. An empty line ends the search too, as it has no first character to test.
    const std::string_view first = engine ? line : orbelin::text::Trim_Left_Blanks_Tabs(line);
    if (first.empty() || first[0] != '!') break;
    if (info != nullptr) info->header.emplace_back(line);
  }
  // Points, sample and set-point temperature, variance flag, normalisation
  // monitor, monitor.
  std::size_t pos = 0;
  std::string_view item;
  std::array<float, 6> c{};
  int n = 0, flag = 0;
  static const char* names[] = {"number of points",      "sample temperature",
                                "set-point temperature", "variance flag",
                                "normalisation monitor", "monitor"};
  // Items 0 and 3 are integers and go to n and flag, so c[0] and c[3] stay 0 and are not used.
  for (int k = 0; k < 6; ++k) {
    const bool ok =
        text::Next_List_Item(line, pos, item) && (k == 0   ? text::Parse_Integer(item, n)
                                                  : k == 3 ? text::Parse_Integer(item, flag)
                                                           : text::Parse_Real(item, c[k]));
    if (!ok) {
      Fail(message, source, source.line_number(), names[k], item.empty() ? line : item);
      return;
    }
  }
  // Reading the blocks moves the source on, so the line number is kept here for the monitor fault
  // that can arise only once the intensities are known.
  const int conditions_line = source.line_number();
  const std::string conditions_text(line);
  p.n_points = n;
  p.t_sample = c[1];
  p.t_setting = c[2];
  const float norm = c[4], monitor = c[5];
  p.norm_monitor = norm;
  p.monitor = monitor;
  if (n < 1) {
    Fail(engine ? Engine_Error
                : std::string_view(" Error in Intensity file, Number of points negative or zero!"),
         source, source.line_number(), "number of points", std::to_string(n));
    return;
  }
  if (Too_Many(source, n, options)) return;
  if (!read_range(source, p, message)) return;
  std::vector<float> y, s;
  // The file says how many values it holds: one more on the last line, or
  // lines of values after the blocks, is a damaged file.
  if (!Read_Free_Count(source, n, y, message, "intensity", Single_Max, true)) return;
  // Any flag other than 0, a negative one included, means that a second block of n values follows.
  if (flag != 0 &&
      !Read_Free_Count(source, n, s, message, "standard deviation", Deviation_Max, true))
    return;
  if (!nothing_more(source, message, n, "counting-conditions line")) return;
  if (info != nullptr) info->deviations_read = flag != 0;
  if (!store(p, y)) return;
  // Scales the variances to the normalisation monitor: with norm 10000 and monitor 20000, h is 0.5
  // and an intensity of 400 gets variance 200. Unless both exceed 1 the factor is 1, which also
  // keeps a monitor of 0 out of the division.
  const float h = norm > 1.0f && monitor > 1.0f ? norm / monitor : 1.0f;
  for (int i = 0; i < n; ++i) {
    if (flag != 0) {
      // The file gives deviations but sigma holds variances, hence the square: 3 becomes 9. Under
      // the library's rules a square below 1e-6 becomes 1, so a deviation of 0 gives variance 1.
      const float v = s[static_cast<std::size_t>(i)] * s[static_cast<std::size_t>(i)];
      p.sigma[i] = engine ? Stated_Variance(v, true) : (v < 1e-6f ? 1.0f : v);
    } else {
      // A monitor ratio that makes a variance overflow names the monitors.
      const double v = static_cast<double>(h) * std::fabs(static_cast<double>(p.y[i]));
      if (!std::isfinite(static_cast<float>(v))) {
        Fail(message, source, conditions_line, "normalisation monitor / monitor", conditions_text);
        return;
      }
      p.sigma[i] = Variance_Floor(static_cast<float>(v));
    }
  }
  Set_Y_Limits(p);
}

// The file states no count, so the range line decides how many values are read. Whether deviations
// follow is found by looking ahead.
void Read_Pattern_DMC(Line_Source& source, Diffraction_Pattern& p, const Read_Options& options,
                      Read_Info* info) {
  Init_Err_Pattern();
  const bool engine = options.rules == Pattern_Rules::engine;
  std::vector<std::string_view> head;
  // The library's layout has the range on line 3, the engine's after three
  // text lines.
  if (engine) {
    if (!read_lines(source, 3, Engine_Error, head, info)) return;
    Keyword_Temperature(head[0], "TSAMP", p, info);
  } else {
    if (!read_lines(source, 1, " Error in Intensity file (first line), check your instr parameter!",
                    head, info) ||
        !read_lines(source, 1,
                    " Error in Intensity file (second line), check your instr parameter!", head,
                    info))
      return;
    p.t_sample = p.t_setting = p.reserved = p.monitor = 0;
  }
  Set_Text(p.title, head[0], Diffraction_Pattern::title_length);
  if (!read_range(source, p,
                  engine ? Engine_Error
                         : std::string_view(" Error reading 2theta_min,step,2theta_max (third "
                                            "line), check your instr parameter!")))
    return;
  // The quotient counts the steps and the 1 adds the first point. The 0.005 covers steps that are
  // not exact in binary: 10 to 20 by 0.05 gives about 199.999997 steps, which with 1 alone would
  // stay just below 201.
  const int n = Clamp_Count((static_cast<double>(p.x_max) - p.x_min) / p.step + 1.005);
  p.n_points = n;
  if (n <= 19) {
    Fail(engine ? Engine_Error
                : std::string_view(" Number of points too low! check your instr parameter!"),
         source, source.line_number(), "number of points", std::to_string(n));
    return;
  }
  if (Too_Many(source, n, options)) return;
  // Ten fields of eight columns a line, so 25 values take three lines, the last with five.
  static const Column_Layout columns = Layout("(10F8.0)");
  std::vector<float> y, s;
  if (!Read_Fixed_Count(source, columns, n, y,
                        engine
                            ? Engine_Error
                            : std::string_view(" Error in Intensity file (intensities), check your "
                                               "instr parameter!"),
                        "intensity"))
    return;
  // Standard deviations follow when the next line that is not blank holds
  // numbers (the library probes it; the engine reads it).
  bool sigmas = false;
  std::string_view line;
  const int after = source.line_number();
  // If only blank lines or nothing remain, sigmas stays false and the variances come from the
  // intensities.
  while (source.next(line)) {
    if (Is_Blank(line)) continue;
    if (engine) {
      // Any text counts as deviations here, so a line that does not hold numbers fails in the read
      // below instead of being passed over.
      sigmas = true;
    } else {
      // A tab among the columns does not make the line no deviations: their
      // reading refuses it, naming the line.
      std::string probed(line);
      text::Tabs_As_Blanks(probed);
      std::array<double, 10> probe{};
      Read_Fault fault;
      sigmas = Read_Column_Record(
          probed, columns, std::span<double>(probe.data(), std::min<std::size_t>(10, n)), fault);
    }
    break;
  }
  // The look-ahead has consumed the first line of deviations, so the source must go back before
  // they are read.
  source.seek(after);
  if (sigmas && !Read_Fixed_Count(
                    source, columns, n, s,
                    engine ? Engine_Error
                           : std::string_view(" Error in Intensity file (sigmas), check your instr "
                                              "parameter!"),
                    "standard deviation", Deviation_Max))
    return;
  // Without deviations, this also refuses a line that failed the probe but begins with a number.
  if (!nothing_more(source,
                    engine ? Engine_Error
                           : std::string_view(sigmas ? " Error in Intensity file (sigmas), check "
                                                       "your instr parameter!"
                                                     : " Error in Intensity file (intensities), "
                                                       "check your instr parameter!"),
                    n, "range line"))
    return;
  if (!store(p, y)) return;
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    p.sigma[i] = sigmas ? Stated_Variance(s[k] * s[k], engine) : Count_Variance(p.y[i]);
  }
  if (info != nullptr) info->deviations_read = sigmas;
  Set_Y_Limits(p);
}

// Each point has its own counting time, so the intensities are brought to the mean time before
// variances and limits are taken.
void Read_Pattern_Time_Variable(Line_Source& source, Diffraction_Pattern& p,
                                const Read_Options& options, Read_Info* info) {
  Init_Err_Pattern();
  const bool engine = options.rules == Pattern_Rules::engine;
  const std::string_view message =
      engine ? Engine_Error
             : std::string_view(" Error in  Intensity file, check your instr parameter!");
  p.t_sample = p.t_setting = p.reserved = p.monitor = 0;
  std::vector<std::string_view> head;
  if (!read_lines(source, 4, message, head, info)) return;
  Set_Text(p.title, head[0], Diffraction_Pattern::title_length);
  // Must follow the zeroing of the temperatures above, which would otherwise wipe out what it
  // finds.
  if (engine) Keyword_Temperature(head[0], "TSAMP", p, info);
  if (!read_range(source, p, message)) return;
  // Adding 1.5 takes the nearest whole number of steps: 20.6 steps give 22.1 here, where the DMC
  // reader's 1.005 gives 21.605.
  const int n = Clamp_Count((static_cast<double>(p.x_max) - p.x_min) / p.step + 1.5);
  if (n <= 0) {
    Fail(message, source, source.line_number(), "number of points", std::to_string(n));
    return;
  }
  if (Too_Many(source, n, options)) return;
  static const Column_Layout pairs = Layout("(5(F6.0,F10.0))");
  std::vector<float> tv;
  // Time and intensity alternate, five pairs a line. The count is doubled in long long so that a
  // large n cannot overflow int.
  if (!Read_Fixed_Count(source, pairs, 2LL * n, tv, message, "value")) return;
  std::vector<float> y(static_cast<std::size_t>(n));
  double total = 0;
  for (int i = 0; i < n; ++i) {
    const float t = tv[2 * static_cast<std::size_t>(i)];
    y[static_cast<std::size_t>(i)] = tv[2 * static_cast<std::size_t>(i) + 1];
    // The times are divisors further down, so one near zero stops the read. The engine's rules
    // also refuse a time of exactly 1e-6.
    if (engine ? t <= 1e-6f : t < 1e-6f) {
      Fail(" Zero time in *.DAT ", source, source.line_number(),
           "counting time of point " + std::to_string(i + 1), std::to_string(t));
      return;
    }
    total += t;
  }
  if (!store(p, y)) return;
  const double mean = total / n;
  if (info != nullptr) info->mean_time = static_cast<float>(mean);
  for (int i = 0; i < n; ++i) {
    // Times 10 and 30 have mean 20, so intensities 100 and 300 both become 200. The variance uses
    // the scaled value, so it has to come second.
    p.y[i] = static_cast<float>(p.y[i] * mean / tv[2 * static_cast<std::size_t>(i)]);
    p.sigma[i] = Count_Variance(p.y[i]);
  }
  Set_Y_Limits(p);
}

}  // namespace orbelin::patterns
