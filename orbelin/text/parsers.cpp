/*
 * Turns short texts into coefficients, matrices, origins and lists of numbers. The expression
 * parsers build on each other: texts are cut at separators and signs, each term loses its symbol,
 * and what remains goes to Parse_Coefficient. They report through the shared String_Error; only
 * Parse_Three_Components and Parse_Setting_Text clear it on entry, so a direct caller of the lower
 * ones must clear it first. GETNUM and Values_Sigma_From_Line are thin wrappers that copy the
 * Status of their detail versions into String_Error.
 */
#include "orbelin/text/parsers.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "orbelin/text/string_utilities.h"

namespace orbelin::text {

namespace {

const std::string illegal_symbol = " The provided symbol is illegal: ";

// A number in free form: sign, digits with an optional point, optional
// exponent; at least one digit, nothing else.
bool read_free_real(std::string_view t, float& value) {
  // The text is checked character by character and copied to s in a form strtod reads; value is
  // written only on success.
  std::size_t k = 0;
  std::string s;
  if (k < t.size() && (t[k] == '+' || t[k] == '-')) s += t[k++];
  bool digit = false, point = false;
  for (; k < t.size(); ++k) {
    char c = t[k];
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      // A second point ends this loop and is then refused as no exponent letter, so "1.2.3" fails.
      point = true;
    } else {
      break;
    }
    s += c;
  }
  if (!digit) return false;
  if (k < t.size()) {
    char c = t[k];
    if (c != 'e' && c != 'E' && c != 'd' && c != 'D') return false;
    // strtod does not know the exponent letter D, so all four letters become "e": "1.5d-2" is read
    // as "1.5e-2", 0.015.
    s += 'e';
    ++k;
    if (k < t.size() && (t[k] == '+' || t[k] == '-')) s += t[k++];
    // An exponent letter needs at least one digit after it: "1e" and "1e+" both stop here.
    if (k == t.size()) return false;
    for (; k < t.size(); ++k) {
      if (t[k] < '0' || t[k] > '9') return false;
      s += t[k];
    }
  }
  // s holds a complete, checked number by now, so no end pointer is needed to look for leftovers.
  double v = std::strtod(s.c_str(), nullptr);
  // The bound lies just under the largest float, which keeps the cast below in range.
  if (!std::isfinite(v) || std::fabs(v) > 3.4e38) return false;
  value = static_cast<float>(v);
  return true;
}

// The result has three elements whatever the text holds, so callers may index 0 to 2. The cuts are
// at the first and the last comma; without a comma the whole text is the first part and the others
// stay empty.
std::vector<std::string> cut_three(std::string_view text) {
  std::vector<std::string> parts(3);
  std::size_t first = text.find(',');
  std::size_t last = text.rfind(',');
  if (first == std::string_view::npos) {
    parts[0] = Remove_Blanks(text);
  } else {
    parts[0] = Remove_Blanks(text.substr(0, first));
    if (last > first) parts[1] = Remove_Blanks(text.substr(first + 1, last - first - 1));
    parts[2] = Remove_Blanks(text.substr(last + 1));
  }
  return parts;
}

}  // namespace

void Parse_Coefficient(std::string_view text, float& value) {
  // An empty text is what Parse_Linear_Term leaves of a term such as "x" or "+x" when nothing is
  // written before the symbol, hence 1 and not an error.
  if (text.empty() || text == "+") {
    value = 1.0f;
    return;
  }
  if (text == "-") {
    value = -1.0f;
    return;
  }
  // The cut is at the first slash, so a second one falls into the denominator and is refused:
  // "1/2/3" fails on "2/3". Each half must be a number by itself; "/2" has no numerator and fails
  // too.
  std::size_t slash = text.find('/');
  if (slash != std::string_view::npos) {
    float num = 0, den = 0;
    if (!read_free_real(text.substr(0, slash), num)) {
      value = 0;
      String_Error.set(illegal_symbol + std::string(text.substr(0, slash)));
      return;
    }
    // A zero denominator is no number either.
    if (!read_free_real(text.substr(slash + 1), den) || den == 0.0f) {
      value = 0;
      String_Error.set(illegal_symbol + std::string(text.substr(slash + 1)));
      return;
    }
    value = num / den;
    return;
  }
  if (!read_free_real(text, value)) {
    value = 0;
    String_Error.set(illegal_symbol + std::string(text));
  }
}

