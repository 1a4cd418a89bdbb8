#include "engine/outputs/write_support.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace engine::outputs {

std::string Int_Fields(const std::vector<int>& values, int width) {
  std::string s;
  for (int v : values) s += orbelin::text::Write_I(v, width);
  return s;
}

namespace {

char* put_right(char* at, bool negative, const char* digits, std::size_t n, int width) {
  const std::size_t w = static_cast<std::size_t>(width);
  const std::size_t total = n + (negative ? 1 : 0);
  if (total > w) return std::fill_n(at, w, '*');
  at = std::fill_n(at, w - total, ' ');
  if (negative) *at++ = '-';
  return std::copy_n(digits, n, at);
}

}  // namespace

char* Put_F(char* at, double value, int width, int decimals) {
  if (width < 1) return at;
  if (char* e = detail::Put_Exact_F(at, value, width, decimals)) return e;
  const bool negative = value < 0;
  if (!std::isfinite(value) || decimals < 0 || decimals > 20 || std::fabs(value) >= 1e40) {
    const std::string t = orbelin::text::Write_F(value, width, decimals);
    return std::copy_n(t.data(), std::min(t.size(), static_cast<std::size_t>(width)), at);
  }
  char buf[72];
  const auto c = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(value), std::chars_format::fixed, decimals);
  auto n = static_cast<std::size_t>(c.ptr - buf);
  if (decimals == 0) buf[n++] = '.';
  const char* digits = buf;
  if (n + (negative ? 1 : 0) > static_cast<std::size_t>(width) && n > 1 && buf[0] == '0' && buf[1] == '.') {
    ++digits;
    --n;
  }
  return put_right(at, negative, digits, n, width);
}

char* Put_I(char* at, long long value, int width) { return detail::Put_Exact_I(at, value, width); }

char* Put_Value_Sigma_Text(char* at, float value, float sigma, std::size_t length) {
  const std::string t = orbelin::text::Value_Sigma_Text(value, sigma, length);
  const std::string_view trimmed = orbelin::text::Trim_Right(t);
  return std::copy_n(trimmed.data(), std::min(trimmed.size(), length), at);
}

void Append_F(std::string& line, double value, int width, int decimals) {
  if (width < 1) return;
  const std::size_t old = line.size();
  line.resize(old + static_cast<std::size_t>(width));
  line.resize(static_cast<std::size_t>(Put_F(line.data() + old, value, width, decimals) - line.data()));
}

void Append_I(std::string& line, long long value, int width) {
  if (width < 1) return;
  const std::size_t old = line.size();
  line.resize(old + static_cast<std::size_t>(width));
  line.resize(static_cast<std::size_t>(Put_I(line.data() + old, value, width) - line.data()));
}

void Write_Rows(std::ostream& out, int n, int per_line, const std::function<std::string(int)>& item) {
  if (n <= 0) {
    out << '\n';
    return;
  }
  for (int i = 1; i <= n; ++i) {
    out << item(i);
    if (i % per_line == 0 || i == n) out << '\n';
  }
}

}  // namespace engine::outputs
