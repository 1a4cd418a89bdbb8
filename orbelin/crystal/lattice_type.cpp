/*
 * Finds the directions of a lattice that act as two-fold axes, turns their number and geometry
 * into a conventional cell, and separately classifies six cell parameters. The search fills a list
 * sorted by length, and Lattice_Type_From_Axes picks a builder by its Count. The builders share a
 * Lattice_Search whose p and text refer to the caller's variables, so rows and messages are
 * written in place. The determinant of p, the new volume over the old, then decides the centring.
 * The search must run first, because the builders also read the basis vectors and lengths it
 * stores.
 */
#include "orbelin/crystal/lattice_type.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "orbelin/math/algebra3d.h"
#include "orbelin/math/integer_vector.h"
#include "orbelin/math/sorting.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/math/trig_bessel.h"
#include "orbelin/text/edit_descriptors.h"

namespace orbelin::crystal {

using math::Acos_Deg;

namespace {

float dot(const Vec3F& u, const Vec3F& v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }
float norm(const Vec3F& v) { return std::sqrt(dot(v, v)); }
Vec3F scaled(const Vec3F& v, float s) { return {v[0] * s, v[1] * s, v[2] * s}; }

Vec3F combine(const Vec3I& n, const Vec3F& a, const Vec3F& b, const Vec3F& c) {
  Vec3F t{};
  for (int r = 0; r < 3; ++r) t[r] = n[0] * a[r] + n[1] * b[r] + n[2] * c[r];
  return t;
}

Vec3I add(const Vec3I& u, const Vec3I& v) { return {u[0] + v[0], u[1] + v[1], u[2] + v[2]}; }
Vec3I negated(const Vec3I& v) { return {-v[0], -v[1], -v[2]}; }

// Centred by v: its components share the factor 2 or 3.
bool centred_by(const Vec3I& v) { return !math::Coprime_Vector(v, 3); }

}  // namespace

// A direction [u v w] is taken as a two-fold axis when a reciprocal vector (h k l) lies within tol
// degrees of it and |hu + kv + lw| is 1 or 2. A cubic cell of edge 4 gives its three edges
// (product 1) and six face diagonals, such as [1 1 0] with (1 1 0) (product 2), while [1 1 1] with
// (1 1 1) gives 3 and is refused. The cell must already hold its orthogonalisation matrix and
// volume.
void Twofold_Axes_Search(const Cell_Type& cell, float tol, Twofold_Axes_List& axes) {
  axes = Twofold_Axes_List{};
  for (int r = 0; r < 3; ++r) {
    axes.Basis_A[r] = cell.Cr_Orth_cel[r][0];
    axes.Basis_B[r] = cell.Cr_Orth_cel[r][1];
    axes.Basis_C[r] = cell.Cr_Orth_cel[r][2];
  }
  const Vec3F& a = axes.Basis_A;
  const Vec3F& b = axes.Basis_B;
  const Vec3F& c = axes.Basis_C;
  const float v = cell.Volume;
  // Reciprocal basis without a factor of 2 pi: as . a = 1 and as . b = 0. The angle below relies
  // on this to use the integer index product as a scalar product.
  const Vec3F as = scaled(math::Vector_Cross_R(b, c), 1.0f / v);
  const Vec3F bs = scaled(math::Vector_Cross_R(c, a), 1.0f / v);
  const Vec3F cs = scaled(math::Vector_Cross_R(a, b), 1.0f / v);

  struct Found {
    Vec3F t;
    Vec3I uvw, hkl;
    int product;
    float angle, length;
  };
  std::vector<Found> found;
  const Vec3I probe{17, 41, 71};
  // u stops at 0 because [u v w] and its reverse are one axis; with u = 0 both signs still come up
  // and the duplicate test drops the second.
  for (int u = 2; u >= 0; --u)
    for (int vv = 2; vv >= -2; --vv)
      for (int w = 2; w >= -2; --w) {
        const Vec3I uvw{u, vv, w};
        if (!math::Coprime_Vector(uvw, 2)) continue;
        for (int h = 2; h >= 0; --h)
          for (int k = 2; k >= -2; --k)
            for (int l = 2; l >= -2; --l) {
              const Vec3I hkl{h, k, l};
              const int prod = std::abs(h * u + k * vv + l * w);
              if (!math::Coprime_Vector(hkl, 2) || (prod != 1 && prod != 2)) continue;
              const Vec3F t = combine(uvw, a, b, c);
              const Vec3F s = combine(hkl, as, bs, cs);
              // tan(angle) = |t x s| / |t . s|, and t . s equals hu + kv + lw up to sign, so prod
              // is the divisor and is 1 or 2 here.
              const float angle =
                  math::Atan_Deg(norm(math::Vector_Cross_R(t, s)) / static_cast<float>(prod));
              if (tol >= angle) {
                bool known = false;
                // Parallel directions have a zero triple product with any third vector, so an axis
                // already stored through another (h k l), or with the opposite sign, is not added
                // twice.
                for (const Found& f : found)
                  if (math::Triple_Product_I(probe, uvw, f.uvw) == 0) known = true;
                if (!known) found.push_back({t, uvw, hkl, prod, angle, norm(t)});
              }
              // Stopping at capacity keeps the copy below inside the fixed arrays of the list; the
              // axes kept are then the first 12 met, not the 12 shortest.
              if (static_cast<int>(found.size()) == Twofold_Axes_List::capacity) goto sorted;
            }
      }
sorted:
  const int n = static_cast<int>(found.size());
  std::vector<float> lengths(n);
  for (int i = 0; i < n; ++i) lengths[i] = found[i].length;
  std::vector<int> order(n);
  if (n > 0) math::Sort_Index_R(lengths, n, order);
  for (int i = 0; i < n; ++i) {
    const Found& f = found[order[i]];
    axes.Cartesian_Axes[i] = f.t;
    axes.Direct_Indices[i] = f.uvw;
    axes.Reciprocal_Indices[i] = f.hkl;
    axes.Index_Product[i] = f.product;
    axes.Deviation[i] = f.angle;
    axes.Axis_Length[i] = f.length;
  }
  axes.Count = n;
  axes.Tolerance = tol;
}

namespace {

// The search of one conventional cell from the two-fold axes: the rows of p
// are the new basis vectors in terms of the old ones, text names the cell
// found or why none was.
struct Lattice_Search {
  const Twofold_Axes_List& axes;
  float tol;
  // Sine of the tolerance: a |cosine| below it means within tol degrees of perpendicular, about
  // 0.052 for 3 degrees.
  float sin_t;
  float length_tol;
  Mat3I& p;
  std::string& text;

