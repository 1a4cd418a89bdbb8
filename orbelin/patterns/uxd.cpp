// Socabim UXD files: a header of "_KEY=value" lines, a data keyword that
// tells what the data columns hold, then the counts (or counts per second),
// with or without an angle column, blank-separated or split by a separator.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "orbelin/patterns/pattern_readers.h"
#include "orbelin/patterns/reader_support.h"
#include "orbelin/text/list_input.h"

namespace orbelin::patterns {

using namespace detail;

namespace {

constexpr std::string_view mode_error =
    " Error on Socabim UXD Intensity file, check your mode parameter!";
constexpr std::string_view instr_error =
    " Error on Socabim UXD Intensity file, check your instr parameter!";
constexpr std::string_view engine_error =
    " Error on Socabim UXD Intensity file, check your instr parameter! ";

enum class Section { none, counts, cps, angle_counts, angle_cps };

// The value text of a header line: after its first "=" (the whole line when
// it has none) up to its last non-blank character.
std::string_view value_text(std::string_view line) {
  const std::size_t eq = line.find('=');
  return Trim(eq == std::string_view::npos ? line : line.substr(eq + 1));
}

// One value of a separated field, free format.
bool field_value(std::string_view text, float& v) {
  int got = 0;
  return text::Read_List(text, std::span<float>(&v, 1), got);
}

}  // namespace

void Read_Pattern_Socabim(Line_Source& source, Diffraction_Pattern& p, const Read_Options& options,
                          Read_Info* info) {
  Init_Err_Pattern();
  const bool engine = options.rules == Pattern_Rules::engine;
  p.t_sample = p.t_setting = p.reserved = p.monitor = 0;
  // The engine keeps the control file's range when the header lacks it; the
  // library starts from nothing.
  bool have_start = engine, have_step = engine;
  int step_count = 0;
  if (!engine) {
    p.x_min = p.step = p.x_max = 0;
    p.n_points = 0;
    p.conversion = {};
    p.title.clear();
  }
  float step_time = 0;
  bool have_step_time = false;
  Section section = Section::none;
  std::string_view line;
  const std::string_view header_error = engine ? engine_error : mode_error;
  while (section == Section::none) {
    if (!source.next(line)) {
      Fail(header_error, source, source.line_number(), "data keyword", "end of file");
      return;
    }
    if (Is_Blank(line)) continue;
    if (info != nullptr) info->header.emplace_back(line);
    if (engine) Keyword_Temperature(line, "TSAMP", p, info);
    if (Starts_With(line, "_COUNTS")) {
      section = Section::counts;
    } else if (Starts_With(line, "_CPS")) {
      section = Section::cps;
    } else if (Starts_With(line, "_2THETACOUNTS")) {
      section = Section::angle_counts;
    } else if (Starts_With(line, "_2THETACPS")) {
      section = Section::angle_cps;
    } else {
      enum { none, start, step, time, count, wl1, wl2, ratio } key = none;
      if (engine ? (Starts_With(line, "2THETA ") || Starts_With(line, "_START"))
                 : (Starts_With(line, "_2THETA") || Starts_With(line, "_START")))
        key = start;
      else if (Starts_With(line, "_STEPSIZE"))
        key = step;
      else if (Starts_With(line, "_STEPTIME"))
        key = time;
      else if (Starts_With(line, "_STEPCOUNT"))
        key = count;
      else if (!engine && Starts_With(line, "_WL1"))
        key = wl1;
      else if (!engine && Starts_With(line, "_WL2"))
        key = wl2;
      else if (!engine && Starts_With(line, "_WLRATIO"))
        key = ratio;
      const std::string_view value = value_text(line);
      if (key == none || value.empty()) continue;
      float v = 0;
      int n = 0;
      bool ok;
      if (key == count) {
        std::size_t pos = 0;
        std::string_view item;
        ok = text::Next_List_Item(value, pos, item) && text::Parse_Integer(item, n);
      } else {
        ok = field_value(value, v);
      }
      if (!ok) {
        Fail(header_error, source, source.line_number(),
             std::string(Trim(line.substr(0, line.find('=')))) + " value", value);
        return;
      }
      switch (key) {
        case start:
          p.x_min = v, have_start = true;
          break;
        case step:
          p.step = v, have_step = true;
          break;
        case time:
          step_time = v, have_step_time = true;
          break;
        case count:
          step_count = n;
          break;
        case wl1:
          p.conversion[0] = v;
          break;
        case wl2:
          p.conversion[1] = v;
          break;
        case ratio:
          p.conversion[2] = v;
          break;
        default:
          break;
      }
      if (key == count) {
        p.n_points = n;
        if (Too_Many(source, n, options)) return;
      }
    }
  }
  const bool angle = section == Section::angle_counts || section == Section::angle_cps;
  const bool cps = section == Section::cps || section == Section::angle_cps;
  if (cps && (!engine || section == Section::angle_cps) && !(have_step_time && step_time > 0)) {
    Fail(header_error, source, source.line_number(), "_STEPTIME",
         have_step_time ? std::to_string(step_time) : "missing for counts per second");
    return;
  }
  // The lines that follow the data keyword before the first data line.
  if (line.find('=') != std::string_view::npos && !source.next(line)) {
    Fail(header_error, source, source.line_number(), "line after the data keyword", "end of file");
    return;
  }
  while (Is_Blank(line)) {
    if (!source.next(line)) {
      Fail(engine ? engine_error : instr_error, source, source.line_number(), "first data line",
           "end of file");
      return;
    }
  }
  if (section != Section::cps && line.find('=') != std::string_view::npos) {
    do {
      if (!source.next(line)) {
        Fail(engine ? engine_error : instr_error, source, source.line_number(), "first data line",
             "end of file");
        return;
      }
    } while (Is_Blank(line));
  }
  do {
    if (!source.next(line)) {
      Fail(engine ? engine_error : instr_error, source, source.line_number(), "first data line",
           "end of file");
      return;
    }
  } while (Is_Blank(line));
  char separator = 0;
  for (char c : {'\t', ';', ','}) {
    if (line.find(c) != std::string_view::npos) {
      separator = c;
      break;
    }
  }
  const auto separators = separator != 0 ? std::count(line.begin(), line.end(), separator) : 0;
  source.back();

  std::vector<float> y, angles;
  y.reserve(step_count > 0 ? static_cast<std::size_t>(std::min(step_count, 1 << 22)) : 4096);
  // A line of data that cannot be read (a NUL byte, a comma inside a
  // blank-separated number, nan, a number beyond single precision) is an
  // error; a word ends the data.
  auto damaged = [&](std::string_view item) {
    Fail(engine ? engine_error : instr_error, source, source.line_number(),
         "intensity " + std::to_string(y.size() + 1), item);
  };
  while (source.next(line)) {
    if (Is_Blank(line)) continue;
    if (line.find('\0') != std::string_view::npos) {
      damaged("NUL byte in the data line");
      return;
    }
    bool end = false;
    if (separator == 0) {
      if (line.find(',') != std::string_view::npos) {
        damaged(line);
        return;
      }
      const int items = text::Count_Items(line);
      std::size_t pos = 0;
      std::string_view item;
      std::vector<float> values;
      const int wanted = items;
      for (int k = 0; k < wanted; ++k) {
        float v = 0;
        if (!text::Next_List_Item(line, pos, item) || !text::Parse_Real(item, v)) {
          if (Written_As_Number(item)) {
            damaged(item);
            return;
          }
          end = true;
          break;
        }
        values.push_back(v);
      }
      if (end || (angle && values.size() < 2)) break;  // a text line ends the data
      if (angle) angles.push_back(values[0]);
      y.insert(y.end(), values.begin() + (angle ? 1 : 0), values.end());
    } else {
      std::string_view rest = line;
      float v = 0;
      // A word ends the data; a field written as a number that cannot be
      // read is damage.
      auto field = [&](std::string_view text, float& value) {
        // Two numbers in one field ("100 1,100" split at the comma) would
        // drop one of them.
        if (text::Count_Items(Trim(text)) > 1) {
          damaged(Trim(text));
          return -1;
        }
        const bool ok = field_value(text, value);
        if (ok) return 1;
        if (!Written_As_Number(Trim(text))) return 0;
        damaged(Trim(text));
        return -1;
      };
      int r = 1;
      if (angle) {
        const std::size_t s = rest.find(separator);
        r = field(s == std::string_view::npos ? rest : rest.substr(0, s), v);
        if (r < 0) return;
        if (r == 0 || s == std::string_view::npos) break;
        angles.push_back(v);
        rest = rest.substr(s + 1);
      }
      for (long k = 0; k < separators; ++k) {
        const std::size_t s = rest.find(separator);
        if (s == std::string_view::npos) break;
        r = field(rest.substr(0, s), v);
        if (r < 0) return;
        if (r == 0) break;
        y.push_back(v);
        rest = rest.substr(s + 1);
      }
      if (r == 0) break;
      r = field(rest, v);
      if (r < 0) return;
      if (r == 0) break;
      y.push_back(v);
    }
    if (options.max_points > 0 && y.size() > static_cast<std::size_t>(options.max_points)) {
      Fail(" Too many points ", source, source.line_number(), "points",
           "more than " + std::to_string(options.max_points) + " points");
      return;
    }
  }
  const int n = static_cast<int>(y.size());
  if (n == 0) {
    Fail(engine ? engine_error : instr_error, source, source.line_number(), "intensity 1",
         "no intensity");
    return;
  }
  if (step_count > 0 && n < step_count) {
    Fail(engine ? engine_error : instr_error, source, source.line_number(),
         "intensity " + std::to_string(n + 1) + " of " + std::to_string(step_count),
         source.at_end() ? "end of file" : std::string(source.line(source.line_number())));
    return;
  }
  // A range the header does not give comes from the angle column.
  if (!have_start || !have_step) {
    if (!angle || (!have_step && angles.size() < 2 && n > 1)) {
      Fail(instr_error, source, source.line_number(), have_start ? "_STEPSIZE" : "_START",
           "missing");
      return;
    }
    if (!have_start) p.x_min = angles.front();
    if (!have_step)
      p.step = angles.size() > 1
                   ? (angles.back() - angles.front()) / static_cast<float>(angles.size() - 1)
                   : 0.0f;
  }
  if (n > 1 && !(p.step > 0.0f)) {
    Fail(engine ? engine_error : instr_error, source, source.line_number(), "_STEPSIZE",
         std::to_string(p.step) + " (not above 0)");
    return;
  }
  if (!Store_Points(p, y)) return;
  p.x_max = p.x_min + static_cast<float>(n - 1) * p.step;
  for (int i = 0; i < n; ++i) {
    if (engine) {
      if (section == Section::angle_cps) p.y[i] *= step_time;
      p.sigma[i] = Variance_Floor(p.y[i]);
    } else {
      p.sigma[i] = cps ? Variance_Floor(std::fabs(p.y[i]) / step_time) : Count_Variance(p.y[i]);
    }
  }
  Fill_Constant_X(p, n);
  Set_Y_Limits(p);
}

}  // namespace orbelin::patterns
