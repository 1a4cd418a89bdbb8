/*
 * Writes fixed-width numbers and value(uncertainty) texts straight into the caller's characters,
 * with no terminating null, and returns the end of what was written. The integer arithmetic of the
 * header's detail functions is tried first; values it refuses go to to_chars or to the library's
 * own text. The Append functions lend the end of a string as that room and then cut it to the
 * returned end.
 */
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

// The sign counts towards the width: "12.5" negative in 6 columns gives " -12.5", in 4 columns
// four asterisks.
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
  // Taken from the value, not from its rounded digits: -0.04 with one decimal gives "-0.0".
  const bool negative = value < 0;
  // These limits also bound buf: at most 40 digits, a point and 20 decimals, 61 characters.
  if (!std::isfinite(value) || decimals < 0 || decimals > 20 || std::fabs(value) >= 1e40) {
    const std::string t = orbelin::text::Write_F(value, width, decimals);
    return std::copy_n(t.data(), std::min(t.size(), static_cast<std::size_t>(width)), at);
  }
  char buf[72];
  const auto c = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(value), std::chars_format::fixed, decimals);
  auto n = static_cast<std::size_t>(c.ptr - buf);
  // to_chars leaves out the point when there are no decimals, but the field has one: "12.".
  if (decimals == 0) buf[n++] = '.';
  const char* digits = buf;
  // The zero before the point is given up when the field is too short: 0.1 with one decimal in 2
  // columns is ".1".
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

char* Put_Value_Sigma_General(char* at, float value, float sigma, std::size_t length) {
  // The common case (a finite value, an uncertainty of at most 9 decimals)
  // as Value_Sigma_Text builds it: the uncertainty scaled by 10^nd up to at
  // least 2, a blank or the sign, the value's digits with nd decimals (no
  // point when nd is 0), and the rounded uncertainty in brackets when it
  // fits, "(*)" when not; cut to the length.
  static constexpr float Float_Powers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f};
  const float s = std::fabs(sigma);
  int nd = 0;
  float scaled = s;
  // For 8.4868 and 0.0003, nd stops at 4 with scaled near 3; r is 84868, whole is 1, and the text
  // is " 8.4868(3)". An uncertainty of zero runs to nd = 10 and goes to the library's text.
  while (scaled < 2.0f && nd < 10) {
    ++nd;
    // nd can reach 10, one past the end of the table.
    if (nd <= 9) scaled = s * Float_Powers[nd];
  }
  unsigned long long r = 0;
  if (!(s >= 1.0e-7f && nd <= 9 && scaled < 1.0e15f && detail::Exact_Scaled(static_cast<double>(value), nd, r)))
    return Put_Value_Sigma_Text(at, value, sigma, length);
  const int whole = r < detail::Integer_Powers[nd] ? 1 : detail::Digit_Count(r) - nd;
  // llround of a positive float: exact in double with the half added.
  auto u = static_cast<unsigned long long>(static_cast<double>(scaled) + 0.5);
  const std::size_t nv = 1 + static_cast<std::size_t>(whole + (nd > 0 ? 1 + nd : 0));
  const std::size_t nu = static_cast<std::size_t>(detail::Digit_Count(u));
  const bool fits = nv + 1 + nu + 1 <= length;
  const std::size_t n = nv + (fits ? nu + 2 : 3);
  // Used only when even the "(*)" form exceeds the length, at most 21 characters: 1234.5 with 0.3
  // in 8 characters becomes " 1234.5(".
  char t[48];
  char* const full = n <= length ? at : t;  // in place unless cut
  char* q = full + n;
  *--q = ')';
  if (fits) {
    q = detail::Digits_Back(q, u, static_cast<int>(nu));
  } else {
    *--q = '*';
  }
  *--q = '(';
  if (nd > 0) {
    // Digits_Back takes the decimals off r, so the whole part must be written after them.
    q = detail::Digits_Back(q, r, nd);
    *--q = '.';
  }
  q = detail::Digits_Back(q, r, whole);
  *--q = value < 0 ? '-' : ' ';
  if (full == at) return at + n;
  std::memcpy(at, t, length);
  return at + length;
}

void Append_F(std::string& line, double value, int width, int decimals) {
  if (width < 1) return;
  const std::size_t old = line.size();
  line.resize(old + static_cast<std::size_t>(width));
  // Put_F can return before the full width when the library's text is shorter; this drops the
  // unused characters.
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
    // One test for both cases, so a full last line gets no empty line after it: 5 items by 2 give
    // lines of 2, 2 and 1. per_line must not be zero.
    if (i % per_line == 0 || i == n) out << '\n';
  }
}

}  // namespace engine::outputs
