/*
 * Turns an operator (R, t) into the name and place of its geometric element. The kind of R selects
 * a branch; that branch splits off the part of t that repeated application cannot cancel (screw or
 * glide), then solves (R - I) x = -t with the rest to find the fixed points. The solution set is
 * written as a location text, and a determinant on a test point gives the sense of an axis. Text
 * entry points parse first and then use the same path.
 */
#include "orbelin/symmetry/element_symbols.h"

#include <cmath>
#include <cstdio>

#include "orbelin/math/small_systems.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/symmetry/operator_text.h"
#include "orbelin/symmetry/point_groups.h"

namespace orbelin::symmetry {

namespace {

constexpr float eps = 2.0e-4f;

// Component i of a solution is x0[i] + m[i] times the parameter numbered f[i]; f is 1-based, and 0
// marks a fixed component.
struct Location {
  Vec3F x0{};
  Vec3F m{};
  Vec3I f{};
};

// A fixed point obeys x = R x + t, that is (R - I) x = -t, which is why callers of Solve pass a
// negated translation.
Mat3I Minus_Identity(const Mat3I& r) {
  Mat3I w = r;
  for (int i = 0; i < 3; ++i) w[i][i] -= 1;
  return w;
}

Mat3I Product(const Mat3I& a, const Mat3I& b) {
  Mat3I c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

Vec3F Apply(const Mat3I& r, const Vec3F& v) {
  Vec3F w{};
  for (int i = 0; i < 3; ++i)
    w[i] = static_cast<float>(r[i][0]) * v[0] + static_cast<float>(r[i][1]) * v[1] +
           static_cast<float>(r[i][2]) * v[2];
  return w;
}

Vec3F Add(const Vec3F& a, const Vec3F& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec3F Sub(const Vec3F& a, const Vec3F& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3F Scale(const Vec3F& a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }

bool Near(const Vec3F& a, const Vec3F& b) {
  return std::fabs(a[0] - b[0]) <= eps && std::fabs(a[1] - b[1]) <= eps &&
         std::fabs(a[2] - b[2]) <= eps;
}
bool Zero(const Vec3F& a) { return Near(a, Vec3F{}); }

// Solution set of W x = b.
Location Solve(const Mat3I& w, const Vec3F& b) {
  Location loc;
  math::Solve_System3(w, b, loc.x0, loc.m, loc.f);
  return loc;
}

std::string Point_Text(const Vec3F& p) { return Element_Location_Text(p, Vec3F{}, Vec3I{}); }

// Takes points a and b on the axis, a point c off it and the image cp of c, and returns the triple
// product u . (v x w) of their offsets from a. A screw shift runs along u and so adds nothing. For
// "-y,x,z" on 0,0,z: u = (0,0,1), c = (0.5,1,1.5), cp = (-1,0.5,1.5), result 0.25 + 1 = 1.25,
// positive, hence 4+.
float Sense_Determinant(const Location& axis, const Mat3I& r, const Vec3F& t) {
  Vec3F a{0.0f, 0.0f, 0.0f};
  Vec3F b{1.0f, 1.0f, 1.0f};
  for (int i = 0; i < 3; ++i) {
    if (axis.f[i] == 0) {
      a[i] = b[i] = axis.x0[i];
    } else {
      const int k = axis.f[i] - 1;
      if (k >= 0 && k < 3) {
        a[i] = axis.x0[i] + axis.m[i] * a[k];
        b[i] = axis.x0[i] + axis.m[i] * b[k];
      }
    }
  }
  // The auxiliary point comes from the current axis alone: without a
  // positive component of b it lies off the axis at a + u x e_k, e_k the
  // basis vector least aligned with the axis direction u.
  Vec3F c = a;
  {
    const Vec3F u = Sub(b, a);
    int k = 0;
    for (int i = 1; i < 3; ++i)
      if (std::fabs(u[i]) < std::fabs(u[k])) k = i;
    Vec3F e{};
    e[k] = 1.0f;
    c = Add(a, Vec3F{u[1] * e[2] - u[2] * e[1], u[2] * e[0] - u[0] * e[2],
                     u[0] * e[1] - u[1] * e[0]});
  }
  // Each branch makes c perpendicular to b as a vector from the origin, dividing by a component
  // just found positive.
  if (b[0] > 0.0f) {
    c[2] = 0.5f * b[2];
    c[1] = 0.7f * b[1];
    c[0] = -(b[1] * c[1] + b[2] * c[2]) / b[0];
  } else if (b[1] > 0.0f) {
    c[0] = 0.5f * b[0];
    c[2] = 0.7f * b[2];
    c[1] = -(b[0] * c[0] + b[2] * c[2]) / b[1];
  } else if (b[2] > 0.0f) {
    c[0] = 0.5f * b[0];
    c[1] = 0.7f * b[1];
    c[2] = -(b[0] * c[0] + b[1] * c[1]) / b[2];
  }
  // For the axis 0,0,z the step above leaves c at the origin, on the axis, where the determinant
  // would vanish. Components that coincide with a are therefore moved, each by a different offset.
  if (std::fabs(c[0] - a[0]) <= eps) c[0] = c[0] * c[0] + 0.5f;
  if (std::fabs(c[1] - a[1]) <= eps) c[1] = c[1] * c[1] + 1.0f;
  if (std::fabs(c[2] - a[2]) <= eps) c[2] = c[2] * c[2] + 1.5f;
  const Vec3F cp = Add(Apply(r, c), t);
  const Vec3F u = Sub(b, a), v = Sub(c, a), w = Sub(cp, a);
  return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
         u[2] * (v[0] * w[1] - v[1] * w[0]);
}

std::string Order_Text(int k) { return std::to_string(k); }

// Brings a component into (-1/2, 1/2]: 0.75 becomes -0.25, while 0.5 stays.
float Reduce_Half(float w) {
  float r = (w + 10.0f) - std::floor(w + 10.0f);
  if (r > 0.5f) r -= 1.0f;
  return r;
}

// Later matches override earlier ones, from the default g through a, b, c and n to d. Only the d
// test uses reduced components, and its list is sign-sensitive: (3/4,1/4,0) reduces to
// (-1/4,1/4,0), which is not listed, so it stays g.
char Glide_Letter(const Vec3F& w) {
  char letter = 'g';
  if (Near(w, {0.5f, 0, 0})) letter = 'a';
  if (Near(w, {0, 0.5f, 0})) letter = 'b';
  if (Near(w, {0, 0, 0.5f})) letter = 'c';
  static constexpr std::array<Vec3F, 7> n_vectors = {{{0.5f, 0.5f, 0},
                                                      {0, 0.5f, 0.5f},
                                                      {0.5f, 0, 0.5f},
                                                      {0.5f, 0.5f, 0.5f},
                                                      {-0.5f, 0.5f, 0.5f},
                                                      {0.5f, -0.5f, 0.5f},
                                                      {0.5f, 0.5f, -0.5f}}};
  for (const Vec3F& v : n_vectors)
    if (Near(w, v)) letter = 'n';
  const Vec3F r{Reduce_Half(w[0]), Reduce_Half(w[1]), Reduce_Half(w[2])};
  static constexpr float q = 0.25f;
  static constexpr std::array<Vec3F, 6> d_vectors = {
      {{q, q, 0}, {q, -q, 0}, {0, q, q}, {0, q, -q}, {q, 0, q}, {-q, 0, q}}};
  bool d = false;
  for (const Vec3F& v : d_vectors)
    if (Near(r, v)) d = true;
  const bool all_quarters = std::fabs(std::fabs(r[0]) - q) <= eps &&
                            std::fabs(std::fabs(r[1]) - q) <= eps &&
                            std::fabs(std::fabs(r[2]) - q) <= eps;
  if (all_quarters && !Near(r, {-q, -q, -q})) d = true;
  if (d) letter = 'd';
  return letter;
}

}  // namespace

// If a multiplier reads as a half, all are doubled. This only rescales the free parameter, so x0
// stays: (1/2,1,0) on parameter y becomes "y,2y,0".
std::string Element_Location_Text(const Vec3F& x0, const Vec3F& m, const Vec3I& f) {
  Vec3F mm = m;
  for (int i = 0; i < 3; ++i)
    if (text::Fraction_Text(m[i]).find("1/2") != std::string::npos) {
      mm = Scale(m, 2.0f);
      break;
    }
  std::string text;
  for (int j = 0; j < 3; ++j) {
    if (std::fabs(mm[j]) <= eps) {
      std::string g = text::Fraction_Text(x0[j]);
      if (!g.empty() && g[0] == '+') g.erase(0, 1);
      text += g;
    } else {
      std::string g = text::Fraction_Text(mm[j]);
      if (std::fabs(std::fabs(mm[j]) - 1.0f) <= eps) {
        if (g.rfind("+1", 0) == 0)
          g.erase(0, 2);
        else if (g.rfind("-1", 0) == 0)
          g = "-" + g.substr(2);
      } else if (!g.empty() && g[0] == '+') {
        g.erase(0, 1);
      }
      text += g;
      if (f[j] >= 1 && f[j] <= 3) text += "xyz"[f[j] - 1];
      // The sign of the constant is kept here because it follows the variable, as in "-x+1/2".
      if (std::fabs(x0[j]) > 0.0f) text += text::Fraction_Text(x0[j]);
    }
    if (j < 2) text += ",";
  }
  return text;
}

std::string Symmetry_Element_Symbol(const Mat3I& r, const Vec3F& t) {
  Init_Err_Symm();
  return detail::Symmetry_Element_Symbol(r, t);
}

std::string detail::Symmetry_Element_Symbol(const Mat3I& r, const Vec3F& t) {
  const int k = Rotation_Matrix_Kind(r);
  std::string symbol;
  const Mat3I w = Minus_Identity(r);
  switch (k) {
    case 1: {
      // The limit applies to the sum of the three components, so a shift of (0.0002,0.0002,0)
      // still counts as the identity.
      if (std::fabs(t[0]) + std::fabs(t[1]) + std::fabs(t[2]) <= 6.0e-4f)
        symbol = "1";
      else
        symbol = "t (" + Point_Text(t) + ")";
      break;
    }
    case -1:
      // x = -x + t puts the centre at t/2.
      symbol = "-1 " + Point_Text(Scale(t, 0.5f));
      break;
    case -2: {
      // Reflecting twice restores the orientation, so v is a pure translation and equals twice the
      // glide vector.
      const Vec3F v = Add(Apply(r, t), t);
      if (Zero(v)) {
        const Location plane = Solve(w, Scale(t, -1.0f));
        symbol = "m " + Element_Location_Text(plane.x0, plane.m, plane.f);
      } else {
        const Vec3F g = Scale(v, 0.5f);
        const Location plane = Solve(w, Scale(Sub(t, g), -1.0f));
        const char letter = Glide_Letter(g);
        const std::string where = Element_Location_Text(plane.x0, plane.m, plane.f);
        if (letter == 'a' || letter == 'b' || letter == 'c')
          symbol = std::string(1, letter) + " " + where;
        else
          symbol = std::string(1, letter) + " (" + Point_Text(g) + ") " + where;
      }
      break;
    }
    case -3:
    case -4:
    case -6: {
      const Location point = Solve(w, Scale(t, -1.0f));
      // The operator itself fixes only the inversion point. Its square is a proper rotation about
      // the same axis, so the axis is found from that.
      const Mat3I r2 = Product(r, r);
      const Vec3F t2 = Add(Apply(r, t), t);
      const Location axis = Solve(Minus_Identity(r2), Scale(t2, -1.0f));
      const float d = Sense_Determinant(axis, r, t);
      // The inversion reverses the displacement across the axis, so the sign reads opposite to
      // that of a proper rotation.
      symbol = Order_Text(k) + (d > 0.0f ? "-" : "+") + " " +
               Element_Location_Text(axis.x0, axis.m, axis.f) + "; " + Point_Text(point.x0);
      break;
    }
    case 2:
    case 3:
    case 4:
    case 6: {
      // s becomes the translation of the k-th power, and s/k is the screw part. For "x-y,x,z+1/6"
      // the six terms add up to (0,0,1), which gives (0,0,1/6).
      Vec3F s = t;
      Vec3F term = t;
      for (int p = 1; p < k; ++p) {
        term = Apply(r, term);
        s = Add(s, term);
      }
      const bool screw = !Zero(s);
      const Vec3F g = Scale(s, 1.0f / static_cast<float>(k));
      const Location axis = Solve(w, Scale(screw ? Sub(t, g) : t, -1.0f));
      const float d = Sense_Determinant(axis, r, t);
      symbol = Order_Text(k);
      if (k != 2) symbol += d > 0.0f ? "+" : "-";
      symbol += " ";
      if (screw) symbol += "(" + Point_Text(g) + ") ";
      symbol += Element_Location_Text(axis.x0, axis.m, axis.f);
      break;
    }
    default:
      break;
  }
  // The location solver reports through the numerical module only; the
  // symbol itself never fails.
  return symbol;
}

std::string SymOp_Text_To_Symbol(std::string_view text) {
  Mat3I r{};
  Vec3F t{};
  int start = 1;
  // A text that does not read gives the symbol of what was read; the state
  // is left clear, as the symbol of any operator leaves it.
  (void)detail::Parse_SymOp_Text(text, start, r, &t);
  return Symmetry_Element_Symbol(r, t);
}

std::string SymOp_Text_Product(std::string_view text1, std::string_view text2, bool reduce) {
  Mat3I r1{}, r2{};
  Vec3F t1{}, t2{};
  int start = 1;
  (void)detail::Parse_SymOp_Text(text1, start, r1, &t1);
  start = 1;
  // The state tells whether the second text read.
  Set_From(Symm_Error, detail::Parse_SymOp_Text(text2, start, r2, &t2));
  // (R1, t1) after (R2, t2) has translation R1 t2 + t1. Adding 10 before the truncation handles
  // negative components down to -10: -1/2 becomes 9.5 and then 1/2.
  Vec3F t = Add(Apply(r1, t2), t1);
  if (reduce)
    for (float& c : t) {
      const float y = c + 10.0f;
      c = y - std::trunc(y);
    }
  return SymOp_To_Text(Product(r1, r2), t);
}

// Each digit is 5 plus the rounded lattice shift, and a value outside 0 to 9 prints as '*'. The
// shift (0,1,0) gives 565.
std::string Site_Symmetry_Code(int n, const Vec3F& t) {
  if (n <= 0) return {};
  std::string code = "_" + std::to_string(n);
  std::array<int, 3> d{};
  bool shifted = false;
  for (int j = 0; j < 3; ++j) {
    d[j] = math::Nint(t[j]) + 5;
    if (d[j] != 5) shifted = true;
  }
  if (shifted) {
    code += '.';
    for (int v : d) code += (v >= 0 && v <= 9) ? static_cast<char>('0' + v) : '*';
    return code;
  }
  if (code == "_1") return {};
  return code;
}

}  // namespace orbelin::symmetry
