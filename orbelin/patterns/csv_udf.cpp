// Two diffractometer text exports: the CSV export (keyword header closed by
// "[Scan points]", one "x,y" line a point) and the UDF export
// (comma-terminated keyword lines closed by "RawScan", eight intensities a
// line).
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

// Values of a header field, free format.
template <class T>
bool values(std::string_view text, std::span<T> out) {
  int got = 0;
  return text::Read_List(text, out, got);
}

// The x and the intensity of a data line, "x,y" or "x y": exactly two
// numbers, so that a third field ("41.99,77,578.0") is not dropped unseen.
bool point_values(std::string_view line, std::array<float, 2>& xy) {
  std::size_t pos = 0;
  std::string_view item;
  for (float& v : xy)
    if (!text::Next_List_Item(line, pos, item) || !text::Parse_Real(item, v) || !std::isfinite(v))
      return false;
  return !text::Next_List_Item(line, pos, item);
}

// True when a line after line `number` reads as a point: a line that
// cannot be read before it stands among the points, not after them (a
// footer of text lines ends the data).
bool point_follows(const Line_Source& source, int number) {
  std::array<float, 2> xy{};
  for (int k = number + 1; k <= source.line_count(); ++k)
    if (point_values(source.line(k), xy)) return true;
  return false;
}

// The point lines after the column titles: x and y of every point; false
// on a fault, reported.  `n` is the stated count, `message` the reader's
// message of a file that ends too soon.
bool read_points(Line_Source& source, int n, const Read_Options& options, Read_Info* info,
                 std::string_view message, std::vector<float>& x, std::vector<float>& y) {
  const bool engine = options.rules == Pattern_Rules::engine;
  std::string_view line;
  x.reserve(Reserve_Hint(source, n));
  y.reserve(x.capacity());
  // Every point written is read, also beyond the stated count (a repeated
  // or an extra line would otherwise push the last point out unseen); the
  // angles must rise from point to point.  A line that cannot be read ends
  // the data when no point line follows it (blank lines, a footer): among
  // the points it is refused, so that the points after it are not dropped.
  for (int i = 0;; ++i) {
    const bool more = source.next(line);
    std::array<float, 2> xy{};
    const bool ok = more && point_values(line, xy);
    const std::string field = more ? "x and intensity of point " + std::to_string(i + 1)
                                   : "point " + std::to_string(i + 1);
    if (!ok && more && point_follows(source, source.line_number())) {
      Fail(
          " Error reading a profile CSV-DATA file: a point line that cannot be read, with points "
          "after it",
          source, source.line_number(), field, line);
      return false;
    }
    if (i >= n) {
      if (!ok) break;
      if (Too_Many(source, i + 1LL, options)) return false;
    } else if (!ok) {
      const std::string text = more ? std::string(line) : std::string("end of file");
      // With the engine's rules the data end here, after the points read.
      if (engine && i > 0) {
        if (info != nullptr) {
          info->first_unread_line = source.line_number();
          info->first_unread_field = field;
          info->first_unread_text = text;
        }
        break;
      }
      Fail(message, source, source.line_number(), field, text);
      return false;
    }
    if (!x.empty() && !(xy[0] > x.back())) {
      Fail(
          " Error reading a profile CSV-DATA file: the angle of a point is not above the one "
          "before",
          source, source.line_number(),
          "x of point " + std::to_string(i + 1) + ", not above that of line " +
              std::to_string(source.line_number() - 1),
          line);
      return false;
    }
    x.push_back(xy[0]);
    y.push_back(xy[1]);
  }
  return true;
}

// The header keeps the values the caller put in the record when the file
// does not give them (the engine's control-file values); the library starts
// from nothing.
void reset(Diffraction_Pattern& p) {
  p.title.clear();
  p.x_min = p.x_max = p.step = 0;
  p.n_points = 0;
  p.conversion = {};
}

}  // namespace

