// Socabim UXD files: a header of "_KEY=value" lines, a data keyword that
// tells what the data columns hold, then the counts (or counts per second),
// with or without an angle column, blank-separated or split by a separator.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "orbelin/patterns/pattern_readers.h"
#include "orbelin/patterns/reader_support.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/list_input.h"
#include "orbelin/text/string_utilities.h"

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
  return orbelin::text::Trim_Blanks_Tabs(eq == std::string_view::npos ? line : line.substr(eq + 1));
}

// One value of a separated field, free format.
bool field_value(std::string_view text, float& v) {
  int got = 0;
  return text::Read_List(text, std::span<float>(&v, 1), got);
}

// One read of a file: where it comes from, what it fills and by which
// rules.
struct Uxd_Read {
  Line_Source& source;
  Diffraction_Pattern& p;
  const Read_Options& options;
  Read_Info* info;
  bool engine;

  // The message of a fault of the header and of the data.
  std::string_view header_error() const { return engine ? engine_error : mode_error; }
  std::string_view data_error() const { return engine ? engine_error : instr_error; }
  void fail_header(std::string_view field, std::string_view text) const {
    Fail(header_error(), source, source.line_number(), field, text);
  }
  void fail_data(std::string_view field, std::string_view text) const {
    Fail(data_error(), source, source.line_number(), field, text);
  }
};

// What the header says: the data keyword, and the range, counting time and
// point count when it gives them.
struct Uxd_Header {
  Section section = Section::none;
  bool have_start = false, have_step = false;
  int step_count = 0, step_count_line = 0;
  float step_time = 0;
  bool have_step_time = false;
};

// The value of a header line other than a data keyword; false on a fault.
bool read_header_value(const Uxd_Read& r, Uxd_Header& h, std::string_view line) {
  enum { none, start, step, time, count, wl1, wl2, ratio } key = none;
  if (r.engine ? (Starts_With(line, "2THETA ") || Starts_With(line, "_START"))
               : (Starts_With(line, "_2THETA") || Starts_With(line, "_START")))
    key = start;
  else if (Starts_With(line, "_STEPSIZE"))
    key = step;
  else if (Starts_With(line, "_STEPTIME"))
    key = time;
  else if (Starts_With(line, "_STEPCOUNT"))
    key = count;
  else if (!r.engine && Starts_With(line, "_WL1"))
    key = wl1;
  else if (!r.engine && Starts_With(line, "_WL2"))
    key = wl2;
  else if (!r.engine && Starts_With(line, "_WLRATIO"))
    key = ratio;
  const std::string_view value = value_text(line);
  if (key == none || value.empty()) return true;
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
    r.fail_header(std::string(orbelin::text::Trim_Blanks_Tabs(line.substr(0, line.find('=')))) + " value", value);
    return false;
  }
  Diffraction_Pattern& p = r.p;
  switch (key) {
    case start:
      p.x_min = v, h.have_start = true;
      break;
    case step:
      p.step = v, h.have_step = true;
      break;
    case time:
      h.step_time = v, h.have_step_time = true;
      break;
    case count:
      h.step_count = n;
      h.step_count_line = r.source.line_number();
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
    if (Too_Many(r.source, n, r.options)) return false;
  }
  return true;
}

// The header lines up to the data keyword, which is left in `line`.
bool read_header(const Uxd_Read& r, Uxd_Header& h, std::string_view& line) {
  while (h.section == Section::none) {
    if (!r.source.next(line)) {
      r.fail_header("data keyword", "end of file");
      return false;
    }
    if (Is_Blank(line)) continue;
    if (r.info != nullptr) r.info->header.emplace_back(line);
    if (r.engine) Keyword_Temperature(line, "TSAMP", r.p, r.info);
    if (Starts_With(line, "_COUNTS")) {
      h.section = Section::counts;
    } else if (Starts_With(line, "_CPS")) {
      h.section = Section::cps;
    } else if (Starts_With(line, "_2THETACOUNTS")) {
      h.section = Section::angle_counts;
    } else if (Starts_With(line, "_2THETACPS")) {
      h.section = Section::angle_cps;
    } else if (!read_header_value(r, h, line)) {
      return false;
    }
  }
  return true;
}

// A comment line: ";" its first character that is not a blank or a tab.
// Comments may stand anywhere, among the data lines too.
bool is_comment(std::string_view line) {
  const std::string_view text = orbelin::text::Trim_Blanks_Tabs(line);
  return !text.empty() && text[0] == ';';
}

