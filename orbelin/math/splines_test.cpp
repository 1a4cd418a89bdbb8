/*
 * Checks the splines against stored reference records and against lines and parabolas with known
 * answers, then the smoothing weights and the points on a segment. Results that are reproduced
 * without rounding are compared exactly, the others within a tolerance. Edge cases cover
 * single-point tables, arrays too short to smooth and segments too short to divide.
 */
#include "orbelin/math/splines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "orbelin/math/linalg_reference_test.h"

namespace orbelin::math {
namespace {

// Above the 1e30 threshold, yet still within the range of float.
constexpr float natural = 9.9e32f;

TEST(Spline, MatchesReferenceSplines) {
  int used = 0;
  for (const auto& [name, rec] : testing::Read_Reference("spline_reference.txt")) {
    SCOPED_TRACE(name);
    ++used;
    const auto x = rec.at("x").vector<float>();
    const auto y = rec.at("y").vector<float>();
    const auto want_y2 = rec.at("y2").values;
    const int n = static_cast<int>(x.size());
    std::vector<float> y2(n);
    // The record's name selects the set-up routine; names other than these two must supply a pair
    // of end slopes.
    if (name == "secant") {
      Spline_Setup_Secant(x, y, n, y2);
    } else if (name == "natural") {
      Spline_Setup(x, y, n, natural, natural, y2);
    } else {
      const auto slopes = rec.at("slopes").vector<float>();
      Spline_Setup(x, y, n, slopes[0], slopes[1], y2);
    }
    for (int i = 0; i < n; ++i) EXPECT_NEAR(y2[i], want_y2[i], 2e-5) << "y2 " << i;
    const auto xs = rec.at("xs").vector<float>();
    const auto ys = rec.at("ys").values;
    for (std::size_t k = 0; k < xs.size(); ++k)
      EXPECT_NEAR(Spline_Value(x, y, y2, n, xs[k]), ys[k], 5e-6) << "at " << xs[k];
    // At a knot one linear weight is 1 and the other 0, and both cubic terms vanish, so exact
    // equality is required.
    for (int i = 0; i < n; ++i) EXPECT_EQ(Spline_Value(x, y, y2, n, x[i]), y[i]) << "knot " << i;
  }
  // Without this count an empty set of records would let the loop pass with nothing checked.
  EXPECT_EQ(used, 4);
}

TEST(Spline, NaturalEndNeedsSlopeAboveThreshold) {
  const std::vector<float> x{0, 1, 2, 4}, y{1, 3, 2, 5};
  std::vector<float> y2(4);
  Spline_Setup(x, y, 4, 1.1e30f, 1.1e30f, y2);
  EXPECT_EQ(y2[0], 0.0f);
  EXPECT_EQ(y2[3], 0.0f);
  // Exactly 1e30 is not above the threshold, so the low end is treated as a very steep slope and
  // y2[0] is no longer zero.
  Spline_Setup(x, y, 4, 1.0e30f, 1.1e30f, y2);
  EXPECT_NE(y2[0], 0.0f);
  EXPECT_EQ(y2[3], 0.0f);
}

TEST(Spline, StraightLineIsReproduced) {
  const std::vector<float> x{-1, 0.5f, 1, 2.5f, 4};
  std::vector<float> y;
  for (float v : x) y.push_back(2.0f * v - 3.0f);
  const int n = 5;
  std::vector<float> y2(n), d(n);

  Spline_Setup(x, y, n, natural, natural, y2);
  // The values -3 and 6 lie outside the table, which runs from -1 to 4, and test the extrapolation
  // at both ends.
  for (float xv : {-3.0f, -1.0f, 0.0f, 0.75f, 3.9f, 6.0f})
    EXPECT_NEAR(Spline_Value(x, y, y2, n, xv), 2.0f * xv - 3.0f, 1e-5f) << xv;

  Spline_Setup_Secant(x, y, n, y2);
  for (float v : y2) EXPECT_NEAR(v, 0.0f, 1e-5f);
  Spline_Derivative(x, y, n, y2, d);
  for (float v : d) EXPECT_NEAR(v, 2.0f, 1e-5f);
}

TEST(Spline, DerivativeOfAParabolaIsExact) {
  // y = x^2 is reproduced exactly by the clamped spline; the central
  // difference over an interval h of a parabola is exact, even with the
  // extrapolated half-steps at the ends.
  const std::vector<float> x{0, 1, 3, 4, 6};
  std::vector<float> y;
  for (float v : x) y.push_back(v * v);
  std::vector<float> y2(5), d(5);
  // The end slopes are those of y = x^2, namely 2x at x = 0 and x = 6.
  Spline_Setup(x, y, 5, 0.0f, 12.0f, y2);
  Spline_Derivative(x, y, 5, y2, d);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(d[i], 2.0f * x[i], 1e-4f) << i;
}

TEST(Spline, DegenerateTables) {
  // The braces make vectors of one element with these values. The 7s in y2 and d must be
  // overwritten with 0.
  const std::vector<float> x{2}, y{5};
  std::vector<float> y2{7}, d{7};
  Spline_Setup(x, y, 1, 0.0f, 0.0f, y2);
  EXPECT_EQ(y2[0], 0.0f);
  EXPECT_EQ(Spline_Value(x, y, y2, 1, 10.0f), 5.0f);
  Spline_Derivative(x, y, 1, y2, d);
  EXPECT_EQ(d[0], 0.0f);
  EXPECT_EQ(Spline_Value(x, y, y2, 0, 1.0f), 0.0f);
}

TEST(Smooth_Array, WeightsAtEndsAndInterior) {
  // On the ramp y = i the interior weights are symmetric and give i back;
  // the end formulas do not.
  std::vector<float> y(10);
  for (int i = 0; i < 10; ++i) y[i] = float(i);
  Smooth_Array(y, 10, 1);
  // For example, the first value is (10*1 + 5*2 + 3) / 16 = 23/16 and the third is (10*(1+3) +
  // 5*(0+4) + 5) / 31 = 65/31.
  const float want[] = {23 / 16.0f, 39 / 26.0f, 65 / 31.0f,  3,           4,
                        5,          6,          214 / 31.0f, 195 / 26.0f, 121 / 16.0f};
  for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(y[i], want[i]) << i;

  std::vector<float> constant(8, 2.5f);
  Smooth_Array(constant, 8, 3);
  for (float v : constant) EXPECT_FLOAT_EQ(v, 2.5f);

  std::vector<float> spike(13, 0.0f);
  // In the middle of 13 points the spike reaches only positions 3 to 9, which all use the interior
  // formula. Its own place drops to 0 because a point has no weight in its own result.
  spike[6] = 1.0f;
  Smooth_Array(spike, 13, 1);
  const float spread[] = {0,          0,         0,         1 / 32.0f, 5 / 32.0f, 10 / 32.0f, 0,
                          10 / 32.0f, 5 / 32.0f, 1 / 32.0f, 0,         0,         0};
  for (int i = 0; i < 13; ++i) EXPECT_FLOAT_EQ(spike[i], spread[i]) << i;
}

TEST(Smooth_Array, SeparateOutputEqualsInPlacePasses) {
  const std::vector<float> y{1, 4, 2, 8, 5, 7, 3, 9, 6, 2, 4};
  std::vector<float> in_place = y;
  Smooth_Array(in_place, 11, 2);
  std::vector<float> ys(11, -1.0f);
  Smooth_Array(y, 11, 2, ys);
  // Exact equality holds because the second form runs the in-place one on a copy.
  EXPECT_EQ(ys, in_place);

  std::vector<float> untouched(11, -1.0f);
  // Zero passes return before anything is copied, unlike the short arrays below, which are copied
  // into ys.
  Smooth_Array(y, 11, 0, untouched);
  EXPECT_EQ(untouched, std::vector<float>(11, -1.0f));
}

TEST(Smooth_Array, ShortArraysAreReturnedUnchanged) {
  // Sizes 0 to 5 all lie below the six points the smoothing needs.
  for (int n = 0; n < 6; ++n) {
    std::vector<float> y(n);
    for (int i = 0; i < n; ++i) y[i] = float(i * i);
    const std::vector<float> before = y;
    Smooth_Array(y, n, 2);
    EXPECT_EQ(y, before) << n;
    std::vector<float> ys(n, -1.0f);
    Smooth_Array(y, n, 2, ys);
    EXPECT_EQ(ys, before) << n;
  }
}

TEST(Points_On_Segment, SlopedSegmentsTakeTheRootBetweenTheEnds) {
  Matrix<float> pts;
  Points_On_Segment({0, 0}, {2, 2}, 3, pts);
  ASSERT_EQ(pts.cols(), 3u);
  EXPECT_EQ(pts(0, 0), 0.0f);
  EXPECT_NEAR(pts(0, 1), 1.0f, 1e-5f);
  EXPECT_NEAR(pts(1, 1), 1.0f, 1e-5f);
  EXPECT_EQ(pts(0, 2), 2.0f);
  EXPECT_EQ(pts(1, 2), 2.0f);

  // Reversing the direction makes the other root the right one: the larger root, 3, lies beyond
  // the start.
  Points_On_Segment({2, 2}, {0, 0}, 3, pts);
  EXPECT_NEAR(pts(0, 1), 1.0f, 1e-5f);
  EXPECT_NEAR(pts(1, 1), 1.0f, 1e-5f);

  // Three steps over dx = 3 and dy = 6 move each point by (1, 2).
  Points_On_Segment({1, -1}, {4, 5}, 4, pts);
  for (int j = 0; j < 4; ++j) {
    EXPECT_NEAR(pts(0, j), 1.0f + j, 1e-5f) << j;
    EXPECT_NEAR(pts(1, j), -1.0f + 2.0f * j, 1e-4f) << j;
  }
}

TEST(Points_On_Segment, AxisParallelShortAndTrivialSegments) {
  // Wider than the calls below need and filled with 9, so that leftovers in the unused columns
  // would show.
  Matrix<float> pts(2, 6, 9.0f);
  Points_On_Segment({3, 1}, {0, 1}, 4, pts);
  const float xs[] = {3, 2, 1, 0};
  for (int j = 0; j < 4; ++j) {
    EXPECT_FLOAT_EQ(pts(0, j), xs[j]);
    EXPECT_EQ(pts(1, j), 1.0f);
  }
  EXPECT_EQ(pts(0, 5), 0.0f);  // every element is cleared first

  // With dx = 0 the slope dy / dx does not exist; this case must take the vertical branch.
  Points_On_Segment({1, 0}, {1, 3}, 4, pts);
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(pts(0, j), 1.0f);
    EXPECT_FLOAT_EQ(pts(1, j), float(j));
  }

  // Length 1e-4 or less: nothing but zeros, the ends included.
  Points_On_Segment({1, 1}, {1.00005f, 1.00005f}, 3, pts);
  for (int j = 0; j < 6; ++j) EXPECT_EQ(pts(0, j) + pts(1, j), 0.0f);

  // dx = dy = 0.00009: the horizontal case comes first.
  Points_On_Segment({0, 0}, {0.00009f, 0.00009f}, 3, pts);
  // The length, about 0.000127, passes the length check. Inner points take y from the first end,
  // while the last column keeps the second end's own 0.00009.
  EXPECT_EQ(pts(1, 1), 0.0f);
  EXPECT_NEAR(pts(0, 1), 0.000045f, 1e-9f);
  EXPECT_EQ(pts(1, 2), 0.00009f);

  Points_On_Segment({0, 0}, {1, 1}, 1, pts);
  // With n = 1 not even the first end is written.
  for (int j = 0; j < 6; ++j) EXPECT_EQ(pts(0, j) + pts(1, j), 0.0f);
  Points_On_Segment({0, 0}, {1, 2}, 2, pts);
  EXPECT_EQ(pts(1, 1), 2.0f);
}

}  // namespace
}  // namespace orbelin::math
