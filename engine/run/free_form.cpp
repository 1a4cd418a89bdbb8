/*
 * Turns text into int or float targets by list-directed rules. One scanner cuts the text into
 * items, a converter checks and converts each item, and a shared loop stores the results target by
 * target. The numeric entry points differ in the converter they pass to that loop and in whether
 * they return its success flag or its count. The splitter into strings drives the scanner
 * directly, with no conversion.
 */
#include "engine/run/free_form.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

namespace engine::run {

namespace {

enum class Item { value, null, end };

// Walks the values of a list-directed record.
class List_Scanner {
 public:
  explicit List_Scanner(std::string_view text) : text_(text) {}

  // A value takes one following comma with it, so a comma met first marks an omitted value:
  // "1.5,,2" gives 1.5, null, 2. A slash is not consumed, so later calls return end again. The
  // token is written only for a value.
  Item next(std::string& token) {
    skip_blanks();
    if (pos_ >= text_.size() || text_[pos_] == '/') return Item::end;
    if (text_[pos_] == ',') {
      ++pos_;
      return Item::null;
    }
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !is_separator(text_[pos_]) && text_[pos_] != '/') ++pos_;
    token.assign(text_.substr(start, pos_ - start));
    skip_blanks();
    if (pos_ < text_.size() && text_[pos_] == ',') ++pos_;  // the value's separator
    return Item::value;
  }

 private:
  static bool is_separator(char c) { return c == ' ' || c == '\t' || c == ','; }
  void skip_blanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }
  std::string_view text_;
  std::size_t pos_ = 0;
};

bool to_int(const std::string& token, int& value) {
  std::size_t i = 0;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
  if (i == token.size()) return false;
  // strtoll would stop quietly at the first character that is no digit; this check makes "12.5"
  // fail instead of reading as 12.
  for (std::size_t j = i; j < token.size(); ++j)
    if (token[j] < '0' || token[j] > '9') return false;
  errno = 0;
  long long v = std::strtoll(token.c_str(), nullptr, 10);
  // On a 64-bit long long, 99999999999 converts without an error and is refused by the int bounds.
  if (errno != 0 || v < INT_MIN || v > INT_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

bool to_float(std::string token, float& value) {
  for (char& c : token)
    if (c == 'd' || c == 'D') c = 'e';
  // Only what a Fortran real may hold: sign, digits, one point, an exponent.
  bool digit = false;
  // strtod also accepts inf, nan and hexadecimal forms, so the characters are filtered first.
  // Their order is left to the end check below, which refuses "1.5.2".
  for (char c : token) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E') {
      return false;
    }
  }
  if (!digit) return false;
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(token.c_str(), &end);
  if (end == nullptr || *end != '\0' || errno == ERANGE || !std::isfinite(v)) return false;
  // The bound lies just under the largest float, about 3.4028e38, so the narrowing below cannot
  // overflow.
  if (std::fabs(v) > 3.4e38) return false;
  value = static_cast<float>(v);
  return true;
}

template <class T, class Convert>
int read_list(std::string_view text, std::span<T> values, Convert convert, bool& ok) {
  List_Scanner scanner(text);
  std::string token;
  int n = 0;
  ok = true;
  for (T& target : values) {
    Item item = scanner.next(token);
    // The scanner never passes a slash, so one found anywhere in the text is the one that stopped
    // it.
    if (item == Item::end) {
      // A "/" ends the list and leaves the rest; the end of the text fails.
      ok = text.find('/') != std::string_view::npos;
      return n;
    }
    if (item == Item::value) {
      T v{};
      if (!convert(token, v)) {
        ok = false;
        return n;
      }
      target = v;
    }
    // A null item counts too, though its target keeps its old value.
    ++n;
  }
  return n;
}

}  // namespace

bool Read_Free_Form(std::string_view text, std::span<int> values) {
  bool ok = false;
  read_list(text, values, to_int, ok);
  return ok;
}

bool Read_Free_Form(std::string_view text, std::span<float> values) {
  bool ok = false;
  read_list(text, values, to_float, ok);
  return ok;
}

bool Read_Free_Form(std::string_view text, int& value) {
  return Read_Free_Form(text, std::span<int>(&value, 1));
}

bool Read_Free_Form(std::string_view text, float& value) {
  return Read_Free_Form(text, std::span<float>(&value, 1));
}

// Null items are dropped, so positions are not kept: "a,,b" gives two items.
std::vector<std::string> Free_Form_Items(std::string_view text) {
  List_Scanner scanner(text);
  std::vector<std::string> items;
  std::string token;
  for (;;) {
    Item item = scanner.next(token);
    if (item == Item::end) return items;
    if (item == Item::value) items.push_back(token);
  }
}

int Read_Free_Form_Count(std::string_view text, std::span<float> values) {
  bool ok = false;
  return read_list(text, values, to_float, ok);
}

}  // namespace engine::run