// How the data lines are split: a tab, ";" or "," and the number of them
// on the first data line; no separator for blank-separated values.
struct Uxd_Layout {
  bool angle = false;
  char separator = 0;
  long separators = 0;
};

// Past the lines that follow the data keyword to the first data line,
// whose separator sets the layout; the source is left before that line.
bool find_first_data_line(const Uxd_Read& r, const Uxd_Header& h, std::string_view line,
                          Uxd_Layout& layout) {
  Line_Source& source = r.source;
  if (line.find('=') != std::string_view::npos && !source.next(line)) {
    r.fail_header("line after the data keyword", "end of file");
    return false;
  }
  while (Is_Blank(line)) {
    if (!source.next(line)) {
      r.fail_data("first data line", "end of file");
      return false;
    }
  }
  if (h.section != Section::cps && line.find('=') != std::string_view::npos) {
    do {
      if (!source.next(line)) {
        r.fail_data("first data line", "end of file");
        return false;
      }
    } while (Is_Blank(line));
  }
  do {
    if (!source.next(line)) {
      r.fail_data("first data line", "end of file");
      return false;
    }
  } while (Is_Blank(line) || is_comment(line));
  for (char c : {'\t', ';', ','}) {
    if (line.find(c) != std::string_view::npos) {
      layout.separator = c;
      break;
    }
  }
  layout.separators =
      layout.separator != 0 ? std::count(line.begin(), line.end(), layout.separator) : 0;
  source.back();
  return true;
}

// The values read: the intensities and, with an angle column, the angles
// with, for each, its line and the number of intensities before it.
struct Uxd_Data {
  std::vector<float> y, angles;
  std::vector<int> angle_lines;
  std::vector<std::size_t> angle_points;
  void angle(float v, int line) {
    angles.push_back(v);
    angle_lines.push_back(line);
    angle_points.push_back(y.size());
  }
};

enum class Data_Line { next, end, fault };

// A line of data that cannot be read (a NUL byte, a comma inside a
// blank-separated number, nan, a number beyond single precision, a word or
// nothing after a number of the line) is an error; only a line that begins
// with a word ends the data (read_data refuses one among the data).
void damaged(const Uxd_Read& r, const Uxd_Data& d, std::string_view item) {
  r.fail_data("intensity " + std::to_string(d.y.size() + 1), item);
}

Data_Line read_blank_separated(const Uxd_Read& r, const Uxd_Layout& layout, std::string_view line,
                               Uxd_Data& d) {
  if (line.find(',') != std::string_view::npos) {
    damaged(r, d, line);
    return Data_Line::fault;
  }
  const int items = text::Count_Items(line);
  std::size_t pos = 0;
  std::string_view item;
  std::vector<float> values;
  for (int k = 0; k < items; ++k) {
    float v = 0;
    if (!text::Next_List_Item(line, pos, item) || !text::Parse_Real(item, v)) {
      if (values.empty() && !Written_As_Number(item)) return Data_Line::end;  // a text line
      damaged(r, d, item);
      return Data_Line::fault;
    }
    values.push_back(v);
  }
  if (layout.angle && values.size() < 2) {
    damaged(r, d, orbelin::text::Trim_Blanks_Tabs(line));  // an angle without its count
    return Data_Line::fault;
  }
  if (layout.angle) d.angle(values[0], r.source.line_number());
  d.y.insert(d.y.end(), values.begin() + (layout.angle ? 1 : 0), values.end());
  return Data_Line::next;
}

// One field of a separated line: 1 read, 0 a word (the data end when it is
// the line's first field), -1 damage (reported).  The field holds one
// number: two in one field ("2,8" of a tab-separated line, "100 1,100"
// split at the comma) would drop one of them.
int separated_field(const Uxd_Read& r, const Uxd_Data& d, std::string_view text, bool first,
                    float& value) {
  const std::string_view field = orbelin::text::Trim_Blanks_Tabs(text);
  std::size_t pos = 0;
  std::string_view item;
  const bool one = text::Next_List_Item(field, pos, item) && pos >= field.size();
  if (one && text::Parse_Real(item, value)) return 1;
  if (first && !Written_As_Number(field)) return 0;
  damaged(r, d, field.empty() ? std::string_view("no value") : field);
  return -1;
}

