#include "orbelin/math/small_systems.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

namespace orbelin::math {
namespace {

class SmallSystemsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Set_Default_Tolerance_3D();
    Init_Err_Math3D();
  }
};

struct System3Case {
  Mat3I a;
  Vec3F b;
  Vec3F x, t;
  Vec3I ts;
};

void expect_result(const Vec3F& x, const Vec3F& t, const Vec3I& ts, const System3Case& c) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(x[i], c.x[i], 1e-6f) << "x " << i;
    EXPECT_NEAR(t[i], c.t[i], 1e-6f) << "t " << i;
  }
  EXPECT_EQ(ts, c.ts);
}

TEST_F(SmallSystemsTest, System3Solutions) {
  const System3Case cases[] = {
      // Regular: Cramer's rule.
      {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.25f, 0.5f, 0}, {0.25f, 0.5f, 0}, {0, 0, 0},
       {0, 0, 0}},
      {{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 2}}}, {0.5f, 0.25f, 1}, {-0.25f, 0.5f, 0.5f}, {0, 0, 0},
       {0, 0, 0}},
      // A plane of solutions z = 0.5.
      {{{{0, 0, 0}, {0, 0, 0}, {0, 0, 1}}}, {0, 0, 0.5f}, {0, 0, 0.5f}, {1, 1, 0}, {1, 2, 0}},
      // Everything free within the tolerance.
      {{{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}, {0, 0, 1e-6f}, {0, 0, 0}, {1, 1, 1}, {1, 2, 3}},
      // y = x - 0.25 with x and z free (zero row, zero column, proportional rows).
      {{{{1, -1, 0}, {1, -1, 0}, {0, 0, 0}}}, {0.25f, 0.25f, 0}, {0, -0.25f, 0}, {1, 1, 1},
       {1, 1, 3}},
      // A two-fold axis along z through (1/4, 1/4, z): rows of (R - I).
      {{{{-2, 0, 0}, {0, -2, 0}, {0, 0, 0}}}, {-0.5f, -0.5f, 0}, {0.25f, 0.25f, 0}, {0, 0, 1},
       {0, 0, 3}},
      // A mirror x = y: rows (1,-1,0) and (-1,1,0) made equal as integer multiples.
      {{{{1, -1, 0}, {-1, 1, 0}, {0, 0, 0}}}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {1, 1, 3}},
      // The first row is twice the second: y = 0.25 - x / 2, z = 0.125.
      {{{{2, 4, 0}, {1, 2, 0}, {0, 0, 1}}}, {1, 0.5f, 0.125f}, {0, 0.25f, 0.125f}, {1, -0.5f, 0},
       {1, 1, 0}},
      // Three-fold axis along [111]: x = y = z.
      {{{{-1, 1, 0}, {0, -1, 1}, {1, 0, -1}}}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {1, 1, 1}},
  };
  for (const auto& c : cases) {
    Vec3F x, t;
    Vec3I ts;
    Solve_System3(c.a, c.b, x, t, ts);
    EXPECT_FALSE(Math3D_Error.flag) << Math3D_Error.message;
    expect_result(x, t, ts, c);
  }
}

