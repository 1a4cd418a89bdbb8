/*
 * Cuts a line of text into items separated by blanks, tabs or a comma and converts them to float,
 * double or int. Next_List_Item moves a position through the text, and the list readers hand each
 * item to Parse_Real or Parse_Integer until the caller's span is full. A parser writes its target
 * only on success, so after a failure the first count values are converted and the rest are as the
 * caller left them. Read_List works on one text, while Read_List_Records keeps taking lines from a
 * stream.
 */
#include "orbelin/text/list_input.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace orbelin::text {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Checks the shape of a Fortran real and writes it, as from_chars reads it,
// into buf ("+" dropped, D and Q turned to e, the letter added before a bare
// exponent sign).  False for anything that is not a real.
bool normalise_real(std::string_view s, char* buf, std::size_t room, std::size_t& length) {
  std::size_t k = 0, out = 0;
  auto put = [&](char c) {
    if (out == room) return false;
    buf[out++] = c;
    return true;
  };
  if (k < s.size() && (s[k] == '+' || s[k] == '-')) {
    if (s[k] == '-' && !put('-')) return false;
    ++k;
  }
  bool digits = false;
  while (k < s.size() && is_digit(s[k])) {
    if (!put(s[k++])) return false;
    digits = true;
  }
  if (k < s.size() && s[k] == '.') {
    if (!put(s[k++])) return false;
    while (k < s.size() && is_digit(s[k])) {
      if (!put(s[k++])) return false;
      digits = true;
    }
  }
  // Digits on either side of the point are enough: "5." and ".5" pass, "." and "-" do not.
  if (!digits) return false;
  if (k < s.size()) {
    char c = s[k];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q') {
      ++k;
    } else if (c != '+' && c != '-') {
      return false;
    }
    // A bare sign has not been consumed yet, so it is copied after this letter: "1.5-2" becomes
    // "1.5e-2", and "1.5D3" becomes "1.5e3".
    if (!put('e')) return false;
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) {
      if (!put(s[k++])) return false;
    }
    bool exponent_digits = false;
    while (k < s.size() && is_digit(s[k])) {
      if (!put(s[k++])) return false;
      exponent_digits = true;
    }
    if (!exponent_digits) return false;
  }
  if (k != s.size()) return false;
  length = out;
  return true;
}

// A value that from_chars finds out of range: an underflow reads as the
// nearest representable value (a denormal or 0), an overflow is refused.
template <class T>
bool out_of_range(const char* buf, T& value) {
  const double d = std::strtod(buf, nullptr);
  // For float, "1e39" is finite as a double but above the float maximum and is refused, while
  // "1e-50" is narrowed to 0.
  if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max()))
    return false;
  value = static_cast<T>(d);
  return true;
}

template <class T>
bool parse_real(std::string_view item, T& value) {
  if (item.empty()) return false;
  // Fast path: a plain number that from_chars takes as it stands.
  const char c0 = item[0];
  if (is_digit(c0) || c0 == '-' || c0 == '.') {
    T v;
    auto [ptr, ec] = std::from_chars(item.data(), item.data() + item.size(), v);
    // A partial match or a range error falls through to the slower path: "1.5D3" stops at the D
    // and is parsed again after normalising.
    if (ec == std::errc() && ptr == item.data() + item.size()) {
      // from_chars also takes "-inf" and "-nan"; a real begins with a digit
      // or a point after its sign.
      const char c1 = c0 == '-' && item.size() > 1 ? item[1] : c0;
      if (!(is_digit(c1) || c1 == '.') || !std::isfinite(v)) return false;
      value = v;
      return true;
    }
  }
  char buf[128];
  std::size_t n = 0;
  // One byte is held back for the terminating zero that strtod needs; a longer normalised text is
  // refused, not cut.
  if (!normalise_real(item, buf, sizeof buf - 1, n)) return false;
  buf[n] = 0;
  T v;
  auto [ptr, ec] = std::from_chars(buf, buf + n, v);
  if (ec == std::errc::result_out_of_range && ptr == buf + n) return out_of_range(buf, value);
  if (ec != std::errc() || ptr != buf + n || !std::isfinite(v)) return false;
  value = v;
  return true;
}

}  // namespace

