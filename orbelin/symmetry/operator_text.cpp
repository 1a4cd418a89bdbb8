/*
 * Converts crystal symmetry operators between text and matrices with a translation. Readers take
 * one field of the text per matrix row; the writers build one field per row, and SymOp_To_Text
 * also serves the moment and letter layouts. Functions in detail return a Status, which their
 * public namesakes pass to Set_From with the shared Symm_Error for callers to test. Seitz_Text and
 * Rotation_Axis_Label also depend on the shared flag Current_Hexagonal, which picks the list that
 * n indexes and has to be set beforehand.
 */
#include "orbelin/symmetry/operator_text.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "orbelin/math/tolerance.h"
#include "orbelin/symmetry/reference_rotations_data.h"
#include "orbelin/symmetry/seitz.h"
#include "orbelin/text/parsers.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::symmetry {

namespace {

// Expands along the first row. The reader admits entries up to 99 in size, so each triple product
// stays below 10^6 and the int sum cannot overflow.
int Det3(const Mat3I& a) {
  return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
         a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
         a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

// No operator of a crystal has larger rotation coefficients or translations
// (in cells); texts with larger ones are refused rather than read into
// numbers that overflow.
constexpr long kMaxCoefficient = 99;
constexpr float kMaxTranslation = 1000.0f;

int Letter_Column(char c) {
  switch (c) {
    case 'x': case 'X': return 0;
    case 'y': case 'Y': return 1;
    case 'z': case 'Z': return 2;
    default: return -1;
  }
}

}  // namespace

// Each row is one field, ended by a comma, a star or the end of the text. Letters write matrix
// entries at once, while digits gather in value and denominator and become the translation when
// the field ends. On failure the rows read so far stay in rot, so callers have to go by the
// Status.
Status detail::Parse_SymOp_Text(std::string_view text, int& start, Mat3I& rot, Vec3F* tr,
                                bool check) {
  rot = Mat3I{};
  if (tr) *tr = Vec3F{};
  const std::string_view body = text::Trim_Right(text);
  std::size_t pos = start > 1 ? static_cast<std::size_t>(start - 1) : 0;

  for (int comp = 0; comp < 3; ++comp) {
    int coefficient = 1;
    int sign = 1;
    int constant_sign = 1;
    float value = 0.0f;
    int decimals = 0;
    bool decimal_mode = false;
    bool division_mode = false;
    long denominator = 0;  // digits after "/", read as one whole number
    bool read = false;
    for (; pos < body.size(); ++pos) {
      const char c = body[pos];
      if (c == ' ') continue;
      if (c == ',' || c == '*') {
        ++pos;
        break;
      }
      read = true;
      const int col = Letter_Column(c);
      if (col >= 0) {
        rot[comp][col] = coefficient * sign;
        coefficient = 1;
        sign = 1;
      } else if (c == '+') {
        sign = 1;
      } else if (c == '-') {
        sign = -1;
      } else if (c == '.') {
        decimal_mode = true;
      } else if (c == '/') {
        division_mode = true;
      } else if (c >= '0' && c <= '9') {
        const int d = c - '0';
        // A whole number directly before a letter is that letter's
        // coefficient ("10z"); the sign stays with its letter, so that a
        // constant written first ("1/2-2x") keeps its own sign.
        std::size_t end = pos;
        while (end < body.size() && body[end] >= '0' && body[end] <= '9') ++end;
        // The look-ahead decides what the digits mean: in "10z" the run ends at a letter and is a
        // coefficient, in "1/12" it ends with the field and belongs to the constant.
        if (end < body.size() && Letter_Column(body[end]) >= 0) {
          long n = 0;
          for (std::size_t k = pos; k < end && n <= kMaxCoefficient; ++k)
            n = 10 * n + (body[k] - '0');
          if (n > kMaxCoefficient) {
            start = static_cast<int>(end) + 1;
            return Status::Failure(" Rotation coefficient out of range in operator: " +
                                   std::string(body));
          }
          coefficient = static_cast<int>(n);
          pos = end - 1;
          continue;
        }
        // Taken at each digit of the constant, before a following letter term can change sign:
        // "1/2-2x" keeps +1 for the 1/2 although x gets -2.
        constant_sign = sign;
        if (division_mode) {
          // Digits beyond the ninth are dropped, so the denominator stays below 10^9 and fits a
          // 32-bit long.
          if (denominator < 100000000L) denominator = denominator * 10 + d;
        } else if (decimal_mode) {
          ++decimals;
          value += static_cast<float>(d) / std::pow(10.0f, static_cast<float>(decimals));
        } else {
          value = value * 10.0f + static_cast<float>(d);
        }
      } else {
        start = static_cast<int>(pos) + 1;
        return Status::Failure(std::string(" Invalid character... ") + c + " in operator string");
      }
    }
    if (!read) {
      start = static_cast<int>(pos) + 1;
      return Status::Failure(" Blank operator field");
    }
    // Catches "1/" and "1/0" before the division below could use a zero.
    if (division_mode && denominator == 0) {
      start = static_cast<int>(pos) + 1;
      return Status::Failure(std::string(" The above operator is wrong: ") + std::string(body));
    }
    if (denominator > 0) value /= static_cast<float>(denominator);
    // Written as a negated comparison so that NaN and infinity, which a long run of digits can
    // reach in float, are refused too; exactly 1000 passes.
    if (!(std::fabs(value) <= kMaxTranslation)) {
      start = static_cast<int>(pos) + 1;
      return Status::Failure(" Translation out of range in operator: " + std::string(body));
    }
    if (tr) (*tr)[comp] = static_cast<float>(constant_sign) * value;
  }
  start = static_cast<int>(pos) + 1;
  // Two equal rows, as in "x,x,z", give determinant 0; rot, tr and start are already filled by
  // then.
  if (check && Det3(rot) == 0)
    return Status::Failure(std::string(" The above operator is wrong: ") + std::string(body));
  return {};
}

void Parse_SymOp_Text(std::string_view text, int& start, Mat3I& rot, Vec3F* tr, bool check) {
  Set_From(Symm_Error, detail::Parse_SymOp_Text(text, start, rot, tr, check));
}

void Parse_SymOp_Text(std::string_view text, Sym_Operator& op, bool check) {
  int start = 1;
  Parse_SymOp_Text(text, start, op.Rot, &op.Tr, check);
}

Status detail::Parse_SymOp_Text(std::string_view text, Sym_Operator& op, bool check) {
  int start = 1;
  return detail::Parse_SymOp_Text(text, start, op.Rot, &op.Tr, check);
}

// Nonzero entries are written with their sign, and a leading plus is then cut: the row (2,0,0)
// with -1/2 gives "+2x-1/2", then "2x-1/2". A row of zeros without a translation leaves its field
// empty, which the reader refuses as blank.
std::string SymOp_To_Text(const Mat3I& rot, const Vec3F& tr) {
  static constexpr char letters[3] = {'x', 'y', 'z'};
  std::string out;
  for (int i = 0; i < 3; ++i) {
    std::string comp;
    for (int j = 0; j < 3; ++j) {
      const int r = rot[i][j];
      if (r == 1) {
        comp += '+';
        comp += letters[j];
      } else if (r == -1) {
        comp += '-';
        comp += letters[j];
      } else if (r != 0) {
        comp += (r > 0 ? "+" : "") + std::to_string(r) + letters[j];
      }
    }
    if (std::fabs(tr[i]) > 2.0e-4f) comp += text::Fraction_Text(tr[i]);
    if (!comp.empty() && comp[0] == '+') comp.erase(0, 1);
    if (i > 0) out += ',';
    out += comp;
  }
  return out;
}

namespace {

// Keeps the length, so positions in the result match those in the source; Read_SymOp_Checked
// indexes both with one position.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& ch : out)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return out;
}

// A real read in free format from the start of s: leading blanks skipped,
// the number ends at a blank, a comma, a slash or the end.
bool Free_Real(std::string_view s, float& value) {
  const std::size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return false;
  s = s.substr(b);
  const std::size_t e = s.find_first_of(" ,/");
  std::string token(s.substr(0, e));
  // strtof does not know the exponent letter d, so "5d-1" is turned into "5e-1" first.
  for (char& ch : token)
    if (ch == 'd' || ch == 'D') ch = 'e';
  if (token.empty()) return false;
  char* end = nullptr;
  const float v = std::strtof(token.c_str(), &end);
  // The whole token has to be a number: "0.5u" is refused, and value keeps what the caller put
  // there.
  if (end != token.c_str() + token.size()) return false;
  value = v;
  return true;
}

bool Free_Integer(std::string_view s, int& value) {
  const std::size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return false;
  s = s.substr(b);
  const std::size_t e = s.find_first_of(" ,/");
  std::string token(s.substr(0, e));
  if (token.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(token.c_str(), &end, 10);
  if (end != token.c_str() + token.size()) return false;
  value = static_cast<int>(v);
  return true;
}

// Indexed by n - 1. The second half repeats the first with inversion added, 24 places on: the 8th
// entry "2x" pairs with the 32nd "mx", a twofold axis turning into a mirror.
constexpr std::array<std::string_view, 48> cubic_axis_labels = {
    "1",     "4x",      "4x-1",   "4y",      "4y-1",   "4z",      "4z-1",   "2x",
    "2y",    "2z",      "2xy",    "2-xy",    "2yz",    "2-yz",    "2xz",    "2-xz",
    "3xyz",  "3xyz-1",  "3-xyz",  "3-xyz-1", "3x-yz",  "3x-yz-1", "3xy-z",  "3xy-z-1",
    "-1",    "-4x",     "-4x-1",  "-4y",     "-4y-1",  "-4z",     "-4z-1",  "mx",
    "my",    "mz",      "mxy",    "m-xy",    "myz",    "m-yz",    "mxz",    "m-xz",
    "-3xyz", "-3xyz-1", "-3-xyz", "-3-xyz-1", "-3x-yz", "-3x-yz-1", "-3xy-z", "-3xy-z-1"};

constexpr std::array<std::string_view, 24> hexagonal_axis_labels = {
    "1",  "6z",  "3z",  "2z", "3z-1",  "6z-1",  "2x", "2xy", "2y", "21", "22", "23",
    "-1", "-6z", "-3z", "mz", "-3z-1", "-6z-1", "mx", "mxy", "my", "m1", "m2", "m3"};

}  // namespace

void SymOp_Element_Symbol(std::string_view text, bool& ok, std::string* symbol) {
  Set_From(Symm_Error, detail::SymOp_Element_Symbol(text, ok, symbol));
}

// Reads the fields as real numbers through Parse_Linear_Term, so that the 1/2 of "x/2" is seen as
// a non-integer coefficient. symbol is filled before the checks run and can name a kind for a
// refused text: "x+y,y,z" has determinant 1 and trace 3 and gets "1". Callers should use it only
// when ok is true.
Status detail::SymOp_Element_Symbol(std::string_view text, bool& ok, std::string* symbol) {
  ok = false;
  const std::size_t c1 = text.find(',');
  const std::size_t c2 = text.rfind(',');
  std::array<std::string, 3> comp;
  if (c1 == std::string_view::npos) {
    comp[0] = std::string(text);
  } else {
    comp[0] = std::string(text.substr(0, c1));
    comp[1] = c2 > c1 ? std::string(text.substr(c1 + 1, c2 - c1 - 1)) : std::string();
    comp[2] = c2 > c1 ? std::string(text.substr(c2 + 1)) : std::string(text.substr(c1 + 1));
  }
  Mat3F m{};
  for (int i = 0; i < 3; ++i) {
    Vec3F row{};
    text::Parse_Linear_Term(Lower(text::Remove_Blanks(comp[i])), row, text::Symbol_Set{'x', 'y', 'z'});
    m[i] = row;
  }
  Mat3I r{};
  float deviation = 0.0f;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // A coefficient no rotation has counts as a non-integer one.
      if (!(std::fabs(m[i][j]) <= 1000.0f)) {
        deviation = 1.0f;
        continue;
      }
      r[i][j] = math::Nint(m[i][j]);
      deviation += std::fabs(m[i][j] - static_cast<float>(r[i][j]));
    }
  const float det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                    m[1][0] * (m[0][1] * m[2][2] - m[0][2] * m[2][1]) +
                    m[2][0] * (m[0][1] * m[1][2] - m[0][2] * m[1][1]);
  const float trace = m[0][0] + m[1][1] + m[2][2];
  if (symbol) {
    symbol->clear();
    const int tr = math::Nint(trace);
    const int d = math::Nint(det);
    std::string_view kind;
    // A rotation by an angle a has trace 1 + 2 cos a, so determinant and trace fix the kind:
    // "y,-x+y,z" has trace 0 + 1 + 1 = 2, a sixfold axis. With determinant -1 the traces are
    // negated. The translation is not looked at, so screw axes and glide planes share an entry
    // with plain ones.
    if (d == 1) {
      switch (tr) {
        case 3: kind = "1"; break;
        case 2: kind = "6 or 61,62,..."; break;
        case 1: kind = "4 or 41,42..."; break;
        case 0: kind = "3 or 31/32"; break;
        case -1: kind = "2 or 21"; break;
        default: break;
      }
    } else if (d == -1) {
      switch (tr) {
        case -3: kind = "-1"; break;
        case -2: kind = "-6"; break;
        case -1: kind = "-4"; break;
        case 0: kind = "-3"; break;
        case 1: kind = "m or g"; break;
        default: break;
      }
    }
    if (!kind.empty()) *symbol = std::string(kind) + "  [undet. loc.]";
  }
  if (deviation > 2.0e-4f)
    return Status::Failure("The matrix corresponding to a generator has non-integer values!");
  if (std::fabs(std::fabs(det) - 1.0f) > 2.0e-4f)
    return Status::Failure(
        "The matrix corresponding to a generator has a determinant with absolute value different of 1.0");
  // Its powers would never close into a group.
  if (Rotation_Order(r) == 0)
    return Status::Failure("The matrix corresponding to a generator has no finite order up to 6: " +
                           std::string(text::Trim(text)));
  ok = true;
  return {};
}

