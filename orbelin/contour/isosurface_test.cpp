#include "orbelin/contour/isosurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

#include "orbelin/contour/fixtures_test.h"

namespace {

using namespace orbelin::contour;
using orbelin::Vec3F;

// The fields of iso_reference.txt, computed as the generator does.
Rho_Map Field(const std::string& name, int n) {
  Rho_Map m(n, n, n);
  const double pi = 3.14159265358979323846;
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const double x = double(i) / n, y = double(j) / n, z = double(k) / n;
        double v;
        if (name == "sphere") {
          const double r2 = (x - 0.5) * (x - 0.5) + (y - 0.47) * (y - 0.47) + (z - 0.52) * (z - 0.52);
          v = std::exp(-r2 / (2 * 0.15 * 0.15));
        } else {
          const double t = 2 * pi;
          v = std::sin(t * x) * std::cos(t * y) + std::sin(t * y) * std::cos(t * z) +
              std::sin(t * z) * std::cos(t * x);
        }
        m(i, j, k) = static_cast<float>(v);
      }
  return m;
}

struct Surface {
  std::vector<Iso_Vertex> v;
  int count = 0;
  Isosurface_Result result;
};

Surface Iso_Run(const Rho_Map& m, float level, std::string_view mode, int capacity = 2000000) {
  Surface s;
  s.v.resize(static_cast<std::size_t>(capacity));
  int counts[1] = {-1};
  const float levels[] = {level};
  s.result = Calc_Isosurface(m, {m.nx, m.ny, m.nz}, levels, mode, counts, s.v, std::nullopt,
                             std::nullopt, capacity);
  s.count = counts[0];
  s.v.resize(static_cast<std::size_t>(s.result.total));
  return s;
}

// Vertices are edge midpoints: 2 n times a coordinate is a whole number.
using Key = std::array<long, 3>;
Key Key_Of(const Iso_Vertex& p, int n) {
  return {std::lround(p[0] * 2 * n), std::lround(p[1] * 2 * n), std::lround(p[2] * 2 * n)};
}

double Triangle_Area(const Iso_Vertex& a, const Iso_Vertex& b, const Iso_Vertex& c) {
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double x = u[1] * w[2] - u[2] * w[1], y = u[2] * w[0] - u[0] * w[2], z = u[0] * w[1] - u[1] * w[0];
  return 0.5 * std::sqrt(x * x + y * y + z * z);
}

TEST(CubeCaseTable, RowsFollowTheRule) {
  const Cube_Case_Table& t = Build_Cube_Case_Table();
  const int sizes[] = {0, 3, 4, 7, 10, 4, 7};
  EXPECT_EQ(t[0].count, 0);
  EXPECT_EQ(t[255].count, 0);
  // Which edges a configuration cuts.
  auto cut_edges = [](int row) {
    static const int corners[13][2] = {{0, 0}, {1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7},
                                       {7, 8}, {8, 5}, {1, 5}, {2, 6}, {4, 8}, {3, 7}};
    std::set<int> e;
    for (int k = 1; k <= 12; ++k)
      if (((row >> (corners[k][0] - 1)) & 1) != ((row >> (corners[k][1] - 1)) & 1)) e.insert(k);
    return e;
  };
  for (int r = 1; r < 255; ++r) {
    const Cube_Case& row = t[std::size_t(r)];
    ASSERT_GE(row.kind, 1) << r;
    ASSERT_LE(row.kind, 6) << r;
    EXPECT_LE(row.count * sizes[row.kind], 12) << r;
    if (r >= 128) {
      EXPECT_EQ(row.kind, 1) << r;  // the triangle form
    }
    std::set<int> used(row.edges.begin(), row.edges.begin() + row.count * sizes[row.kind]);
    EXPECT_EQ(used, cut_edges(r)) << r;
  }
  // Telling rows, in slot order.
  auto edges = [&](int r) {
    const Cube_Case& row = t[std::size_t(r)];
    return std::vector<int>(row.edges.begin(), row.edges.begin() + row.count * sizes[row.kind]);
  };
  EXPECT_EQ(edges(7), (std::vector<int>{9, 10, 12, 3, 4, 9, 12}));
  EXPECT_EQ(t[7].kind, 3);
  EXPECT_EQ(edges(30), (std::vector<int>{5, 8, 9, 10, 11, 12, 1, 10, 11, 4}));
  EXPECT_EQ(edges(27), (std::vector<int>{2, 5, 10, 3, 8, 11, 3, 5}));
  EXPECT_EQ(t[27].kind, 5);
  EXPECT_EQ(edges(31), (std::vector<int>{5, 10, 8, 11, 12, 10, 8}));
  EXPECT_EQ(t[31].kind, 6);
  EXPECT_EQ(edges(23), edges(255 - 23));
  EXPECT_EQ(edges(177), (std::vector<int>{1, 4, 6, 4, 6, 7, 1, 6, 10, 4, 7, 11}));
}

