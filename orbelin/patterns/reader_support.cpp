/*
 * Gives the pattern readers their common steps: opening a file, reading counted runs of numbers,
 * checking ranges, filling the pattern record and reporting faults. Failures while reading lines
 * go through Fail, which fills the shared Pattern_Error and Pattern_Error_Where; the bool result
 * then only tells the caller to stop. The counted readers take values from a Line_Source, pass
 * them through Within_Range and append them to vectors, which Store_Points can then copy into a
 * record it has allocated. A failed read leaves the values accepted before the fault in those
 * vectors.
 */
#include "orbelin/patterns/reader_support.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "orbelin/text/list_input.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::patterns::detail {

// Copies the field and text, so callers may pass views of temporaries or of the current line. The
// text is cut to 132 characters, which keeps a whole damaged line from flooding the report.
void Fail(std::string_view message, const Line_Source& source, int line, std::string_view field,
          std::string_view text) {
  Pattern_Error.set(message);
  Pattern_Error_Where.file = source.file_name();
  Pattern_Error_Where.line = line;
  Pattern_Error_Where.field = std::string(field);
  Pattern_Error_Where.text = std::string(text.substr(0, 132));
}

void Fail_Read(std::string_view message, const Line_Source& source, const Read_Fault& fault,
               std::string_view what, int first_number, bool numbered) {
  std::string field(what);
  // fault.index is 0-based: with first_number 1, index 4 of "intensity" is reported as "intensity
  // 5".
  if (numbered) field += " " + std::to_string(first_number + fault.index);
  Fail(message, source, fault.line, field, Fault_Text(fault));
}

std::string Fault_Text(const Read_Fault& fault) {
  if (fault.kind == Read_Fault::end_of_file) return "end of file";
  if (fault.kind == Read_Fault::end_of_line) return "end of the line";
  return fault.text;
}