TEST_F(SmallSystemsTest, System3Failures) {
  Vec3F x, t;
  Vec3I ts;
  Solve_System3({{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}, {0, 0, 0.1f}, x, t, ts);
  EXPECT_EQ(Math3D_Error.message, "Inconsistent system (3 x 3)");
  // (2,4,6) and (3,6,9) are not integer multiples: the pair reaches the
  // one-equation rule, which cannot hold a plane.
  Solve_System3({{{2, 4, 6}, {3, 6, 9}, {0, 0, 0}}}, {1, 1.5f, 0}, x, t, ts);
  EXPECT_EQ(Math3D_Error.message, "Inconsistent case ax+by+cz=t (1x3)");
  Solve_System3({{{2, 4, 6}, {1, 2, 3}, {0, 0, 0}}}, {1, 0.5f, 0}, x, t, ts);
  EXPECT_EQ(Math3D_Error.message, "Inconsistent case ax+by+cz=t (1x3)");
}

TEST_F(SmallSystemsTest, System3ChecksEveryEquation) {
  Vec3F x, t;
  Vec3I ts;
  // The third row is left out by the reduction: x + y = 0.5 contradicts the
  // first two equations.
  Solve_System3({{{1, 0, 0}, {0, 1, 0}, {1, 1, 0}}}, {0, 0, 0.5f}, x, t, ts);
  EXPECT_TRUE(Math3D_Error.flag);
  EXPECT_EQ(Math3D_Error.message, "Inconsistent system (3 x 3)");
  EXPECT_EQ(x, (Vec3F{0, 0, 0}));
  EXPECT_EQ(ts, (Vec3I{0, 0, 0}));
  // The same rows with a consistent right-hand side: x = 0.25, y = 0.25, z free.
  Solve_System3({{{1, 0, 0}, {0, 1, 0}, {1, 1, 0}}}, {0.25f, 0.25f, 0.5f}, x, t, ts);
  EXPECT_FALSE(Math3D_Error.flag) << Math3D_Error.message;
  expect_result(x, t, ts, {{}, {}, {0.25f, 0.25f, 0}, {0, 0, 1}, {0, 0, 3}});
  // Rows that are multiples of each other with contradicting right-hand sides.
  Solve_System3({{{1, -1, 0}, {2, -2, 0}, {0, 0, 0}}}, {0.25f, 0.25f, 0}, x, t, ts);
  EXPECT_EQ(Math3D_Error.message, "Inconsistent system (3 x 3)");
  Solve_System3({{{1, 1, 0}, {2, 2, 0}, {0, 0, 1}}}, {0.5f, 0.7f, 0}, x, t, ts);
  EXPECT_EQ(Math3D_Error.message, "Inconsistent system (3 x 3)");
  // Proportional rows that are not integer multiples hide the constraint
  // y = 5 of the third row; the pair of independent rows holds it.
  Solve_System3({{{2, 0, 4}, {3, 0, 6}, {0, 1, 0}}}, {2, 3, 5}, x, t, ts);
  EXPECT_FALSE(Math3D_Error.flag) << Math3D_Error.message;
  expect_result(x, t, ts, {{}, {}, {0, 5, 0.5f}, {1, 0, -0.5f}, {1, 0, 1}});
}

// Rank of the rows of a 3 x 4 (or 3 x 3) matrix by elimination with pivoting.
int rank_of(std::vector<std::vector<double>> m) {
  int rank = 0;
  const int cols = static_cast<int>(m[0].size());
  for (int c = 0; c < cols && rank < 3; ++c) {
    int pivot = rank;
    for (int i = rank; i < 3; ++i)
      if (std::fabs(m[i][c]) > std::fabs(m[pivot][c])) pivot = i;
    if (std::fabs(m[pivot][c]) < 1e-6) continue;
    std::swap(m[pivot], m[rank]);
    for (int i = 0; i < 3; ++i)
      if (i != rank) {
        double f = m[i][c] / m[rank][c];
        for (int j = 0; j < cols; ++j) m[i][j] -= f * m[rank][j];
      }
    ++rank;
  }
  return rank;
}

// Symmetry-element equations (W - I) x = -t for the rotations of the cubic
// and hexagonal point groups and translations on a grid: a reported solution
// set satisfies every equation, and a system is called inconsistent only when
// it has no solution.
TEST_F(SmallSystemsTest, System3OnSymmetryElementEquations) {
  std::vector<Mat3I> rotations;
  const int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (const auto& p : perms)
    for (int signs = 0; signs < 8; ++signs) {
      Mat3I w{};
      for (int i = 0; i < 3; ++i) w[i][p[i]] = (signs >> i & 1) ? -1 : 1;
      rotations.push_back(w);
    }
  const Mat3I hexagonal[] = {
      {{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}},  {{{-1, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},
      {{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}},   {{{0, 1, 0}, {-1, 1, 0}, {0, 0, 1}}},
      {{{1, -1, 0}, {0, -1, 0}, {0, 0, -1}}}, {{{-1, 0, 0}, {-1, 1, 0}, {0, 0, 1}}},
      {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}},   {{{-1, 1, 0}, {0, 1, 0}, {0, 0, 1}}},
  };
  for (const Mat3I& w : hexagonal) {
    rotations.push_back(w);
    Mat3I minus = w;
    for (auto& row : minus)
      for (int& v : row) v = -v;
    rotations.push_back(minus);
  }
  const float steps[] = {0.0f, 0.25f, 0.5f, 1.0f / 3.0f, -2.0f / 3.0f};
  int solved = 0, inconsistent = 0, planes = 0;
  for (const Mat3I& w : rotations)
    for (float t1 : steps)
      for (float t2 : steps)
        for (float t3 : steps) {
          Mat3I a = w;
          for (int i = 0; i < 3; ++i) a[i][i] -= 1;
          const Vec3F b{-t1, -t2, -t3};
          Vec3F x, t;
          Vec3I ts;
          Solve_System3(a, b, x, t, ts);
          std::vector<std::vector<double>> ab(3), aa(3);
          for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) aa[i].push_back(a[i][j]);
            ab[i] = aa[i];
            ab[i].push_back(b[i]);
          }
          const int rank_a = rank_of(aa), rank_ab = rank_of(ab);
          std::string what = "A =";
          for (const auto& row : a)
            what += " (" + std::to_string(row[0]) + "," + std::to_string(row[1]) + "," +
                    std::to_string(row[2]) + ")";
          what += " b = (" + std::to_string(b[0]) + "," + std::to_string(b[1]) + "," +
                  std::to_string(b[2]) + ")";
          SCOPED_TRACE(what);
          if (!Math3D_Error.flag) {
            ++solved;
            for (float base : {0.0f, 1.0f, -0.5f}) {
              // Each free variable k takes its own value u(k).
              auto u = [base](int k) { return base + 0.37f * static_cast<float>(k); };
              Vec3F p{};
              for (int i = 0; i < 3; ++i) p[i] = ts[i] == 0 ? x[i] : x[i] + t[i] * u(ts[i]);
              for (int i = 0; i < 3; ++i) {
                float lhs = a[i][0] * p[0] + a[i][1] * p[1] + a[i][2] * p[2];
                ASSERT_NEAR(lhs, b[i], 1e-5f) << "row " << i;
              }
            }
            ASSERT_EQ(rank_a, rank_ab);
          } else if (Math3D_Error.message == "Inconsistent system (3 x 3)") {
            ++inconsistent;
            ASSERT_GT(rank_ab, rank_a);
          } else {
            // The one-equation rule cannot hold a plane whose normal has no
            // zero component.
            ++planes;
            ASSERT_EQ(Math3D_Error.message, "Inconsistent case ax+by+cz=t (1x3)");
            ASSERT_EQ(rank_a, 1);
          }
        }
  EXPECT_GT(solved, 0);
  EXPECT_GT(inconsistent, 0);
}

