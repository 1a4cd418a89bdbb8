#include "orbelin/contour/contour_lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

#include "orbelin/contour/fixtures_test.h"

namespace {

using namespace orbelin::contour;
using orbelin::Matrix;

bool On_Grid_Line(float v, std::span<const float> grid) {
  for (float g : grid)
    if (std::fabs(v - g) <= 1e-6f) return true;
  return false;
}

// The points where CONREC's lines cross the box sides are the linear
// crossings of the marching squares of skimage; the lengths agree to 1 %.
TEST(ContourLines, MatchFindContoursOfSkimage) {
  const auto recs = contour_test::Read("contour_reference.txt");
  std::vector<float> x, y;
  int fields = 0, levels_seen = 0;
  for (std::size_t r = 0; r < recs.size(); ++r) {
    if (recs[r].key == "x") for (double v : recs[r].numbers()) x.push_back(float(v));
    if (recs[r].key == "y") for (double v : recs[r].numbers()) y.push_back(float(v));
    if (recs[r].key != "field") continue;
    ++fields;
    const std::string name = recs[r].words[0];
    const int ni = std::stoi(recs[r].words[1]), nj = std::stoi(recs[r].words[2]);
    const auto values = recs[r + 1].numbers();
    Matrix<float> d(static_cast<std::size_t>(ni), static_cast<std::size_t>(nj));
    for (int j = 0; j < nj; ++j)
      for (int i = 0; i < ni; ++i) d(std::size_t(i), std::size_t(j)) = float(values[std::size_t(i + j * ni)]);
    for (std::size_t q = r + 2; q + 1 < recs.size() && recs[q].key == "level"; q += 2) {
      ++levels_seen;
      const auto head = recs[q].numbers();
      const float level = float(head[0]);
      const double length = head[1];
      const auto verts = recs[q + 1].numbers();
      const std::size_t nv = std::size_t(head[2]);
      std::vector<Contour_Point> points;
      const float lv[] = {level};
      EXPECT_FALSE(Contour_Lines(d, x, y, lv, points));
      double total = 0.0;
      std::vector<std::array<float, 2>> side_points;
      for (std::size_t p = 0; p + 1 < points.size(); p += 2) {
        total += std::hypot(points[p + 1][0] - points[p][0], points[p + 1][1] - points[p][1]);
        for (std::size_t e = p; e < p + 2; ++e)
          if (On_Grid_Line(points[e][0], x) || On_Grid_Line(points[e][1], y))
            side_points.push_back({points[e][0], points[e][1]});
        EXPECT_EQ(points[p][2], 1.0f);
      }
      EXPECT_NEAR(total, length, 0.01 * length) << name << " " << level;
      auto near_any = [](float px, float py, const auto& list, auto get) {
        for (std::size_t k = 0; k < list.size(); ++k) {
          const auto [qx, qy] = get(k);
          if (std::fabs(px - qx) <= 1e-5 && std::fabs(py - qy) <= 1e-5) return true;
        }
        return false;
      };
      auto ref = [&](std::size_t k) { return std::pair{float(verts[2 * k]), float(verts[2 * k + 1])}; };
      for (const auto& p : side_points)
        EXPECT_TRUE(near_any(p[0], p[1], std::vector<int>(nv), ref)) << name << " " << p[0] << "," << p[1];
      auto mine = [&](std::size_t k) { return std::pair{side_points[k][0], side_points[k][1]}; };
      for (std::size_t k = 0; k < nv; ++k)
        EXPECT_TRUE(near_any(float(verts[2 * k]), float(verts[2 * k + 1]), side_points, mine))
            << name << " reference vertex " << k;
    }
  }
  EXPECT_EQ(fields, 3);
  EXPECT_EQ(levels_seen, 9);
}

TEST(ContourLines, BoxCases) {
  const std::vector<float> x{0, 1}, y{0, 1};
  auto run = [&](std::array<float, 4> c, float level, std::vector<Contour_Point>& pts) {
    Matrix<float> d(2, 2);
    d(0, 0) = c[0];
    d(1, 0) = c[1];
    d(1, 1) = c[2];
    d(0, 1) = c[3];
    const float lv[] = {level};
    return Contour_Lines(d, x, y, lv, pts);
  };
  std::vector<Contour_Point> pts;
  run({1, 2, 3, 4}, 9.0f, pts);
  EXPECT_TRUE(pts.empty());
  // A flat box at the level: its four sides.
  run({2, 2, 2, 2}, 2.0f, pts);
  ASSERT_EQ(pts.size(), 8u);
  for (const auto& p : pts) EXPECT_TRUE(p[0] == 0 || p[0] == 1 || p[1] == 0 || p[1] == 1);
  // A saddle resolved by the centre, the mean of the corners (here above).
  pts.clear();
  run({3, -1, 3, -1}, 0.5f, pts);
  ASSERT_EQ(pts.size(), 8u);
  // A level through two corner values ends segments at those corners.
  pts.clear();
  run({1, 2, 3, 2}, 2.0f, pts);
  bool at_corner = false;
  for (const auto& p : pts) at_corner = at_corner || (p[0] == 1 && p[1] == 0);
  EXPECT_TRUE(at_corner);
}

// Levels through grid values: a line along box sides or through box
// centres is drawn once, so the total length is the analytic one.
TEST(ContourLines, GridExactLevelsDrawEachSegmentOnce) {
  std::vector<float> x, y;
  for (int k = -4; k <= 4; ++k) x.push_back(0.5f * static_cast<float>(k));  // -2 .. 2
  for (int k = -3; k <= 3; ++k) y.push_back(0.5f * static_cast<float>(k));  // -1.5 .. 1.5
  struct Case {
    const char* name;
    float (*f)(float, float);
    float level;
    double length;
  };
  const double diagonal = std::hypot(1.0, 1.0);
  const Case cases[] = {
      // The axes: 4 along x, 3 along y.
      {"saddle x y", [](float a, float b) { return a * b; }, 0.0f, 7.0},
      // The lines x = +-y inside the box [-1.5, 1.5]^2 and the rest cut by y.
      {"saddle x^2 - y^2", [](float a, float b) { return a * a - b * b; }, 0.0f, 4.0 * 1.5 * std::hypot(1.0, 1.0)},
      // Integer values on the grid: the diagonals x + y = 1 and x + y = 0.
      {"x + y", [](float a, float b) { return 2.0f * (a + b); }, 2.0f, 2.5 * diagonal},
      {"x + y at 0", [](float a, float b) { return 2.0f * (a + b); }, 0.0f, 3.0 * diagonal},
      // Lines along grid columns: x = 0.5 (interior) and x = 2 (the border).
      {"column x = 0.5", [](float a, float) { return 2.0f * a; }, 1.0f, 3.0},
      {"border x = 2", [](float a, float) { return 2.0f * a; }, 4.0f, 3.0},
      // A flat plateau at the level: its outline and its inner grid lines
      // once each: 7 rows of length 4 and 9 columns of length 3.
      {"flat", [](float, float) { return 1.0f; }, 1.0f, 7.0 * 4.0 + 9.0 * 3.0},
  };
  for (const Case& c : cases) {
    Matrix<float> d(x.size(), y.size());
    for (std::size_t i = 0; i < x.size(); ++i)
      for (std::size_t j = 0; j < y.size(); ++j) d(i, j) = c.f(x[i], y[j]);
    std::vector<Contour_Point> points;
    const float lv[] = {c.level};
    EXPECT_FALSE(Contour_Lines(d, x, y, lv, points));
    double total = 0.0;
    std::set<std::array<float, 4>> seen;
    for (std::size_t p = 0; p + 1 < points.size(); p += 2) {
      const auto& a = points[p];
      const auto& b = points[p + 1];
      total += std::hypot(b[0] - a[0], b[1] - a[1]);
      // Neither orientation of a segment comes twice.
      std::array<float, 4> key{a[0], a[1], b[0], b[1]};
      if (std::tie(b[0], b[1]) < std::tie(a[0], a[1])) key = {b[0], b[1], a[0], a[1]};
      EXPECT_TRUE(seen.insert(key).second) << c.name << " segment drawn twice";
    }
    EXPECT_NEAR(total, c.length, 1e-5 * c.length) << c.name;
  }
}

TEST(ContourLines, FullListReportsTruncation) {
  const std::vector<float> x{0, 1}, y{0, 1};
  Matrix<float> d(2, 2);
  d(0, 0) = 0;
  d(1, 0) = 1;
  d(1, 1) = 1;
  d(0, 1) = 0;
  const float lv[] = {0.25f, 0.75f};
  std::vector<Contour_Point> pts(6, Contour_Point{});
  // Room for one more segment of the six the two levels give.
  EXPECT_TRUE(Contour_Lines(d, x, y, lv, pts, 8));
  EXPECT_EQ(pts.size(), 8u);
  std::vector<Contour_Point> roomy;
  EXPECT_FALSE(Contour_Lines(d, x, y, lv, roomy));
  EXPECT_EQ(roomy.size(), 12u);
  EXPECT_EQ(roomy.back()[2], 2.0f);
}

}  // namespace