Data_Line read_separated(const Uxd_Read& r, const Uxd_Layout& layout, std::string_view line,
                         Uxd_Data& d) {
  const char separator = layout.separator;
  std::string_view rest = line;
  float v = 0;
  bool first = true;
  if (layout.angle) {
    const std::size_t s = rest.find(separator);
    const int got =
        separated_field(r, d, s == std::string_view::npos ? rest : rest.substr(0, s), true, v);
    if (got < 0) return Data_Line::fault;
    if (got == 0) return Data_Line::end;
    if (s == std::string_view::npos) {
      damaged(r, d, orbelin::text::Trim_Blanks_Tabs(line));  // an angle without its count
      return Data_Line::fault;
    }
    d.angle(v, r.source.line_number());
    rest = rest.substr(s + 1);
    first = false;
  }
  for (long k = 0; k < layout.separators; ++k) {
    const std::size_t s = rest.find(separator);
    if (s == std::string_view::npos) break;
    const int got = separated_field(r, d, rest.substr(0, s), first, v);
    if (got < 0) return Data_Line::fault;
    if (got == 0) return Data_Line::end;
    d.y.push_back(v);
    rest = rest.substr(s + 1);
    first = false;
  }
  if (!first && orbelin::text::Trim_Blanks_Tabs(rest).empty()) return Data_Line::next;  // a separator ends the line
  const int got = separated_field(r, d, rest, first, v);
  if (got < 0) return Data_Line::fault;
  if (got == 0) return Data_Line::end;
  d.y.push_back(v);
  return Data_Line::next;
}

// True when the next line that is neither blank nor a comment begins as a
// data line.
bool data_line_follows(const Line_Source& source) {
  for (int k = source.line_number() + 1; k <= source.line_count(); ++k) {
    const std::string_view next = source.line(k);
    if (Is_Blank(next) || is_comment(next)) continue;
    std::size_t pos = 0;
    std::string_view item;
    return text::Next_List_Item(next, pos, item) && Written_As_Number(item);
  }
  return false;
}

// The data lines up to the end of the file or the first text line that no
// data line follows; false on a fault.
bool read_data(const Uxd_Read& r, const Uxd_Layout& layout, Uxd_Data& d) {
  std::string_view line;
  while (r.source.next(line)) {
    if (Is_Blank(line) || is_comment(line)) continue;
    if (line.find('\0') != std::string_view::npos) {
      damaged(r, d, "NUL byte in the data line");
      return false;
    }
    const Data_Line got = layout.separator == 0 ? read_blank_separated(r, layout, line, d)
                                                : read_separated(r, layout, line, d);
    if (got == Data_Line::fault) return false;
    if (got == Data_Line::end) {
      // A keyword ("_") line opens what follows the data (the header of the
      // next range); any other text line with data after it stands among
      // the data.
      const std::string_view text = orbelin::text::Trim_Blanks_Tabs(line);
      if (text.empty() || text[0] == '_' || !data_line_follows(r.source)) break;
      r.fail_data(
          "intensity " + std::to_string(d.y.size() + 1) + " (a text line with data lines after it)",
          text);
      return false;
    }
    if (r.options.max_points > 0 && d.y.size() > static_cast<std::size_t>(r.options.max_points)) {
      Fail(" Too many points ", r.source, r.source.line_number(), "points",
           "more than " + std::to_string(r.options.max_points) + " points");
      return false;
    }
  }
  return true;
}

// Where the file says more than the points read hold: the first angle of
// the angle column more than half a step from its point's position (every
// point after a missing or repeated line is one step off), and more points
// than "_STEPCOUNT".  The points stay as read.
void check_stated_positions(const Uxd_Read& r, const Uxd_Header& h, const Uxd_Data& d) {
  if (r.info == nullptr) return;
  const Diffraction_Pattern& p = r.p;
  for (std::size_t k = 0; k < d.angles.size(); ++k) {
    const double at = static_cast<double>(p.x_min) + static_cast<double>(d.angle_points[k]) * p.step;
    if (!(std::fabs(d.angles[k] - at) > 0.5 * std::fabs(p.step))) continue;
    const std::string point = std::to_string(d.angle_points[k] + 1);
    r.info->warnings.push_back(
        {d.angle_lines[k], "angle of point " + point,
         std::string(orbelin::text::Trim_Blanks_Tabs(r.source.line(d.angle_lines[k]))),
         "the angle written is not the one _START and _STEPSIZE give for point " + point + " (" +
             std::string(orbelin::text::Trim_Blanks_Tabs(text::Write_F(at, 16, 5))) + "): a data line is missing or repeated before it, and the points "
             "from there on are placed by _START and _STEPSIZE"});
    break;
  }
  const int n = static_cast<int>(d.y.size());
  if (h.step_count > 0 && n > h.step_count)
    r.info->warnings.push_back({h.step_count_line, "_STEPCOUNT", std::to_string(h.step_count),
                                "the file holds " + std::to_string(n) +
                                    " points, more than _STEPCOUNT states; every point is read"});
}