TEST_F(SmallSystemsTest, TwoByThree) {
  Vec3F x, t;
  Vec3I ts;
  Solve_System_2x3({{{0, 0, 0}, {0, 0, 0}}}, {1e-6f, 0}, x, t, ts);
  EXPECT_EQ(ts, (Vec3I{1, 2, 3}));
  Solve_System_2x3({{{0, 0, 0}, {0, 0, 0}}}, {0.1f, 0}, x, t, ts);
  EXPECT_EQ(Math3D_Error.message, "Inconsistent solution in (2x3)");
  // Two zero columns: y from the second row.
  Solve_System_2x3({{{0, 0, 0}, {0, 4, 0}}}, {0, 1}, x, t, ts);
  EXPECT_FALSE(Math3D_Error.flag);
  EXPECT_EQ(x[1], 0.25f);
  EXPECT_EQ(ts, (Vec3I{1, 0, 3}));
  // R1 with two zeros fixes z, R2 then gives y as a function of x.
  Solve_System_2x3({{{1, 1, 1}, {0, 0, 2}}}, {1, 1}, x, t, ts);
  EXPECT_EQ(x, (Vec3F{0, 0.5f, 0.5f}));
  EXPECT_EQ(t, (Vec3F{1, -1, 0}));
  EXPECT_EQ(ts, (Vec3I{1, 1, 0}));
  // R1 with one zero: y and z as functions of x.
  Solve_System_2x3({{{1, 1, 0}, {1, 0, 1}}}, {1, 2}, x, t, ts);
  EXPECT_EQ(x, (Vec3F{0, 1, 2}));
  EXPECT_EQ(t, (Vec3F{1, -1, -1}));
  EXPECT_EQ(ts, (Vec3I{1, 1, 1}));
  // The one zero pattern with a singular 2 x 2 block: R1 = (0, 1, 1) and
  // R2 = (1, 2, 2) fix x and leave y free.
  Solve_System_2x3({{{0, 1, 1}, {1, 2, 2}}}, {1, 3}, x, t, ts);
  EXPECT_EQ(x, (Vec3F{1, 0, 1}));
  EXPECT_EQ(t, (Vec3F{0, 1, -1}));
  EXPECT_EQ(ts, (Vec3I{0, 2, 2}));
  // The same pattern with a regular block: every equation still holds.
  Solve_System_2x3({{{0, 1, 1}, {1, 1, 2}}}, {1, 3}, x, t, ts);
  for (float u : {0.0f, 1.0f, -2.5f}) {
    float xx = x[0] + t[0] * u, yy = x[1] + t[1] * u, zz = x[2] + t[2] * u;
    EXPECT_NEAR(yy + zz, 1.0f, 1e-6f);
    EXPECT_NEAR(xx + yy + 2 * zz, 3.0f, 1e-6f);
  }
  EXPECT_EQ(ts, (Vec3I{1, 1, 1}));
  // No zero anywhere: the first row is a plane.
  Solve_System_2x3({{{1, 1, 1}, {1, 2, 3}}}, {1, 1}, x, t, ts);
  EXPECT_EQ(Math3D_Error.message, "Inconsistent case ax+by+cz=t (1x3)");
}

