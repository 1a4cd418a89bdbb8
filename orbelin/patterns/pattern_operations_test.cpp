/*
 * Checks the pattern operations, the regridding reader and the plain writer on small synthetic
 * patterns, fixtures and tables of expected values. Synthetic input comes from pattern_of, whose
 * limits and step are filled in because the merging and background code reads them as well as the
 * arrays. Failures are checked through the shared Pattern_Error, which describes only the latest
 * call, so each check directly follows the call it concerns. Files that the tests write get a
 * scratch name containing the process id and are removed at the end.
 */
#include "orbelin/patterns/pattern_operations.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <string>

#include "orbelin/patterns/pattern_files_test.h"
#include "orbelin/patterns/pattern_readers.h"
#include "orbelin/patterns/pattern_writers.h"

namespace orbelin::patterns {
namespace {

// A constant-step pattern of n points from x0 at step h with y = f(x).
template <class F>
Diffraction_Pattern pattern_of(int n, float x0, float h, F f) {
  // Allocation comes first because it sizes the arrays filled below, and the y limits come last
  // because they depend on the finished counts. n must be at least 1, since x_max is read from the
  // last point.
  Diffraction_Pattern p;
  Allocate_Diffraction_Pattern(p, n);
  p.x_min = x0;
  p.step = h;
  p.constant_step = true;
  for (int i = 0; i < n; ++i) {
    p.x[i] = x0 + h * i;
    p.y[i] = f(p.x[i]);
    p.sigma[i] = Count_Variance(p.y[i]);
  }
  p.x_max = p.x[n - 1];
  Set_Y_Limits(p);
  return p;
}

TEST(PeakWidth, TriangleAndWindow) {
  // A triangle of top 100 at 20 with half width 0.5 at half height.
  auto p = pattern_of(401, 10, 0.05f,
                      [](float x) { return std::max(0.0f, 100 - 100 * std::fabs(x - 20)); });
  // The half level is 50, crossed at 19.5 and 20.5. The window of 0.6 is 12 points of 0.05, just
  // enough to reach the first points below the level, 11 steps from the top.
  EXPECT_NEAR(Peak_FWHM(p, 20.0f, 100, 0, 0.6f), 1.0f, 1e-4);
  EXPECT_FALSE(Pattern_Error.flag);
  // A side that never falls below the level within the window: the point's
  // own x; equal neighbours: no division by zero.
  auto flat = pattern_of(50, 0, 0.02f, [](float) { return 10.0f; });
  // Top 20 over 0 puts the half level at 10, which is the value of every count, so neither scan
  // finds a lower point and both crossings meet equal neighbours.
  const float w = Peak_FWHM(flat, 0.5f, 20, 0);
  EXPECT_TRUE(std::isfinite(w));
  // At the first point and at the last point.
  EXPECT_TRUE(std::isfinite(Peak_FWHM(p, 5.0f, 100, 0)));
  // x = 40 lies beyond the pattern, which ends at 30, so the search starts from the last point.
  EXPECT_TRUE(std::isfinite(Peak_FWHM(p, 40.0f, 100, 0)));
  Diffraction_Pattern empty;
  EXPECT_EQ(Peak_FWHM(empty, 1, 2, 0), -1.0f);
  EXPECT_EQ(Pattern_Error.message, "The index for X(i1) <= x < X(i1+1) was zero!");
}

TEST(Merge, TwoPatternsOnTheFinerGrid) {
  // a covers 10 to 20 and b covers 15 to 25 at half the step with doubled counts. The merged grid
  // therefore has 301 points from 10 to 25, with two contributions only in the overlap.
  auto a = pattern_of(101, 10, 0.1f, [](float x) {
    return 50 + 30 * std::exp(-std::pow((x - 17.0f) / 0.7f, 2.0f)) + x;
  });
  auto b = pattern_of(201, 15, 0.05f, [](float x) {
    return 2 * (50 + 30 * std::exp(-std::pow((x - 17.0f) / 0.7f, 2.0f)) + x);
  });
  const std::array<Diffraction_Pattern, 2> both{a, b};
  const bool active[] = {true, true};
  Diffraction_Pattern m;
  Merge_Patterns(both, 2, active, m);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  const auto expected = testing::read_table("merge_expected.tsv");
  ASSERT_EQ(m.n_points, static_cast<int>(expected.size()));
  EXPECT_FLOAT_EQ(m.step, 0.05f);
  // b has the larger maximum, about 194 against 97, so it sets the reference and a is scaled up by
  // about two.
  EXPECT_FLOAT_EQ(m.monitor, b.y_max);
  for (int i = 0; i < m.n_points; ++i) {
    // The columns of the table are x, y and the number of contributing patterns.
    EXPECT_NEAR(m.x[i], expected[i][0], 2e-4) << i;
    EXPECT_NEAR(m.y[i], expected[i][1], 2e-3 * expected[i][1]) << i;
    EXPECT_EQ(m.n_contrib[i], static_cast<int>(expected[i][2])) << i;
  }
}

TEST(Merge, IdenticalPatternsAndActiveEntries) {
  auto a = pattern_of(101, 10, 0.1f, [](float x) { return 100 + 10 * std::sin(x); });
  const std::array<Diffraction_Pattern, 2> both{a, a};
  Diffraction_Pattern m;
  const bool active[] = {true, true};
  Merge_Patterns(both, 2, active, m);
  ASSERT_EQ(m.n_points, 101);
  EXPECT_NEAR(m.y[37], a.y[37], 1e-3);
  // Two equal variances v average to (v + v) / 4 = v / 2, while the mean count stays the same.
  EXPECT_NEAR(m.sigma[37], a.sigma[37] / 2, 1e-3);
  EXPECT_EQ(m.n_contrib[37], 2);
  // One inactive entry: the other one alone.
  const bool one[] = {true, false};
  Merge_Patterns(both, 2, one, m);
  ASSERT_FALSE(Pattern_Error.flag);
  EXPECT_EQ(m.n_contrib[5], 1);
  EXPECT_NEAR(m.sigma[5], a.sigma[5], 1e-3);
  const bool none[] = {false, false};
  Merge_Patterns(both, 2, none, m);
  EXPECT_EQ(Pattern_Error.message, "No active pattern to merge!");
  // The output still held the previous merge; a failed call must leave it empty, not stale.
  EXPECT_EQ(m.n_points, 0);
  // Normalisation: each pattern's maximum maps to the reference.
  Merge_Patterns(both, 2, active, m, 1000.0f);
  EXPECT_NEAR(m.y_max, 1000.0f, 1.0f);
}

TEST(Background, EstimateStaysUnderTheData) {
  auto flat = pattern_of(100, 0, 1, [](float) { return 50.0f; });
  Estimate_Background_Range(flat, 5, 3);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  // With equal counts the mean, the minimum and the clip level are all 50, so no pass can change
  // anything.
  for (int i = 0; i < 100; ++i) EXPECT_FLOAT_EQ(flat.background[i], 50.0f);
  auto peak = pattern_of(
      200, 0, 1, [](float x) { return 100 + 500 * std::exp(-std::pow((x - 100) / 2, 2.0f)); });
  Estimate_Background_Range(peak, 20, 5);
  // Each pass is bounded by the observed counts; the small margin is for rounding.
  for (int i = 0; i < 200; ++i) EXPECT_LE(peak.background[i], peak.y[i] + 1e-3);
  // The peak reaches 600 here. The mean of about 109 and the minimum of 100 clip it to about 127
  // before the first pass, and 20 passes bring it near the true level of 100.
  EXPECT_NEAR(peak.background[100], 100, 15);
  // The points lie at whole x, so 10.5 is located at index 10 but 40 points are counted where the
  // indices span 41.
  Estimate_Background_Range(peak, 1, 5, 10.5f, 50.0f);
  EXPECT_EQ(Pattern_Error.message, "Error in total numbers of points into the defined range");
  Estimate_Background_Range(peak, 1, 0);
  EXPECT_EQ(Pattern_Error.message, "The averaging half-width must be at least one point");
  Estimate_Background_Range(peak, 1, 2, 500.0f, 600.0f);
  EXPECT_EQ(Pattern_Error.message, "No background points was determined into the range");
}

TEST(Background, FilesPointsAndPolynomial) {
  // x runs from 5 to 30 in steps of 1, so index i stands for x = i + 5.
  auto p = pattern_of(26, 5, 1, [](float) { return 0.0f; });
  Read_Background_File(testing::fixture_path("background_int.bgr"), "int", p);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_FLOAT_EQ(p.background[0], 5);    // x = 5
  EXPECT_FLOAT_EQ(p.background[5], 5);    // x = 10
  EXPECT_FLOAT_EQ(p.background[10], 10);  // x = 15
  EXPECT_FLOAT_EQ(p.background[15], 15);  // x = 20 (the line's "!" comment is not data)
  EXPECT_FLOAT_EQ(p.background[25], 15);  // x = 30, the last point too
  Read_Background_File(testing::fixture_path("background_pol.bgr"), "POL", p);
  EXPECT_FLOAT_EQ(p.background[7], 100);
  // A readable file is needed to get this message, because the mode is checked only after the file
  // has been read.
  Read_Background_File(testing::fixture_path("background_pol.bgr"), "ABC", p);
  EXPECT_EQ(Pattern_Error.message, " Not a valid mode");
  Read_Background_File("/no/file.bgr", "POL", p);
  EXPECT_EQ(Pattern_Error.message, " The file /no/file.bgr doesn't exist");

  const std::array<float, 2> values{100, 200}, positions{10, 20};
  Background_From_Points(p, values, positions, 2);
  // x = 5 lies before the first position and takes its value; index 10 is x = 15, halfway between
  // 100 and 200.
  EXPECT_FLOAT_EQ(p.background[0], 100);
  EXPECT_FLOAT_EQ(p.background[10], 150);
  EXPECT_FLOAT_EQ(p.background[24], 200);
  EXPECT_FLOAT_EQ(p.background[25], 200);  // the last point is not left stale
  EXPECT_EQ(positions[1], 20);             // the caller's arrays are not extended

  auto q = pattern_of(11, 10, 1, [](float) { return 0.0f; });
  const std::array<float, 2> c{1, 2};
  Background_Polynomial(q, 10, c, 2);
  // t = x / 10 - 1 is 0, 0.1 and 1 at the three points checked, so 1 + 2t gives 1, 1.2 and 3.
  EXPECT_FLOAT_EQ(q.background[0], 1);
  EXPECT_FLOAT_EQ(q.background[1], 1.2f);
  EXPECT_FLOAT_EQ(q.background[10], 3);
  EXPECT_TRUE(q.background_allocated);
  Background_Polynomial(q, 0, c, 2);
  EXPECT_EQ(Pattern_Error.message, " The reference x of the background polynomial is zero");
  // A zero reference x is refused before the array is reassigned, so the value of the previous
  // call remains.
  EXPECT_FLOAT_EQ(q.background[10], 3);
}

TEST(NoisyPoints, SpikesAndReport) {
  const float counts[] = {100, 100, 400, 100, 100, 100, 110, 121, 133, 146, 100, 0, 900, 100, 100};
  Diffraction_Pattern p;
  Allocate_Diffraction_Pattern(p, 15);
  std::copy(std::begin(counts), std::end(counts), p.y.begin());
  p.title = "Spikes";
  const std::string report = testing::scratch("noisy.inf");
  int n = 0;
  Remove_Noisy_Points(p, n, report);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  // For the 400 both second differences are 300 against a limit of 80. The 900 has a zero in its
  // window and is not tested at all.
  EXPECT_EQ(n, 1);  // the rising run and the spike next to a zero stay
  EXPECT_EQ(p.y[2], 100);
  EXPECT_EQ(p.y[12], 900);
  Line_Source s;
  ASSERT_TRUE(s.load(report));
  EXPECT_EQ(s.line(1), " => Analysis of Noisy points of Pattern Spikes");
  EXPECT_EQ(s.line(21), "");
  EXPECT_EQ(s.line(22),
            "   Counts-left:    100   100 Counts:    400 (   100) Counts-right:    100   100");
  EXPECT_EQ(s.line(24), " => Only one noisy point was found for this Pattern!");
  std::remove(report.c_str());
  // A spike beside a raised point: replaced by the mean of its neighbours,
  // the raised point then tested with the new value in its window.
  const float two[] = {100, 100, 800, 300, 100, 100, 100};
  std::copy(std::begin(two), std::end(two), p.y.begin());
  // The arrays still hold 15 values; the smaller n_points keeps the old counts behind the new ones
  // out of the test.
  p.n_points = 7;
  Remove_Noisy_Points(p, n);
  EXPECT_EQ(n, 1);
  // For the 800 the differences are 700 and 300 against about 98, giving (100 + 300) / 2 = 200.
  // The 300 is then tested with 200 on its left: 300 - 400 + 100 = 0, so it stays.
  EXPECT_EQ(p.y[2], 200);
  EXPECT_EQ(p.y[3], 300);
  Remove_Noisy_Points(p, n, std::string("/no/folder/NoisyPoints.inf"));
  EXPECT_EQ(Pattern_Error.message,
            " Error opening the file: /no/folder/NoisyPoints.inf for writing!");
}

// The in-place regrid of X-Y-sigma points against scipy's natural spline.
TEST(XYSigmaRegrid, AgainstCubicSpline) {
  Line_Source s = testing::fixture("regrid_input.xys");
  Diffraction_Pattern p;
  Read_Pattern_XYSigma(s, p);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  const auto expected = testing::read_table("regrid_expected.tsv");
  ASSERT_EQ(p.n_points, static_cast<int>(expected.size()));
  for (int i = 0; i < p.n_points; ++i) {
    // The tolerance is absolute for x but relative for y and sigma.
    EXPECT_NEAR(p.x[i], expected[i][0], 1e-4) << i;
    EXPECT_NEAR(p.y[i], expected[i][1], 1e-4 * expected[i][1]) << i;
    EXPECT_NEAR(p.sigma[i], expected[i][2], 1e-4 * expected[i][2]) << i;
  }
}

TEST(PlainWriter, RoundedCountsTenALine) {
  auto p = pattern_of(25, 10, 0.5f, [](float x) { return x * 100 + 0.5f; });
  // Halves round away from zero, so 2.5 becomes 3 and -2.5 becomes -3, while 2.49 becomes 2.
  p.y[0] = 2.5f;
  p.y[1] = -2.5f;
  p.y[2] = 2.49f;
  p.title = "Plain pattern";
  const std::string name = testing::scratch("plain.dat");
  Write_Pattern_Plain(name, p);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  Line_Source s;
  ASSERT_TRUE(s.load(name));
  // One header line and 25 counts at ten a line make four lines; the last holds five counts of
  // eight characters, hence 40.
  EXPECT_EQ(s.line_count(), 4);
  EXPECT_EQ(s.line(1), "      10.000000       0.500000      22.000000  Plain pattern");
  EXPECT_EQ(s.line(2).substr(0, 24), "       3      -3       2");
  EXPECT_EQ(s.line(4).size(), 40u);
  // The free-format reader reads it back.
  Diffraction_Pattern q;
  s.rewind();
  Read_Pattern_Free_Format(s, q);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_EQ(q.title, " Plain pattern");  // the second of the two blanks before it
  EXPECT_EQ(q.n_points, 25);
  // The last count is 2200.5 and was written as 2201, so the comparison is with the rounded value.
  EXPECT_EQ(q.y[24], std::lround(p.y[24]));
  // 150000000 has nine digits and does not fit the field of eight characters.
  p.y[5] = 1.5e8f;
  Write_Pattern_Plain(name, p);
  EXPECT_EQ(Pattern_Error.message,
            " Too high counts ... format error in the file: " + name + " at writing!");
  std::remove(name.c_str());
}

}  // namespace
}  // namespace orbelin::patterns