void Read_Pattern_CSV(Line_Source& source, Diffraction_Pattern& p, const Read_Options& options,
                      Read_Info* info) {
  Init_Err_Pattern();
  const bool engine = options.rules == Pattern_Rules::engine;
  const std::string_view message = engine ? " Error reading a profile CSV-DATA file: end of file!"
                                          : " Error reading a profile CSV-DATA file: end of file";
  p.constant_step = false;
  p.t_sample = p.t_setting = p.reserved = p.monitor = 0;
  bool have_range = engine, have_step = engine;
  if (!engine) reset(p);
  std::string_view line;
  for (;;) {
    if (!source.next(line)) {
      Fail(message, source, source.line_number(), "[Scan points]", "end of file");
      return;
    }
    if (info != nullptr) info->header.emplace_back(line);
    if (Starts_With(line, "[Scan points]")) break;
    struct Key {
      std::string_view key;
      int column;
      int what;
    };
    static constexpr Key keys[] = {
        {"Title 1", 8, 0},
        {"K-Alpha1 wavelength", 21, 1},
        {"K-Alpha2 wavelength", 21, 2},
        {"Ratio K-Alpha2/K-Alpha1", 25, 3},
        {"Data angle range", 18, 4},
        {"Scan step size", 16, 5},
        {"No. of points", 15, 6},
    };
    for (const auto& k : keys) {
      if (!Starts_With(line, k.key)) continue;
      const std::string_view value = line.size() >= static_cast<std::size_t>(k.column)
                                         ? line.substr(k.column - 1)
                                         : std::string_view();
      bool ok = true;
      switch (k.what) {
        case 0:
          Set_Text(p.title, value, Diffraction_Pattern::title_length);
          break;
        case 1:
          ok = values(value, std::span<float>(&p.conversion[0], 1));
          break;
        case 2:
          ok = values(value, std::span<float>(&p.conversion[1], 1));
          break;
        case 3:
          ok = values(value, std::span<float>(&p.conversion[2], 1));
          break;
        case 4: {
          std::array<float, 2> r{};
          ok = values(value, std::span<float>(r));
          if (ok) p.x_min = r[0], p.x_max = r[1], have_range = true;
          break;
        }
        case 5:
          ok = values(value, std::span<float>(&p.step, 1)), have_step = ok;
          break;
        default:
          ok = values(value, std::span<int>(&p.n_points, 1));
          break;
      }
      if (info != nullptr && engine) {
        Read_Info::Keyword_Line kl{std::string(k.key), ok, {}, {}, source.line_number()};
        if (k.what == 0) kl.text = p.title;
        if (k.what >= 1 && k.what <= 3)
          kl.values[0] = p.conversion[static_cast<std::size_t>(k.what - 1)];
        if (k.what == 4) kl.values = {p.x_min, p.x_max};
        if (k.what == 5) kl.values[0] = p.step;
        if (k.what == 6) kl.values[0] = static_cast<float>(p.n_points);
        if (!ok) kl.text = std::string(value);
        info->keywords.push_back(kl);
      }
      // The engine passes over a wavelength, ratio, step or count it cannot
      // read; a range it cannot read has no recovery.
      if (!ok && !(engine && k.what != 4)) {
        Fail(message, source, source.line_number(), std::string(k.key) + " value", value);
        return;
      }
      break;
    }
  }
  if (!source.next(line)) {
    Fail(message, source, source.line_number(), "column titles after [Scan points]", "end of file");
    return;
  }
  const int n = p.n_points;
  if (n <= 0) {
    Fail(" Error in (Csv)Intensity file, Number of points negative or zero!", source,
         source.line_number(), "No. of points", std::to_string(n));
    return;
  }
  if (Too_Many(source, n, options)) return;
  std::vector<float> x, y;
  if (!read_points(source, n, options, info, message, x, y)) return;
  if (info != nullptr) info->points_read = static_cast<int>(y.size());
  if (!Store_Points(p, y)) return;
  std::copy(x.begin(), x.end(), p.x.begin());
  for (int i = 0; i < p.n_points; ++i) p.sigma[i] = Count_Variance(p.y[i]);
  // A range the header does not give comes from the points.
  if (!have_range) {
    p.x_min = x.front();
    p.x_max = x.back();
  }
  const std::size_t read = x.size();
  if (!have_step) p.step = read > 1 ? (x.back() - x.front()) / static_cast<float>(read - 1) : 0.0f;
  Set_Y_Limits(p);
}