  Vec3F cart(const Vec3I& row) const {
    return combine(row, axes.Basis_A, axes.Basis_B, axes.Basis_C);
  }
  Vec3F unit(int i) const { return scaled(axes.Cartesian_Axes[i], 1.0f / axes.Axis_Length[i]); }
  float angle(int i, int j) const { return Acos_Deg(dot(unit(i), unit(j))); }
  bool near(float x, float target) const { return std::fabs(x - target) < tol; }
  int det() const { return math::Det3_I(p); }
  // The rows of the axes i, j and k, the last turned to make the basis right-handed.
  void take_axes(int i, int j, int k) {
    p = {axes.Direct_Indices[i], axes.Direct_Indices[j], axes.Direct_Indices[k]};
    // Reversing one row changes the sign of the determinant but not the axis that the row stands
    // for.
    if (det() < 0) p[2] = negated(p[2]);
  }
};

// How the search of one crystal system ended: a cell found, a cell found
// with an error in it (built, but reported as not ok), or no cell.
enum class Search_End { Cell, Faulty_Cell, Failed };

// The centring of a cell of twice the volume by the sum that the centring
// vector divides: A (b + c), I (a + b + c), C (a + b) and, where the system
// allows it, B (a + c); 0 for none of them.
char Double_Cell_Centring(const Mat3I& p, bool with_b) {
  // (b + c)/2 is a lattice point only if the indices of b + c are all even. Rows [1 -1 0], [1 1
  // 0], [0 0 1] give b + c = [1 1 1], a + b + c = [2 0 1] and a + b = [2 0 0], hence C.
  if (centred_by(add(p[1], p[2]))) return 'A';
  if (centred_by(add(add(p[0], p[1]), p[2]))) return 'I';
  if (centred_by(add(p[0], p[1]))) return 'C';
  if (with_b && centred_by(add(p[0], p[2]))) return 'B';
  return 0;
}

void Name_Double_Cell(const Mat3I& p, bool with_b, const char* system, std::string& text) {
  if (const char c = Double_Cell_Centring(p, with_b))
    text = std::string(system) + ", " + c + "-centred cell";
}

// One two-fold axis: it becomes b, and a and c are the two shortest lattice
// vectors perpendicular to it, not proportional to one another.
Search_End Monoclinic_Cell(Lattice_Search& s) {
  const Vec3F e1 = s.unit(0);
  s.p[1] = s.axes.Direct_Indices[0];
  std::vector<Vec3I> cand;
  std::vector<float> clen;
  for (int i = -3; i <= 3; ++i)
    for (int j = -3; j <= 3; ++j)
      for (int k = 0; k <= 3; ++k) {
        const Vec3I v{i, j, k};
        if (!math::Coprime_Vector(v, 3)) continue;
        const Vec3F t = s.cart(v);
        const float len = norm(t);
        if (std::fabs(dot(t, e1) / len) >= s.sin_t) continue;
        bool known = false;
        // Multiples and opposites of a stored vector are dropped; otherwise the second shortest
        // could be parallel to the first and the determinant would be zero.
        for (const Vec3I& w : cand)
          if (math::Proportional_Vectors_I(v, w, 3)) known = true;
        if (known || cand.size() == 48) continue;
        cand.push_back(v);
        clen.push_back(len);
      }
  if (cand.size() < 2) {
    s.text = "Error in monoclinic cell";
    return Search_End::Failed;
  }
  std::size_t first = 0;
  for (std::size_t i = 1; i < cand.size(); ++i)
    if (clen[i] < clen[first]) first = i;
  std::size_t third = first == 0 ? 1 : 0;
  for (std::size_t i = 0; i < cand.size(); ++i)
    if (i != first && clen[i] < clen[third]) third = i;
  s.p[0] = cand[first];
  s.p[2] = cand[third];
  if (s.det() < 0) s.p[1] = negated(s.p[1]);
  // Reversing b and c together keeps the determinant positive and turns beta into 180 - beta, for
  // example 76.3 into 103.7, so beta is not left acute.
  if (dot(s.cart(s.p[0]), s.cart(s.p[2])) > 0.0f) {
    s.p[1] = negated(s.p[1]);
    s.p[2] = negated(s.p[2]);
  }
  const int d = s.det();
  if (d == 1) {
    s.text = "Monoclinic, primitive cell";
  } else if (d == 2) {
    // Only A, I and C name a monoclinic cell with b unique.
    Name_Double_Cell(s.p, false, "Monoclinic", s.text);
  } else if (d > 2) {
    s.text = "Error in monoclinic cell";
    return Search_End::Faulty_Cell;
  }
  return Search_End::Cell;
}

// Three mutually perpendicular axes (p already holds them, shortest first).
void Orthorhombic_Cell(Lattice_Search& s) {
  if (s.det() < 0) s.p[2] = negated(s.p[2]);
  const int d = s.det();
  if (d == 1)
    s.text = "Orthorhombic, Primitive cell";
  else if (d == 2)
    Name_Double_Cell(s.p, true, "Orthorhombic", s.text);
  else if (d > 2)
    s.text = "Orthorhombic, F-centred cell";
}

// Three axes in a plane, two of them at 120 (or 60) degrees: they become a
// and b, and c is the first lattice vector perpendicular to both.
Search_End Trigonal_Cell(Lattice_Search& s, const float (&cosines)[3]) {
  // cosines[i] belongs to the two rows other than row i, so which ends up naming the row that is
  // not used for a or b.
  const float ang[3] = {Acos_Deg(cosines[0]), Acos_Deg(cosines[1]), Acos_Deg(cosines[2])};
  int which = -1, sign = 1;
  for (int i = 0; i < 3 && which < 0; ++i)
    if (s.near(ang[i], 120.0f)) which = i;
  // A pair at 60 degrees is accepted only when none is at 120; sign = -1 then reverses its second
  // axis, which makes the angle 120.
  if (which < 0) {
    sign = -1;
    for (int i = 0; i < 3 && which < 0; ++i)
      if (s.near(ang[i], 60.0f)) which = i;
  }
  const char* failed = "Trigonal/Rhombohedral test failed! Supply only one two-fold axis";
  if (which < 0) {
    s.text = failed;
    return Search_End::Failed;
  }
  const Mat3I old = s.p;
  auto sv = [sign](const Vec3I& v) { return sign > 0 ? v : negated(v); };
  // The third row is only a placeholder here until the perpendicular vector found below replaces
  // it.
  if (which == 0) s.p = {old[1], sv(old[2]), old[0]};
  if (which == 1) s.p = {old[0], sv(old[2]), old[1]};
  if (which == 2) s.p = {old[0], sv(old[1]), old[2]};
  const Vec3F ua = scaled(s.cart(s.p[0]), 1.0f / norm(s.cart(s.p[0])));
  const Vec3F ub = scaled(s.cart(s.p[1]), 1.0f / norm(s.cart(s.p[1])));
  bool found = false;
  // Coprime indices ensure that c is not a multiple of a shorter lattice vector on the same line,
  // which would inflate the determinant tested below.
  for (int i = -3; i <= 3 && !found; ++i)
    for (int j = -3; j <= 3 && !found; ++j)
      for (int k = 0; k <= 3 && !found; ++k) {
        const Vec3I v{i, j, k};
        if (!math::Coprime_Vector(v, 3)) continue;
        const Vec3F t = s.cart(v);
        const Vec3F u = scaled(t, 1.0f / norm(t));
        if (std::fabs(dot(u, ua)) < s.sin_t && std::fabs(dot(u, ub)) < s.sin_t) {
          s.p[2] = v;
          found = true;
        }
      }
  if (!found) {
    s.text = failed;
    return Search_End::Failed;
  }
  if (s.det() < 0) s.p[2] = negated(s.p[2]);
  const int d = s.det();
  if (d == 1) {
    s.text = "Primitive hexagonal cell";
  } else if (d == 3) {
    // If 2a + b + c is divisible by 3, (2/3, 1/3, 1/3) is a lattice point, which marks the obverse
    // setting; in the reverse setting the point is (1/3, 2/3, 1/3).
    const Vec3I v = add(add(add(s.p[0], s.p[0]), s.p[1]), s.p[2]);
    s.text =
        centred_by(v) ? "Rhombohedral, obverse setting cell" : "Rhombohedral, reverse setting cell";
  }
  return Search_End::Cell;
}

// Three axes: orthorhombic when they are mutually perpendicular, else the
// trigonal axes of a hexagonal or rhombohedral cell.
Search_End Three_Axes_Cell(Lattice_Search& s) {
  const auto& l = s.axes.Axis_Length;
  int shortest = 0, longest = 0;
  for (int i = 1; i < 3; ++i) {
    if (l[i] < l[shortest]) shortest = i;
    if (l[i] > l[longest]) longest = i;
  }
  // The indices 0, 1 and 2 add up to 3, so subtraction gives the remaining one. With three equal
  // lengths, shortest and longest both stay 0 and the result would be 3, which is no row of the
  // three, hence the fixed order set next.
  int middle = 3 - shortest - longest;
  if (shortest == longest) {
    shortest = 0;
    middle = 1;
    longest = 2;
  }
  s.p[0] = s.axes.Direct_Indices[shortest];
  s.p[1] = s.axes.Direct_Indices[middle];
  s.p[2] = s.axes.Direct_Indices[longest];
  auto cosine = [&s](int r, int t) {
    const Vec3F u = s.cart(s.p[r]), v = s.cart(s.p[t]);
    return dot(u, v) / (norm(u) * norm(v));
  };
  const float cosines[3] = {cosine(1, 2), cosine(2, 0), cosine(0, 1)};
  if (std::fabs(cosines[0]) < s.sin_t && std::fabs(cosines[1]) < s.sin_t &&
      std::fabs(cosines[2]) < s.sin_t) {
    Orthorhombic_Cell(s);
    return Search_End::Cell;
  }
  return Trigonal_Cell(s, cosines);
}

// Five axes: a and b are the shorter of the two pairs at 45 degrees, c the
// axis in no such pair.
Search_End Tetragonal_Cell(Lattice_Search& s) {
  const int n = s.axes.Count;
  std::array<bool, 12> used{};
  int ia = -1, ib = -1;
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      const float t = s.angle(i, j);
      if (!s.near(t, 45.0f) && !s.near(t, 135.0f)) continue;
      used[i] = used[j] = true;
      // At 45 degrees stand an edge and a diagonal of the square base, and the shorter is the
      // edge. The first hit fixes ia and later ones overwrite ib: for lengths 4, 4, 5.66, 5.66, 7
      // the pairs (0,2), (0,3), (1,2), (1,3) leave ia = 0 and set ib to 0, 1, 1, so ib ends on the
      // other edge.
      const int shorter = s.axes.Axis_Length[i] <= s.axes.Axis_Length[j] ? i : j;
      if (ia < 0)
        ia = shorter;
      else
        ib = shorter;
    }
  int ic = -1;
  for (int i = 0; i < n && ic < 0; ++i)
    if (!used[i]) ic = i;
  if (ia < 0 || ib < 0) {
    s.text = "Basis vectors a-b not found!";
    return Search_End::Failed;
  }
  if (ic < 0) {
    s.text = "Error in tetragonal cell";
    return Search_End::Failed;
  }
  s.take_axes(ia, ib, ic);
  const int d = s.det();
  if (d == 1) {
    s.text = "Tetragonal, Primitive cell";
  } else if (d == 2) {
    s.text = "Tetragonal, I-centred cell";
  } else if (d > 2) {
    s.text = "Error in tetragonal cell";
    return Search_End::Failed;
  }
  return Search_End::Cell;
}

// Seven axes: a and b are the first pair of equal length at 120 degrees, c
// the axis perpendicular to both.
Search_End Hexagonal_Cell(Lattice_Search& s) {
  const int n = s.axes.Count;
  const auto& l = s.axes.Axis_Length;
  int ia = -1, ib = -1;
  // Three coplanar axes 60 degrees apart include a pair at 120 whatever their signs, so testing
  // for 120 alone is enough.
  for (int i = 0; i < n && ia < 0; ++i)
    for (int j = i + 1; j < n && ia < 0; ++j)
      if (s.near(s.angle(i, j), 120.0f) && std::fabs(l[i] - l[j]) < s.length_tol) {
        ia = i;
        ib = j;
      }
  if (ia < 0) return Search_End::Failed;  // the text is left as it was
  int ic = -1;
  for (int k = 0; k < n && ic < 0; ++k)
    if (s.near(s.angle(k, ia), 90.0f) && s.near(s.angle(k, ib), 90.0f)) ic = k;
  if (ic < 0) {
    s.text = "The c-axis of a hexagonal cell was not found!";
    return Search_End::Failed;
  }
  s.take_axes(ia, ib, ic);
  const int d = s.det();
  if (d == 1)
    s.text = "Hexagonal, Primitive cell";
  else if (d > 1)
    s.text = "Hexagonal, centred cell? possible mistake";
  return Search_End::Cell;
}

// Nine axes: the first three of equal length, mutually perpendicular.
Search_End Cubic_Cell(Lattice_Search& s) {
  const int n = s.axes.Count;
  const auto& l = s.axes.Axis_Length;
  // Equal length separates edges from face diagonals: [1 1 0], [1 -1 0] and [0 0 1] are mutually
  // perpendicular too, but for an edge of 4 they measure 5.66, 5.66 and 4.
  auto same_length = [&s, &l](int i, int j) { return std::fabs(l[i] - l[j]) < s.length_tol; };
  auto right = [&s](int i, int j) { return s.near(s.angle(i, j), 90.0f); };
  int ia = -1, ib = -1, ic = -1;
  for (int i = 0; i < n && ia < 0; ++i)
    for (int j = i + 1; j < n && ia < 0; ++j)
      for (int k = j + 1; k < n && ia < 0; ++k)
        if (right(i, j) && right(i, k) && right(j, k) && same_length(i, j) && same_length(i, k) &&
            same_length(j, k)) {
          ia = i;
          ib = j;
          ic = k;
        }
  const char* pseudo = "Pseudo-cubic but tolerance too small ...";
  if (ia < 0) {
    s.text = pseudo;
    return Search_End::Failed;
  }
  s.take_axes(ia, ib, ic);
  const int d = s.det();
  if (d == 0) {
    s.text = pseudo;
    return Search_End::Failed;
  }
  if (d == 1)
    s.text = "Cubic, Primitive cell";
  else if (d == 2)
    Name_Double_Cell(s.p, true, "Cubic", s.text);
  else if (d > 2)
    s.text = "Cubic, F-centred cell";
  return Search_End::Cell;
}

}  // namespace

