/*
 * Checks changes of cell basis against hand-worked cells, a brute-force search and reference
 * reductions. Cells are built by make from six parameters, passed through a transformation or
 * reduction, and compared by expect_parameters. Where a matrix comes back it is tested apart from
 * the cell: det gives the volume ratio and mgmt carries the old metric to the new one, so a right
 * cell with a wrong matrix still fails. Failures of the Niggli functions are reported through the
 * shared Crystal_Metrics_Error, which the tests read straight after the call because the next
 * front end clears it.
 */
#include "orbelin/crystal/cell_reduction.h"

#include <gtest/gtest.h>

#include <cmath>

#include "orbelin/crystal/reference_cells_test_support.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/math/trig_bessel.h"
#include "orbelin/symmetry/lattice.h"

namespace orbelin::crystal {
namespace {

// Takes a, b, c and then the angles in degrees. The error flag is not looked at here, so the
// parameters passed must form a real cell.
Cell_Type make(const std::array<float, 6>& p) {
  Cell_Type cell;
  Build_Crystal_Cell({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, cell);
  return cell;
}

// Lengths and angles get separate tolerances, tl and ta, because they differ in unit and in the
// rounding they pick up.
void expect_parameters(const Cell_Type& cell, const std::array<double, 6>& p, double tl,
                       double ta) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(cell.Lengths[i], p[i], tl) << "length " << i + 1;
    EXPECT_NEAR(cell.Angles[i], p[3 + i], ta) << "angle " << i + 1;
  }
}

// Computes M G M^T. With the new basis vectors as rows of M, element (i,j) is the scalar product
// of new vectors i and j, which makes the result the metric of the new cell. The sums accumulate
// in r, so it has to start at zero.
Mat3F mgmt(const Mat3F& m, const Mat3F& g) {
  Mat3F r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) r[i][j] += m[i][k] * g[k][l] * m[j][l];
  return r;
}

// Expansion along the first row. The value is the new volume over the old one: 1 for a change
// between bases of the same lattice, 1/n for the primitive cell of a lattice with n points per
// cell.
float det(const Mat3F& m) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

