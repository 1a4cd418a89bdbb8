/*
 * Converts unit cells between bases through their metric, and finds primitive, zone and Niggli
 * reduced bases. The change-of-basis routines turn a matrix into six parameters (three lengths,
 * three angles in degrees) and rebuild a full cell from them. The Niggli entry points at the end
 * each bring their input into the same two-row form of squared lengths and dot products, then hand
 * it to one iterative routine. They report failure through the shared Crystal_Metrics_Error flag,
 * which they clear on entry and read after the reduction, whereas the two searches answer through
 * their ok argument.
 */
#include "orbelin/crystal/cell_reduction.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "orbelin/math/algebra3d.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/math/trig_bessel.h"

namespace orbelin::crystal {

using math::Acos_Deg;
using math::Cos_Deg;
using math::Matrix_Product_R;
using math::Transpose_R;

namespace {

// The six parameters of the metric T^T G T.
std::array<float, 6> transformed_parameters(const Mat3F& gd, const Mat3F& t) {
  // The columns of t are the new basis vectors on the old ones, so callers that hold them as rows
  // transpose first. The diagonal of g then has the squared lengths and the other elements the dot
  // products, with g[1][2] giving alpha, g[0][2] beta and g[0][1] gamma.
  const Mat3F g = Matrix_Product_R(Matrix_Product_R(Transpose_R(t), gd), t);
  const float a = std::sqrt(g[0][0]), b = std::sqrt(g[1][1]), c = std::sqrt(g[2][2]);
  return {a, b, c, Acos_Deg(g[1][2] / (b * c)), Acos_Deg(g[0][2] / (a * c)),
          Acos_Deg(g[0][1] / (a * b))};
}

void build_from(const std::array<float, 6>& p, Cell_Type& cell) {
  Build_Crystal_Cell({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, cell);
}

float dot(const Vec3F& u, const Vec3F& v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }

}  // namespace

void Transform_Cell(const Cell_Type& cell, const Mat3F& m, Cell_Type& new_cell,
                    std::string_view convention) {
  // Exactly "it" or "IT" at the start means the columns of m are the new vectors. Anything else,
  // "It" and an empty string included, means the rows are.
  const bool columns = convention.substr(0, 2) == "it" || convention.substr(0, 2) == "IT";
  build_from(transformed_parameters(cell.GD, columns ? m : Transpose_R(m)), new_cell);
}

// Exhaustive search over integer matrices of determinant 1 with entries from -2 to 2, whose rows
// are the vectors of cell_b on those of cell_a. The first match in loop order is returned, not the
// closest. m doubles as the work matrix, so when ok stays false it holds the last candidate tried.
void Transformation_Between_Cells(const Cell_Type& cell_a, const Cell_Type& cell_b, Mat3F& m,
                                  bool& ok, float tol) {
  ok = false;
  const std::array<float, 6> target{cell_b.Lengths[0], cell_b.Lengths[1], cell_b.Lengths[2],
                                    cell_b.Angles[0],  cell_b.Angles[1],  cell_b.Angles[2]};
  int e[3][3];
  // Entries in the order M11, M21, M31, M12, M22, M32, M13, M23, M33 (last
  // fastest); the determinant is expanded along the third column, whose
  // cofactors are fixed once the first two columns are.
  for (e[0][0] = -2; e[0][0] <= 2; ++e[0][0])
    for (e[1][0] = -2; e[1][0] <= 2; ++e[1][0])
      for (e[2][0] = -2; e[2][0] <= 2; ++e[2][0])
        for (e[0][1] = -2; e[0][1] <= 2; ++e[0][1])
          for (e[1][1] = -2; e[1][1] <= 2; ++e[1][1])
            for (e[2][1] = -2; e[2][1] <= 2; ++e[2][1]) {
              const int c13 = e[1][0] * e[2][1] - e[2][0] * e[1][1];
              const int c23 = e[2][0] * e[0][1] - e[0][0] * e[2][1];
              const int c33 = e[0][0] * e[1][1] - e[1][0] * e[0][1];
              for (e[0][2] = -2; e[0][2] <= 2; ++e[0][2])
                for (e[1][2] = -2; e[1][2] <= 2; ++e[1][2])
                  for (e[2][2] = -2; e[2][2] <= 2; ++e[2][2]) {
                    // Up to 5^9 = 1953125 combinations are visited, so this integer test comes
                    // before the costly metric product.
                    if (e[0][2] * c13 + e[1][2] * c23 + e[2][2] * c33 != 1) continue;
                    for (int i = 0; i < 3; ++i)
                      for (int j = 0; j < 3; ++j) m[i][j] = static_cast<float>(e[i][j]);
                    const auto p = transformed_parameters(cell_a.GD, Transpose_R(m));
                    // Differences in length and in degrees are added with equal weight, so tol
                    // bounds their total over all six parameters.
                    float sum = 0.0f;
                    for (int k = 0; k < 6; ++k) sum += std::fabs(p[k] - target[k]);
                    if (sum < tol) {
                      ok = true;
                      return;
                    }
                  }
            }
}

// The first character that is not a blank selects the matrix, in either case; a letter without an
// entry, or a blank string, returns the cell itself with the identity. The rows of m are the
// primitive vectors on the centred ones, and its determinant is the volume ratio: 1/2 for A, B, C
// and I, 1/3 for R, 1/4 for F.
void Primitive_Cell_From_Centred(std::string_view lattice, const Cell_Type& cell,
                                 Cell_Type& primitive, Mat3F& m) {
  constexpr float h = 0.5f, t = 0.33333334f, tt = 0.6666667f;
  const std::size_t k = lattice.find_first_not_of(' ');
  const char letter = k == std::string_view::npos ? ' ' : lattice[k];
  switch (letter) {
    case 'a': case 'A': m = {{{1, 0, 0}, {0, h, h}, {0, -h, h}}}; break;
    case 'b': case 'B': m = {{{h, 0, h}, {0, 1, 0}, {-h, 0, h}}}; break;
    case 'c': case 'C': m = {{{h, h, 0}, {-h, h, 0}, {0, 0, 1}}}; break;
    case 'i': case 'I': m = {{{1, 0, 0}, {0, 1, 0}, {h, h, h}}}; break;
    case 'r': case 'R': m = {{{tt, t, t}, {-t, t, t}, {-t, -tt, t}}}; break;
    case 'f': case 'F': m = {{{h, 0, h}, {h, h, 0}, {0, h, h}}}; break;
    default:
      primitive = cell;
      m = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
      return;
  }
  // v[i] is primitive vector i in Cartesian components, so lengths and angles follow from plain
  // dot products. For a cubic F cell of edge 10 the vectors are (5,0,5), (5,5,0) and (0,5,5): each
  // has length 7.071, and each pair gives a cosine of 25/50, hence 60 degrees.
  std::array<Vec3F, 3> v{};
  for (int i = 0; i < 3; ++i)
    for (int r = 0; r < 3; ++r)
      v[i][r] = cell.Cr_Orth_cel[r][0] * m[i][0] + cell.Cr_Orth_cel[r][1] * m[i][1] +
                cell.Cr_Orth_cel[r][2] * m[i][2];
  const float a = std::sqrt(dot(v[0], v[0])), b = std::sqrt(dot(v[1], v[1])),
              c = std::sqrt(dot(v[2], v[2]));
  build_from({a, b, c, Acos_Deg(dot(v[1], v[2]) / (b * c)), Acos_Deg(dot(v[0], v[2]) / (a * c)),
              Acos_Deg(dot(v[0], v[1]) / (a * b))},
             primitive);
}

// Finds the two shortest non-proportional integer vectors t with t . zone = 0. Two components are
// scanned and the third is solved from that condition. With direct, e is the greatest length
// allowed; otherwise t is measured with the reciprocal metric and e is the smallest spacing. The
// bases are written even when ok is false and then may hold start values, so ok must be tested
// first.
void Integer_Vector_Search(float e, const Vec3I& zone, const Cell_Type& cell, Zone_Basis& basis,
                           bool& ok, bool direct) {
  basis.Tag = 0;
  basis.Zone_Axis = zone;
  ok = false;
  // p becomes the axis of the largest zone component, the first one on a tie. Solving for that
  // component avoids a zero divisor: only a zero zone leaves z[p] at 0, and then dmax is 0 and the
  // scan meets no vector but (0,0), which is skipped before the division.
  int mx = 0, p = 0;
  for (int i = 0; i < 3; ++i)
    if (std::abs(zone[i]) > mx) {
      mx = std::abs(zone[i]);
      p = i;
    }
  const int dmax = 3 * mx;
  Vec3I z = zone;
  if (z[p] < 0)
    for (int& x : z) x = -x;
  const int j1 = p == 0 ? 1 : 0;
  const int j2 = p == 2 ? 1 : 2;
  const Mat3F& g = direct ? cell.GD : cell.GR;
  const float limit = direct ? e * e : 1.0f / (e * e);
  auto extent = [&](int j) {
    const float aj = cell.Lengths[j];
    // The range is limited both by the length allowed and by three times the largest zone index.
    // With e = 12 and an axis of 5 the first bound is Nint(3.4) = 3.
    return std::min(dmax, math::Nint(direct ? e / aj + 1.0f : aj / e + 1.0f));
  };
  const int n1 = extent(j1), n2 = extent(j2);
  Vec3I first{71, 121, 113}, second{117, 91, -111};
  float best1 = 100000.0f, best2 = 100000.0f;
  int count1 = 0, count2 = 0;
  for (int t1 = n1; t1 >= -n1; --t1)
    for (int t2 = n2; t2 >= -n2; --t2) {
      if (t1 == 0 && t2 == 0) continue;
      const int num = -(t1 * z[j1] + t2 * z[j2]);
      // Only a whole third component is accepted. For zone (1,1,2), t1 = 1 with t2 = 0 needs -1/2
      // and is skipped, while t1 = t2 = 1 gives t = (1,1,-1).
      if (num % z[p] != 0) continue;
      Vec3I t{};
      t[j1] = t1;
      t[j2] = t2;
      t[p] = num / z[p];
      float q = 0.0f;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) q += t[i] * g[i][j] * t[j];
      if (q > limit || q < 1.0e-20f) continue;
      if (q < best1) {
        // The former best moves down to second place unless it is parallel to the new one, which
        // would leave two dependent vectors. The very first hit pushes down a start value, so
        // count2 is not raised for it.
        if (!math::Proportional_Vectors_I(t, first, 3)) {
          second = first;
          best2 = best1;
          if (count1 > 0) ++count2;
        }
        first = t;
        best1 = q;
        // A vector and its negative have equal q, so the one met later arrives at the test below
        // and is refused as proportional.
        ++count1;
      } else if (q < best2 && !math::Proportional_Vectors_I(t, first, 3)) {
        second = t;
        best2 = q;
        ++count2;
      }
    }
  ok = count1 > 0 && count2 > 0;
  // Reverses a vector with two or more negative indices, or whose single non-zero index is
  // negative: (-1,-1,2) becomes (1,1,-2) and (0,-1,0) becomes (0,1,0), but (-1,1,0) stays.
  auto signed_rule = [](Vec3I v) {
    int neg = 0, zero = 0;
    for (int x : v) {
      neg += x < 0;
      zero += x == 0;
    }
    if (neg >= 2 || (neg == 1 && zero == 2))
      for (int& x : v) x = -x;
    return v;
  };
  basis.Basis_1 = signed_rule(first);
  basis.Basis_2 = signed_rule(second);
}

// Reduces n in place, with n[0] = (a.a, b.b, c.c) and n[1] = (b.c, a.c, a.b). Inside, xi, eta and
// zeta are twice those dot products. The steps run in order, and most restart the cycle after a
// change because the later tests rely on the earlier conditions. The optional outputs are written
// only on convergence. The error flag is not cleared here, so the caller has to do it.
void Niggli_Cell_NiggliMat(Niggli_Matrix& n, Niggli_Point* point, Cell_Type* reduced, Mat3F* m) {
  float a = n[0][0], b = n[0][1], c = n[0][2];
  float xi = 2.0f * n[1][0], eta = 2.0f * n[1][1], zeta = 2.0f * n[1][2];
  // The tolerance scales with the cell: (abc)^(1/6) is the geometric mean of the three lengths.
  // For a = b = c = 100 it is 10, which makes eps 0.001.
  const float eps = 1.0e-4f * std::pow(a * b * c, 0.16666667f);
  auto within = [eps](float x, float y) { return !(x - eps > y) && !(y - eps > x); };
  // Each step changes the basis by an integer matrix of determinant 1 (rows:
  // new vectors on the current ones); their product is the transformation.
  // Formed only when it is asked for.
  Mat3I total{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  auto step = [&total, m](const Mat3I& s) {
    // The new step multiplies from the left because its rows refer to the current basis, not to
    // the starting one.
    if (m) total = math::Matrix_Product_I(s, total);
  };

  bool done = false;
  for (int cycle = 1; cycle <= 100 && !done; ++cycle) {
    // A1: a and b exchanged (with all signs reversed to keep the hand).
    if (a - eps > b || (!(a - eps > b) && !(b - eps > a) && std::fabs(xi) - eps > std::fabs(eta))) {
      std::swap(a, b);
      std::swap(xi, eta);
      step({{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}});
    }
    // A2: b and c exchanged.
    if (b - eps > c || (!(c - eps > b) && std::fabs(eta) - eps > std::fabs(zeta))) {
      std::swap(b, c);
      std::swap(eta, zeta);
      step({{{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}}});
      // The new b may now be shorter than a, so the cycle restarts to restore a <= b <= c.
      continue;
    }
    // A3/A4: the three products all positive or all non-positive, by
    // reversing basis vectors: diag(i, j, k) with i j k = 1 turns xi into
    // i xi, eta into j eta, zeta into k zeta.
    auto sign = [eps](float x) { return x < -eps ? -1 : (std::fabs(x) < eps ? 0 : 1); };
    const int sx = sign(xi), se = sign(eta), sz = sign(zeta);
    std::array<int, 3> flip{1, 1, 1};
    if (sx * se * sz > 0) {
      // With a positive product either no sign or exactly two are negative, so the signs
      // themselves multiply to 1 and serve as the flips. Signs (-1,-1,1) reverse the first two
      // vectors and leave all three products positive.
      flip = {sx, se, sz};
      xi = std::fabs(xi);
      eta = std::fabs(eta);
      zeta = std::fabs(zeta);
    } else {
      // Without a zero among the signs their product is -1 and the negated signs multiply to 1.
      // With a zero the result can be -1, and reversing that vector too costs nothing because its
      // product is zero within eps. Signs (1,-1,0) give flips (-1,1,1), corrected to (-1,1,-1).
      const std::array<int, 3> s{sx, se, sz};
      int free_slot = -1, prod = 1;
      for (int i = 0; i < 3; ++i) {
        if (s[i] == 0) {
          free_slot = i;
        } else {
          flip[i] = -s[i];
        }
        prod *= flip[i];
      }
      if (prod < 0 && free_slot >= 0) flip[free_slot] = -1;  // always a free slot then
      xi = -std::fabs(xi);
      eta = -std::fabs(eta);
      zeta = -std::fabs(zeta);
    }
    step({{{flip[0], 0, 0}, {0, flip[1], 0}, {0, 0, flip[2]}}});
    // A5: c' = c - s b.
    if (std::fabs(xi) - eps > b || (within(xi, b) && zeta - eps > 2.0f * eta) ||
        (within(xi, -b) && zeta < -eps)) {
      // s is the sign of xi, so the step shortens c. c must be updated before xi, whose old value
      // it uses: b = 16, c = 25, xi = 20 give c = 25 + 16 - 20 = 21 and then xi = 20 - 32 = -12.
      // The next two steps follow the same pattern.
      const int s = xi < -eps ? -1 : 1;
      c = c + b - s * xi;
      eta = eta - s * zeta;
      xi = xi - 2.0f * s * b;
      step({{{1, 0, 0}, {0, 1, 0}, {0, -s, 1}}});
      continue;
    }
    // A6: c' = c - s a.
    if (std::fabs(eta) - eps > a || (within(eta, a) && zeta - eps > 2.0f * xi) ||
        (within(eta, -a) && zeta < -eps)) {
      const int s = eta < -eps ? -1 : 1;
      c = c + a - s * eta;
      xi = xi - s * zeta;
      eta = eta - 2.0f * s * a;
      step({{{1, 0, 0}, {0, 1, 0}, {-s, 0, 1}}});
      continue;
    }
    // A7: b' = b - s a.
    if (std::fabs(zeta) - eps > a || (within(zeta, a) && eta - eps > 2.0f * xi) ||
        (within(zeta, -a) && eta < -eps)) {
      const int s = zeta < -eps ? -1 : 1;
      b = b + a - s * zeta;
      xi = xi - s * eta;
      zeta = zeta - 2.0f * s * a;
      step({{{1, 0, 0}, {-s, 1, 0}, {0, 0, 1}}});
      continue;
    }
    // A8: c' = a + b + c.
    const float sum = b + xi + eta + zeta + a;
    // The squared length of a + b + c is c plus this sum, so a negative sum means the body
    // diagonal is shorter than c. With a = b = c = 100 and all three products at -80 the sum is
    // -40: c becomes 60, and xi and eta become 40. A sum of zero is a tie, settled by the second
    // condition.
    if (sum < -eps || (std::fabs(sum) < eps && 2.0f * (a + eta) + zeta > eps)) {
      c = c + b + xi + eta + zeta + a;
      xi = 2.0f * b + xi + zeta;
      eta = eta + zeta + 2.0f * a;
      step({{{1, 0, 0}, {0, 1, 0}, {1, 1, 1}}});
      continue;
    }
    done = true;
  }
  // Written back before the convergence test, so after a failure n holds the last state reached,
  // not the input.
  n[0] = {a, b, c};
  n[1] = {0.5f * xi, 0.5f * eta, 0.5f * zeta};
  if (!done) {
    Crystal_Metrics_Error.set(" The limit of iterations in Niggli_Cell_NiggliMat has been reached!");
    return;
  }
  if (point) *point = {a / c, b / c, xi / c, eta / c, zeta / c};
  if (reduced) {
    const float ra = std::sqrt(a), rb = std::sqrt(b), rc = std::sqrt(c);
    build_from({ra, rb, rc, Acos_Deg(xi / (2.0f * rb * rc)), Acos_Deg(eta / (2.0f * ra * rc)),
                Acos_Deg(zeta / (2.0f * ra * rb))},
               *reduced);
  }
  if (m)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) (*m)[i][j] = static_cast<float>(total[i][j]);
}

// p is replaced by the reduced parameters, also when reduced is given, and keeps its input values
// if the reduction fails.
void Niggli_From_Parameters(std::array<float, 6>& p, Niggli_Point* point, Cell_Type* reduced,
                            Mat3F* m) {
  // A failure left by an earlier call must not stop this one.
  Init_Err_Crystal_Metrics();
  Niggli_Matrix n{};
  n[0] = {p[0] * p[0], p[1] * p[1], p[2] * p[2]};
  n[1] = {p[1] * p[2] * Cos_Deg(p[3]), p[2] * p[0] * Cos_Deg(p[4]), p[0] * p[1] * Cos_Deg(p[5])};
  // The reduced cell is built only when it is asked for (a failed reduction
  // leaves it as it was).
  Niggli_Cell_NiggliMat(n, point, reduced, m);
  if (Crystal_Metrics_Error.flag) return;
  const float a = std::sqrt(n[0][0]), b = std::sqrt(n[0][1]), c = std::sqrt(n[0][2]);
  p = {a, b, c, Acos_Deg(n[1][0] / (b * c)), Acos_Deg(n[1][1] / (c * a)),
       Acos_Deg(n[1][2] / (a * b))};
}

namespace {

Niggli_Matrix niggli_of_metric(const Mat3F& g) {
  return {Vec3F{g[0][0], g[1][1], g[2][2]}, Vec3F{g[1][2], g[0][2], g[0][1]}};
}

}  // namespace

void Niggli_From_Six_Parameters(float& a, float& b, float& c, float& alpha, float& beta,
                                float& gamma, Niggli_Point* point, Cell_Type* reduced, Mat3F* m) {
  Init_Err_Crystal_Metrics();
  // Each pair of angles must exceed the third by at least one degree: 60, 60, 119 passes and 60,
  // 60, 119.5 is refused.
  if (alpha + beta < gamma + 1.0f || alpha + gamma < beta + 1.0f || beta + gamma < alpha + 1.0f) {
    Crystal_Metrics_Error.set(" The provided angles cannot set a unit cell!");
    return;
  }
  Cell_Type work;
  Build_Crystal_Cell({a, b, c}, {alpha, beta, gamma}, work);
  if (Crystal_Metrics_Error.flag) return;
  Niggli_Matrix n = niggli_of_metric(work.GD);
  Niggli_Cell_NiggliMat(n, point, &work, m);
  if (Crystal_Metrics_Error.flag) return;
  // The six arguments are overwritten only when no separate output cell is given.
  if (reduced) {
    *reduced = work;
    return;
  }
  a = work.Lengths[0];
  b = work.Lengths[1];
  c = work.Lengths[2];
  alpha = work.Angles[0];
  beta = work.Angles[1];
  gamma = work.Angles[2];
}

// The result goes to reduced if given, otherwise it replaces cell. Working on a copy leaves cell
// untouched when the reduction fails.
void Niggli_From_Cell(Cell_Type& cell, Niggli_Point* point, Cell_Type* reduced, Mat3F* m) {
  Init_Err_Crystal_Metrics();
  Cell_Type work = cell;
  Niggli_Matrix n = niggli_of_metric(work.GD);
  Niggli_Cell_NiggliMat(n, point, &work, m);
  if (Crystal_Metrics_Error.flag) return;
  if (reduced)
    *reduced = work;
  else
    cell = work;
}

void Niggli_From_Vectors(const Vec3F& va, const Vec3F& vb, const Vec3F& vc, Niggli_Point* point,
                         Cell_Type* reduced, Mat3F* m) {
  Init_Err_Crystal_Metrics();
  // The triple product is the cell volume up to sign, so either handedness is accepted. The
  // threshold is absolute and does not scale with the vectors.
  if (std::fabs(math::Triple_Product_R(va, vb, vc)) < 1.0e-4f) {
    Crystal_Metrics_Error.set(" The three input vectors are nor linearly independent!");
    return;
  }
  Niggli_Matrix n{Vec3F{dot(va, va), dot(vb, vb), dot(vc, vc)},
                  Vec3F{dot(vb, vc), dot(va, vc), dot(va, vb)}};
  Cell_Type work;
  Niggli_Cell_NiggliMat(n, point, &work, m);
  if (Crystal_Metrics_Error.flag) return;
  // With reduced null the reduced cell is dropped, and point and m are the only results.
  if (reduced) *reduced = work;
}

}  // namespace orbelin::crystal