void Separator_Positions(std::string_view text, char separator, std::span<int> positions,
                         int& count) {
  count = 0;
  // Trimming takes characters from the end only, so the positions found also hold in the caller's
  // text.
  std::string_view t = Trim_Right(text);
  bool quoted = false;
  for (std::size_t k = 0; k < t.size(); ++k) {
    if (t[k] == '"') {
      quoted = !quoted;
      continue;
    }
    if (quoted || t[k] != separator) continue;
    // The room is checked before the store. On overflow the positions already found stay valid and
    // count equals the size of the span.
    if (static_cast<std::size_t>(count) == positions.size()) {
      String_Error.set("Separator_Positions: more than " + std::to_string(positions.size()) +
                       " separators \"" + std::string(1, separator) +
                       "\" in: " + std::string(t.substr(0, 80)));
      return;
    }
    positions[count++] = static_cast<int>(k);
  }
}

void Parse_Linear_Term(std::string_view expression, Vec3F& coefficients,
                       const Symbol_Set& symbols) {
  // Symbols that do not occur keep 0. After an error the coefficients found so far remain, so the
  // caller has to look at String_Error before using them.
  coefficients = {0.0f, 0.0f, 0.0f};
  // Cut into terms at every sign outside quotes: a "-" stays with its term,
  // a "+" is dropped.
  std::vector<std::string> terms;
  std::string_view t = Trim_Right(expression);
  bool quoted = false;
  std::string current;
  for (char c : t) {
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == '+' || c == '-')) {
      if (!current.empty()) terms.push_back(current);
      // The sign opens the next term: "x-y+1/2" becomes "x", "-y" and "1/2". A leading sign pushes
      // nothing, because current is still empty.
      current = c == '-' ? "-" : "";
      continue;
    }
    current += c;
  }
  if (!current.empty()) terms.push_back(current);

  std::array<bool, 3> used{false, false, false};
  for (std::string term : terms) {
    term = Remove_Blanks(term);
    int which = -1;
    std::size_t at = std::string::npos;
    // The search goes in the order of the symbols, not of the text, and stops at the first one
    // found, so that at keeps its position.
    for (int s = 0; s < 3 && which < 0; ++s) {
      at = term.find(symbols[s]);
      if (at != std::string::npos) which = s;
    }
    if (which < 0) continue;  // a constant: the caller handles it
    // A repeated symbol is refused, not summed: "x+x" is an error.
    if (used[which]) {
      String_Error.set(illegal_symbol + std::string(t));
      return;
    }
    used[which] = true;
    bool slash_follows = at + 1 < term.size() && term[at + 1] == '/';
    // After its symbol a term holds nothing but a denominator: "3b4" is no
    // coefficient of b (and not 34b).
    if (at + 1 < term.size() && !slash_follows) {
      String_Error.set(illegal_symbol + std::string(t));
      return;
    }
    bool alone = term.size() == 1;
    // Without a numeral before the symbol, a denominator would be left with no numerator, so a 1
    // takes the symbol's place: "x/2" becomes "1/2" and "-x/2" becomes "-1/2". Otherwise the
    // symbol is just removed: "2x/3" gives "2/3", and "-x" gives "-", which Parse_Coefficient
    // reads as -1.
    bool one =
        alone || (at == 0 && slash_follows) || (at > 0 && term[at - 1] == '-' && slash_follows);
    term.replace(at, 1, one ? "1" : "");
    // Other letters left in the term are caught here: "qx" leaves "q", which sets String_Error and
    // a coefficient of 0. The loop still goes on to the next term.
    Parse_Coefficient(term, coefficients[which]);
  }
}

void Parse_Three_Components(std::string_view text, Mat3F& matrix, const Symbol_Set& symbols) {
  Init_Err_String();
  // Rows are zeroed first because empty parts are skipped below; "x" alone fills the first row and
  // leaves two rows of zeros.
  for (auto& row : matrix) row = {0.0f, 0.0f, 0.0f};
  std::vector<std::string> parts = cut_three(text);
  for (int j = 0; j < 3; ++j)
    if (!parts[j].empty()) Parse_Linear_Term(parts[j], matrix[j], symbols);
}

