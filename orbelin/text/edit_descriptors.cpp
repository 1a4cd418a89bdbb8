/*
 * Turns Fortran-style format texts into edit items and uses them to write values as text or to
 * read fields from a record. A recursive parser builds the items, flatten expands repeats and
 * groups into a plain list, and the writer and the reader walk that list with a column position
 * and the index of the next value. Single fields are made by the Write_ functions, which fill a
 * field too narrow with stars. Errors in a format, a value's type or a read field go to the shared
 * Edit_Error. Writing keeps parsed formats per thread, while reading parses at each call.
 */
#include "orbelin/text/edit_descriptors.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <unordered_map>

namespace orbelin::text {

// Nothing else here clears the error, so a caller that judges Write_Formatted by it, as the
// returned text alone does not tell, must call this first.
void Init_Err_Edit() { Edit_Error.clear(); }

namespace {

std::string stars(int width) { return std::string(width > 0 ? width : 0, '*'); }

std::string right_adjust(const std::string& s, int width) {
  if (static_cast<int>(s.size()) > width) return stars(width);
  return std::string(width - s.size(), ' ') + s;
}

// Infinity and NaN, as the Fortran run time writes them in a numeric field.
std::string special_value(double value, int width) {
  if (std::isnan(value)) return width >= 3 ? right_adjust("NaN", width) : stars(width);
  // -Infinity needs 9 columns; in 8 it becomes "    -Inf", and in 3 it becomes stars, where a
  // positive one still fits as "Inf".
  std::string sign = value < 0 ? "-" : "";
  if (width >= static_cast<int>(sign.size()) + 8) return right_adjust(sign + "Infinity", width);
  if (width >= static_cast<int>(sign.size()) + 3) return right_adjust(sign + "Inf", width);
  return stars(width);
}

// ---------------------------------------------------------------- parsing --

struct Parser {
  std::string_view s;
  // Next unread character, shared by all methods; even peek moves it, past blanks.
  std::size_t i = 0;

