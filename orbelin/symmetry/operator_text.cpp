#include "orbelin/symmetry/operator_text.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "orbelin/math/tolerance.h"

namespace orbelin::symmetry {

namespace {

std::string_view Trim_Right(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

[[maybe_unused]] std::string Remove_Blanks(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out.push_back(c);
  return out;
}

int Det3(const Mat3I& a) {
  return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
         a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
         a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

int Letter_Column(char c) {
  switch (c) {
    case 'x': case 'X': return 0;
    case 'y': case 'Y': return 1;
    case 'z': case 'Z': return 2;
    default: return -1;
  }
}

}  // namespace

namespace detail {

std::string Fraction_Text(float x) {
  const float tol = math::Global_Tolerance;
  char buf[32];
  const int ix = math::Nint(x);
  if (std::fabs(x - static_cast<float>(ix)) <= tol) {
    if (x > 0.0f)
      std::snprintf(buf, sizeof buf, "+%d", ix);
    else
      std::snprintf(buf, sizeof buf, "%d", ix);
    return buf;
  }
  const float ax = std::fabs(x);
  for (int n = 1; n <= 24; ++n)
    for (int m = 2; m <= 24; ++m) {
      const float f = static_cast<float>(n) / static_cast<float>(m);
      if (std::fabs(f - ax) <= tol) {
        std::snprintf(buf, sizeof buf, "%s%d/%d", x > 0.0f ? "+" : "-", n, m);
        return buf;
      }
    }
  if (x > 0.0f)
    std::snprintf(buf, sizeof buf, "+%.4f", static_cast<double>(x));
  else
    std::snprintf(buf, sizeof buf, "%.4f", static_cast<double>(x));
  return buf;
}

}  // namespace detail

void Parse_SymOp_Text(std::string_view text, int& start, Mat3I& rot, Vec3F* tr, bool check) {
  Init_Err_Symm();
  rot = Mat3I{};
  if (tr) *tr = Vec3F{};
  const std::string_view body = Trim_Right(text);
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
        constant_sign = sign;
        if (pos + 1 < body.size() && Letter_Column(body[pos + 1]) >= 0) {
          coefficient = d;
        } else if (division_mode) {
          if (denominator < 100000000L) denominator = denominator * 10 + d;
        } else if (decimal_mode) {
          ++decimals;
          value += static_cast<float>(d) / std::pow(10.0f, static_cast<float>(decimals));
        } else {
          value = value * 10.0f + static_cast<float>(d);
        }
      } else {
        Symm_Error.set(std::string(" Invalid character... ") + c + " in operator string");
        start = static_cast<int>(pos) + 1;
        return;
      }
    }
    if (!read) {
      Symm_Error.set(" Blank operator field");
      start = static_cast<int>(pos) + 1;
      return;
    }
    if (division_mode && denominator == 0) {
      Symm_Error.set(std::string(" The above operator is wrong: ") + std::string(body));
      start = static_cast<int>(pos) + 1;
      return;
    }
    if (denominator > 0) value /= static_cast<float>(denominator);
    if (tr) (*tr)[comp] = static_cast<float>(constant_sign) * value;
  }
  start = static_cast<int>(pos) + 1;
  if (check && Det3(rot) == 0)
    Symm_Error.set(std::string(" The above operator is wrong: ") + std::string(body));
}

void Parse_SymOp_Text(std::string_view text, Sym_Operator& op, bool check) {
  int start = 1;
  Parse_SymOp_Text(text, start, op.Rot, &op.Tr, check);
}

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
    if (std::fabs(tr[i]) > 2.0e-4f) comp += detail::Fraction_Text(tr[i]);
    if (!comp.empty() && comp[0] == '+') comp.erase(0, 1);
    if (i > 0) out += ',';
    out += comp;
  }
  return out;
}

}  // namespace orbelin::symmetry