// The triangle rows of the hexagons around one corner tile their polygon:
// each side of the hexagon once, each inner diagonal twice.
TEST(CubeCaseTable, HexagonsAroundACornerAreTiled) {
  const Cube_Case_Table& t = Build_Cube_Case_Table();
  for (int r : {228, 216, 177, 141}) {
    const Cube_Case& row = t[std::size_t(r)];
    ASSERT_EQ(row.count, 4);
    std::map<std::pair<int, int>, int> sides;
    for (int g = 0; g < 4; ++g)
      for (int k = 0; k < 3; ++k) {
        int a = row.edges[std::size_t(3 * g + k)], b = row.edges[std::size_t(3 * g + (k + 1) % 3)];
        ++sides[{std::min(a, b), std::max(a, b)}];
      }
    int once = 0, twice = 0;
    for (const auto& [side, n] : sides) {
      EXPECT_LE(n, 2) << r;
      once += n == 1;
      twice += n == 2;
    }
    EXPECT_EQ(once, 6) << r;
    EXPECT_EQ(twice, 3) << r;
  }
}

// Against skimage's marching cubes on the wrap-padded, binarised map: the
// same cut edges (distinct vertices) and areas within 1 %.
TEST(CalcIsosurface, MatchesMarchingCubesOfSkimage) {
  const auto recs = contour_test::Read("iso_reference.txt");
  int compared = 0;
  for (std::size_t r = 0; r + 1 < recs.size(); r += 2) {
    ASSERT_EQ(recs[r].key, "iso");
    const std::string name = recs[r].words[0];
    const int n = std::stoi(recs[r].words[1]);
    const float level = std::stof(recs[r].words[2]);
    const std::size_t distinct = std::stoul(recs[r].words[3]);
    const double area = std::stod(recs[r].words[4]);
    const auto moments = recs[r + 1].numbers();
    const Rho_Map m = Field(name, n);
    for (std::string_view mode : {"TR", "TT"}) {
      const Surface s = Iso_Run(m, level, mode);
      EXPECT_FALSE(s.result.truncated);
      EXPECT_EQ(s.count, s.result.total);
      std::set<Key> keys;
      for (const auto& p : s.v) keys.insert(Key_Of(p, n));
      EXPECT_EQ(keys.size(), distinct) << name << " " << n << " " << mode;
      double sx = 0, sy = 0, sz = 0, s2 = 0;
      for (const Key& k : keys) {
        const double x = k[0] / (2.0 * n), y = k[1] / (2.0 * n), z = k[2] / (2.0 * n);
        sx += x;
        sy += y;
        sz += z;
        s2 += x * x + y * y + z * z;
      }
      EXPECT_NEAR(sx, moments[0], 1e-6 * std::max(1.0, std::fabs(moments[0]))) << name;
      EXPECT_NEAR(sy, moments[1], 1e-6 * std::max(1.0, std::fabs(moments[1]))) << name;
      EXPECT_NEAR(sz, moments[2], 1e-6 * std::max(1.0, std::fabs(moments[2]))) << name;
      EXPECT_NEAR(s2, moments[3], 1e-6 * std::max(1.0, moments[3])) << name;
      if (mode == "TR") {
        double a = 0;
        for (std::size_t p = 0; p + 2 < s.v.size(); p += 3) a += Triangle_Area(s.v[p], s.v[p + 1], s.v[p + 2]);
        EXPECT_NEAR(a, area, 0.01 * area) << name << " " << n;
        for (const auto& p : s.v) ASSERT_EQ(p[3], 1.0f);
      }
    }
    ++compared;
  }
  EXPECT_EQ(compared, 3);
}

