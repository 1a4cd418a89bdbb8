#include "orbelin/patterns/reader_support.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace orbelin::patterns::detail {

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
  if (numbered) field += " " + std::to_string(first_number + fault.index);
  Fail(message, source, fault.line, field, Fault_Text(fault));
}

std::string Fault_Text(const Read_Fault& fault) {
  if (fault.kind == Read_Fault::end_of_file) return "end of file";
  if (fault.kind == Read_Fault::end_of_line) return "end of the line";
  return fault.text;
}

std::string_view Trim_Left(std::string_view text) {
  std::size_t a = 0;
  while (a < text.size() && (text[a] == ' ' || text[a] == '\t')) ++a;
  return text.substr(a);
}

std::string_view Trim(std::string_view text) {
  text = Trim_Left(text);
  std::size_t b = text.size();
  while (b > 0 && (text[b - 1] == ' ' || text[b - 1] == '\t')) --b;
  return text.substr(0, b);
}

bool Starts_With(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool Is_Blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

std::string_view Columns(std::string_view line, int first, int last) {
  const auto a = static_cast<std::size_t>(std::max(first, 1) - 1);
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
  for (int i = 0; i < n; ++i) pattern.x[i] = pattern.x_min + static_cast<float>(i) * pattern.step;
}

bool Store_Points(Diffraction_Pattern& pattern, std::span<const float> y) {
  Allocate_Diffraction_Pattern(pattern, static_cast<int>(std::min<std::size_t>(y.size(), INT_MAX)));
  if (Pattern_Error.flag) return false;
  std::copy(y.begin(), y.end(), pattern.y.begin());
  return true;
}

std::size_t Reserve_Hint(const Line_Source& source, long long count) {
  if (count <= 0) return 0;
  return static_cast<std::size_t>(
      std::min<long long>(count, static_cast<long long>(source.remaining_bytes()) + 1));
}

int Clamp_Count(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace orbelin::patterns::detail