TEST(TransformCell, IdentityRowsAndColumns) {
  const Cell_Type cell = make({5, 6, 7, 80, 95, 105});
  Cell_Type out;
  Transform_Cell(cell, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, out);
  expect_parameters(out, {5, 6, 7, 80, 95, 105}, 1e-5, 2e-3);
  const Cell_Type square = make({4, 4, 9, 90, 90, 90});
  // The new vectors are a + b and -a + b. Each is 4 sqrt(2) = 5.657 long and their product is -16
  // + 16 = 0, so gamma stays at 90.
  Transform_Cell(square, {{{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}}, out);
  expect_parameters(out, {4 * std::sqrt(2.0), 4 * std::sqrt(2.0), 9, 90, 90, 90}, 1e-5, 1e-3);
  // A matrix read by rows equals its transpose read by columns.
  const Mat3F m{{{1, 2, 0}, {0, 1, 0}, {1, 1, 1}}};
  Mat3F mt{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) mt[i][j] = m[j][i];
  Cell_Type by_rows, by_cols, wrong_case;
  Transform_Cell(cell, m, by_rows);
  Transform_Cell(cell, mt, by_cols, "it");
  EXPECT_EQ(by_rows.Lengths, by_cols.Lengths);
  EXPECT_EQ(by_rows.Angles, by_cols.Angles);
  // Read by rows, mt starts with a + c, about 8.24 long, where m starts with a + 2b, about 11.74,
  // so the lengths must differ.
  Transform_Cell(cell, mt, wrong_case, "It");  // not the column convention
  EXPECT_NE(wrong_case.Lengths, by_rows.Lengths);
}

TEST(TransformationBetweenCells, FindsAUnimodularMatrix) {
  const Cell_Type a = make({5, 6, 7, 80, 95, 105});
  const Mat3F target{{{1, 1, 0}, {0, 1, 0}, {0, 0, 1}}};
  Cell_Type b;
  Transform_Cell(a, target, b);
  Mat3F m{};
  bool ok = false;
  Transformation_Between_Cells(a, b, m, ok);
  ASSERT_TRUE(ok);
  // The matrix found is not compared with target, since the search promises a matrix within the
  // tolerance and not this particular one. Its determinant and the cell it produces are what
  // count.
  EXPECT_FLOAT_EQ(det(m), 1.0f);
  Cell_Type c;
  Transform_Cell(a, m, c);
  // The search bounds the sum of the six differences by its default 0.3, so no single parameter
  // can be further off than that.
  expect_parameters(c, {b.Lengths[0], b.Lengths[1], b.Lengths[2], b.Angles[0], b.Angles[1],
                        b.Angles[2]},
                    0.3, 0.3);
  // With entries up to 2 the longest reachable vector is 2 (5 + 6 + 7) = 36, short of the 50
  // wanted here, so the search has to fail.
  const Cell_Type far = make({50, 60, 70, 90, 90, 90});
  Transformation_Between_Cells(a, far, m, ok);
  EXPECT_FALSE(ok);
}

TEST(PrimitiveCellFromCentred, FaceCentredCubicAndNoCentring) {
  const Cell_Type cubic = make({5, 5, 5, 90, 90, 90});
  Cell_Type prim;
  Mat3F m{};
  // The leading blank must be skipped to reach the letter. The primitive vectors are half face
  // diagonals, 5/sqrt(2) = 3.536 long and 60 degrees apart, and the volume is 125/4 = 31.25.
  Primitive_Cell_From_Centred(" F", cubic, prim, m);
  const double e = 5 / std::sqrt(2.0);
  expect_parameters(prim, {e, e, e, 60, 60, 60}, 1e-5, 1e-3);
  EXPECT_NEAR(prim.Volume, cubic.Volume / 4, 1e-4);
  Primitive_Cell_From_Centred("I", cubic, prim, m);
  EXPECT_NEAR(prim.Volume, cubic.Volume / 2, 1e-4);
  // A lattice with R centring on hexagonal axes has three points per cell, hence a third of the
  // volume. The lower-case letter must work as well.
  const Cell_Type hex = make({4, 4, 12, 90, 90, 120});
  Primitive_Cell_From_Centred("r", hex, prim, m);
  EXPECT_NEAR(prim.Volume, hex.Volume / 3, 1e-3);
  EXPECT_NEAR(prim.Lengths[0], prim.Lengths[1], 1e-5);
  EXPECT_NEAR(prim.Angles[0], prim.Angles[2], 1e-3);
  for (const char* none : {"P", " ", ""}) {
    Primitive_Cell_From_Centred(none, cubic, prim, m);
    // Exact equality is meant: without centring the cell is copied, not recomputed with rounding.
    EXPECT_EQ(prim, cubic);
    EXPECT_EQ(m, (Mat3F{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
  }
}

// Every centring letter: the rows of M are lattice vectors of the centred
// lattice (whole or centring translations), they span a cell of 1/n the
// volume, and the primitive cell is the cell of that basis.
TEST(PrimitiveCellFromCentred, RowsAreCentringVectorsOfEveryLetter) {
  // A triclinic cell has no equal lengths or right angles that could hide swapped or wrongly
  // signed rows.
  const Cell_Type cell = make({5, 6, 7, 80, 95, 105});
  const struct {
    const char* letter;
    float points;
  } cases[] = {{"A", 2}, {"b", 2}, {"C", 2}, {"i", 2}, {"R", 3}, {"f", 4}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.letter);
    Cell_Type prim;
    Mat3F m{};
    Primitive_Cell_From_Centred(k.letter, cell, prim, m);
    // points counts the lattice points in the centred cell, so for F the determinant is 1/4.
    EXPECT_NEAR(det(m), 1.0f / k.points, 1e-6);
    for (const Vec3F& row : m) EXPECT_TRUE(symmetry::Is_Lattice_Translation(row, k.letter));
    EXPECT_NEAR(prim.Volume, cell.Volume / k.points, 1e-4 * prim.Volume);
    Cell_Type by_rows;
    Transform_Cell(cell, m, by_rows);
    expect_parameters(prim, {by_rows.Lengths[0], by_rows.Lengths[1], by_rows.Lengths[2],
                             by_rows.Angles[0], by_rows.Angles[1], by_rows.Angles[2]},
                      1e-4, 1e-3);
  }
}

TEST(IntegerVectorSearch, ZoneOfCubicCell) {
  const Cell_Type cubic = make({4, 4, 4, 90, 90, 90});
  Zone_Basis basis;
  bool ok = false;
  // For a = 4 the spacing is 4 / sqrt(h^2 + k^2 + l^2), so the limit of 1 admits sums of squares
  // up to 16. The exact comparisons below also fix order and sign, since -1 0 0 is just as short
  // as 1 0 0.
  Integer_Vector_Search(1.0f, {0, 0, 1}, cubic, basis, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(basis.Zone_Axis, (Vec3I{0, 0, 1}));
  EXPECT_EQ(basis.Basis_1, (Vec3I{1, 0, 0}));
  EXPECT_EQ(basis.Basis_2, (Vec3I{0, 1, 0}));
  // Zone [1 1 1]: two shortest vectors normal to it.
  Integer_Vector_Search(1.0f, {1, 1, 1}, cubic, basis, ok);
  EXPECT_TRUE(ok);
  // Six vectors of the kind 1 -1 0 tie for the shortest, so the form is tested and not a
  // particular pair.
  for (const Vec3I& t : {basis.Basis_1, basis.Basis_2}) {
    EXPECT_EQ(t[0] + t[1] + t[2], 0);
    EXPECT_EQ(t[0] * t[0] + t[1] * t[1] + t[2] * t[2], 2);
  }
  // A zero axis defines no zone. The call fails yet still overwrites both basis vectors, so a
  // caller must look at ok before using them.
  Integer_Vector_Search(1.0f, {0, 0, 0}, cubic, basis, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(basis.Basis_1, (Vec3I{71, 121, 113}));
  EXPECT_EQ(basis.Basis_2, (Vec3I{117, 91, -111}));
  // Direct search: lattice vectors up to 5 Angstrom in the plane normal to [001].
  Integer_Vector_Search(5.0f, {0, 0, 1}, cubic, basis, ok, true);
  EXPECT_TRUE(ok);
  // Vectors along a and b have length 4, while a + b already has 5.66 and falls outside the limit
  // of 5. That leaves one index of 1 or -1.
  EXPECT_EQ(basis.Basis_1[2], 0);
  EXPECT_EQ(std::abs(basis.Basis_1[0]) + std::abs(basis.Basis_1[1]), 1);
}

// Zones of a triclinic cell, the largest index in every position and of
// either sign: the two vectors lie in the zone and are the shortest ones
// found by brute force over all integer vectors up to 8.
TEST(IntegerVectorSearch, ShortestZoneVectorsOfATriclinicCell) {
  const Cell_Type cell = make({5, 6, 7, 80, 95, 105});
  const Vec3I zones[] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0},  {-1, 2, 0},
                         {1, -1, 2}, {2, 1, -1}, {-1, -1, -1}, {1, 2, 3}};
  for (const bool direct : {false, true}) {
    const float e = direct ? 15.0f : 0.8f;
    const Mat3F& g = direct ? cell.GD : cell.GR;
    // q gives squared lengths, so the limit is squared too: 15^2 = 225 for direct vectors. A
    // reciprocal vector has length 1/d, and d of at least 0.8 becomes q of at most 1/0.64 =
    // 1.5625.
    const float limit = direct ? e * e : 1.0f / (e * e);
    auto q = [&g](const Vec3I& t) {
      float s = 0;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) s += t[i] * g[i][j] * t[j];
      return s;
    };
    for (const Vec3I& z : zones) {
      SCOPED_TRACE(::testing::Message() << (direct ? "direct" : "reciprocal") << " zone " << z[0]
                                        << " " << z[1] << " " << z[2]);
      Zone_Basis basis;
      bool ok = false;
      Integer_Vector_Search(e, z, cell, basis, ok, direct);
      ASSERT_TRUE(ok);
      float best1 = 1e30f, best2 = 1e30f;
      // Indices up to 8 are enough: a reciprocal index cannot exceed the cell length over d, at
      // most 7/0.8 = 8.75 here, and the direct indices stay smaller still.
      for (int i = -8; i <= 8; ++i)
        for (int j = -8; j <= 8; ++j)
          for (int k = -8; k <= 8; ++k) {
            const Vec3I t{i, j, k};
            const float s = q(t);
            // Passes over vectors outside the zone, the zero vector, which would otherwise win as
            // the shortest, and those beyond the limit.
            if (i * z[0] + j * z[1] + k * z[2] != 0 || s < 1e-20f || s > limit) continue;
            best1 = std::min(best1, s);
            // The second minimum leaves out multiples of Basis_1, its negative included, as they
            // would not span the plane.
            if (!math::Proportional_Vectors_I(t, basis.Basis_1, 3)) best2 = std::min(best2, s);
          }
      for (const Vec3I& t : {basis.Basis_1, basis.Basis_2})
        EXPECT_EQ(t[0] * z[0] + t[1] * z[1] + t[2] * z[2], 0);
      EXPECT_FALSE(math::Proportional_Vectors_I(basis.Basis_1, basis.Basis_2, 3));
      // Lengths are compared rather than indices, because t and -t are equally short.
      EXPECT_NEAR(q(basis.Basis_1), best1, 1e-6f * best1);
      EXPECT_NEAR(q(basis.Basis_2), best2, 1e-6f * best2);
    }
  }
}

// Every reference cell, skewed ones included: the reduced parameters agree
// with spglib, and the returned matrix takes the metric to the reduced one.
TEST(NiggliReduction, AgreesWithSpglibAndTheMatrixIsExact) {
  for (const auto& r : testing::Reference_Cells()) {
    SCOPED_TRACE(::testing::Message() << "cell " << r.cell[0] << " " << r.cell[1] << " "
                                      << r.cell[2] << " " << r.cell[3]);
    std::array<float, 6> p{};
    for (int i = 0; i < 6; ++i) p[i] = static_cast<float>(r.cell[i]);
    // Built before the reduction, which overwrites p. Its GD is the starting metric needed for the
    // matrix check.
    const Cell_Type start = make(p);
    Mat3F m{};
    Cell_Type reduced;
    Niggli_Point point{};
    Niggli_From_Parameters(p, &point, &reduced, &m);
    ASSERT_FALSE(Crystal_Metrics_Error.flag) << Crystal_Metrics_Error.message;
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(p[i], r.niggli[i], 2e-4 * r.niggli[i]);
      EXPECT_NEAR(p[3 + i], r.niggli[3 + i], 0.02);
    }
    expect_parameters(reduced, r.niggli, 2e-4 * r.niggli[2], 0.02);
    EXPECT_FLOAT_EQ(det(m), 1.0f);
    // M is stored as reals but is a product of integer steps, so its entries must be exactly
    // whole.
    for (const auto& row : m)
      for (float x : row) EXPECT_EQ(x, std::round(x));
    const Mat3F g = mgmt(m, start.GD);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(g[i][j], reduced.GD[i][j], 2e-4 * reduced.GD[2][2]) << i << j;
    // The first coordinate is A/C = a^2/c^2 and the last is zeta/C with zeta = 2 a b cos(gamma),
    // hence the factor 2 on the metric element.
    EXPECT_NEAR(point[0], reduced.GD[0][0] / reduced.GD[2][2], 1e-4);
    EXPECT_NEAR(point[4], 2 * reduced.GD[0][1] / reduced.GD[2][2], 1e-4);
    // All angles acute, or all non-acute.
    const bool acute = p[3] < 90 && p[4] < 90 && p[5] < 90;
    // The slack of 0.01 lets a right angle that rounds to just under 90 count as non-acute.
    const bool obtuse = p[3] >= 89.99f && p[4] >= 89.99f && p[5] >= 89.99f;
    EXPECT_TRUE(acute || obtuse);
  }
}

TEST(NiggliReduction, ReducedCellStaysAndItsMatrixIsTheIdentity) {
  std::array<float, 6> p{3, 4, 5, 90, 90, 90};
  Mat3F m{};
  Niggli_From_Parameters(p, nullptr, nullptr, &m);
  EXPECT_EQ(p, (std::array<float, 6>{3, 4, 5, 90, 90, 90}));
  EXPECT_EQ(m, (Mat3F{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
}

TEST(NiggliReduction, FrontEnds) {
  // Six parameters: the angle check.
  float a = 5, b = 6, c = 7, al = 60, be = 60, ga = 119;
  Niggli_From_Six_Parameters(a, b, c, al, be, ga);
  EXPECT_FALSE(Crystal_Metrics_Error.flag) << Crystal_Metrics_Error.message;
  // The successful call replaced its arguments by the reduced cell, so the six are set again. An
  // angle must stay below the sum of the other two: 119 is under 60 + 60, 121 is not.
  a = 5, b = 6, c = 7, al = 60, be = 60, ga = 121;
  Niggli_From_Six_Parameters(a, b, c, al, be, ga);
  EXPECT_TRUE(Crystal_Metrics_Error.flag);
  EXPECT_EQ(Crystal_Metrics_Error.message, " The provided angles cannot set a unit cell!");
  EXPECT_EQ(ga, 121.0f);

  // A skewed basis of a 6 x 7 x 8 orthorhombic lattice, as cell and as vectors.
  const Vec3F va{6, 0, 0}, vb{18, 7, 0}, vc{-12, 7, 8};
  Cell_Type reduced;
  Mat3F m{};
  // Here vb is 3 times 6 along x plus 7 along y, and vc is -2 times 6, then 7 and 8. Taking off
  // whole multiples brings back the axes 6, 7 and 8.
  Niggli_From_Vectors(va, vb, vc, nullptr, &reduced, &m);
  ASSERT_FALSE(Crystal_Metrics_Error.flag);
  expect_parameters(reduced, {6, 7, 8, 90, 90, 90}, 1e-4, 1e-3);
  EXPECT_FLOAT_EQ(det(m), 1.0f);
  // The rows of M combine the given vectors into the reduced basis.
  for (int i = 0; i < 3; ++i) {
    Vec3F v{};
    for (int k = 0; k < 3; ++k) v[k] = m[i][0] * va[k] + m[i][1] * vb[k] + m[i][2] * vc[k];
    EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), reduced.Lengths[i], 1e-4);
  }
  Cell_Type cell;
  // The third vector is va + vb, (6 + 18, 7, 0), so the three lie in a plane.
  Niggli_From_Vectors(va, vb, {24, 7, 0}, nullptr, &cell);
  EXPECT_TRUE(Crystal_Metrics_Error.flag);
  EXPECT_EQ(Crystal_Metrics_Error.message,
            " The three input vectors are nor linearly independent!");

  // The same basis as parameters: b = sqrt(18^2 + 7^2) = 19.3132 and c = sqrt(12^2 + 7^2 + 8^2) =
  // 16.0312. Rounded angles lose some accuracy, hence the wider tolerances.
  Cell_Type skewed;
  Build_Crystal_Cell({6.0f, 19.3132079f, 16.0312195f}, {122.641498f, 138.464017f, 21.2505055f},
                     skewed);
  Niggli_From_Cell(skewed);
  ASSERT_FALSE(Crystal_Metrics_Error.flag);
  expect_parameters(skewed, {6, 7, 8, 90, 90, 90}, 1e-3, 0.01);
}

TEST(NiggliReduction, IterationLimit) {
  // A metric that is not positive definite never settles.
  Niggli_Matrix n{Vec3F{1, 1, 1}, Vec3F{2, 2, 2}};
  Cell_Type cell;
  // Filled with 9 so that a write on the failing path would show. The metric above has squared
  // lengths of 1 and products of 2, which would need a cosine of 2.
  Mat3F m{{{9, 9, 9}, {9, 9, 9}, {9, 9, 9}}};
  Niggli_Cell_NiggliMat(n, nullptr, &cell, &m);
  EXPECT_TRUE(Crystal_Metrics_Error.flag);
  EXPECT_EQ(Crystal_Metrics_Error.message,
            " The limit of iterations in Niggli_Cell_NiggliMat has been reached!");
  EXPECT_EQ(m[0][0], 9.0f);  // outputs untouched
}

}  // namespace
}  // namespace orbelin::crystal