// A text shorter than the prefix compares unequal, because substr stops at the end of the text.
bool Starts_With(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// An empty text counts as blank; a carriage return does not.
bool Is_Blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

std::string_view Columns(std::string_view line, int first, int last) {
  const auto a = static_cast<std::size_t>(std::max(first, 1) - 1);
  // This test must come before substr, which throws when the start lies past the end. Columns 3 to
  // 5 give offset 2 and length 3; a line of 4 characters yields just its last two.
  if (a >= line.size() || last < first) return {};
  return line.substr(a, static_cast<std::size_t>(last - first + 1));
}

std::string_view After(std::string_view text, std::string_view key) {
  const std::size_t k = text.find(key);
  if (k == std::string_view::npos) return {};
  return text.substr(k + key.size());
}

void Fill_Constant_X(Diffraction_Pattern& pattern, int n) {
  n = std::min<int>(n, static_cast<int>(pattern.x.size()));
  // Each x is computed from x_min rather than by adding step to the previous one, so rounding
  // errors do not build up along the pattern.
  for (int i = 0; i < n; ++i) pattern.x[i] = pattern.x_min + static_cast<float>(i) * pattern.step;
}

bool States_Y_Times_Bin_Width(std::string_view line) {
  return text::Lower_Case(line).find("y multiplied by the bin width") != std::string::npos;
}

// Works in place. For x = 1, 3, 7 the widths are 2, 4, 4, so a first point with y 8 and variance 8
// becomes 4 and 2 before the floor. When an index is returned, the points before it are already
// divided, so the same spans must not be passed in again.
int Divide_By_Bin_Widths(std::span<const double> x, std::span<float> y, std::span<float> variance) {
  const std::size_t n = x.size();
  for (std::size_t i = 0; i < n; ++i) {
    const double w = i + 1 < n ? x[i + 1] - x[i] : x[i] - x[i - 1];
    const double v = y[i] / w, s = variance[i] / (w * w);
    // The condition is negated so that NaN, as from 0 counts over a width of 0, fails too.
    if (!(std::fabs(v) <= Single_Max && s <= Single_Max)) return static_cast<int>(i);
    y[i] = static_cast<float>(v);
    variance[i] = variance[i] > 0.0f ? Variance_Floor(static_cast<float>(s)) : 0.0f;
  }
  return -1;
}

void Bin_Width_Range(std::span<const double> x, double& narrowest, double& widest) {
  narrowest = widest = 0.0;
  // The last point's bin is as wide as the one before it.
  for (std::size_t i = 0; i + 1 < x.size(); ++i) {
    const double w = x[i + 1] - x[i];
    // The first width seeds both results; comparing with the initial 0 would hold narrowest at 0.
    narrowest = i == 0 ? w : std::min(narrowest, w);
    widest = i == 0 ? w : std::max(widest, w);
  }
}

bool Store_Points(Diffraction_Pattern& pattern, std::span<const float> y) {
  Allocate_Diffraction_Pattern(pattern, static_cast<int>(std::min<std::size_t>(y.size(), INT_MAX)));
  // The copy needs the space allocated above, so a failed allocation has to return first.
  if (Pattern_Error.flag) return false;
  std::copy(y.begin(), y.end(), pattern.y.begin());
  return true;
}

std::size_t Reserve_Hint(const Line_Source& source, long long count) {
  // A negative count must stop here, since the cast to an unsigned size would turn it into a huge
  // one.
  if (count <= 0) return 0;
  return static_cast<std::size_t>(
      std::min<long long>(count, static_cast<long long>(source.remaining_bytes()) + 1));
}

int Clamp_Count(double value) {
  // NaN compares false with both bounds and would reach the cast, which is undefined for it.
  // Values in range are truncated toward zero, 2.9 to 2, so any rounding must already be in the
  // expression passed in.
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

Column_Layout Layout(std::string_view format) {
  Column_Layout l;
  l.parse(format);
  return l;
}

bool Too_Many(const Line_Source& source, long long n, const Read_Options& options) {
  // A limit of 0 or less means no limit, and a count equal to the limit is accepted.
  if (options.max_points <= 0 || n <= options.max_points) return false;
  Fail(" Too many points ", source, source.line_number(), "points",
       std::to_string(n) + " points, at most " + std::to_string(options.max_points));
  return true;
}

bool Keyword_Temperature(std::string_view line, std::string_view key, Diffraction_Pattern& p,
                         Read_Info* info) {
  const std::size_t k = line.find(key);
  if (k == std::string_view::npos) return false;
  float t = 0;
  int got = 0;
  p.t_sample =
      text::Read_List(line.substr(k + key.size()), std::span<float>(&t, 1), got) ? t : 0.0f;
  // Records that the key was found, even when t_sample fell back to 0.
  if (info != nullptr) info->temperature_read = true;
  return true;
}

bool Written_As_Number(std::string_view item) {
  if (item.empty()) return false;
  const char c = item[0];
  if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.') return true;
  std::string word;
  // Only the first three letters are compared, so "Infinity" matches as well. The cast to unsigned
  // char is needed because tolower is undefined for negative char values.
  for (char ch : item.substr(0, 3))
    word += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return word == "nan" || word == "inf";
}

bool Within_Range(double value, double limit, std::string_view message, const Line_Source& source,
                  int line, std::string_view field) {
  // NaN fails this comparison and is therefore reported like a value that is too large.
  if (std::fabs(value) <= limit) return true;
  char text[64];
  std::snprintf(text, sizeof text, "%g (beyond %g)", value, limit);
  Fail(message, source, line, field, text);
  return false;
}

namespace {

// The numbers of `text` from its start up to the first item that is not
// one; false when such an item ends them.
bool count_numbers(std::string_view text, long long& count) {
  std::size_t pos = 0;
  std::string_view item;
  float v = 0;
  while (text::Next_List_Item(text, pos, item)) {
    if (!text::Parse_Real(item, v)) return false;
    // Adds to the caller's count without resetting it, which lets count_surplus total several
    // lines.
    ++count;
  }
  return true;
}

void count_surplus(const Line_Source& source, std::string_view rest, Free_Surplus& surplus) {
  surplus = {};
  int line = source.line_number();
  long long before = 0;
  bool more = count_numbers(rest, surplus.count);
  if (surplus.count > 0) surplus.line = line;
  for (++line; more && line <= source.line_count(); ++line) {
    before = surplus.count;
    more = count_numbers(source.line(line), surplus.count);
    if (surplus.line == 0 && surplus.count > before) surplus.line = line;
  }
}

}  // namespace

bool Read_Free_Count(Line_Source& source, long long n, std::vector<float>& out,
                     std::string_view message, std::string_view what, double limit, bool exact,
                     Free_Surplus* surplus) {
  out.clear();
  out.reserve(Reserve_Hint(source, n));
  Free_Value_Reader reader(source);
  Read_Fault fault;
  float v = 0;
  // The size is compared as a signed number: a negative n then reads nothing instead of wrapping
  // to a huge count.
  while (static_cast<long long>(out.size()) < n) {
    if (!reader.next(v, fault)) {
      Fail_Read(message, source, fault, what);
      return false;
    }
    if (!Within_Range(v, limit, message, source, source.line_number(),
                      std::string(what) + " " + std::to_string(out.size() + 1)))
      return false;
    out.push_back(v);
  }
  std::size_t pos = 0;
  std::string_view item;
  const std::string_view rest = reader.rest();
  float extra = 0;
  // Only a number is refused here; a word after the last value passes.
  if (exact && n > 0 && text::Next_List_Item(rest, pos, item) && text::Parse_Real(item, extra)) {
    Fail(
        message, source, source.line_number(), std::string(what) + " " + std::to_string(n + 1),
        std::string(item) + " (more values on the line than the " + std::to_string(n) + " points)");
    return false;
  }
  if (surplus != nullptr) count_surplus(source, rest, *surplus);
  return true;
}

bool Read_Fixed_Count(Line_Source& source, const Column_Layout& columns, long long n,
                      std::vector<float>& out, std::string_view message, std::string_view what,
                      double limit) {
  out.clear();
  out.reserve(Reserve_Hint(source, n));
  const std::size_t per_line = columns.fields.size();
  std::vector<double> v(per_line);
  Read_Fault fault;
  while (static_cast<long long>(out.size()) < n) {
    // The last line may be partly used: 25 values at 10 a line are taken as 10, 10 and 5. The
    // layout needs at least one field, or out would never grow.
    const auto take = static_cast<std::size_t>(std::min<long long>(
        static_cast<long long>(per_line), n - static_cast<long long>(out.size())));
    if (!Read_Column_Values(source, columns, std::span<double>(v.data(), take), fault)) {
      // Turns the index within this read into one within the whole series: index 2 after 20 values
      // is reported as number 23.
      fault.index += static_cast<int>(out.size());
      Fail_Read(message, source, fault, what);
      return false;
    }
    for (std::size_t k = 0; k < take; ++k) {
      // Checked while still double, because converting a value beyond the float range is
      // undefined.
      if (!Within_Range(v[k], limit, message, source, source.line_number(),
                        std::string(what) + " " + std::to_string(out.size() + 1)))
        return false;
      out.push_back(static_cast<float>(v[k]));
    }
  }
  return true;
}

void Fail_Pair(std::string_view message, const Line_Source& source, const Read_Fault& fault,
               long long done) {
  const bool eof = fault.kind == Read_Fault::end_of_file;
  // Two values make a point: with 20 points done, index 5 is the intensity of point 20 + 2 + 1 =
  // 23. At the end of the file the point is named as a whole.
  const long long point = done + fault.index / 2 + 1;
  Fail(message, source, fault.line,
       (eof                    ? "point "
        : fault.index % 2 == 0 ? "contributions of point "
                               : "intensity ") +
           std::to_string(point),
       Fault_Text(fault));
}

bool Read_Pairs(Line_Source& source, const Column_Layout& pairs, long long n, std::vector<float>& y,
                std::vector<int>& counters, std::string_view message) {
  y.clear();
  counters.clear();
  y.reserve(Reserve_Hint(source, n));
  counters.reserve(y.capacity());
  const std::size_t per_line = pairs.fields.size() / 2;
  std::vector<double> v(2 * per_line);
  Read_Fault fault;
  while (static_cast<long long>(y.size()) < n) {
    const auto take = static_cast<std::size_t>(std::min<long long>(
        static_cast<long long>(per_line), n - static_cast<long long>(y.size())));
    if (!Read_Column_Values(source, pairs, std::span<double>(v.data(), 2 * take), fault)) {
      Fail_Pair(message, source, fault, static_cast<long long>(y.size()));
      return false;
    }
    for (std::size_t k = 0; k < take; ++k) {
      if (!Within_Range(v[2 * k + 1], Single_Max, message, source, source.line_number(),
                        "intensity " + std::to_string(y.size() + 1)))
        return false;
      // Truncation comes before the test, so 0.5 contributions become 0 and then 1. Both vectors
      // grow together after the range check, which keeps them aligned by index.
      const int c = static_cast<int>(v[2 * k]);
      counters.push_back(c <= 0 ? 1 : c);
      y.push_back(static_cast<float>(v[2 * k + 1]));
    }
  }
  return true;
}

bool Open_Pattern_File(std::string_view file_name, std::string_view open_message,
                       Line_Source& source, std::string& name) {
  name = std::string(text::Trim_Right(file_name));
  std::error_code ec;
  // The error_code overload does not throw; a failed query returns false and is reported as a file
  // that doesn't exist.
  if (!std::filesystem::exists(name, ec)) {
    Pattern_Error.set(" The file " + name + " doesn't exist");
    Pattern_Error_Where.file = name;
    return false;
  }
  // The folder test precedes load because some platforms let a folder be opened like a file.
  if (std::filesystem::is_directory(name, ec) || !source.load(name)) {
    Pattern_Error.set(std::string(open_message) + name);
    Pattern_Error_Where.file = name;
    return false;
  }
  return true;
}

}  // namespace orbelin::patterns::detail
