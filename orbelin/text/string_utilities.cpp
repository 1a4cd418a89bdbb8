/*
 * Text routines with two styles of result: the trimming functions hand back views into the
 * caller's characters, while the case, word, substring and number functions build strings of their
 * own or change the text in place. Most searches first drop trailing blanks through Trim_Right, so
 * a blank-padded argument acts like its unpadded form. Failures go to the shared String_Error or,
 * for Replace_Substring, to a warning text; nothing here throws an error of its own. The number
 * texts at the end lay out a value with the Write_I, Write_F and Write_G descriptors and then
 * strip the padding.
 */
#include "orbelin/text/string_utilities.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "orbelin/math/tolerance.h"
#include "orbelin/text/edit_descriptors.h"

namespace orbelin::text {

void Init_Err_String() { String_Error.clear(); }

// The result points into the argument's characters, so it is valid only as long as they are;
// Trim_Right_String gives a copy for longer use.
std::string_view Trim_Right(std::string_view text) {
  std::size_t n = text.find_last_not_of(' ');
  return n == std::string_view::npos ? std::string_view() : text.substr(0, n + 1);
}

std::string Trim_Right_String(std::string_view text) { return std::string(Trim_Right(text)); }

std::string_view Trim_Left(std::string_view text) {
  const std::size_t k = text.find_first_not_of(' ');
  return k == std::string_view::npos ? std::string_view() : text.substr(k);
}

std::string_view Trim(std::string_view text) {
  const std::size_t k = text.find_first_not_of(' ');
  return k == std::string_view::npos ? std::string_view() : Trim_Right(text.substr(k));
}

std::string Adjust_Left(std::string_view text) { return std::string(Trim(text)); }

std::string_view Trim_Left_Blanks_Tabs(std::string_view text) {
  const std::size_t k = text.find_first_not_of(" \t");
  return k == std::string_view::npos ? std::string_view() : text.substr(k);
}

std::string_view Trim_Blanks_Tabs(std::string_view text) {
  text = Trim_Left_Blanks_Tabs(text);
  return text.substr(0, text.find_last_not_of(" \t") + 1);
}

std::string_view Trim_Spacing(std::string_view text) {
  text = Trim_Left_Blanks_Tabs(text);
  // When nothing but line ends is left, find_last_not_of gives npos, and npos + 1 wraps to 0, so
  // the result is empty: "\n" becomes "".
  return text.substr(0, text.find_last_not_of(" \t\r\n") + 1);
}

std::string Upper_Case(std::string_view text) {
  std::string s(text);
  Upper_Case_InPlace(s);
  return s;
}

std::string Lower_Case(std::string_view text) {
  std::string s(text);
  Lower_Case_InPlace(s);
  return s;
}

// The explicit range test, in place of the locale-dependent toupper, leaves bytes outside a to z
// alone, so multi-byte characters survive.
void Upper_Case_InPlace(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

void Lower_Case_InPlace(std::string& text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

std::string Remove_Blanks(std::string_view text) {
  std::string s;
  for (char c : text)
    if (c != ' ') s += c;
  return s;
}

std::string Cut_First_Word(std::string& line) {
  std::string adjusted = Adjust_Left(line);
  if (adjusted.empty()) {
    // A blank line is left as it is.
    return "";
  }
  // The adjusted text has no blank at either end, so a blank found here has a word on both sides.
  std::size_t blank = adjusted.find(' ');
  if (blank == std::string::npos) {
    line.clear();
    return adjusted;
  }
  std::string word = adjusted.substr(0, blank);
  // The rest is taken from the adjusted copy, not from line, so assigning to line cannot overwrite
  // its own source. "   ATOM  Fe1 0.5" gives the word "ATOM" and leaves "Fe1 0.5".
  line = Adjust_Left(std::string_view(adjusted).substr(blank));
  return word;
}

void Split_Words(std::string_view line, std::span<std::string> words, int& count,
                 std::size_t word_length) {
  Init_Err_String();
  count = 0;
  std::string copy(line);
  for (;;) {
    // Left-adjusting on each pass brings the next word to index 0, the only place where a quote
    // opens a quoted word; a quote inside a word is an ordinary character.
    copy = Adjust_Left(copy);
    std::string word;
    if (!copy.empty() && copy[0] == '"') {
      std::size_t close = copy.find('"', 1);
      if (close == std::string::npos) {
        String_Error.set("Non balanced quotes!");
        return;
      }
      // The closing quote's index less one is the length between the quotes: for "Fe O  " in
      // quotes it is at 7, so 6 characters are taken and trimmed to "Fe O".
      word = std::string(Trim_Right(std::string_view(copy).substr(1, close - 1)));
      copy.erase(0, close + 1);
    } else {
      word = Cut_First_Word(copy);
    }
    // Cut_First_Word gives an empty word once the line is used up, which is how the loop ends.
    if (Trim_Right(word).empty()) return;
    if (static_cast<std::size_t>(count) == words.size()) {
      // Only the words that were stored are counted.
      String_Error.set("Dimension of DIRE exceeded");
      return;
    }
    // Entries from count onwards are not cleared and keep what the caller had in them.
    words[count++] = word.substr(0, word_length);
  }
}

int Count_Substring(std::string_view text, std::string_view pattern) {
  std::string_view t = Trim_Right(text);
  std::string_view p = Trim_Right(pattern);
  if (p.empty()) return 0;
  int n = 0;
  // The search resumes after the whole match, so "ana" in "banana" is found at 1, then sought from
  // 4, and counts once.
  for (std::size_t k = t.find(p); k != std::string_view::npos; k = t.find(p, k + p.size())) ++n;
  return n;
}

// String_Error is set here but not cleared first; a caller that tests it must call Init_Err_String
// before.
void Substring_Positions(std::string_view text, std::string_view pattern,
                         std::span<int> positions, int& count) {
  count = 0;
  std::string_view t = Trim_Right(text);
  std::string_view p = Trim_Right(pattern);
  if (p.empty()) return;
  // Moving on by one character finds overlapping matches: "ana" in "banana" gives 1 and 3.
  for (std::size_t k = t.find(p); k != std::string_view::npos; k = t.find(p, k + 1)) {
    if (static_cast<std::size_t>(count) == positions.size()) {
      String_Error.set("Substring_Positions: more occurrences of \"" +
                       std::string(p.substr(0, 40)) + "\" than room for " +
                       std::to_string(positions.size()) + " positions");
      return;
    }
    positions[count++] = static_cast<int>(k);
  }
}

std::string Text_Before_Last(std::string_view text, std::string_view pattern) {
  std::string_view t = Trim_Right(text);
  std::string_view p = Trim_Right(pattern);
  std::size_t k = p.empty() ? std::string_view::npos : t.rfind(p);
  if (k == std::string_view::npos) return std::string(t);
  return std::string(t.substr(0, k));
}

std::string Text_After_Last(std::string_view text, std::string_view pattern) {
  std::string_view p = Trim_Right(pattern);
  // A blank pattern has to count as not found: rfind of an empty text gives the end position, and
  // the substr one past it would throw std::out_of_range.
  std::size_t k = p.empty() ? std::string_view::npos : text.rfind(p);
  if (k == std::string_view::npos) return std::string(Trim_Right(text));
  return std::string(Trim_Right(text.substr(k + 1)));
}

// Both separators count, whichever comes last. A path without one is returned whole, not as an
// empty folder.
std::string Path_Folder(std::string_view path) {
  std::string_view t = Trim_Right(path);
  std::size_t k = t.find_last_of("/\\");
  if (k == std::string_view::npos) return std::string(t);
  return std::string(t.substr(0, k));
}

std::string File_Extension(std::string_view path, bool with_dot) {
  std::string_view t = Trim_Right(path);
  std::size_t k = t.rfind('.');
  if (k == std::string_view::npos) return "";
  return std::string(t.substr(with_dot ? k : k + 1));
}

void Replace_Substring(std::string& text, std::string_view search, std::string_view replacement,
                       std::string& warning) {
  warning.clear();
  if (Trim_Right(search).empty()) return;  // a blank search would never end
  if (replacement.find(search) == std::string_view::npos) {
    // Replace the first occurrence until none is left; occurrences that the
    // joining creates are replaced too.  Such an occurrence overlaps the
    // join, so the next search starts just before it.  A replacement that
    // keeps creating occurrences (ab by baaa in abbb...) makes the text grow
    // geometrically: the text is bounded in size and the work in characters
    // moved, and the replacement stops with a warning at either bound.
    const std::size_t limit = 1u << 20;
    const std::size_t budget = std::size_t{1} << 26;
    std::size_t work = 0;
    // The blank check above ensures that search is not empty, so this cannot wrap below zero.
    const std::size_t back = search.size() - 1;
    for (std::size_t k = text.find(search); k != std::string::npos;
         k = text.find(search, k > back ? k - back : 0)) {
      // With "aabb", "ab" and "a", the match at 1 gives "aab", the next search from 0 finds the
      // new "ab" at 1, and the result is "aa".
      text.replace(k, search.size(), replacement);
      // The rest after the replacement loses its trailing blanks.
      std::size_t end = k + replacement.size();
      std::size_t last = text.find_last_not_of(' ');
      // Trimming stops at the end of the replacement, so its own trailing blanks stay: "ab  cd  "
      // with "cd" by "x  " becomes "ab  x  ".
      text.resize(std::max(end, last == std::string::npos ? 0 : last + 1));
      work += text.size() - k;
      if (text.size() > limit || work > budget) {
        warning = " => Warning! the replaced string grows without end: replacement stopped";
        return;
      }
    }
    return;
  }
  // The replacement holds the search text: cut at every occurrence of the
  // trimmed search text, left to right, and join the pieces with the
  // replacement between them.
  std::string_view key = Trim_Right(search);
  std::string result;
  std::size_t from = 0;
  for (std::size_t k = text.find(key); k != std::string::npos; k = text.find(key, from)) {
    result += text.substr(from, k - from);
    result += replacement;
    // The scan goes over the unchanged text and never over the result, so the search text inside
    // the replacement is not replaced again: "a b a" with "a" by "aa" gives "aa b aa".
    from = k + key.size();
  }
  result += text.substr(from);
  text = result;
}

namespace {

// Limits of one number layout: how far fractions are tried, and the field widths and decimals used
// when none fits.
struct Number_Form {
  int max_numerator;  // n 1..max, m 2..max
  int int_positive;   // columns of a positive integral value (after "+")
  int int_other;      // columns of zero or a negative integral value
  int fix_positive_w, fix_positive_d;
  int fix_negative_w, fix_negative_d;
};

constexpr Number_Form short_form{9, 2, 3, 7, 3, 8, 4};
constexpr Number_Form long_form{24, 3, 4, 9, 4, 10, 4};

std::string number_text(float x, const Number_Form& f) {
  std::string s;
  if (math::Integral_Value(x)) {
    int n = math::Nint(x);
    s = n > 0 ? "+" + Write_I(n, f.int_positive) : Write_I(n, f.int_other);
  } else {
    float ax = std::fabs(x);
    bool found = false;
    // Numerators rise in the outer loop, so the first match has the smallest one: 0.5 gives 1/2
    // and not 2/4. Values above 1 work too, 1.5 giving 3/2.
    for (int n = 1; n <= f.max_numerator && !found; ++n)
      for (int m = 2; m <= f.max_numerator && !found; ++m)
        if (math::Is_Zero_Tol(static_cast<float>(n) / static_cast<float>(m) - ax)) {
          s = std::string(x > 0 ? "+" : "-") + std::to_string(n) + "/" + std::to_string(m);
          found = true;
        }
    if (!found)
      s = x > 0 ? "+" + Write_F(x, f.fix_positive_w, f.fix_positive_d)
                : Write_F(x, f.fix_negative_w, f.fix_negative_d);
  }
  return Remove_Blanks(s);
}

std::string vector_text(const Vec3F& v, const Number_Form& f, std::size_t columns) {
  std::string out = "(";
  for (int i = 0; i < 3; ++i) {
    // The cut to columns comes before the plus is removed, so the sign takes up one of them.
    std::string c = number_text(v[i], f).substr(0, columns);
    std::size_t plus = c.find('+');
    if (plus != std::string::npos) c.erase(plus, 1);
    out += c;
    out += i < 2 ? "," : ")";
  }
  return out;
}

}  // namespace

std::string Vector_Fraction_Text(const Vec3F& v) { return vector_text(v, short_form, 8); }
std::string Vector_Fraction_Text10(const Vec3F& v) { return vector_text(v, long_form, 10); }
std::string Short_Fraction_Text(float x) { return number_text(x, short_form); }
std::string Fraction_Text(float x) { return number_text(x, long_form); }

std::string Value_Sigma_Text(float value, float sigma, std::size_t length) {
  std::string t;
  // A negative uncertainty is taken by its magnitude.
  float s = std::fabs(sigma);
  // An uncertainty this small counts as none, and the value is written without brackets.
  if (s < 1.0e-7f) {
    t = std::fabs(value) > 999999.0f ? Write_G(value, 14, 7) : Write_F(value, 14, 5);
    t = Adjust_Left(t);
  } else {
    int nd = 0;
    float scaled = s;
    // Decimals are added until the scaled uncertainty reaches 2: 0.0015 gives 1.5 at three
    // decimals and 15 at four, hence "(15)", while 0.0023 stops at 2.3 and gives "(2)".
    while (scaled < 2.0f && nd < 12) {
      ++nd;
      scaled = s * std::pow(10.0f, static_cast<float>(nd));
    }
    long long is = std::llround(scaled);
    if (std::isfinite(value)) {
      // The common case, built in one text: the value's fixed-point digits
      // (the text of Write_F without its blanks and without the point that
      // ends a value of no decimals), then the uncertainty's.
      char v[80], u[24];
      std::size_t nv = 0;
      // The sign is written apart from the magnitude, so that -0.0, which is not below zero, gets
      // none.
      if (value < 0) v[nv++] = '-';
      nv = static_cast<std::size_t>(
          std::to_chars(v + nv, v + sizeof v, std::fabs(static_cast<double>(value)),
                        std::chars_format::fixed, nd)
              .ptr -
          v);
      const std::size_t nu = static_cast<std::size_t>(std::to_chars(u, u + sizeof u, is).ptr - u);
      // A value without a minus sign gets a blank in the sign column, and that blank counts
      // against length.
      const std::size_t lead = v[0] == '-' ? 0 : 1;
      t.reserve(lead + nv + nu + 2);
      if (lead) t += ' ';
      t.append(v, nv);
      // For 5.4321 with 0.0015 the sum is 1 + 6 + 1 + 2 + 1 = 11, so a length of 10 gives "(*)" in
      // place of the digits.
      if (lead + nv + 1 + nu + 1 <= length) {
        t += '(';
        t.append(u, nu);
        t += ')';
      } else {
        t += "(*)";
      }
      if (t.size() > length) t.resize(length);
      return t;
    }
    // Only an infinite or NaN value gets here; it takes its text from Write_F and follows the same
    // rule of room.
    t = Remove_Blanks(Write_F(value, 60, nd));
    if (!t.empty() && t.back() == '.') t.pop_back();
    std::string sig = std::to_string(is);
    std::size_t lead = !t.empty() && t[0] == '-' ? 0 : 1;
    if (lead + t.size() + 1 + sig.size() + 1 <= length)
      t += "(" + sig + ")";
    else
      t += "(*)";
  }
  if (t.empty() || t[0] != '-') t.insert(0, 1, ' ');
  return t.substr(0, length);
}

}  // namespace orbelin::text