// The pattern from the values read: their count checked against the
// header's, the range (from the angle column where the header lacks it),
// the variances and the limits.
void store_pattern(const Uxd_Read& r, const Uxd_Header& h, const Uxd_Layout& layout,
                   const Uxd_Data& d) {
  Line_Source& source = r.source;
  Diffraction_Pattern& p = r.p;
  const int n = static_cast<int>(d.y.size());
  if (n == 0) {
    r.fail_data("intensity 1", "no intensity");
    return;
  }
  if (h.step_count > 0 && n < h.step_count) {
    r.fail_data("intensity " + std::to_string(n + 1) + " of " + std::to_string(h.step_count),
                source.at_end() ? "end of file" : std::string(source.line(source.line_number())));
    return;
  }
  const std::vector<float>& angles = d.angles;
  if (!h.have_start || !h.have_step) {
    if (!layout.angle || (!h.have_step && angles.size() < 2 && n > 1)) {
      Fail(instr_error, source, source.line_number(), h.have_start ? "_STEPSIZE" : "_START",
           "missing");
      return;
    }
    if (!h.have_start) p.x_min = angles.front();
    if (!h.have_step)
      p.step = angles.size() > 1
                   ? (angles.back() - angles.front()) / static_cast<float>(angles.size() - 1)
                   : 0.0f;
  }
  if (n > 1 && !(p.step > 0.0f)) {
    r.fail_data("_STEPSIZE", std::to_string(p.step) + " (not above 0)");
    return;
  }
  if (!Store_Points(p, d.y)) return;
  p.x_max = p.x_min + static_cast<float>(n - 1) * p.step;
  const bool cps = h.section == Section::cps || h.section == Section::angle_cps;
  for (int i = 0; i < n; ++i) {
    if (r.engine) {
      if (h.section == Section::angle_cps) p.y[i] *= h.step_time;
      p.sigma[i] = Variance_Floor(p.y[i]);
    } else {
      p.sigma[i] = cps ? Variance_Floor(std::fabs(p.y[i]) / h.step_time) : Count_Variance(p.y[i]);
    }
  }
  Fill_Constant_X(p, n);
  Set_Y_Limits(p);
  check_stated_positions(r, h, d);
}

}  // namespace

void Read_Pattern_Socabim(Line_Source& source, Diffraction_Pattern& p, const Read_Options& options,
                          Read_Info* info) {
  Init_Err_Pattern();
  const bool engine = options.rules == Pattern_Rules::engine;
  p.t_sample = p.t_setting = p.reserved = p.monitor = 0;
  // The engine keeps the control file's range when the header lacks it; the
  // library starts from nothing.
  Uxd_Header h;
  h.have_start = h.have_step = engine;
  if (!engine) {
    p.x_min = p.step = p.x_max = 0;
    p.n_points = 0;
    p.conversion = {};
    p.title.clear();
  }
  const Uxd_Read r{source, p, options, info, engine};
  std::string_view line;
  if (!read_header(r, h, line)) return;
  const bool cps = h.section == Section::cps || h.section == Section::angle_cps;
  if (cps && (!engine || h.section == Section::angle_cps) &&
      !(h.have_step_time && h.step_time > 0)) {
    r.fail_header("_STEPTIME",
                  h.have_step_time ? std::to_string(h.step_time) : "missing for counts per second");
    return;
  }
  Uxd_Layout layout;
  layout.angle = h.section == Section::angle_counts || h.section == Section::angle_cps;
  if (!find_first_data_line(r, h, line, layout)) return;
  Uxd_Data d;
  d.y.reserve(h.step_count > 0 ? static_cast<std::size_t>(std::min(h.step_count, 1 << 22)) : 4096);
  if (!read_data(r, layout, d)) return;
  store_pattern(r, h, layout, d);
}

}  // namespace orbelin::patterns