// Each coefficient goes through Fraction_Text, and the letter is then worked into that text. A
// coefficient is skipped only when it is exactly 0; one close to 1 in size keeps just its sign.
std::string Coord_Text(const Mat3F& m, const Vec3F& t) {
  static constexpr char letters[3] = {'x', 'y', 'z'};
  std::string out;
  for (int i = 0; i < 3; ++i) {
    bool has_term = false;
    float abs_sum = 0.0f;
    for (int j = 0; j < 3; ++j) {
      const float v = m[i][j];
      abs_sum += std::fabs(v);
      if (v == 0.0f) continue;
      std::string g = text::Fraction_Text(v);
      if (std::fabs(std::fabs(v) - 1.0f) <= 2.0e-4f) {
        g = has_term ? g.substr(0, 1) : (g[0] == '+' ? "" : "-");
      } else if (!has_term && !g.empty() && g[0] == '+') {
        g.erase(0, 1);
      }
      const std::size_t slash = g.find('/');
      if (slash != std::string::npos) {
        // Finds the numerator's digits before the slash: a 1 gives way to the letter, so "1/2"
        // becomes "y/2", and another number stays in front of it, so "3/4" becomes "3z/4".
        std::size_t num_start = slash;
        while (num_start > 0 && std::isdigit(static_cast<unsigned char>(g[num_start - 1]))) --num_start;
        if (g.substr(num_start, slash - num_start) == "1")
          g.replace(num_start, 1, 1, letters[j]);
        else
          g.insert(slash, 1, letters[j]);
      } else {
        g += letters[j];
      }
      out += g;
      has_term = true;
    }
    // A zero translation is left out only after a letter term; otherwise it is written, so that
    // the field is not empty.
    if (std::fabs(t[i]) <= 2.0e-4f && has_term) {
      if (i < 2) out += ",";
    } else {
      std::string g = text::Fraction_Text(t[i]);
      if (abs_sum <= 6.0e-4f && !g.empty() && g[0] == '+') g.erase(0, 1);
      out += g;
      if (i < 2) out += ",";
    }
  }
  return text::Remove_Blanks(out);
}