// The welded sphere at 64^3 is closed, of Euler characteristic 2, and
// encloses the volume of the sphere within 1 %.
TEST(CalcIsosurface, WeldedSphereIsClosed) {
  const int n = 64;
  const float level = 0.5017f;
  const Surface s = Iso_Run(Field("sphere", n), level, "tr");
  std::map<Key, int> index;
  std::vector<std::array<int, 3>> tri;
  std::vector<std::array<double, 3>> pos;
  for (std::size_t p = 0; p + 2 < s.v.size(); p += 3) {
    std::array<int, 3> t{};
    for (std::size_t c = 0; c < 3; ++c) {
      const Key k = Key_Of(s.v[p + c], n);
      auto [it, fresh] = index.emplace(k, int(pos.size()));
      if (fresh) pos.push_back({s.v[p + c][0], s.v[p + c][1], s.v[p + c][2]});
      t[c] = it->second;
    }
    tri.push_back(t);
  }
  std::map<std::pair<int, int>, std::vector<int>> edges;
  for (std::size_t f = 0; f < tri.size(); ++f)
    for (int c = 0; c < 3; ++c) {
      const int a = tri[f][std::size_t(c)], b = tri[f][std::size_t((c + 1) % 3)];
      edges[{std::min(a, b), std::max(a, b)}].push_back(int(f));
    }
  int open = 0;
  for (const auto& [e, faces] : edges) open += faces.size() != 2;
  EXPECT_EQ(open, 0);
  EXPECT_EQ(long(pos.size()) - long(edges.size()) + long(tri.size()), 2);
  // Orient the triangles consistently from the first, then the divergence
  // theorem gives the volume.
  std::vector<int> flip(tri.size(), -1);
  std::vector<int> todo{0};
  flip[0] = 0;
  while (!todo.empty()) {
    const int f = todo.back();
    todo.pop_back();
    auto t = tri[std::size_t(f)];
    if (flip[std::size_t(f)]) std::swap(t[1], t[2]);
    for (int c = 0; c < 3; ++c) {
      const int a = t[std::size_t(c)], b = t[std::size_t((c + 1) % 3)];
      for (int g : edges[{std::min(a, b), std::max(a, b)}]) {
        if (g == f || flip[std::size_t(g)] >= 0) continue;
        const auto& u = tri[std::size_t(g)];
        bool same_direction = false;
        for (int d = 0; d < 3; ++d)
          same_direction = same_direction || (u[std::size_t(d)] == a && u[std::size_t((d + 1) % 3)] == b);
        flip[std::size_t(g)] = same_direction ? 1 : 0;
        todo.push_back(g);
      }
    }
  }
  double volume = 0;
  for (std::size_t f = 0; f < tri.size(); ++f) {
    auto t = tri[f];
    if (flip[f] == 1) std::swap(t[1], t[2]);
    const auto &a = pos[std::size_t(t[0])], &b = pos[std::size_t(t[1])], &c = pos[std::size_t(t[2])];
    volume += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
               a[2] * (b[0] * c[1] - b[1] * c[0])) / 6.0;
  }
  const double radius = 0.15 * std::sqrt(-2.0 * std::log(double(level)));
  EXPECT_NEAR(std::fabs(volume), 4.0 / 3.0 * 3.14159265358979 * radius * radius * radius,
              0.01 * 4.0 / 3.0 * 3.14159265358979 * radius * radius * radius);
}

TEST(CalcIsosurface, EdgeCases) {
  Rho_Map m(4, 4, 4, 0.0f);
  // Above every sample, and at or below every sample: nothing.
  EXPECT_EQ(Iso_Run(m, 1.0f, "TT").count, 0);
  EXPECT_EQ(Iso_Run(m, 0.0f, "TT").count, 0);
  EXPECT_EQ(Iso_Run(m, 0.0f, "TR").count, 0);
  EXPECT_EQ(Iso_Run(m, std::nanf(""), "TR").count, 0);
  // One sample at the level, the others below: the triangle 1 4 9 of each
  // cell that has it as corner 1, at the edge midpoints.
  m(1, 1, 1) = 2.0f;
  Surface s = Iso_Run(m, 2.0f, "TT");
  ASSERT_GE(s.count, 3);
  const std::set<Vec3F> corner_one{{0.375f, 0.25f, 0.25f}, {0.25f, 0.375f, 0.25f}, {0.25f, 0.25f, 0.375f}};
  bool found = false;
  for (std::size_t p = 0; p + 2 < s.v.size(); p += 3) {
    std::set<Vec3F> t;
    for (std::size_t c = 0; c < 3; ++c) t.insert({s.v[p + c][0], s.v[p + c][1], s.v[p + c][2]});
    found = found || t == corner_one;
  }
  EXPECT_TRUE(found);
  // A NaN sample counts as below.
  Rho_Map nan_map = m;
  nan_map(1, 1, 1) = std::nanf("");
  EXPECT_EQ(Iso_Run(nan_map, 1.0f, "TT").count, 0);
  // Mode texts.
  const int mixed = Iso_Run(m, 1.0f, "TT").count;
  for (std::string_view mode : {"Tr", "tR", "", "TT"}) EXPECT_EQ(Iso_Run(m, 1.0f, mode).count, mixed) << mode;
  EXPECT_EQ(Iso_Run(m, 1.0f, "  tr").count, Iso_Run(m, 1.0f, "TR").count);
  // Whole cell: coordinates -2..n on every axis, vertices within -2/n .. (n + 1)/n.
  Rho_Map wall(4, 4, 4, 0.0f);
  for (int j = 0; j < 4; ++j)
    for (int k = 0; k < 4; ++k) wall(0, j, k) = 1.0f;  // the plane x = 0
  s = Iso_Run(wall, 0.5f, "TR");
  float lo = 9, hi = -9;
  for (const auto& p : s.v) {
    lo = std::min(lo, p[0]);
    hi = std::max(hi, p[0]);
  }
  EXPECT_FLOAT_EQ(lo, -0.125f);  // the image of the plane at x = -1/4 ... -1/8
  EXPECT_FLOAT_EQ(hi, 1.125f);
}

