/*
 * Checks rotation matrices, torsions, distances, angles, range reductions and point-list
 * allocation against references obtained by another route. Rotations and torsions are compared row
 * by row with tables read from disk, which must not be empty or the loops would pass without
 * testing a single value. The rest uses hand-worked values or a recomputation inside the test.
 * Exact comparisons mark results that must be the same float, while tolerances leave room for
 * single-precision rounding.
 */
#include "orbelin/geometry/primitives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "orbelin/geometry/fixtures_test.h"
#include "orbelin/math/algebra3d.h"

namespace orbelin::geometry {
namespace {

using testing::expect_matrix_near;
using testing::matrix_of;
using testing::read_table;

TEST(RotationMatrices, AgreeWithScipyEulerAndXyz) {
  const auto rows = read_table("rotations.tsv");
  ASSERT_FALSE(rows.empty());
  for (const auto& r : rows) {
    // A row holds three angles in degrees, then the nine elements of the Euler matrix from column
    // 3 and those of the XYZ matrix from column 12.
    const float a = static_cast<float>(r[0]), b = static_cast<float>(r[1]),
                g = static_cast<float>(r[2]);
    const std::string what = std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(g);
    expect_matrix_near(Euler_Rotation_Matrix(a, b, g, "D"), matrix_of(r, 3), 2e-6, what);
    expect_matrix_near(Rotation_Matrix_XYZ(a, b, g), matrix_of(r, 12), 2e-6, what);
    // The single-axis matrices compose into both products; radians without a mode.
    const float rad = static_cast<float>(std::numbers::pi / 180.0);
    // The product Z(a) Y(b) Z(g) must equal the Euler matrix. Its factors use "d", "D" and no mode
    // in turn, so a mode misread by one of the functions shows up here.
    expect_matrix_near(math::Matrix_Product_R(math::Matrix_Product_R(Rotation_Matrix_Z(a, "d"),
                                                                     Rotation_Matrix_Y(b, "D")),
                                              Rotation_Matrix_Z(g * rad)),
                       matrix_of(r, 3), 2e-6, what);
    expect_matrix_near(math::Matrix_Product_R(math::Matrix_Product_R(Rotation_Matrix_X(a * rad),
                                                                     Rotation_Matrix_Y(b, "deg")),
                                              Rotation_Matrix_Z(g, "D")),
                       matrix_of(r, 12), 2e-6, what);
  }
  // A mode other than D is radians.
  expect_matrix_near(Rotation_Matrix_X(1.0f, "R"), Rotation_Matrix_X(1.0f), 0.0);
  expect_matrix_near(Rotation_Matrix_X(1.0f, "r"), Rotation_Matrix_X(57.29578f, "d"), 1e-6);
}

TEST(Torsion, OppositeSignOfGemmiDihedral) {
  const auto rows = read_table("torsions.tsv");
  ASSERT_FALSE(rows.empty());
  for (const auto& r : rows) {
    Vec3F p[4];
    for (int k = 0; k < 4; ++k)
      for (int i = 0; i < 3; ++i) p[k][i] = static_cast<float>(r[3 * k + i]);
    // A row holds four points in columns 0 to 11 and the reference angle in column 12. The two
    // conventions differ in sign, so the sum is near zero: for 180 and 180 it is 360, which the
    // remainder brings to 0.
    const float t = Vector_Angle_Cart(p[0], p[1], p[2], p[3]);
    // +-180 are one angle.
    double diff = std::remainder(t + r[12], 360.0);
    EXPECT_NEAR(diff, 0.0, 2e-3) << "gemmi " << r[12] << " ours " << t;
    const Vec3F b1{p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
    const Vec3F b2{p[2][0] - p[1][0], p[2][1] - p[1][1], p[2][2] - p[1][2]};
    const Vec3F b3{p[3][0] - p[2][0], p[3][1] - p[2][1], p[3][2] - p[2][2]};
    // The comparison is exact, so the four-point form must reach the same float as the form taking
    // the three successive differences.
    EXPECT_EQ(Torsion_Angle_Vectors(b1, b2, b3), t);
  }
  // Seen along the axis from the second point to the third, the first point lies towards +x and
  // the last towards +y. Exchanging those directions in the next line turns -90 into 90.
  EXPECT_NEAR(Vector_Angle_Cart({1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 1}), -90.0f, 1e-4);
  EXPECT_NEAR(Vector_Angle_Cart({0, 1, 1}, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}), 90.0f, 1e-4);
  // Three points on a line leave a plane undefined.
  EXPECT_EQ(Vector_Angle_Cart({0, 0, -1}, {0, 0, 0}, {0, 0, 1}, {0, 1, 1}), 0.0f);
  EXPECT_EQ(Vector_Angle_Cart({1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 0, 2}), 0.0f);
}

TEST(Distances, CartesianSphericalAndFractional) {
  Vec3F d{};
  EXPECT_NEAR(Vector_Value_SMode({1, 90, 0}, {1, 90, 90}, "s"), std::sqrt(2.0f), 1e-6);
  // The components are radius, polar angle and azimuth in degrees. These points are (0, 0, 2) and
  // (0, 0, -2), where the azimuth of 37 has no effect, so the difference second minus first has z
  // = -4.
  EXPECT_NEAR(Vector_Value_SMode({2, 0, 0}, {2, 180, 37}, "S", &d), 4.0f, 1e-5);
  EXPECT_NEAR(d[2], -4.0f, 1e-5);
  EXPECT_EQ(Vector_Value_SMode({0, 0, 0}, {3, 4, 0}), 5.0f);
  EXPECT_EQ(Vector_Value_SMode({0, 0, 0}, {3, 4, 0}, "c", &d), 5.0f);
  EXPECT_EQ(d, (Vec3F{3, 4, 0}));
  // An unknown mode returns 0 and also clears the difference, which still held {3, 4, 0} from the
  // call before.
  EXPECT_EQ(Vector_Value_SMode({0, 0, 0}, {3, 4, 0}, "X", &d), 0.0f);
  EXPECT_EQ(d, Vec3F{});

  // The fractional distance is the length through the direct metric tensor.
  const crystal::Cell_Type cell = testing::cell_of({5, 6, 7}, {80, 95, 105});
  const Vec3F x0{0.1f, 0.2f, 0.3f}, x1{0.7f, -0.4f, 1.1f};
  const Vec3F dx{0.6f, -0.6f, 0.8f};
  double q = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) q += dx[i] * cell.GD[i][j] * dx[j];
  Vec3F c{};
  EXPECT_NEAR(Distance_Primitive(x0, x1, cell, &c), std::sqrt(q), 1e-5);
  EXPECT_NEAR(std::hypot(c[0], c[1], c[2]), std::sqrt(q), 1e-5);
  EXPECT_EQ(Distance_Primitive(x1, x1, cell), 0.0f);
}

TEST(VectorPairAngle, PlainAndThroughMetric) {
  const std::vector<float> u{1, 0, 0}, v{1, 1, 0};
  EXPECT_NEAR(Vector_Pair_Angle_R(u, v), 45.0f, 1e-5);
  EXPECT_NEAR(Vector_Pair_Angle_I(std::vector<int>{1, 0, 0, 0}, std::vector<int>{0, 0, 0, 2}),
              90.0f, 1e-5);  // any length
  // A zero vector has no direction, and the result is then 0 and not NaN.
  EXPECT_EQ(Vector_Pair_Angle_R(u, std::vector<float>{0, 0, 0}), 0.0f);
  // Through the direct metric, the angle between a and b is gamma.
  const crystal::Cell_Type cell = testing::cell_of({5, 6, 7}, {80, 95, 105});
  Matrix<float> g(3, 3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) g(i, j) = cell.GD[i][j];
  EXPECT_NEAR(Vector_Pair_Angle_I(std::vector<int>{1, 0, 0}, std::vector<int>{0, 1, 0}, &g), 105.0f,
              1e-4);
  // With the metric the components count along the cell axes: b against c gives alpha = 80, and
  // the factors 2 and 0.5 cancel.
  EXPECT_NEAR(Vector_Pair_Angle_R(std::vector<float>{0, 2, 0}, std::vector<float>{0, 0, 0.5f}, &g),
              80.0f, 1e-4);
}

// Triangle angles from the vectors: an exactly linear triple is 180 and 0,
// and every triple sums to 180; against the law of cosines in long double
// on the Cartesian distances.
TEST(TriangleAngles, LinearAndGeneralTriples) {
  const crystal::Cell_Type cell = testing::cell_of({5.1f, 6.3f, 7.4f}, {84.0f, 101.5f, 117.0f});
  struct Triple {
    Vec3F x0, u, v;
  };
  const Triple triples[] = {
      {{0.5f, 0.5f, 0.5f}, {0.3f, 0.4f, 0.2f}, {0.7f, 0.6f, 0.8f}},  // linear through x0
      {{0.0f, 0.0f, 0.0f}, {0.25f, 0.0f, 0.0f}, {-0.25f, 0.0f, 0.0f}},
      {{0.1f, 0.2f, 0.3f}, {0.31f, 0.18f, 0.44f}, {-0.05f, 0.41f, 0.27f}},
      {{0.1f, 0.2f, 0.3f}, {0.12f, 0.21f, 0.33f}, {0.4f, -0.1f, 0.35f}},
  };
  const auto cart = [&](const Vec3F& p, const Vec3F& q) {
    std::array<long double, 3> d{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        d[i] += static_cast<long double>(cell.Cr_Orth_cel[i][j]) *
                (static_cast<long double>(q[j]) - static_cast<long double>(p[j]));
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  };
  // Rounding can carry the cosine of a flat triangle just past 1 in size, where acos gives NaN,
  // hence the clamp.
  const auto cosine_law = [](long double a, long double b, long double c) {  // angle opposite c
    return std::acos(std::clamp((a * a + b * b - c * c) / (2 * a * b), -1.0L, 1.0L)) * 180.0L /
           std::numbers::pi_v<long double>;
  };
  for (std::size_t k = 0; k < std::size(triples); ++k) {
    const Triple& t = triples[k];
    const std::array<double, 3> a = Triangle_Angles_Deg(cell.Cr_Orth_cel, t.x0, t.u, t.v);
    const long double du = cart(t.x0, t.u), dv = cart(t.x0, t.v), uv = cart(t.u, t.v);
    EXPECT_NEAR(a[0] + a[1] + a[2], 180.0, 1e-9) << k;
    // The first two triples are straight lines through x0. The arc cosine is ill-conditioned near
    // 180, so they are compared with the exact angle and a wider tolerance.
    if (k < 2) {
      EXPECT_NEAR(a[0], 180.0, 1e-4) << k;
      continue;
    }
    // The results come in the order x0, v, u: a[1] faces the side du and so lies at v, a[2] faces
    // dv and lies at u.
    EXPECT_NEAR(a[0], static_cast<double>(cosine_law(du, dv, uv)), 1e-9) << k;
    EXPECT_NEAR(a[1], static_cast<double>(cosine_law(dv, uv, du)), 1e-9) << k;
    EXPECT_NEAR(a[2], static_cast<double>(cosine_law(du, uv, dv)), 1e-9) << k;
  }
}

TEST(Reductions, AnglesAndCellCoordinates) {
  const float pi = std::numbers::pi_v<float>;
  struct Case {
    float x, expected;
  };
  for (const Case c : {Case{1.5f * pi, -0.5f * pi}, Case{0.5f, 0.5f}, Case{7.0f, 7.0f - 2 * pi},
                       Case{-3.5f * pi, 0.5f * pi}})
    EXPECT_NEAR(Reduce_Angle_Rad(c.x), c.expected, 2e-6) << c.x;
  // The range runs from 0 up to but not including 1: 1.0 goes to 0, and -3.75 goes to 0.25 after
  // four cells are added.
  for (const Case c : {Case{-0.25f, 0.75f}, Case{1.0f, 0.0f}, Case{0.3f, 0.3f}, Case{2.5f, 0.5f},
                       Case{-3.75f, 0.25f}})
    EXPECT_NEAR(Reduce_Into_Cell(c.x), c.expected, 1e-6) << c.x;
  const std::vector<float> xs{-0.25f, 1.0f, 12.5f};
  const auto r = Reduce_Into_Cell_Array(xs);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_NEAR(r[0], 0.75f, 1e-6);
  EXPECT_EQ(r[1], 0.0f);
  EXPECT_NEAR(r[2], 0.5f, 1e-6);
  const auto a = Reduce_Angles_Rad(std::vector<float>{1.5f * pi, 0.5f});
  ASSERT_EQ(a.size(), 2u);
  EXPECT_NEAR(a[0], -0.5f * pi, 2e-6);
}

TEST(PointList, AllocateClearsAndKeepsSizes) {
  Point_List list;
  EXPECT_EQ(Allocate_Point_List(0, list), 1);
  EXPECT_TRUE(list.Point_Name.empty());
  ASSERT_EQ(Allocate_Point_List(4, list), 0);
  EXPECT_EQ(list.Point_Name.size(), 4u);
  list.Point_Count = 3;
  list.Point_Name[1] = "O1";
  list.Point_Tag[2] = 7;
  list.Point_Pos[3] = {1, 2, 3};
  // A second allocation keeps the sizes and clears the contents.
  EXPECT_EQ(Allocate_Point_List(10, list), 0);
  EXPECT_EQ(list.Point_Pos.size(), 4u);
  EXPECT_EQ(list.Point_Count, 0);
  EXPECT_EQ(list.Point_Name[1], "");
  EXPECT_EQ(list.Point_Tag[2], 0);
  EXPECT_EQ(list.Point_Pos[3], Vec3F{});
  list.Point_Count = 2;
  EXPECT_EQ(Allocate_Point_List(-1, list), 1);
  EXPECT_EQ(list.Point_Count, 2);  // unchanged
  Deallocate_Point_List(list);
  EXPECT_TRUE(list.Point_Tag.empty());
  // Deallocation empties the arrays but keeps the count, so Point_Count alone does not tell
  // whether points are held.
  EXPECT_EQ(list.Point_Count, 2);
}

}  // namespace
}  // namespace orbelin::geometry
