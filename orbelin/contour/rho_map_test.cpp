/*
 * Checks density-map routines against reference numbers from a text file and against small cases
 * worked by hand: statistics, periodic sub-grids, plane sections, the numbering of cube corners
 * and edges, and interpolation. Tests that need the reference map build their own Map_Fixture,
 * which reads the file again, so they share no map. Contour_Error, by contrast, is shared between
 * calls, and the refusal tests read it straight after the call that set it.
 */
#include "orbelin/contour/rho_map.h"

#include <gtest/gtest.h>

#include <cmath>

#include "orbelin/contour/fixtures_test.h"

namespace {

using namespace orbelin::contour;

// Holds the reference file in memory. A keyed record gives the sizes or bounds, and the numbers
// that belong to it stand in the records right after it.
struct Map_Fixture {
  Rho_Map map;
  std::vector<double> stats;
  // Six bounds, then the expected values in the storage order of the sub-grid's v.
  std::vector<std::pair<std::array<float, 6>, std::vector<double>>> boxes;
  struct Section {
    int plane, layer, nu, nv;
    std::array<float, 4> rect;
    std::vector<double> values;
  };
  std::vector<Section> sections;
  Map_Fixture() {
    const auto recs = contour_test::Read("map_reference.txt");
    // A branch that also uses following records moves r past them itself, so the loop always
    // resumes at the next keyed record.
    for (std::size_t r = 0; r < recs.size(); ++r) {
      const auto& rec = recs[r];
      if (rec.key == "map") {
        const auto n = rec.numbers();
        map = contour_test::Map_Of(int(n[0]), int(n[1]), int(n[2]), recs[r + 1].numbers());
        ++r;
      } else if (rec.key == "stats") {
        stats = rec.numbers();
      } else if (rec.key == "box") {
        const auto b = rec.numbers();
        boxes.push_back({{float(b[0]), float(b[1]), float(b[2]), float(b[3]), float(b[4]), float(b[5])},
                         recs[r + 1].numbers()});
        ++r;
      } else if (rec.key == "section") {
        const auto s = rec.numbers();
        const auto rect = recs[r + 1].numbers();
        sections.push_back({int(s[0]), int(s[1]), int(s[2]), int(s[3]),
                            {float(rect[0]), float(rect[1]), float(rect[2]), float(rect[3])},
                            recs[r + 2].numbers()});
        // A section takes three records: the four integers, the rectangle and the values.
        r += 2;
      }
    }
  }
};

// A mean of 1e4 with a spread of 0.5: single-precision sums of squares
// would leave nothing of the variance.
TEST(RhoStatistics, MatchesFloat64Numpy) {
  Map_Fixture f;
  ASSERT_EQ(f.stats.size(), 4u);
  float mx = 0, mn = 0, mean = 0, rms = 0;
  Rho_Statistics(f.map, mx, mn, mean, rms);
  EXPECT_FALSE(Contour_Error.flag);
  EXPECT_FLOAT_EQ(mx, float(f.stats[0]));
  EXPECT_FLOAT_EQ(mn, float(f.stats[1]));
  EXPECT_FLOAT_EQ(mean, float(f.stats[2]));
  // The squares lie near 1e8, where neighbouring floats are 8 apart, while the variance is about
  // 0.25. The tolerance is relative to the expected spread, not to the mean.
  EXPECT_NEAR(rms, f.stats[3], 1e-5 * f.stats[3]);
}

TEST(RhoStatistics, SmallAndEmptyMaps) {
  // The 9s are marks: an output that is not written would still show one.
  float mx = 9, mn = 9, mean = 9, rms = 9;
  Rho_Statistics(Rho_Map(1, 1, 1, 2.5f), mx, mn, mean, rms);
  EXPECT_EQ(mx, 2.5f);
  EXPECT_EQ(mn, 2.5f);
  EXPECT_EQ(mean, 2.5f);
  EXPECT_EQ(rms, 0.0f);
  Rho_Map spread(2, 1, 1);
  spread.v = {0.0f, 0.02f};  // variance 1e-4: reported as 0
  Rho_Statistics(spread, mx, mn, mean, rms);
  EXPECT_EQ(rms, 0.0f);
  // The mean is 0.015 and both deviations are 0.015, so the variance is 2.25e-4. That is above the
  // level reported as 0, and the root comes back.
  spread.v = {0.0f, 0.03f};
  Rho_Statistics(spread, mx, mn, mean, rms);
  EXPECT_FLOAT_EQ(rms, 0.015f);
  // The marks are set again because the refused call must leave its outputs as they were.
  mx = mn = mean = rms = 9;
  Rho_Statistics(Rho_Map(4, 0, 2), mx, mn, mean, rms);
  EXPECT_TRUE(Contour_Error.flag);
  EXPECT_EQ(Contour_Error.message, "Some dimension on Rho is zero");
  EXPECT_EQ(mx, 9.0f);
  EXPECT_EQ(rms, 9.0f);
}

TEST(RhoSubGrid, MatchesPeriodicLinearInterpolation) {
  Map_Fixture f;
  // With no boxes read, the loop below would pass without checking anything.
  ASSERT_EQ(f.boxes.size(), 2u);
  for (const auto& [box, values] : f.boxes) {
    const Rho_Map sub = Rho_Sub_Grid(f.map, box);
    // The sizes must agree before the loop indexes both arrays with p.
    ASSERT_EQ(sub.v.size(), values.size());
    for (std::size_t p = 0; p < values.size(); ++p)
      ASSERT_NEAR(sub.v[p], values[p], 2e-3) << "box " << box[0] << " point " << p;
  }
  // The unit cell: the map, closed periodically.
  const Rho_Map whole = Rho_Sub_Grid(f.map, {0, 1, 0, 1, 0, 1});
  // The bounds are inclusive: the sub-grid has one point more per axis than the map, and its last
  // point repeats index 0 through wrapped.
  for (int k = 0; k <= f.map.nz; ++k)
    for (int j = 0; j <= f.map.ny; ++j)
      for (int i = 0; i <= f.map.nx; ++i)
        EXPECT_EQ(whole(i, j, k), f.map.wrapped(i, j, k));
}

TEST(RhoSection, MatchesPeriodicLinearInterpolation) {
  Map_Fixture f;
  ASSERT_EQ(f.sections.size(), 3u);
  for (const auto& s : f.sections) {
    orbelin::Matrix<float> out;
    ASSERT_TRUE(Rho_Section(f.map, s.plane, s.layer, s.rect, s.nu, s.nv, out));
    // The reference values run fastest in i. With nu = 3, point (1, 2) is at 1 + 2 * 3 = 7.
    for (int i = 0; i < s.nu; ++i)
      for (int j = 0; j < s.nv; ++j)
        EXPECT_NEAR(out(std::size_t(i), std::size_t(j)), s.values[std::size_t(i + j * s.nu)], 2e-3)
            << "plane " << s.plane << " " << i << "," << j;
  }
}

TEST(RhoSection, LayersWrapAndBadRequestsAreRefused) {
  Rho_Map m(2, 2, 3);
  // Each value spells out its own indices, so a swapped axis or wrong layer shows at once: m(1, 0,
  // 2) is 201.
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i) m(i, j, k) = float(100 * k + 10 * j + i);
  orbelin::Matrix<float> a, b;
  // Layer n is layer 0 again, and n + 1 is layer 1.
  for (const auto& [layer, same] : {std::pair{3, 0}, std::pair{4, 1}, std::pair{-1, 2}}) {
    // On two points per axis, 0 to 0.5 spans one grid step, so the four section points fall on
    // grid points and the values are exact.
    ASSERT_TRUE(Rho_Section(m, 1, layer, {0, 0, 0.5f, 0.5f}, 2, 2, a));
    ASSERT_TRUE(Rho_Section(m, 1, same, {0, 0, 0.5f, 0.5f}, 2, 2, b));
    EXPECT_EQ(a, b) << layer;
  }
  // A 2 x 2 section gives the corners of its rectangle.
  EXPECT_EQ(a(0, 0), 200.0f);
  // 200 + 10 + 1: a still holds the section of the last pair, layer -1, which is layer 2.
  EXPECT_EQ(a(1, 1), 211.0f);
  EXPECT_FALSE(Rho_Section(m, 1, 0, {0, 0, 1, 1}, 1, 5, a));
  EXPECT_NE(Contour_Error.message.find("at least 2 x 2"), std::string::npos);
  // The 3 x 3 size is acceptable here, so it is the plane number 4 that is refused.
  EXPECT_FALSE(Rho_Section(m, 4, 0, {0, 0, 1, 1}, 3, 3, a));
}