// A number n outside the list leaves the rotation part empty. The closing brace is the last
// character, so the length of the text is its 1-based position.
int Seitz_Text(int n, const Vec3F& t, std::string& text) {
  text = "{";
  if (Current_Hexagonal) {
    if (n >= 1 && n <= 24) text += Hexagonal_Operation_Notations[n - 1].Operator.substr(1, 12);
  } else {
    if (n >= 1 && n <= 48) text += Cubic_Operation_Notations[n - 1].Operator.substr(1, 8);
  }
  text += "|";
  static constexpr std::array<float, 16> values = {0.0f,   0.5f,   1.0f / 3.0f, 2.0f / 3.0f,
                                                   0.25f,  0.75f,  1.0f / 6.0f, 5.0f / 6.0f,
                                                   0.125f, 0.375f, 0.625f,      0.875f,
                                                   1.0f,   2.0f,   3.0f,        4.0f};
  static constexpr std::array<std::string_view, 16> texts = {
      " 0 ", "1/2", "1/3", "2/3", "1/4", "3/4", "1/6", "5/6",
      "1/8", "3/8", "5/8", "7/8", "1  ", "2  ", "3  ", "4  "};
  // Matched by size with the sign written in front, so -0.5 gives "-1/2"; each match adds four
  // characters. A value within 2.0e-4 of no table entry adds nothing.
  for (int i = 0; i < 3; ++i)
    for (std::size_t k = 0; k < values.size(); ++k)
      if (std::fabs(std::fabs(t[i]) - values[k]) <= 2.0e-4f) {
        text += t[i] < 0.0f ? '-' : ' ';
        text += texts[k];
        break;
      }
  text += "}";
  return static_cast<int>(text.size());
}