  void skip_blanks() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  }
  // False means either no number or one above 100000, and n is then unchanged. Callers for whom
  // the number is optional still refuse the large one: its last digits stay unread and fail as an
  // unknown descriptor or an unexpected character.
  bool number(int& n) {
    skip_blanks();
    if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    long long v = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
      v = v * 10 + (s[i] - '0');
      if (v > 100000) return false;  // no field is that wide
      ++i;
    }
    n = static_cast<int>(v);
    return true;
  }
  char peek() {
    skip_blanks();
    return i < s.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(s[i]))) : '\0';
  }
  bool fail(const std::string& why) {
    Edit_Error.set("Format error: " + why + " in \"" + std::string(s.substr(0, 100)) + "\"");
    return false;
  }

  // Items up to the closing parenthesis of the current group.
  bool items(std::vector<Edit_Item>& out, int depth) {
    // An empty group "()" is accepted and gives no items.
    if (peek() == ')') {
      ++i;
      return true;
    }
    for (;;) {
      // A slash needs no commas around it: "(I3/I3)" and "(I3,/,I3)" give the same three items.
      if (peek() == '/') {
        ++i;
        Edit_Item slash;
        slash.code = '/';
        out.push_back(slash);
        if (peek() == ',') ++i;
        continue;
      }
      if (peek() == ')') {
        ++i;
        return true;
      }
      Edit_Item item;
      if (!one_item(item, depth)) return false;
      out.push_back(std::move(item));
      // A '/' is left unread for the next round, which turns it into an item.
      char c = peek();
      if (c == ',') {
        ++i;
      } else if (c == ')') {
        ++i;
        return true;
      } else if (c != '/') {
        return fail(c == '\0' ? "missing \")\"" : "unexpected character");
      }
    }
  }

  bool one_item(Edit_Item& item, int depth) {
    int repeat = -1;
    bool has_repeat = number(repeat);
    // "0X" and "0I3" are refused, so a repeat read from a format is at least 1.
    if (has_repeat && repeat < 1) return fail("zero repeat count");
    char c = peek();
    if (c == '\0') return fail("missing item");
    ++i;
    item.repeat = has_repeat ? repeat : 1;
    switch (c) {
      case '(':
        // Bounds the recursion of items and one_item, and with it that of flatten.
        if (depth > 8) return fail("groups nested too deeply");
        item.code = '(';
        return items(item.group, depth + 1);
      case '\'':
      case '"': {
        if (has_repeat) return fail("repeat count before a literal");
        item.code = '\'';
        // Characters are taken directly, not through peek, so blanks and case are kept. A doubled
        // quote stands for one: 'it''s' gives it's.
        for (;;) {
          if (i >= s.size()) return fail("unclosed literal");
          if (s[i] == c) {
            if (i + 1 < s.size() && s[i + 1] == c) {
              item.literal += c;
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          item.literal += s[i++];
        }
        return true;
      }
      case 'X':
        // "3X" becomes one item of width 3 instead of three items; a bare X moves one column.
        item.code = 'X';
        item.width = item.repeat;
        item.repeat = 1;
        return true;
      case 'T': {
        char n = peek();
        // TR is the same move as X, and TL gets the code L.
        if (n == 'R' || n == 'L') ++i;
        item.code = n == 'R' ? 'X' : n == 'L' ? 'L' : 'T';
        if (has_repeat) return fail("repeat count before a tab");
        if (!number(item.width)) return fail("tab without a column count");
        if (item.code == 'T' && item.width < 1) return fail("tab to column 0");
        return true;
      }
      case 'I':
        item.code = 'I';
        if (!number(item.width) || item.width < 1) return fail("I without a width");
        if (peek() == '.') {
          ++i;
          if (!number(item.digits)) return fail("I with an incomplete minimum");
        }
        return true;
      case 'F':
      case 'E':
      case 'G':
      case 'D':
        // D is handled as E from here on, so it is also written with the letter E.
        item.code = c == 'D' ? 'E' : c;
        if (!number(item.width) || item.width < 1) return fail(std::string(1, c) + " without a width");
        if (peek() != '.') return fail(std::string(1, c) + " without decimals");
        ++i;
        if (!number(item.digits)) return fail(std::string(1, c) + " without decimals");
        if (item.code != 'F' && peek() == 'E') {
          ++i;
          if (!number(item.exponent) || item.exponent < 1) return fail("incomplete exponent width");
        }
        return true;
      case 'A':
        // The width is optional here; a negative one later means the whole text in writing and the
        // rest of the record in reading.
        item.code = 'A';
        if (number(item.width) && item.width < 1) return fail("A of width 0");
        return true;
      default:
        return fail(std::string("unknown descriptor \"") + c + "\"");
    }
  }
};

bool is_data(char code) {
  return code == 'I' || code == 'F' || code == 'E' || code == 'G' || code == 'A';
}

bool has_data(const std::vector<Edit_Item>& items) {
  for (const auto& it : items)
    if (is_data(it.code) || (it.code == '(' && has_data(it.group))) return true;
  return false;
}

// Flattens the format into a list of single items, groups and repeats
// expanded.  Repeats are bounded so that a hostile format cannot exhaust
// memory.
bool flatten(const std::vector<Edit_Item>& items, std::vector<const Edit_Item*>& out,
             long& work) {
  for (const auto& it : items) {
    for (int r = 0; r < it.repeat; ++r) {
      // Two bounds are needed: an empty group adds nothing to the list, so "100000(100000())"
      // would pass the first and is stopped by the count of steps.
      if (out.size() > 100000 || ++work > 1000000) {
        Edit_Error.set("Format error: too many items after expanding repeats");
        return false;
      }
      if (it.code == '(') {
        if (!flatten(it.group, out, work)) return false;
      } else {
        // The list points into the parsed items, so these must stay in place while it is used.
        out.push_back(&it);
      }
    }
  }
  return true;
}

std::string descriptor_text(const Edit_Item& it) {
  std::string d(1, it.code);
  if (it.width >= 0) d += std::to_string(it.width);
  if (it.digits >= 0) d += "." + std::to_string(it.digits);
  return d;
}

// Longest record the writer builds; a format that would go further is
// refused rather than allowed to exhaust memory.
constexpr std::size_t max_record = 1u << 20;

// Writes text into the record at the position, blank-filling any gap.
bool put(std::string& record, std::size_t& pos, const std::string& text) {
  if (pos + text.size() > max_record) {
    Edit_Error.set("Format error: record longer than " + std::to_string(max_record) +
                   " characters");
    return false;
  }
  // A move past the end shows here: the gap is filled only when a text follows, so "(I3,5X)" gives
  // 3 characters, not 8.
  if (record.size() < pos) record.resize(pos, ' ');
  // After a move back the old characters are overwritten and the record grows if needed: "XYZ" at
  // position 4 of "abcdef" gives "abcdXYZ".
  record.replace(pos, std::min(text.size(), record.size() - pos), text);
  pos += text.size();
  return true;
}

// The positioning descriptors, alike in reading and writing: nX moves n
// columns on, nL n columns back (not before the first), Tn to column n.
// False for any other descriptor.
bool move_position(const Edit_Item& it, std::size_t& pos) {
  if (it.code == 'X') {
    pos += it.width;
  } else if (it.code == 'L') {
    pos = it.width > static_cast<int>(pos) ? 0 : pos - it.width;
  } else if (it.code == 'T') {
    pos = it.width - 1;
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool Parse_Edit_Format(std::string_view text, Edit_Format& format) {
  // Cleared first; after a failure it may hold the items read up to the error.
  format.items.clear();
  Parser p{text};
  if (p.peek() != '(') return p.fail("missing \"(\"");
  ++p.i;
  if (!p.items(format.items, 0)) return false;
  p.skip_blanks();
  if (p.i != text.size()) return p.fail("text after the closing \")\"");
  return true;
}

// ----------------------------------------------------------------- output --

std::string Write_I(long long value, int width, int min_digits) {
  if (width < 1) return "";
  // Negated as unsigned, since the magnitude of the lowest long long does not fit the signed type.
  unsigned long long mag = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                     : static_cast<unsigned long long>(value);
  // With a minimum of 0 the value 0 is written as blanks.
  std::string digits = (min_digits == 0 && value == 0) ? "" : std::to_string(mag);
  // The zeros go in before the sign, so I6.3 writes -7 as "  -007".
  if (min_digits > 0 && static_cast<int>(digits.size()) < min_digits)
    digits.insert(0, min_digits - digits.size(), '0');
  if (value < 0) digits.insert(0, 1, '-');
  return right_adjust(digits, width);
}

std::string Write_F(double value, int width, int decimals) {
  if (width < 1) return "";
  if (decimals < 0) decimals = 0;
  if (!std::isfinite(value)) return special_value(value, width);
  // These limits are what keeps the digits within buf below.
  if (decimals > 300 || std::fabs(value) >= 1e300) return stars(width);
  // The digits as printf's "%.*f" writes them (to_chars promises the same),
  // on the stack: at most 301 before the point and 300 after.
  char buf[640];
  // Written from the second place, so that a minus can be put in front without moving the digits.
  const std::to_chars_result digits =
      std::to_chars(buf + 1, buf + sizeof buf - 1, std::fabs(value), std::chars_format::fixed, decimals);
  char* end = digits.ptr;
  // No point comes out with 0 decimals, but the field has one: 3.0 gives "3.".
  if (decimals == 0) *end++ = '.';
  char* begin = buf + 1;
  const bool negative = value < 0;
  const std::size_t length = static_cast<std::size_t>(end - begin) + (negative ? 1 : 0);
  // 0.065 with 3 decimals needs 5 columns; in a width of 4 it becomes ".065".
  if (length > static_cast<std::size_t>(width) && end - begin > 1 && begin[0] == '0' && begin[1] == '.')
    ++begin;  // the optional leading zero goes first
  // The sign comes from the value before rounding, so -0.001 with one decimal gives "-0.0", while
  // -0.0 itself is not below 0 and gets none.
  if (negative) *--begin = '-';
  const auto n = static_cast<std::size_t>(end - begin);
  if (n > static_cast<std::size_t>(width)) return stars(width);
  std::string out(static_cast<std::size_t>(width) - n, ' ');
  out.append(begin, n);
  return out;
}

std::string Write_E(double value, int width, int digits, int exponent_digits) {
  if (width < 1) return "";
  if (!std::isfinite(value)) return special_value(value, width);
  if (digits < 1 || digits > 300) return stars(width);
  std::string mantissa;
  int exponent = 0;
  if (value == 0) {
    mantissa.assign(digits, '0');
  } else {
    std::vector<char> buf(static_cast<std::size_t>(digits) + 40);
    // printf puts one digit before the point and this form none, so the exponent goes up by one:
    // 1250 with 3 digits is 1.25e+03 and becomes 0.125E+04.
    std::snprintf(buf.data(), buf.size(), "%.*e", digits - 1, std::fabs(value));
    std::string s(buf.data());
    std::size_t e = s.find('e');
    for (std::size_t k = 0; k < e; ++k)
      if (s[k] != '.') mantissa += s[k];
    exponent = std::atoi(s.c_str() + e + 1) + 1;
  }
  int mag = std::abs(exponent);
  std::string exp_text;
  if (exponent_digits < 0) {
    if (mag <= 99) {
      exp_text = std::string("E") + (exponent < 0 ? "-" : "+") + (mag < 10 ? "0" : "") +
                 std::to_string(mag);
    } else if (mag <= 999) {
      // A three-digit exponent takes the place of the letter: exponent 120 is written "+120", as
      // wide as "E+12".
      exp_text = std::string(exponent < 0 ? "-" : "+") + std::to_string(mag);
    } else {
      return stars(width);
    }
  } else {
    std::string m = std::to_string(mag);
    // An explicit exponent width is not stretched; digits that do not fit give stars.
    if (static_cast<int>(m.size()) > exponent_digits) return stars(width);
    exp_text = std::string("E") + (exponent < 0 ? "-" : "+") +
               std::string(exponent_digits - m.size(), '0') + m;
  }
  std::string sign = value < 0 ? "-" : "";
  std::string body = "0." + mantissa + exp_text;
  // The zero before the point is the first thing given up: "0.125E+04" fits 8 columns as
  // ".125E+04".
  if (sign.size() + body.size() > static_cast<std::size_t>(width)) body.erase(0, 1);
  return right_adjust(sign + body, width);
}

std::string Write_G(double value, int width, int digits) {
  if (width < 1) return "";
  if (!std::isfinite(value)) return special_value(value, width);
  if (digits < 1 || digits > 300) return Write_E(value, width, digits);
  const int blanks = 4;
  if (width <= blanks) return stars(width);
  if (value == 0) return Write_F(0.0, width - blanks, digits - 1) + std::string(blanks, ' ');
  // The decimal exponent of the value rounded to `digits` significant digits
  // decides: 0.1 <= |value| < 10**digits is written in fixed point.
  std::vector<char> buf(static_cast<std::size_t>(digits) + 40);
  std::snprintf(buf.data(), buf.size(), "%.*e", digits - 1, std::fabs(value));
  std::string s(buf.data());
  // Taken after rounding: 99.996 with 4 digits is 1.000e+02, so k is 3 and it is written as 100.0;
  // 0.05 gives k = -1 and goes to Write_E.
  int k = std::atoi(s.c_str() + s.find('e') + 1) + 1;
  if (k >= 0 && k <= digits)
    return Write_F(value, width - blanks, digits - k) + std::string(blanks, ' ');
  return Write_E(value, width, digits);
}

std::string Write_A(std::string_view value, int width) {
  if (width < 0) return std::string(value);
  // A long text loses its end, a short one gets its blanks in front: "ab" in 4 columns is "  ab".
  if (static_cast<int>(value.size()) >= width) return std::string(value.substr(0, width));
  return std::string(width - value.size(), ' ') + std::string(value);
}

namespace {

bool write_value(const Edit_Item& it, const Edit_Value& v, std::string& out,
                 bool signed_zero = false) {
  bool integral = std::holds_alternative<int>(v) || std::holds_alternative<long long>(v);
  bool real = std::holds_alternative<float>(v) || std::holds_alternative<double>(v);
  auto as_integer = [&]() -> long long {
    return std::holds_alternative<int>(v) ? std::get<int>(v) : std::get<long long>(v);
  };
  auto as_real = [&]() -> double {
    return std::holds_alternative<float>(v) ? static_cast<double>(std::get<float>(v))
                                            : std::get<double>(v);
  };
  switch (it.code) {
    case 'I':
      if (!integral) break;
      out = Write_I(as_integer(), it.width, it.digits);
      return true;
    case 'F': {
      if (!real) break;
      const double x = as_real();
      // The smallest negative value rounds to zero and keeps the sign.
      const bool minus_zero = signed_zero && x == 0.0 && std::signbit(x);
      out = Write_F(minus_zero ? -std::numeric_limits<double>::denorm_min() : x, it.width, it.digits);
      return true;
    }
    case 'E':
      if (!real) break;
      out = Write_E(as_real(), it.width, it.digits, it.exponent);
      return true;
    case 'G':
      if (integral) {
        out = Write_I(as_integer(), it.width);
        return true;
      }
      if (!real) break;
      out = Write_G(as_real(), it.width, it.digits);
      return true;
    case 'A':
      if (!std::holds_alternative<std::string_view>(v)) break;
      out = Write_A(std::get<std::string_view>(v), it.width);
      return true;
    default:
      break;
  }
  Edit_Error.set("Format error: the value does not suit the descriptor " + descriptor_text(it));
  return false;
}

}  // namespace

namespace {

bool is_numeric(char code) { return code == 'I' || code == 'F' || code == 'E' || code == 'G'; }

// The value in as many columns as it needs, with the field's decimals.
std::string full_width_text(const Edit_Item& it, const Edit_Value& v, bool signed_zero) {
  constexpr int wide = 512;
  std::string text;
  write_value(Edit_Item{it.code, 1, wide, it.digits, it.exponent, {}, {}}, v, text, signed_zero);
  const std::size_t first = text.find_first_not_of(' ');
  const std::size_t last = text.find_last_not_of(' ');
  return first == std::string::npos ? text : text.substr(first, last - first + 1);
}

bool reads_back(std::string_view text, float value) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  const std::string t(text.substr(first));
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  // Stars or any other text that is not wholly a number count as not read back.
  if (end == t.c_str() || std::string_view(end).find_first_not_of(' ') != std::string_view::npos)
    return false;
  // Compared as float: the text "0.1" is not equal to 0.1f as a double, but narrows to it.
  return static_cast<float>(v) == value;
}

// Whether the value written in the item's own field keeps a blank before
// it (a G field's trailing blanks count as part of its width).
bool leaves_a_blank(const Edit_Item& it, float value, bool signed_zero) {
  std::string field;
  write_value(it, value, field, signed_zero);
  return !field.empty() && field[0] == ' ' && field.find('*') == std::string::npos;
}

// The descriptor that writes a single-precision real with the digits it
// needs to read back as the same value: the item itself when its digits
// suffice (or when nine more do not).  `in_field`: the digits stop where
// the text would fill the field, the last that leaves a blank kept.
Edit_Item exact_item(const Edit_Item& it, float value, const std::string& field, bool signed_zero,
                     bool in_field) {
  Edit_Item used = it;
  if (!in_field) {
    used.digits = Round_Trip_Digits(it, value, signed_zero);
    return used;
  }
  if (reads_back(field, value)) return it;
  Edit_Item best = it;
  for (int more = 1; more <= 9; ++more) {
    Edit_Item longer = it;
    longer.digits = std::max(it.digits, 0) + more;
    const std::string text = full_width_text(longer, value, signed_zero);
    // 0.1234567 in F8.3 grows to 5 decimals (" 0.12346"); with 6 it would fill the 8 columns, so
    // the item with 5 is returned.
    if (!leaves_a_blank(longer, value, signed_zero)) return best;
    if (reads_back(text, value)) return longer;
    best = longer;
  }
  return best;
}

// Whether a real's text holds its number without the zero before the point
// (".065", "-.5", ".55E-01"): the form a field too narrow for "0." takes.
bool without_leading_zero(std::string_view field) {
  const std::size_t first = field.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  const std::size_t at = field[first] == '-' ? first + 1 : first;
  return at < field.size() && field[at] == '.';
}

}  // namespace

// Finds the fewest digits, from the item's own to nine more, at which the text gives the same
// float again. The width plays no part, as the trials use a wide field: 0.1234567 under F8.3 needs
// 7. A NaN never equals itself, so it ends with the item's own digits.
int Round_Trip_Digits(const Edit_Item& it, float value, bool signed_zero) {
  if (reads_back(full_width_text(it, value, signed_zero), value)) return it.digits;
  for (int more = 1; more <= 9; ++more) {
    Edit_Item longer = it;
    longer.digits = std::max(it.digits, 0) + more;
    if (reads_back(full_width_text(longer, value, signed_zero), value)) return longer.digits;
  }
  return it.digits;
}

std::string Write_Formatted(std::string_view format, std::span<const Edit_Value> values) {
  return Write_Formatted(format, values, Write_Options{});
}

namespace {

// A format text parsed and its items expanded.
struct Parsed_Format {
  Edit_Format format;
  std::vector<const Edit_Item*> flat;
  bool data = false;
};

// Lets the cache be searched by a string_view without first building a std::string; this needs
// is_transparent here and std::equal_to<> in the map.
struct Text_Hash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// The formats written through, each parsed once (a writer passes the same
// few texts for every line); only formats that parse are kept, so that a
// malformed one reports its error at every use.  Per thread, and cleared
// when it holds many.
const Parsed_Format* parsed_format(std::string_view text) {
  thread_local std::unordered_map<std::string, std::unique_ptr<Parsed_Format>, Text_Hash, std::equal_to<>> cache;
  if (const auto it = cache.find(text); it != cache.end()) return it->second.get();
  auto p = std::make_unique<Parsed_Format>();
  if (!Parse_Edit_Format(text, p->format)) return nullptr;
  long work = 0;
  if (!flatten(p->format.items, p->flat, work)) return nullptr;
  p->data = has_data(p->format.items);
  // Clearing destroys the formats handed out earlier, so a returned pointer holds only until a
  // later call on this thread adds a format.
  if (cache.size() >= 256) cache.clear();
  return cache.emplace(std::string(text), std::move(p)).first->second.get();
}

}  // namespace

std::string Write_Formatted(std::string_view format, std::span<const Edit_Value> values,
                            const Write_Options& options) {
  std::string result;
  const Parsed_Format* parsed = parsed_format(format);
  if (parsed == nullptr) return result;
  const std::vector<const Edit_Item*>& flat = parsed->flat;
  // Without a data item no round through the format would use up a value, and the loop below would
  // not end.
  if (!values.empty() && !parsed->data) {
    Edit_Error.set("Format error: values to write but no data descriptor in \"" +
                   std::string(format.substr(0, 100)) + "\"");
    return result;
  }
  std::string record;
  std::size_t pos = 0;
  std::size_t next = 0;
  // Appends the finished record and starts a new one at the first column. Past 16 * 1048576 =
  // 16777216 characters the record is dropped and an error set.
  auto end_record = [&](bool more) {
    if (result.size() + record.size() > 16 * max_record) {
      Edit_Error.set("Format error: output longer than " + std::to_string(16 * max_record) +
                     " characters");
      more = false;
      record.clear();
    }
    result += record;
    if (more) result += '\n';
    record.clear();
    pos = 0;
  };
  // Each round takes the whole format again from its first item, not from an inner group: "(I3)"
  // with 1 and 2 gives two lines.
  for (;;) {
    for (const Edit_Item* it : flat) {
      if (is_data(it->code)) {
        // With no value left, output stops at the first data item, but literals before it are
        // kept: "(I3,' a',I3,' b')" with 7 alone gives "  7 a".
        if (next == values.size()) {
          end_record(false);
          return result;
        }
        std::string field;
        if (!write_value(*it, values[next], field, options.signed_zero)) {
          // Records finished before the mismatch are still returned, so a text that is not empty
          // does not mean success.
          end_record(false);
          return result;
        }
        Edit_Item used = *it;
        const bool real_item = it->code == 'F' || it->code == 'E' || it->code == 'G';
        if (options.exact_reals && real_item && std::holds_alternative<float>(values[next])) {
          used = exact_item(*it, std::get<float>(values[next]), field, options.signed_zero,
                            options.exact_in_field);
        } else if (options.real_digits && real_item &&
                   (std::holds_alternative<float>(values[next]) || std::holds_alternative<double>(values[next]))) {
          // A negative answer leaves the descriptor's own digits.
          const int digits = options.real_digits(next, *it);
          if (digits >= 0) used.digits = digits;
        }
        if (used.digits != it->digits) write_value(used, values[next], field, options.signed_zero);
        bool widened = false;
        if (options.blank_separated && is_numeric(it->code) && !field.empty()) {
          // A G field too narrow holds its stars before the blanks of its exponent.
          const bool stars_only = field.find_first_not_of("* ") == std::string::npos && field.find('*') != std::string::npos;
          const bool after_text = pos > 0 && pos <= record.size() && record[pos - 1] != ' ' &&
                                  field[0] != ' ';
          const bool no_zero = options.leading_zero && real_item && without_leading_zero(field);
          if (stars_only || after_text || no_zero) {
            // The field may now be wider than its descriptor, which shifts what follows: 1234.56
            // in F6.2 would be stars and becomes " 1234.56".
            field = " " + full_width_text(used, values[next], options.signed_zero);
            widened = true;
          }
        }
        if (options.on_value) options.on_value(next, *it, field, widened);
        ++next;
        if (!put(record, pos, field)) {
          end_record(false);
          return result;
        }
      } else if (it->code == '\'') {
        if (!put(record, pos, it->literal)) {
          end_record(false);
          return result;
        }
      } else if (move_position(*it, pos)) {
        continue;
      } else if (it->code == '/') {
        // The slash ends a record even after the last value, so "(I3/)" with 7 gives "  7" and a
        // line end.
        end_record(true);
      }
    }
    if (next == values.size()) {
      end_record(false);
      return result;
    }
    end_record(true);  // values remain: the format is used again
  }
}

std::string Write_Formatted(std::string_view format, std::initializer_list<Edit_Value> values) {
  return Write_Formatted(format, std::span<const Edit_Value>(values.begin(), values.size()));
}

// ------------------------------------------------------------------ input --

namespace {

// The field without its blanks and tabs: both readers ignore them anywhere.
std::string without_blanks(std::string_view field) {
  std::string s;
  for (char c : field)
    if (c != ' ' && c != '\t') s += c;
  return s;
}

}  // namespace

// Blanks count for nothing wherever they stand: "1 2" is 12 and an empty field is 0. A sign alone
// is refused, and value is 0 after a failure.
bool Read_I(std::string_view field, long long& value) {
  value = 0;
  const std::string s = without_blanks(field);
  if (s.empty()) return true;
  std::size_t k = 0;
  bool negative = false;
  if (s[0] == '+' || s[0] == '-') {
    negative = s[0] == '-';
    k = 1;
  }
  if (k == s.size()) return false;
  long long v = 0;
  for (; k < s.size(); ++k) {
    if (!std::isdigit(static_cast<unsigned char>(s[k]))) return false;
    // Tested before the step, so v * 10 + 9 stays in range; the largest magnitude accepted is
    // 9223372036854775799.
    if (v > (LLONG_MAX - 9) / 10) return false;
    v = v * 10 + (s[k] - '0');
  }
  value = negative ? -v : v;
  return true;
}

namespace {

// The common field [sign] digits [. digits] without inner blanks, read
// without building texts; false when the field has another shape, which the
// general reader then takes.
bool read_plain_f(std::string_view field, int decimals, double& value) {
  std::size_t a = 0, b = field.size();
  while (a < b && (field[a] == ' ' || field[a] == '\t')) ++a;
  while (b > a && (field[b - 1] == ' ' || field[b - 1] == '\t')) --b;
  if (a == b) return false;
  char buf[64];
  std::size_t n = 0;
  if (field[a] == '+' || field[a] == '-') {
    // std::from_chars takes a minus but no plus, so a plus is dropped.
    if (field[a] == '-') buf[n++] = '-';
    ++a;
  }
  // Leaves room for the minus, "e-" and three digits.
  if (b - a + 8 > sizeof buf) return false;
  bool point = false, digit = false;
  for (std::size_t k = a; k < b; ++k) {
    const char c = field[k];
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
    buf[n++] = c;
  }
  if (!digit) return false;
  // Implied decimals become an exponent: "12345" with 2 decimals turns into "12345e-2", which is
  // 123.45.
  if (!point && decimals > 0) {
    if (decimals > 999) return false;
    buf[n++] = 'e';
    buf[n++] = '-';
    // At most three digits: the room was checked above.
    const auto [end, error] = std::to_chars(buf + n, buf + sizeof buf, decimals);
    if (error != std::errc()) return false;
    n = static_cast<std::size_t>(end - buf);
  }
  double v = 0;
  auto [ptr, ec] = std::from_chars(buf, buf + n, v);
  // Out-of-range numbers are left to the general reader as well, so value is set only on success.
  if (ec != std::errc() || ptr != buf + n) return false;
  value = v;
  return true;
}

}  // namespace

bool Read_F(std::string_view field, int decimals, double& value) {
  value = 0;
  // This also returns false for a blank field, which the longer way below reads as 0.
  if (read_plain_f(field, decimals, value)) return true;
  const std::string s = without_blanks(field);
  if (s.empty()) return true;
  std::size_t k = 0;
  std::string sign;
  if (s[k] == '+' || s[k] == '-') sign = s[k++] == '-' ? "-" : "";
  std::string whole, fraction;
  bool point = false;
  for (; k < s.size(); ++k) {
    char c = s[k];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      (point ? fraction : whole) += c;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  bool any_digit = !whole.empty() || !fraction.empty();
  long long exponent = 0;
  bool has_exponent = false;
  if (k < s.size()) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(s[k])));
    if (!any_digit) return false;
    // The letter may be missing when a sign follows: "1.5E3", "1.5D3" and "1.5+3" are all 1500.
    if (c == 'E' || c == 'D' || c == 'Q') {
      ++k;
    } else if (c != '+' && c != '-') {
      return false;
    }
    bool neg = false;
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) neg = s[k++] == '-';
    if (k == s.size()) return false;
    for (; k < s.size(); ++k) {
      if (!std::isdigit(static_cast<unsigned char>(s[k]))) return false;
      // Stops growing after six digits, so a long exponent cannot overflow.
      if (exponent < 100000) exponent = exponent * 10 + (s[k] - '0');
    }
    if (neg) exponent = -exponent;
    has_exponent = true;
  }
  (void)has_exponent;
  // A sign or a point alone is read as zero.
  if (!any_digit) return true;
  // With an exponent both apply: "125E1" and 2 decimals give 125e-1 = 12.5.
  if (!point) {
    // Implied decimals: the last `decimals` digits are the fraction.
    exponent -= decimals;
  }
  std::string text = sign + (whole.empty() ? "0" : whole) + "." + (fraction.empty() ? "0" : fraction) +
                     "e" + std::to_string(exponent);
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  // Too large is an error, but a number too small for a double is read as 0 or nearly 0.
  if (std::isinf(v)) return false;
  value = v;
  return true;
}