TEST_F(SmallSystemsTest, TwoByTwo) {
  Vec2F x, t;
  Vec2I ts;
  Solve_System_2x2({{{1, 1}, {1, -1}}}, {3, 1}, x, t, ts);
  EXPECT_EQ(x, (Vec2F{2, 1}));
  EXPECT_EQ(t, (Vec2F{0, 0}));
  EXPECT_EQ(ts, (Vec2I{0, 0}));
  Solve_System_2x2({{{0, 0}, {0, 0}}}, {1e-5f, -1e-5f}, x, t, ts);
  EXPECT_EQ(ts, (Vec2I{1, 2}));
  Solve_System_2x2({{{0, 0}, {0, 0}}}, {0, 0.5f}, x, t, ts);
  EXPECT_EQ(Math3D_Error.message, "Inconsistent solution (2x2)");
  // One zero row: the other row alone.
  Solve_System_2x2({{{0, 0}, {2, 0}}}, {9, 1}, x, t, ts);
  EXPECT_FALSE(Math3D_Error.flag);
  EXPECT_EQ(x, (Vec2F{0.5f, 0}));
  EXPECT_EQ(ts, (Vec2I{0, 2}));
  // One zero column: the first variable from the row that has it.
  Solve_System_2x2({{{0, 3}, {0, 6}}}, {1.5f, 3}, x, t, ts);
  EXPECT_EQ(x, (Vec2F{0, 0.5f}));
  EXPECT_EQ(ts, (Vec2I{1, 0}));
}

