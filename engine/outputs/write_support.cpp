#include "engine/outputs/write_support.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "orbelin/text/edit_descriptors.h"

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

namespace {

constexpr double Powers_Of_Ten[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// The digits of |value| with d decimals for a value of single precision and
// at most 9 decimals: |value| 10^d (24 bits times at most 21 bits of 5^d)
// is then a double exactly, and rounding it to the nearest integer, ties to
// even, gives the correctly rounded text that printf gives.  0 for any other
// value.
std::size_t exact_fixed_digits(double value, int d, char* buf) {
  if (d < 0 || d > 9) return 0;
  const double a = std::fabs(value);
  const double p = a * Powers_Of_Ten[d];
  if (!(p < 9.0e15) || static_cast<double>(static_cast<float>(a)) != a) return 0;
  auto r = static_cast<unsigned long long>(std::nearbyint(p));
  // The digits, lowest first, two at a time.
  static constexpr char pairs[] =
      "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
      "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";
  char tmp[24];
  std::size_t n = 0;
  while (r >= 100) {
    const auto q = static_cast<std::size_t>(r % 100) * 2;
    r /= 100;
    tmp[n++] = pairs[q + 1];
    tmp[n++] = pairs[q];
  }
  if (r >= 10) {
    const auto q = static_cast<std::size_t>(r) * 2;
    tmp[n++] = pairs[q + 1];
    tmp[n++] = pairs[q];
  } else {
    tmp[n++] = static_cast<char>('0' + r);
  }
  // At least one digit before the point.
  while (n < static_cast<std::size_t>(d) + 1) tmp[n++] = '0';
  std::size_t k = 0;
  for (std::size_t i = n; i-- > 0;) {
    buf[k++] = tmp[i];
    if (i == static_cast<std::size_t>(d) && d > 0) buf[k++] = '.';
  }
  return k;
}

}  // namespace

char* Put_F(char* at, double value, int width, int decimals) {
  if (width < 1) return at;
  char buf[72];
  std::size_t n = std::isfinite(value) ? exact_fixed_digits(value, decimals, buf) : 0;
  if (n == 0) {
    if (!std::isfinite(value) || decimals < 0 || decimals > 20 || std::fabs(value) >= 1e40) {
      const std::string t = orbelin::text::Write_F(value, width, decimals);
      return std::copy_n(t.data(), std::min(t.size(), static_cast<std::size_t>(width)), at);
    }
    const auto r = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(value), std::chars_format::fixed, decimals);
    n = static_cast<std::size_t>(r.ptr - buf);
  }
  if (decimals == 0) buf[n++] = '.';
  const char* digits = buf;
  const bool negative = value < 0;
  // The optional leading zero goes first when the field is short.
  if (n + (negative ? 1 : 0) > static_cast<std::size_t>(width) && n > 1 && buf[0] == '0' && buf[1] == '.') {
    ++digits;
    --n;
  }
  return put_right(at, negative, digits, n, width);
}

char* Put_I(char* at, long long value, int width) {
  if (width < 1) return at;
  char buf[24];
  const unsigned long long mag = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                           : static_cast<unsigned long long>(value);
  const auto r = std::to_chars(buf, buf + sizeof buf, mag);
  return put_right(at, value < 0, buf, static_cast<std::size_t>(r.ptr - buf), width);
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