namespace {

bool read_field(const Edit_Item& it, std::string_view field, const Edit_Target& t) {
  if (std::holds_alternative<std::string*>(t)) {
    if (it.code != 'A') return false;
    // Trailing blanks are no part of the text.
    *std::get<std::string*>(t) = field.substr(0, field.find_last_not_of(' ') + 1);
    return true;
  }
  if (it.code == 'A') return false;
  if (std::holds_alternative<int*>(t) || std::holds_alternative<long long*>(t)) {
    if (it.code != 'I' && it.code != 'G') return false;
    long long v = 0;
    if (!Read_I(field, v)) return false;
    if (std::holds_alternative<int*>(t)) {
      if (v < INT_MIN || v > INT_MAX) return false;
      *std::get<int*>(t) = static_cast<int>(v);
    } else {
      *std::get<long long*>(t) = v;
    }
    return true;
  }
  if (it.code == 'I') return false;
  double v = 0;
  if (!Read_F(field, it.digits < 0 ? 0 : it.digits, v)) return false;
  if (std::holds_alternative<float*>(t)) {
    if (std::fabs(v) > FLT_MAX) return false;
    *std::get<float*>(t) = static_cast<float>(v);
  } else {
    *std::get<double*>(t) = v;
  }
  return true;
}

}  // namespace