TEST_F(SmallSystemsTest, OneEquation) {
  Vec3F x, t;
  Vec3I ts;
  Solve_System_1x3({1, 1, 1}, 0.5f, x, t, ts);
  EXPECT_EQ(Math3D_Error.message, "Inconsistent case ax+by+cz=t (1x3)");
  EXPECT_EQ(x, (Vec3F{0, 0, 0}));
  EXPECT_EQ(t, (Vec3F{1, 1, 1}));
  EXPECT_EQ(ts, (Vec3I{0, 0, 0}));
  Solve_System_1x3({0, 2, 4}, 1, x, t, ts);
  EXPECT_FALSE(Math3D_Error.flag);
  EXPECT_EQ(ts, (Vec3I{1, 2, 2}));
  EXPECT_EQ(x[2], 0.25f);
  EXPECT_EQ(t[2], -0.5f);
  Solve_System_1x3({0, 0, -4}, 1, x, t, ts);
  EXPECT_EQ(x, (Vec3F{0, 0, -0.25f}));
  EXPECT_EQ(ts, (Vec3I{1, 2, 0}));
  Solve_System_1x3({0, 0, 0}, 1e-5f, x, t, ts);
  EXPECT_EQ(Math3D_Error.message, "Inconsistent solution (1 x 3)");

  Vec2F x2, t2;
  Vec2I ts2;
  Solve_System_1x2({2, 4}, 1, x2, t2, ts2);
  EXPECT_EQ(x2, (Vec2F{0, 0.25f}));
  EXPECT_EQ(t2, (Vec2F{1, -0.5f}));
  EXPECT_EQ(ts2, (Vec2I{1, 1}));
  Solve_System_1x2({0, 4}, 1, x2, t2, ts2);
  EXPECT_EQ(t2, (Vec2F{1, 0}));
  EXPECT_EQ(ts2, (Vec2I{1, 0}));
  Solve_System_1x2({5, 0}, 1, x2, t2, ts2);
  EXPECT_EQ(x2, (Vec2F{0.2f, 0}));
  EXPECT_EQ(ts2, (Vec2I{0, 2}));
  Solve_System_1x2({0, 0}, 0.01f, x2, t2, ts2);
  EXPECT_EQ(Math3D_Error.message, "Inconsistent solution (1x2)");
  Set_Tolerance_3D(0.1f);
  Solve_System_1x2({0, 0}, 0.01f, x2, t2, ts2);
  EXPECT_FALSE(Math3D_Error.flag);
  EXPECT_EQ(ts2, (Vec2I{1, 2}));
}