// An n outside the list leaves the label empty, and a time_reversal other than -1 adds nothing.
// Blanks and plus signs are removed, so "+1/2" appears as "1/2".
std::string Rotation_Axis_Label(int n, int time_reversal, const Vec3F& t) {
  std::string label;
  if (Current_Hexagonal) {
    if (n >= 1 && n <= 24) label = std::string(hexagonal_axis_labels[n - 1]);
  } else {
    if (n >= 1 && n <= 48) label = std::string(cubic_axis_labels[n - 1]);
  }
  std::string tr;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) tr += ",";
    tr += text::Fraction_Text(t[i]);
  }
  std::erase(tr, '+');
  std::string out = text::Remove_Blanks("(" + label + " | " + tr + ")");
  if (time_reversal == -1) out += "'";
  return out;
}

std::string SymOp_Moment_Text(const Mat3I& rot, const Mat3I& mom, const Vec3F& t, bool flagged) {
  // SymOp_To_Text leaves zero rows empty; this puts a 0 in each: ",," becomes "0,,", then "0,,0",
  // then "0,0,0".
  auto fill = [](std::string s) {
    if (!s.empty() && s.front() == ',') s.insert(0, "0");
    if (!s.empty() && s.back() == ',') s += "0";
    std::size_t p;
    while ((p = s.find(",,")) != std::string::npos) s.insert(p + 1, "0");
    return text::Remove_Blanks(s);
  };
  std::string t1 = fill(SymOp_To_Text(rot, t));
  std::string t2 = SymOp_To_Text(mom, Vec3F{});
  for (char& c : t2) {
    if (c == 'x') c = 'u';
    else if (c == 'y') c = 'v';
    else if (c == 'z') c = 'w';
  }
  t2 = fill(t2);
  if (!flagged) return "(" + t1 + ";" + t2 + ")";
  // A moment is an axial vector, so it transforms by the determinant times the rotation. For the
  // rotation diag(1,-1,1) the determinant is -1, and the moment matrix diag(-1,1,-1) equals d *
  // rot, giving +1. Any other matrix gives -1, not just the exact negative.
  const int d = rot[0][0] * (rot[1][1] * rot[2][2] - rot[1][2] * rot[2][1]) -
                rot[0][1] * (rot[1][0] * rot[2][2] - rot[1][2] * rot[2][0]) +
                rot[0][2] * (rot[1][0] * rot[2][1] - rot[1][1] * rot[2][0]);
  bool same = true;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (mom[i][j] != d * rot[i][j]) same = false;
  std::string t3;
  for (char c : t2) {
    if (c == 'u') t3 += "mx";
    else if (c == 'v') t3 += "my";
    else if (c == 'w') t3 += "mz";
    else t3 += c;
  }
  return t1 + " " + t3 + " " + (same ? "+1" : "-1");
}

