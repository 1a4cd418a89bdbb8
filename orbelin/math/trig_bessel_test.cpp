/*
 * Checks the degree functions against known angles and the Bessel functions against known values,
 * their symmetries and a reference table. Arguments are picked to reach each branch: the clamps,
 * the small-argument cut, both sides of the switch at 8 and both recurrence directions. The table
 * test needs its data file at the path the build supplies.
 */
#include "orbelin/math/trig_bessel.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace orbelin::math {
namespace {

TEST(DegreeTrigonometry, DirectFunctions) {
  EXPECT_FLOAT_EQ(Cos_Deg(60.0f), 0.5f);
  EXPECT_FLOAT_EQ(Sin_Deg(30.0f), 0.5f);
  EXPECT_FLOAT_EQ(Tan_Deg(45.0f), 1.0f);
  EXPECT_FLOAT_EQ(Cos_Deg(-120.0f), -0.5f);
  EXPECT_NEAR(Cos_Deg_Dp(60.0), 0.5, 1e-15);
  EXPECT_NEAR(Sin_Deg_Dp(210.0), -0.5, 1e-15);
  EXPECT_NEAR(Tan_Deg_Dp(-45.0), -1.0, 1e-15);
  // An odd multiple of 90 degrees gives a large finite tangent.
  EXPECT_TRUE(std::isfinite(Tan_Deg_Dp(90.0)));
  // 90 degrees in radians is rounded and misses pi/2 slightly, so the tangent is about 1.6e16
  // instead of infinite.
  EXPECT_GT(std::fabs(Tan_Deg_Dp(90.0)), 1e15);
}

TEST(DegreeTrigonometry, InverseFunctionsClampOutOfRangeArguments) {
  // This literal becomes the next float above 1, the smallest value that takes the clamp.
  EXPECT_EQ(Acos_Deg(1.0000001f), 0.0f);
  EXPECT_EQ(Acos_Deg(-1.5f), 180.0f);
  EXPECT_EQ(Asin_Deg(2.0f), 90.0f);
  EXPECT_EQ(Asin_Deg(-2.0f), -90.0f);
  EXPECT_EQ(Acos_Deg(1.0f), 0.0f);
  // Exactly -1 is not clamped; it goes through std::acos and the scaling, hence the comparison
  // with a rounding allowance.
  EXPECT_FLOAT_EQ(Acos_Deg(-1.0f), 180.0f);
  EXPECT_FLOAT_EQ(Acos_Deg(0.5f), 60.0f);
  EXPECT_FLOAT_EQ(Asin_Deg(-0.5f), -30.0f);
  EXPECT_EQ(Acos_Deg_Dp(1.5), 0.0);
  EXPECT_EQ(Acos_Deg_Dp(-1.0000001), 180.0);
  EXPECT_EQ(Asin_Deg_Dp(1.2), 90.0);
  EXPECT_EQ(Asin_Deg_Dp(-7.0), -90.0);
  EXPECT_NEAR(Acos_Deg_Dp(-0.5), 120.0, 1e-12);
  EXPECT_NEAR(Asin_Deg_Dp(1.0), 90.0, 1e-12);
}

TEST(DegreeTrigonometry, ArctangentsAndQuadrants) {
  EXPECT_FLOAT_EQ(Atan_Deg(1.0f), 45.0f);
  EXPECT_FLOAT_EQ(Atan2_Deg(1.0f, -1.0f), 135.0f);
  EXPECT_FLOAT_EQ(Atan2_Deg(-1.0f, -1.0f), -135.0f);
  // A positive zero y with negative x gives +180; a negative zero would give -180.
  EXPECT_FLOAT_EQ(Atan2_Deg(0.0f, -1.0f), 180.0f);
  EXPECT_NEAR(Atan_Deg_Dp(-1.0), -45.0, 1e-12);
  EXPECT_NEAR(Atan2_Deg_Dp(-1.0, 1.0), -45.0, 1e-12);
  EXPECT_NEAR(Atan2_Deg_Dp(1.0, 0.0), 90.0, 1e-12);
}

TEST(Bessel, SmallArgumentsAreExact) {
  EXPECT_EQ(Bessel_J0(5.0e-6f), 1.0f);
  EXPECT_EQ(Bessel_J1(-5.0e-6f), 0.0f);
  for (int n = 2; n <= 6; ++n) EXPECT_EQ(Bessel_Jn(n, 0.0f), 0.0f) << n;
}

TEST(Bessel, ContinuousAcrossTheSwitchPointAndOdd) {
  EXPECT_NEAR(Bessel_J0(8.0f), 0.1716508f, 2e-7);
  EXPECT_NEAR(Bessel_J1(8.0f), 0.2346363f, 2e-7);
  // 7.9999995 is the float just below 8, so it uses the polynomial ratio while 8 itself uses the
  // asymptotic form. This checks that the two join.
  EXPECT_NEAR(Bessel_J0(7.9999995f), Bessel_J0(8.0f), 1e-6);
  EXPECT_NEAR(Bessel_J1(7.9999995f), Bessel_J1(8.0f), 1e-6);
  for (float x : {0.3f, 2.0f, 7.5f, 9.0f, 40.0f}) {
    // Exact equality is fair here, because the sign of x never enters a rounding step.
    EXPECT_EQ(Bessel_J1(-x), -Bessel_J1(x)) << x;
    EXPECT_EQ(Bessel_J0(-x), Bessel_J0(x)) << x;
  }
}

TEST(Bessel, RecurrencesAndSymmetryOfJn) {
  EXPECT_NEAR(Bessel_Jn(2, 10.0f), 0.2546303f, 1e-6);  // upward
  EXPECT_NEAR(Bessel_Jn(2, 1.0f), 0.1149035f, 1e-6);   // downward
  EXPECT_EQ(Bessel_Jn(3, -10.0f), -Bessel_Jn(3, 10.0f));
  EXPECT_EQ(Bessel_Jn(2, -1.0f), Bessel_Jn(2, 1.0f));
  EXPECT_EQ(Bessel_Jn(0, 3.0f), Bessel_J0(3.0f));
  EXPECT_EQ(Bessel_Jn(1, -3.0f), Bessel_J1(-3.0f));
}

// Values of an independent library (testdata/bessel_jn.tsv).
TEST(Bessel, AgreesWithReferenceValues) {
  // The macro must expand to a string literal, since it is joined to the file name by literal
  // concatenation.
  std::ifstream in(QUORVANE_TESTDATA "/bessel_jn.tsv");
  ASSERT_TRUE(in) << "missing bessel_jn.tsv";
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int n;
    double x, expected;
    fields >> n >> x >> expected;
    float value = Bessel_Jn(n, static_cast<float>(x));
    // Absolute accuracy where the functions oscillate; relative accuracy for
    // the small values of high orders (down to the single-precision range).
    bool small_of_high_order = n >= 2 && std::fabs(x) < n && std::fabs(expected) > 1e-30;
    // For an expected 1e-10 the relative bound is 1e-15; the absolute 5e-7 would accept even a
    // result of 0.
    double tolerance = small_of_high_order ? 1e-5 * std::fabs(expected)
                                           : 5e-7 + 1e-5 * std::fabs(expected);
    EXPECT_NEAR(value, expected, tolerance) << "n=" << n << " x=" << x;
    ++rows;
  }
  // Without this a table holding no data rows would pass unnoticed.
  EXPECT_GT(rows, 0);
}

}  // namespace
}  // namespace orbelin::math