TEST(CubeCells, IndexCornersAndEdgePoints) {
  // Corner 1 is the lowest bit. The flag selects the half of the range: false gives an index below
  // 128, true one from 128 up. In these cases a pattern from the other half turns into its
  // complement, 1 into 255 - 1 = 254 and 255 into 0.
  EXPECT_EQ(Cube_Case_Index({1, 0, 0, 0, 0, 0, 0, 0}, false), 1);
  EXPECT_EQ(Cube_Case_Index({1, 0, 0, 0, 0, 0, 0, 0}, true), 254);
  EXPECT_EQ(Cube_Case_Index({1, 1, 1, 1, 1, 1, 1, 1}, false), 0);
  EXPECT_EQ(Cube_Case_Index({1, 1, 1, 1, 1, 1, 1, 1}, true), 255);
  // 5 = 1 + 4, so corners 1 and 3 are set.
  EXPECT_EQ(Cube_Case_Corners(5), (std::array<int, 8>{1, 0, 1, 0, 0, 0, 0, 0}));
  // The flag follows the half that the index lies in, so no complement is taken and the round trip
  // must return the same number.
  for (int index = 0; index < 256; ++index)
    EXPECT_EQ(Cube_Case_Index(Cube_Case_Corners(index), index >= 128), index);
  std::array<float, 8> v{};
  // With equal values at both ends the slope is zero and no crossing can be computed; the middle
  // of the edge, 0.5, is expected.
  v.fill(3.0f);
  EXPECT_EQ(Edge_Point_Interpolated(6, 2.0f, v), (orbelin::Vec3F{1.0f, 0.5f, 1.0f}));
  // The value falls along the edge: the crossing is measured from the edge's
  // 0 end, not mirrored.  Edge 3 runs from corner 4 (t = 0) to corner 3.
  v = {0, 0, 1.0f, 5.0f, 0, 0, 0, 0};
  // t = (4 - 5) / (1 - 5) = 0.25; a mirrored result would be 0.75.
  EXPECT_EQ(Edge_Point_Interpolated(3, 4.0f, v), (orbelin::Vec3F{0.25f, 1.0f, 0.0f}));
  v = {5.0f, 0, 0, 0, 1.0f, 0, 0, 0};
  // Edge 9 starts at corner 1, which holds 5, and ends at corner 5, which holds 1: (2 - 5) / (1 -
  // 5) = 0.75 along z.
  EXPECT_EQ(Edge_Point_Interpolated(9, 2.0f, v), (orbelin::Vec3F{0.0f, 0.0f, 0.75f}));
  // A cube has 12 edges; number 13 gives the origin.
  EXPECT_EQ(Edge_Point_Interpolated(13, 2.0f, v), (orbelin::Vec3F{0.0f, 0.0f, 0.0f}));
}

TEST(Interpolation, CornersAndCentres) {
  EXPECT_EQ(Linear_Interpolation(0.25f, 4.0f, 8.0f), 5.0f);
  // The second coordinate moves to the next value and the first skips two, so (0, 1) picks 2 and
  // (1, 0) picks 3.
  EXPECT_EQ(Bilinear_Interpolation(0, 1, 1, 2, 3, 4), 2.0f);
  EXPECT_EQ(Bilinear_Interpolation(1, 0, 1, 2, 3, 4), 3.0f);
  EXPECT_EQ(Bilinear_Interpolation(0.5f, 0.5f, 1, 2, 3, 4), 2.5f);
  // The first coordinate steps by 4 values, the second by 2 and the third by 1: 1 + 4 + 0 + 1 = 6.
  EXPECT_EQ(Trilinear_Interpolation(1, 0, 1, 1, 2, 3, 4, 5, 6, 7, 8), 6.0f);
  EXPECT_EQ(Trilinear_Interpolation(0.5f, 0.5f, 0.5f, 1, 2, 3, 4, 5, 6, 7, 8), 4.5f);
}

}  // namespace