void Lattice_Type_From_Axes(const Twofold_Axes_List& axes, Cell_Type& cell, Mat3I& p,
                            std::string& text, bool& ok, float length_tol) {
  const int n = axes.Count;
  // The identity is what the caller gets for a refused axis count; after a failed search p may
  // instead hold rows of an unfinished cell.
  p = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  ok = true;
  if (n != 1 && n != 3 && n != 5 && n != 7 && n != 9) {
    text = "Wrong number of two-fold axes! " + text::Write_I(n, 3);
    ok = false;
    return;
  }
  Lattice_Search search{axes, axes.Tolerance, math::Cos_Deg(90.0f - axes.Tolerance), length_tol, p,
                        text};
  Search_End end = Search_End::Cell;
  switch (n) {
    case 1: end = Monoclinic_Cell(search); break;
    case 3: end = Three_Axes_Cell(search); break;
    case 5: end = Tetragonal_Cell(search); break;
    case 7: end = Hexagonal_Cell(search); break;
    default: end = Cubic_Cell(search); break;
  }
  if (end == Search_End::Failed) {
    ok = false;
    return;
  }

  // The cell is written only from here on, so after a failure it keeps the content it had on
  // entry.
  const Vec3F a = search.cart(p[0]), b = search.cart(p[1]), c = search.cart(p[2]);
  const float la = norm(a), lb = norm(b), lc = norm(c);
  const Vec3F ua = scaled(a, 1.0f / la), ub = scaled(b, 1.0f / lb), uc = scaled(c, 1.0f / lc);
  Build_Crystal_Cell({la, lb, lc},
                     {Acos_Deg(dot(ub, uc)), Acos_Deg(dot(uc, ua)), Acos_Deg(dot(ua, ub))}, cell);
  ok = end == Search_End::Cell;
}