bool Parse_Real(std::string_view item, float& value) { return parse_real(item, value); }
bool Parse_Real(std::string_view item, double& value) { return parse_real(item, value); }

bool Parse_Integer(std::string_view item, int& value) {
  std::size_t k = 0;
  bool negative = false;
  if (k < item.size() && (item[k] == '+' || item[k] == '-')) negative = item[k++] == '-';
  if (k == item.size()) return false;
  long long v = 0;
  for (; k < item.size(); ++k) {
    if (!is_digit(item[k])) return false;
    v = v * 10 + (item[k] - '0');
    // Testing after every digit keeps v far from overflow. The bound is one above INT_MAX so that
    // -2147483648 gets through; the same digits without a minus fail the range test below.
    if (v > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (negative) v = -v;
  if (v < INT_MIN || v > INT_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

// Blanks around a comma belong to that one separator, so "1 , 2" gives two items. In "1,,2" the
// middle item is empty yet returned with true, and the parsers refuse it. A comma at the end adds
// no item.
bool Next_List_Item(std::string_view text, std::size_t& pos, std::string_view& item) {
  while (pos < text.size() && is_blank(text[pos])) ++pos;
  if (pos >= text.size()) {
    pos = text.size();
    item = {};
    return false;
  }
  const std::size_t start = pos;
  while (pos < text.size() && !is_blank(text[pos]) && text[pos] != ',') ++pos;
  item = text.substr(start, pos - start);
  while (pos < text.size() && is_blank(text[pos])) ++pos;
  if (pos < text.size() && text[pos] == ',') ++pos;
  return true;
}

namespace {

template <class T, class Parse>
bool read_list(std::string_view text, std::span<T> values, int& count, std::string_view* bad,
               Parse parse) {
  count = 0;
  std::size_t pos = 0;
  std::string_view item;
  for (T& v : values) {
    if (!Next_List_Item(text, pos, item) || !parse(item, v)) {
      // The view points into the caller's text and is empty when the text ran out. On success bad
      // is not touched.
      if (bad != nullptr) *bad = item;
      return false;
    }
    ++count;
  }
  return true;
}

}  // namespace

bool Read_List(std::string_view text, std::span<float> values, int& count, std::string_view* bad) {
  return read_list(text, values, count, bad,
                   [](std::string_view s, float& v) { return Parse_Real(s, v); });
}

bool Read_List(std::string_view text, std::span<int> values, int& count, std::string_view* bad) {
  return read_list(text, values, count, bad,
                   [](std::string_view s, int& v) { return Parse_Integer(s, v); });
}

bool Read_List_Records(std::istream& in, std::span<float> values, int& count, std::string* last,
                       int* lines) {
  count = 0;
  std::string line;
  while (static_cast<std::size_t>(count) < values.size()) {
    if (!std::getline(in, line)) return false;
    if (lines != nullptr) ++*lines;
    // Without this, the last item of a CRLF line would keep the carriage return and be refused.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (last != nullptr) *last = line;
    std::size_t pos = 0;
    std::string_view item;
    // Count is tested first, so items beyond the last value wanted are dropped with their line.
    while (static_cast<std::size_t>(count) < values.size() && Next_List_Item(line, pos, item)) {
      if (!Parse_Real(item, values[static_cast<std::size_t>(count)])) return false;
      ++count;
    }
  }
  return true;
}

int Count_Items(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size() && text[first] == ' ') ++first;
  std::size_t last = text.size();
  while (last > first && text[last - 1] == ' ') --last;
  int n = 1;
  // An item starts where a non-space follows a space; tabs and commas do not separate here, so "1
  // 2,3" counts 2.
  for (std::size_t j = first + 1; j < last; ++j)
    if (text[j] != ' ' && text[j - 1] == ' ') ++n;
  return n;
}

}  // namespace orbelin::text