TEST_F(SmallSystemsTest, PolyhedronVolume) {
  std::vector<Vec3F> cube;
  for (float a : {-0.5f, 0.5f})
    for (float b : {-0.5f, 0.5f})
      for (float c : {-0.5f, 0.5f}) cube.push_back({a, b, c});
  EXPECT_NEAR(Polyhedron_Volume(8, cube, {0, 0, 0}), 1.0f, 1e-5f);
  EXPECT_FALSE(Math3D_Error.flag);
  std::vector<Vec3F> tetra{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  EXPECT_NEAR(Polyhedron_Volume(4, tetra, {0.25f, 0.25f, 0.25f}), 1.0f / 6.0f, 1e-6f);
  // An octahedron of half-diagonal 1: 4/3.
  std::vector<Vec3F> octa{{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  EXPECT_NEAR(Polyhedron_Volume(6, octa, {0, 0, 0}), 4.0f / 3.0f, 1e-5f);
  // Collinear vertex triples span no face and do not spoil the sum: an inner
  // point on the line of two opposite vertices.
  std::vector<Vec3F> with_line = octa;
  with_line.push_back({0.5f, 0, 0});
  EXPECT_NEAR(Polyhedron_Volume(7, with_line, {0, 0, 0}), 4.0f / 3.0f, 1e-5f);
  // A pyramid whose square base carries a fifth vertex on an edge, and a
  // hexagonal prism: faces of five and six vertices count once.
  std::vector<Vec3F> pyramid{{1, 1, 0},  {-1, 1, 0}, {1, -1, 0},
                             {-1, -1, 0}, {0, 1, 0},  {0, 0, 3}};
  EXPECT_NEAR(Polyhedron_Volume(6, pyramid, {0, 0, 0.5f}), 4.0f, 1e-5f);
  std::vector<Vec3F> prism;
  for (float z : {-1.0f, 1.0f})
    for (int a = 0; a < 6; ++a) {
      float angle = static_cast<float>(a) * std::numbers::pi_v<float> / 3.0f;
      prism.push_back({std::cos(angle), std::sin(angle), z});
    }
  EXPECT_NEAR(Polyhedron_Volume(12, prism, {0.1f, 0, 0}), 3.0f * std::sqrt(3.0f), 1e-4f);
  // A cube with a vertex at the centre of each face (six ions at a/2 and
  // eight at a sqrt(3)/2 around a site of rock salt): the first three
  // vertices of a face may be a corner, the face centre and the opposite
  // corner, on one line; the face still counts once.
  for (int order = 0; order < 2; ++order) {
    std::vector<Vec3F> faces{{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<Vec3F> corners;
    for (float a : {-1.0f, 1.0f})
      for (float b : {-1.0f, 1.0f})
        for (float c : {-1.0f, 1.0f}) corners.push_back({a, b, c});
    std::vector<Vec3F> all = order == 0 ? faces : corners;
    all.insert(all.end(), order == 0 ? corners.begin() : faces.begin(),
               order == 0 ? corners.end() : faces.end());
    for (Vec3F& v : all)
      for (float& x : v) x *= 2.8201f;
    EXPECT_NEAR(Polyhedron_Volume(14, all, {0, 0, 0}), std::pow(2.0f * 2.8201f, 3.0f), 2e-3f)
        << order;
  }
  EXPECT_EQ(Polyhedron_Volume(3, tetra, {0, 0, 0}), 0.0f);
  EXPECT_EQ(Math3D_Error.message, "The number of vertices for polyhedron volume is less than 4");
}

TEST_F(SmallSystemsTest, CentreAndCentroid) {
  Vec3F centre, mean;
  std::vector<Vec3F> four{{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Centre_And_Centroid(4, four, centre, mean);
  ASSERT_FALSE(Math3D_Error.flag) << Math3D_Error.message;
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(centre[i], 0.0f, 1e-6f);
  EXPECT_EQ(mean, (Vec3F{0, 0.25f, 0.25f}));
  // The circumcentre of a right triangle is the middle of its hypotenuse.
  std::vector<Vec3F> tri{{0, 0, 1}, {2, 0, 1}, {0, 4, 1}};
  Centre_And_Centroid(3, tri, centre, mean);
  ASSERT_FALSE(Math3D_Error.flag) << Math3D_Error.message;
  EXPECT_NEAR(centre[0], 1.0f, 1e-6f);
  EXPECT_NEAR(centre[1], 2.0f, 1e-6f);
  EXPECT_NEAR(centre[2], 1.0f, 1e-6f);
  // Points of a sphere of radius 2 around (1, -1, 3).
  std::vector<Vec3F> sphere{{3, -1, 3}, {-1, -1, 3}, {1, 1, 3}, {1, -3, 3}, {1, -1, 5}};
  Centre_And_Centroid(5, sphere, centre, mean);
  ASSERT_FALSE(Math3D_Error.flag) << Math3D_Error.message;
  EXPECT_NEAR(centre[0], 1.0f, 1e-4f);
  EXPECT_NEAR(centre[1], -1.0f, 1e-4f);
  EXPECT_NEAR(centre[2], 3.0f, 1e-4f);

  struct Failure {
    std::vector<Vec3F> points;
    const char* message;
  };
  const Failure failures[] = {
      {{{0, 0, 0}, {1, 0, 0}}, "Centroid calculation needs 3 vertives as minimum"},
      {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, "Imposible to define a Plane with the three given points"},
      {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
       "Determinant is singular to calculate Centroid point"},
  };
  for (const Failure& f : failures) {
    Centre_And_Centroid(static_cast<int>(f.points.size()), f.points, centre, mean);
    EXPECT_EQ(Math3D_Error.message, f.message);
    EXPECT_EQ(centre, (Vec3F{0, 0, 0}));
    EXPECT_EQ(mean, (Vec3F{0, 0, 0}));
  }
}

}  // namespace
}  // namespace orbelin::math