void Read_Pattern_UDF(Line_Source& source, Diffraction_Pattern& p, const Read_Options& options,
                      Read_Info* info) {
  Init_Err_Pattern();
  const bool engine = options.rules == Pattern_Rules::engine;
  const std::string_view message = engine ? " Error reading a profile UDF-DATA file: end of file!"
                                          : " Error reading a profile UDF-DATA file: end of file";
  p.constant_step = true;
  p.t_sample = p.t_setting = p.reserved = p.monitor = 0;
  bool have_range = engine, have_step = engine;
  if (!engine) reset(p);
  std::string_view line;
  bool first = true;
  for (;;) {
    if (!source.next(line)) {
      Fail(message, source, source.line_number(), "RawScan", "end of file");
      return;
    }
    if (info != nullptr) info->header.emplace_back(line);
    if (first && !engine) Set_Text(p.title, line, Diffraction_Pattern::title_length);
    first = false;
    if (Starts_With(line, "RawScan")) break;
    if (engine && info != nullptr && Starts_With(line, "SampleIdent,")) {
      const std::string_view ident = Columns(line, 13, 132);
      info->keywords.push_back(
          {"SampleIdent,", true, {}, std::string(ident), source.line_number()});
      continue;
    }
    struct Key {
      std::string_view key;
      int column;
      int what;
    };
    static constexpr Key keys[] = {
        {"LabdaAlpha1,", 23, 1},    {"LabdaAlpha2,", 23, 2},  {"RatioAlpha21,", 14, 3},
        {"DataAngleRange,", 16, 4}, {"ScanStepSize,", 14, 5},
    };
    for (const auto& k : keys) {
      if (!Starts_With(line, k.key)) continue;
      // The value runs to two characters before the last non-blank one.
      const std::string_view trimmed = line.substr(0, line.find_last_not_of(' ') + 1);
      const int last = static_cast<int>(trimmed.size()) - 2;
      const std::string_view value = Columns(line, k.column, last);
      bool ok = true;
      switch (k.what) {
        case 1:
          ok = values(value, std::span<float>(&p.conversion[0], 1));
          break;
        case 2:
          ok = values(value, std::span<float>(&p.conversion[1], 1));
          break;
        case 3:
          ok = values(value, std::span<float>(&p.conversion[2], 1));
          break;
        case 4: {
          const std::size_t comma = value.find(',');
          ok = comma != std::string_view::npos &&
               values(value.substr(0, comma), std::span<float>(&p.x_min, 1)) &&
               values(value.substr(comma + 1), std::span<float>(&p.x_max, 1));
          have_range = have_range || ok;
          break;
        }
        default:
          ok = values(value, std::span<float>(&p.step, 1)), have_step = have_step || ok;
          break;
      }
      if (info != nullptr && engine) {
        Read_Info::Keyword_Line kl{std::string(k.key), ok, {}, {}, source.line_number()};
        if (k.what <= 3) kl.values[0] = p.conversion[static_cast<std::size_t>(k.what - 1)];
        if (k.what == 4) kl.values = {p.x_min, p.x_max};
        if (k.what == 5) kl.values[0] = p.step;
        if (!ok) kl.text = std::string(value);
        info->keywords.push_back(kl);
      }
      // The engine passes over a value it cannot read.
      if (!ok && !engine) {
        Fail(message, source, source.line_number(), std::string(k.key) + " value", value);
        return;
      }
      break;
    }
  }
  // The number of points from the range and step, once both are known
  // (whatever order the keyword lines come in).
  if (!have_range || !have_step || !(p.step > 0.0f)) {
    Fail(message, source, source.line_number(), !have_range ? "DataAngleRange," : "ScanStepSize,",
         have_step && !(p.step > 0.0f) ? std::to_string(p.step) : "missing");
    return;
  }
  // A range wider than single precision holds would give infinite x.
  if (!Within_Range(static_cast<double>(p.x_max) - p.x_min, Single_Max, message, source,
                    source.line_number(), "DataAngleRange, (width)"))
    return;
  const int n = Clamp_Count((static_cast<double>(p.x_max) - p.x_min) / p.step + 1.2);
  p.n_points = n;
  if (n <= 0) {
    Fail(message, source, source.line_number(), "number of points", std::to_string(n));
    return;
  }
  if (Too_Many(source, n, options)) return;
  static const Column_Layout eight = Layout("(7(F8.0,1X),F8.0)");
  std::vector<float> y;
  if (!Read_Fixed_Count(source, eight, n, y, message, "intensity")) return;
  if (!Store_Points(p, y)) return;
  for (int i = 0; i < n; ++i) p.sigma[i] = Count_Variance(p.y[i]);
  Fill_Constant_X(p, n);
  Set_Y_Limits(p);
}

}  // namespace orbelin::patterns