void Parse_Setting_Text(std::string_view text, Mat3F& matrix, Vec3F& origin,
                        std::string_view codes) {
  Init_Err_String();
  for (auto& row : matrix) row = {0.0f, 0.0f, 0.0f};
  origin = {0.0f, 0.0f, 0.0f};
  // Fewer than four codes select the default set, and characters after the fourth are ignored. The
  // codes are put in lower case because the text is too, and the two must match.
  std::string c = codes.size() >= 4 ? Lower_Case(codes.substr(0, 4)) : std::string("abc;");
  Symbol_Set symbols{c[0], c[1], c[2]};
  char separator = c[3];

  std::string work(text);
  std::size_t open = work.find('(');
  // A parenthesis is overwritten with a blank; only the first of each kind is treated.
  if (open != std::string::npos) work[open] = ' ';
  std::size_t close = work.find(')');
  if (close != std::string::npos) work[close] = ' ';
  work = Adjust_Left(Lower_Case(work));

  std::size_t sep = work.find(separator);
  if (sep == std::string::npos) {
    String_Error.set(" No appropriate separator (" + std::string(1, separator) +
                     ") is present in the input string:" + std::string(Trim_Right(text)));
    return;
  }
  std::string before = work.substr(0, sep);
  std::string after = work.substr(sep + 1);
  std::string matrix_part = before, origin_part = after;
  // The part with the first symbol is taken as the matrix. In "1/2,0,0;a-b,a+b,c" the left part
  // has no "a", so the two change places.
  if (before.find(symbols[0]) == std::string::npos) std::swap(matrix_part, origin_part);

  std::vector<std::string> rows = cut_three(matrix_part);
  for (int j = 0; j < 3; ++j) {
    Vec3F row{0.0f, 0.0f, 0.0f};
    Parse_Linear_Term(rows[j], row, symbols);
    matrix[j] = row;
  }
  if (String_Error.flag) String_Error.set(" Bad matrix setting...: " + String_Error.message);

  // A text cannot hold more commas than characters, so Separator_Positions never runs out of room
  // here.
  std::vector<int> commas(origin_part.size() + 1);
  int n = 0;
  Separator_Positions(origin_part, ',', commas, n);
  if (n != 2) {
    String_Error.set(" Bad origin setting...: " + std::string(Trim_Right(origin_part)));
    return;
  }
  // Trimmed in the same way as inside Separator_Positions, so the comma positions apply to this
  // view.
  std::string_view o = Trim_Right(origin_part);
  std::array<std::string, 3> pieces{
      Remove_Blanks(o.substr(0, commas[0])),
      Remove_Blanks(o.substr(commas[0] + 1, commas[1] - commas[0] - 1)),
      Remove_Blanks(o.substr(commas[1] + 1))};
  for (int j = 0; j < 3; ++j) Parse_Coefficient(pieces[j], origin[j]);
  if (String_Error.flag)
    String_Error.set(" Bad origing setting...: " + String_Error.message + " :: " + std::string(o));
}

void GETNUM(std::string_view line, std::span<float> reals, std::span<int> integers, int& count) {
  Set_From(String_Error, detail::GETNUM(line, reals, integers, count));
}

