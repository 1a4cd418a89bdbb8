/*
 * Checks the cubic harmonics through properties that do not depend on a table of stored values:
 * behaviour under the cube's rotations, known values on the axes, and agreement between the
 * direction and the angle forms. The last test covers the list of allowed harmonics per point
 * group. It reads the shared Harmonics_Error after the calls and reuses lj and n throughout, so
 * its steps depend on their order.
 */
#include "orbelin/reflections/cubic_harmonics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "orbelin/reflections/spherical_harmonics.h"

namespace orbelin::reflections {
namespace {

TEST(CubicHarmonics, InvariantUnderTheCubicRotations) {
  const Vec3F v{0.31f, -0.52f, 0.79f};
  // The threefold axis along [111] and the fourfold axis along z.
  const Vec3F c3{v[2], v[0], v[1]};
  // Degree 3 shows the sign change: xyz is about -0.127 at v and +0.127 at c4, because (x, y, z)
  // becomes (-y, x, z).
  const Vec3F c4{-v[1], v[0], v[2]};
  for (int l : {0, 3, 4, 6, 7, 8, 9, 10, 12, 14, 16, 18, 20})
    for (int j : {1, 2}) {
      const float k = Cubic_Harmonic(l, j, v);
      EXPECT_NEAR(Cubic_Harmonic(l, j, c3), k, 2e-5) << l << " " << j;
      // Odd harmonics of 23 and -43m change sign under the fourfold rotation
      // (they belong to groups without it); even ones keep it.
      const bool keeps =
          !(l == 3 || l == 7 || (l == 9 && j == 1) || (l == 6 && j == 2) || (l == 10 && j == 2));
      if (keeps)
        EXPECT_NEAR(Cubic_Harmonic(l, j, c4), k, 2e-5) << l << " " << j;
      else
        EXPECT_NEAR(Cubic_Harmonic(l, j, c4), -k, 2e-5) << l << " " << j;
    }
}

TEST(CubicHarmonics, ValuesAndDegrees) {
  const Vec3F v{0.2f, 0.7f, -0.4f};
  // Degree 0 is the constant 1/sqrt(4 pi) whatever j is, hence the arbitrary 5.
  EXPECT_FLOAT_EQ(Cubic_Harmonic(0, 5, v), 0.2820948f);
  EXPECT_FLOAT_EQ(Cubic_Harmonic(4, 1, v), Cubic_Harmonic(4, 2, v));
  EXPECT_NE(Cubic_Harmonic(6, 1, v), Cubic_Harmonic(6, 3, v));
  // For degree 6 an index other than 1 selects the second harmonic, so 3 and 2 agree.
  EXPECT_FLOAT_EQ(Cubic_Harmonic(6, 3, v), Cubic_Harmonic(6, 2, v));
  // Degrees without a cubic harmonic here, negative ones included, give zero rather than an error.
  for (int l : {1, 2, 5, 11, 13, 21, -1}) EXPECT_FLOAT_EQ(Cubic_Harmonic(l, 1, v), 0.0f) << l;
  EXPECT_FLOAT_EQ(Cubic_Harmonic_Angles(12, 1, 30, 40), 0.0f);
  EXPECT_NEAR(Cubic_Harmonic(4, 1, {1, 0, 0}), Cubic_Harmonic(4, 1, {0, 0, 1}), 1e-6);
  EXPECT_NEAR(Cubic_Harmonic(4, 1, {0, 1, 0}), Cubic_Harmonic(4, 1, {0, 0, 1}), 1e-6);
  EXPECT_NEAR(Cubic_Harmonic(3, 1, {0, 0, 1}), 0.0f, 1e-7);
  // On the z axis only the m = 0 term survives, so the value is its coefficient times sqrt((2l +
  // 1) / (4 pi)) with l = 4.
  EXPECT_NEAR(Cubic_Harmonic(4, 1, {0, 0, 1}), 0.7637626 * std::sqrt(9 / (4 * M_PI)), 1e-6);
  for (int l = 0; l <= 10; ++l)
    for (int j : {1, 2}) {
      const float theta = 57.0f, phi = -23.0f;
      const double t = theta * M_PI / 180, p = phi * M_PI / 180;
      const Vec3F dir{float(std::sin(t) * std::cos(p)), float(std::sin(t) * std::sin(p)),
                      float(std::cos(t))};
      EXPECT_NEAR(Cubic_Harmonic_Angles(l, j, theta, phi), Cubic_Harmonic(l, j, dir), 1e-5) << l;
    }
}

TEST(CubicHarmonics, AllowedHarmonicsOfThePointGroups) {
  std::vector<std::array<int, 2>> lj;
  int n = 0;
  std::ostringstream out;
  Cubic_Harmonic_Indices("m3m   ", lj, n, &out);
  EXPECT_FALSE(Harmonics_Error.flag);
  ASSERT_EQ(n, 5);
  EXPECT_EQ(lj[4], (std::array<int, 2>{10, 1}));
  EXPECT_EQ(out.str(),
            " => Allowed cubic harmonics for point group < Oh, m3m >\n => Five coefficients\n"
            "  (  0  1)  (  4  1)  (  6  1)  (  8  1)  ( 10  1)\n");
  Cubic_Harmonic_Indices("23", lj, n);
  EXPECT_EQ(n, 11);
  EXPECT_EQ(lj[8], (std::array<int, 2>{9, 2}));
  Cubic_Harmonic_Indices("432", lj, n);
  EXPECT_EQ(n, 6);
  Cubic_Harmonic_Indices("-43m", lj, n);
  EXPECT_EQ(n, 8);
  Cubic_Harmonic_Indices("m3", lj, n);
  EXPECT_EQ(n, 7);
  // The match is exact in spelling and case. A rejected name leaves n and lj as the "m3" call
  // above filled them, which is why 7 is expected, and writes nothing to the stream.
  for (const char* wrong : {"m-3m", "M3M", ""}) {
    std::ostringstream none;
    Cubic_Harmonic_Indices(wrong, lj, n, &none);
    EXPECT_TRUE(Harmonics_Error.flag) << wrong;
    EXPECT_EQ(Harmonics_Error.message,
              " Wrong cubic point group passed to subroutine: Cubic_Harmonic_Indices");
    EXPECT_EQ(n, 7);
    EXPECT_EQ(lj.size(), 7u);
    EXPECT_EQ(none.str(), "");
  }
  // A successful call must clear the flag that the rejected names left set.
  Cubic_Harmonic_Indices("m3m", lj, n);
  EXPECT_FALSE(Harmonics_Error.flag);
}

}  // namespace
}  // namespace orbelin::reflections