// The last comma of the origin turns into the semicolon. Plus signs are removed from the origin
// only, so a matrix row such as "a+b" keeps its own.
std::string SymOp_Text_Letters(const Mat3I& matrix, const Vec3F& origin) {
  std::string mat = SymOp_To_Text(matrix, Vec3F{});
  for (char& c : mat) {
    if (c == 'x') c = 'a';
    else if (c == 'y') c = 'b';
    else if (c == 'z') c = 'c';
  }
  std::string org;
  for (int i = 0; i < 3; ++i) org += text::Fraction_Text(origin[i]) + ",";
  org.back() = ';';
  std::erase(org, '+');
  return "(" + text::Remove_Blanks(org) + " " + mat + ")";
}

std::string Translation_Text(const Vec3F& t) {
  std::string s;
  for (int i = 0; i < 3; ++i) s += text::Fraction_Text(t[i]) + ",";
  s.pop_back();
  for (char& c : s)
    if (c == '+') c = ' ';
  return "(" + std::string(text::Trim_Right(s)) + ")";
}

// The text is cut at its last comma: the phase is read from behind it, the three rows from before
// it. The phase is settled first and stays set when a row then fails.
void Read_SymOp_Checked(std::string_view text, Mat3I& rot, float& phase, bool check) {
  Init_Err_Symm();
  const std::size_t lead = text.find_first_not_of(' ');
  const std::string_view src =
      lead == std::string_view::npos ? std::string_view{} : text::Trim_Right(text.substr(lead));
  const std::string whole(src);
  const std::size_t last_comma = src.rfind(',');
  const std::size_t k = last_comma == std::string_view::npos ? 0 : last_comma + 1;  // 1-based
  phase = 0.0f;
  {
    float v = 0.0f;
    if (Free_Real(src.substr(std::min(k, src.size())), v)) phase = v;
  }
  rot = Mat3I{};
  const std::string copy = Lower(src);
  std::size_t pos = (copy.rfind("msym", 0) == 0 || copy.rfind("dsym", 0) == 0) ? 5 : 0;
  // The operator field holds the characters before the last comma.
  const std::size_t field_end = k == 0 ? 0 : k - 1;  // 0-based end (exclusive)
  for (int i = 0; i < 3; ++i) {
    if (pos >= field_end) {
      Symm_Error.set(" Blank operator field " + whole);
      return;
    }
    const std::size_t comp_start = pos;
    int sign = 1;
    bool found = false;
    bool separated = false;
    for (; pos < field_end; ++pos) {
      const char c = copy[pos];
      if (c == ' ') continue;
      if (c == ',' || src[pos] == '*') {
        separated = true;
        ++pos;
        break;
      }
      if (c == '+' || c == '-') {
        sign = c == '-' ? -1 : 1;
        found = true;
      } else if (c == 'u' || c == 'v' || c == 'w') {
        rot[i][c - 'u'] = sign;
        sign = 1;
        found = true;
      } else {
        Symm_Error.set(std::string(" Invalid character... ") + c + " in Sym. Op.");
        return;
      }
    }
    if (!found) {
      Symm_Error.set(" Blank operator field " + whole);
      return;
    }
    // A field that ran to field_end without a separator is read again for the next row: "u,v,w" is
    // cut to "u,v", so rows two and three both become v. With all three fields in place this
    // happens on the last row only and has no effect.
    if (!separated) pos = comp_start;
  }
  if (check) {
    const int d = rot[0][0] * (rot[1][1] * rot[2][2] - rot[1][2] * rot[2][1]) -
                  rot[0][1] * (rot[1][0] * rot[2][2] - rot[1][2] * rot[2][0]) +
                  rot[0][2] * (rot[1][0] * rot[2][1] - rot[1][1] * rot[2][0]);
    if (d == 0) Symm_Error.set(" The above operator is wrong " + whole);
  }
}