Status detail::GETNUM(std::string_view line, std::span<float> reals, std::span<int> integers,
                      int& count) {
  // Results are cleared before anything can fail. On an error count and the arrays keep the
  // numbers read before the faulty word.
  count = 0;
  std::fill(reals.begin(), reals.end(), 0.0f);
  std::fill(integers.begin(), integers.end(), 0);
  const std::size_t room = std::min(reals.size(), integers.size());
  // Upper case lets one test for "E" cover both cases of the exponent letter.
  std::string copy = Upper_Case(line);
  const std::string limits = "Limits of digit variable exceeded in GETNUM";
  for (;;) {
    std::string word = Cut_First_Word(copy);
    if (word.empty()) return {};
    // "+" is not among the accepted characters, so "1.0E+02" is refused here.
    if (word.find_first_not_of("0123456789.-E") != std::string::npos) {
      return Status::Failure("The variable cannot be computed as a number in GETNUM ");
    }
    std::size_t k = 0;
    bool negative = false;
    if (word[0] == '-') {
      negative = true;
      k = 1;
    }
    std::size_t e = word.find('E');
    std::string mantissa = word.substr(k, e == std::string::npos ? std::string::npos : e - k);
    // Without a point this is npos, larger than any index, so the tests j < point then take the
    // whole mantissa as integer part.
    std::size_t point = mantissa.find('.');
    // Place of each digit relative to the point: 0 for the digit just before it.
    int before = 0;
    for (std::size_t j = 0; j < mantissa.size() && j < point; ++j)
      if (mantissa[j] >= '0' && mantissa[j] <= '9') ++before;
    double value = 0;
    long long whole = 0;
    // For "12.5" before is 2 and place starts at 1: 1*10 + 2*1 + 5*0.1 = 12.5, while whole
    // collects 12.
    int place = before - 1;
    for (std::size_t j = 0; j < mantissa.size(); ++j) {
      char c = mantissa[j];
      if (c == '.') continue;
      // Only a "-" after the start can get here, as in "1-2".
      if (c < '0' || c > '9') {
        return Status::Failure(limits);
      }
      value += (c - '0') * std::pow(10.0, place);
      if (j < point) {
        whole = whole * 10 + (c - '0');
        // Checked after each digit, so whole stays far from the limit of long long however many
        // digits follow.
        if (whole > INT_MAX) {  // the integer part must fit a 4-byte integer
          return Status::Failure(limits);
        }
      }
      --place;
    }
    if (e != std::string::npos) {
      std::size_t j = e + 1;
      bool negative_exponent = false;
      if (j < word.size() && word[j] == '-') {
        negative_exponent = true;
        ++j;
      }
      long long exponent = 0;
      for (; j < word.size(); ++j) {
        if (word[j] < '0' || word[j] > '9') {
          return Status::Failure(limits);
        }
        // Growth stops once the exponent reaches 100000, so a long run of digits cannot overflow
        // it; the power is then infinite or zero anyway.
        if (exponent < 100000) exponent = exponent * 10 + (word[j] - '0');
      }
      // Only the real is scaled. The integer stays the integer part of the mantissa: "1.5E3" gives
      // 1500 and 1.
      value *= std::pow(10.0, static_cast<double>(negative_exponent ? -exponent : exponent));
    }
    if (!std::isfinite(value) || value > 3.4028234e38) {
      return Status::Failure(limits);
    }
    // Tested only when a further number has been read, so a line with exactly room numbers
    // succeeds.
    if (static_cast<std::size_t>(count) == room) {
      return Status::Failure("GETNUM: more numbers than the " + std::to_string(room) +
                             " the arrays hold");
    }
    reals[count] = static_cast<float>(negative ? -value : value);
    integers[count] = static_cast<int>(negative ? -whole : whole);
    ++count;
  }
}

void Values_Sigma_From_Line(std::string_view line, std::span<float> values, std::span<float> sigmas,
                            int& count) {
  Set_From(String_Error, detail::Values_Sigma_From_Line(line, values, sigmas, count));
}

Status detail::Values_Sigma_From_Line(std::string_view line, std::span<float> values,
                                      std::span<float> sigmas, int& count) {
  std::fill(values.begin(), values.end(), 0.0f);
  std::fill(sigmas.begin(), sigmas.end(), 0.0f);
  count = 0;
  std::string copy = Adjust_Left(line);
  if (copy.empty()) {
    return Status::Failure("Blank line");
  }
  const std::size_t room = std::min(values.size(), sigmas.size());
  // One number from a piece of a word, or "Bad format".
  auto one_number = [](std::string_view text, float& v) {
    // Two places let a piece with two numbers show as n = 2. An empty piece, as in "(3)" before
    // the parenthesis, gives n = 0 and is refused as well.
    std::array<float, 2> r{};
    std::array<int, 2> i{};
    int n = 0;
    if (detail::GETNUM(text, r, i, n).failed() || n != 1) return false;
    v = r[0];
    return true;
  };
  const Status bad_format = Status::Failure("Bad format");
  for (;;) {
    std::string word = Cut_First_Word(copy);
    if (word.empty()) return {};
    std::size_t open = word.find('(');
    std::size_t close = word.find(')');
    float value = 0, sigma = 0;
    if (open == std::string::npos && close == std::string::npos) {
      if (!one_number(word, value)) return bad_format;
    } else if (open != std::string::npos && close != std::string::npos && open < close) {
      std::string value_part = word.substr(0, open);
      if (!one_number(value_part, value)) return bad_format;
      if (!one_number(word.substr(open + 1, close - open - 1), sigma)) return bad_format;
      // The uncertainty counts units of the last decimal. In "5.4321(3)" the point is at 1 and the
      // parenthesis at 6, so 6 - 1 - 1 = 4 decimals and sigma = 3/10^4 = 0.0003. Without a point
      // it stays as written: "12(2)" gives 2.
      std::size_t point = value_part.find('.');
      if (point != std::string::npos)
        sigma /= std::pow(10.0f, static_cast<float>(open - point - 1));
    } else {
      return Status::Failure("Wrong format using Standard values");
    }
    if (static_cast<std::size_t>(count) == room) {
      return Status::Failure("Values_Sigma_From_Line: more values than the " +
                             std::to_string(room) + " the arrays hold");
    }
    values[count] = value;
    sigmas[count] = sigma;
    ++count;
  }
}

}  // namespace orbelin::text