TEST(CalcIsosurface, BoxesStepsLevelsAndCapacity) {
  const Rho_Map m = Field("sphere", 16);
  std::vector<Iso_Vertex> v(300000);
  int counts[2] = {-5, -5};
  const float one[] = {0.6f}, two[] = {0.6f, 0.3f};
  // Zero levels: the counts keep their contents.
  Calc_Isosurface(m, {16, 16, 16}, std::span<const float>(), "TT", counts, v);
  EXPECT_EQ(counts[0], -5);
  // Reversed box limits walk the same cells.
  const auto a = Calc_Isosurface(m, {16, 16, 16}, one, "TT", counts, v, std::array<float, 6>{0.2f, 0.8f, 0.1f, 0.9f, 0.3f, 0.7f});
  const int count_a = counts[0];
  const std::vector<Iso_Vertex> first(v.begin(), v.begin() + a.total);
  const auto b = Calc_Isosurface(m, {16, 16, 16}, one, "TT", counts, v, std::array<float, 6>{0.8f, 0.2f, 0.9f, 0.1f, 0.7f, 0.3f});
  EXPECT_EQ(a.total, b.total);
  EXPECT_EQ(counts[0], count_a);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), v.begin()));
  // Two levels: the second follows the first and counts its own vertices.
  const auto both = Calc_Isosurface(m, {16, 16, 16}, two, "TT", counts, v);
  int alone[1];
  const auto first_only = Calc_Isosurface(m, {16, 16, 16}, one, "TT", alone, v);
  EXPECT_EQ(counts[0], alone[0]);
  EXPECT_EQ(counts[0] + counts[1], both.total);
  EXPECT_EQ(first_only.total, alone[0]);
  // Steps of two: cells of two intervals, vertices at (g + 2 p) / n.
  const auto stepped = Calc_Isosurface(m, {16, 16, 16}, one, "TR", alone, v, std::nullopt, std::array<int, 3>{2, 2, 2});
  for (int p = 0; p < stepped.total; ++p)
    for (std::size_t c = 0; c < 3; ++c) EXPECT_EQ(std::fmod(v[std::size_t(p)][c] * 16.0f + 32.0f, 1.0f), 0.0f);
  // A full array: the group that does not fit is dropped and flagged, a
  // later smaller one still goes in, and nothing is written past the end.
  const auto full = Calc_Isosurface(m, {16, 16, 16}, one, "TT", alone, v);
  const int cap = full.total - 5;
  std::vector<Iso_Vertex> small(static_cast<std::size_t>(cap) + 10, Iso_Vertex{-7, -7, -7, -7});
  const auto cut = Calc_Isosurface(m, {16, 16, 16}, one, "TT", alone, small, std::nullopt, std::nullopt, cap);
  EXPECT_TRUE(cut.truncated);
  EXPECT_LE(cut.total, cap);
  EXPECT_GT(cut.total, cap - 10);
  EXPECT_EQ(alone[0], cut.total);
  EXPECT_EQ(small[std::size_t(cap)][0], -7.0f);
  // The quotient lo / r in single precision: lo = 0.5 with n = 7 starts at
  // coordinate 1 (nint(3.4999998) - 2), not 2.
  Rho_Map seven(7, 7, 7, 0.0f);
  seven(1, 3, 3) = 1.0f;
  const auto walk = Calc_Isosurface(seven, {7, 7, 7}, one, "TT", alone, v, std::array<float, 6>{0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f});
  EXPECT_GT(walk.total, 0);  // the cells 1..3 along x include sample 1
}

}  // namespace