void Crystal_Family_Of_Cell(const Cell_Type& cell, std::string& family, std::string& symbol,
                            std::string& system) {
  family.clear();
  symbol.clear();
  system.clear();
  auto eq = [](float x, float y) { return std::fabs(x - y) <= 1.0e-4f; };
  const float a = cell.Lengths[0], b = cell.Lengths[1], c = cell.Lengths[2];
  const float al = cell.Angles[0], be = cell.Angles[1], ga = cell.Angles[2];
  // Equalities are counted against the first parameter only: 4, 4, 7 gives nl = 2 and so does 4,
  // 6, 4, which is why the tetragonal branch also asks for a = b. Likewise r = 2 means that alpha
  // equals either beta or gamma, and eq(al, be) tells which.
  const int nl = 1 + eq(a, c) + eq(a, b);
  const int r = 1 + eq(al, ga) + eq(al, be);
  const bool right = eq(al, 90.0f);
  auto set = [&](const char* f, const char* s, const char* y) {
    family = f;
    symbol = s;
    system = y;
  };
  if (r == 1 && nl == 1) {
    set("Triclinic", "a", "Triclinic");
  } else if (r == 2 && !eq(al, be) && right) {
    set("Monoclinic", "m", "Monoclinic");
  } else if (r == 2 && eq(al, be) && right && eq(ga, 120.0f) && eq(a, b)) {
    set("Hexagonal", "h", "Hexagonal");
  } else if (r == 2 && eq(al, be) && right && !eq(ga, 120.0f)) {
    // alpha = beta = 90 with gamma free: unique axis c.
    set("Monoclinic", "m", "Monoclinic");
  } else if (r == 3 && !right && nl == 3) {
    set("Hexagonal", "h", "Trigonal");
  } else if (r == 3 && right && nl == 1) {
    set("Orthorhombic", "o", "Orthorhombic");
  } else if (r == 3 && right && nl == 2 && eq(a, b)) {
    set("Tetragonal", "t", "Tetragonal");
  } else if (r == 3 && right && nl == 3) {
    set("Cubic", "c", "Cubic");
  } else {
    // The texts were cleared on entry and stay empty here. This function sets the error state but
    // does not reset it, so a caller must clear it before relying on it.
    Crystal_Metrics_Error.set(" Error obtaining Crystal Familiy");
  }
}

}  // namespace orbelin::crystal