// The operator number lies between the underscore, or the start, and the point; the lattice digits
// follow the point. Each part keeps its default, 1 or no shift, when it is missing or is no
// integer.
void Read_Site_Symmetry_Code(std::string_view code, int& op_number, Vec3F& translation) {
  op_number = 1;
  translation = Vec3F{};
  const std::size_t lead = code.find_first_not_of(' ');
  if (lead == std::string_view::npos) return;
  std::string_view s = code.substr(lead, 20);
  s = text::Trim_Right(s);
  const std::size_t u = s.find('_');
  const std::size_t from = u == std::string_view::npos ? 0 : u + 1;
  const std::size_t dot = s.find('.');
  const std::size_t to = dot == std::string_view::npos ? s.size() : dot;
  if (to > from) {
    int n = 1;
    if (Free_Integer(s.substr(from, to - from), n)) op_number = n;
  }
  if (dot != std::string_view::npos) {
    int c = 0;
    // Each digit is a cell shift plus 5, so 555 means none: 465 gives 4 - 5 = -1, 6 - 5 = 1 and 5
    // - 5 = 0.
    if (Free_Integer(s.substr(dot + 1), c))
      translation = Vec3F{static_cast<float>(c / 100 - 5), static_cast<float>((c % 100) / 10 - 5),
                          static_cast<float>(c % 10 - 5)};
  }
}

}  // namespace orbelin::symmetry