// Fills the targets in order from one record. Fields are stored as they are read, so after a
// failure at the third target the first two already have new values.
bool Read_Formatted(std::string_view record, std::string_view format,
                    std::span<const Edit_Target> targets) {
  Edit_Format f;
  if (!Parse_Edit_Format(format, f)) return false;
  std::vector<const Edit_Item*> flat;
  long work = 0;
  if (!flatten(f.items, flat, work)) return false;
  std::size_t pos = 0;
  std::size_t next = 0;
  for (const Edit_Item* it : flat) {
    // Stops once the targets are filled, so a slash, a literal or more fields after the last one
    // needed raise no error.
    if (next == targets.size()) return true;
    if (is_data(it->code)) {
      std::size_t width = it->width >= 0                ? static_cast<std::size_t>(it->width)
                          : pos < record.size() ? record.size() - pos
                                                        : 0;
      std::string field;
      if (pos < record.size()) field = std::string(record.substr(pos, width));
      // A short record is therefore no error: missing numbers read as 0 and missing texts as
      // empty.
      field.resize(width, ' ');  // past the end of the record: blanks
      if (!read_field(*it, field, targets[next])) {
        Edit_Error.set("Error reading field " + std::to_string(next + 1) + " (columns " +
                       std::to_string(pos + 1) + "-" + std::to_string(pos + width) + ", " +
                       descriptor_text(*it) + "): '" + field.substr(0, 60) + "'");
        return false;
      }
      ++next;
      pos += width;
    } else if (move_position(*it, pos)) {
      continue;
    } else if (it->code == '/' ) {
      Edit_Error.set("Format error: a record separator in a one-record read");
      return false;
    } else if (it->code == '\'') {
      Edit_Error.set("Format error: a literal in an input format");
      return false;
    }
  }
  // Unlike in writing, the format is not used a second time.
  if (next < targets.size()) {
    Edit_Error.set("Format error: " + std::to_string(targets.size()) +
                   " values to read but the format has " + std::to_string(next) + " fields");
    return false;
  }
  return true;
}

bool Read_Formatted(std::string_view record, std::string_view format,
                    std::initializer_list<Edit_Target> targets) {
  return Read_Formatted(record, format, std::span<const Edit_Target>(targets.begin(), targets.size()));
}

}  // namespace orbelin::text
