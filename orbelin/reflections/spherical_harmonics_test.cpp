/*
 * Checks the Legendre function and the real and density harmonics against reference tables, exact
 * values and an integral over the sphere. Each tabulated direction is evaluated twice, from the
 * vector and from its polar angles, since the two entry points obtain the cosine, sine and azimuth
 * differently before sharing one recurrence. Later tests cover what a table of ordinary directions
 * would miss: poles, high degrees, vectors slightly off unit length and rejected indices.
 */
#include "orbelin/reflections/spherical_harmonics.h"

#include <gtest/gtest.h>

#include <cmath>

#include "orbelin/reflections/harmonics_reference_test_support.h"

namespace orbelin::reflections {
namespace {

// Single-precision agreement, relative to the size of the value.
void Expect_Close(double got, double want, double rel, const std::string& what) {
  // Below 1 the tolerance is absolute, above 1 relative: with rel = 1e-5, a value of 0.01 may be
  // off by 1e-5 and a value of 1000 by 0.01.
  EXPECT_NEAR(got, want, rel * std::max(1.0, std::fabs(want))) << what;
}

TEST(SphericalHarmonics, LegendreAndRealHarmonicsAgreeWithScipy) {
  int legendre = 0, ylm = 0;
  for (const auto& line : testing::Harmonics_Reference()) {
    const auto& v = line.v;
    if (line.kind == "legendre") {
      const int l = int(v[0]), m = int(v[1]);
      std::ostringstream what;
      what << "P(" << l << "," << m << "," << v[2] << ")";
      // The allowance grows with the degree, for example 2e-4 at l = 9.
      Expect_Close(Assoc_Legendre(l, m, float(v[2])), v[3], 2e-5 * (1 + l), what.str());
      ++legendre;
    } else if (line.kind == "ylm") {
      const int l = int(v[0]), m = int(v[1]), p = int(v[2]);
      const Vec3F dir{float(v[3]), float(v[4]), float(v[5])};
      std::ostringstream what;
      what << "Y(" << l << "," << m << "," << p << ") at " << dir[0] << " " << dir[1] << " "
           << dir[2];
      // Y(0, 0) of a vector is 0.2820948 whatever the parity (see SpecialValues).
      if (!(l == 0 && p < 1))
        Expect_Close(Real_Ylm(l, m, p, dir), v[6], 1e-5 * (1 + l), what.str());
      // The same direction by its polar angles.
      const double r = std::sqrt(v[3] * v[3] + v[4] * v[4] + v[5] * v[5]);
      const double theta = std::acos(v[5] / r) * 180.0 / M_PI;
      const double phi = std::atan2(v[4], v[3]) * 180.0 / M_PI;
      // The version by angles has no shortcut for l = 0, so its sine part is 0 there and no row
      // needs to be skipped.
      Expect_Close(Real_Ylm_Angles(l, m, p, float(theta), float(phi)), v[6], 1e-5 * (1 + l),
                   what.str() + " by angles");
      ++ylm;
    }
  }
  // Guards against a reference file that yields few or no rows of either kind.
  EXPECT_GT(legendre, 1000);
  EXPECT_GT(ylm, 3000);
}

TEST(SphericalHarmonics, SmallPolarAnglesAndHighDegrees) {
  // Directions within 1e-4..0.5 degrees of a pole, where phi was dropped and
  // cos(theta) rounded to single precision, and degrees 25 to 80, where the
  // double factorial leaves the single-precision range; against mpmath at
  // the rounded inputs.
  const auto rows = testing::Reference_Rows("real_ylm_wide.tsv");
  ASSERT_GT(rows.size(), 60u);
  for (const auto& r : rows) {
    const int l = int(r[0]), m = int(r[1]), p = int(r[2]);
    const Vec3F v{float(r[3]), float(r[4]), float(r[5])};
    std::ostringstream what;
    what << "Y(" << l << "," << m << "," << p << ") at " << r[3] << " " << r[4] << " " << r[5];
    const float by_vector = Real_Ylm(l, m, p, v);
    const float by_angles = Real_Ylm_Angles(l, m, p, float(r[6]), float(r[7]));
    ASSERT_TRUE(std::isfinite(by_vector) && std::isfinite(by_angles)) << what.str();
    // Nearly pure relative error, unlike Expect_Close: the absolute part is only 8.1e-9 at l = 80,
    // so small values near a pole must keep their digits. The vector and the angles have separate
    // expected values because each input is rounded to single precision in its own way.
    EXPECT_NEAR(by_vector, r[8], 2e-6 * std::fabs(r[8]) + 1e-10 * (1 + l)) << what.str();
    EXPECT_NEAR(by_angles, r[9], 2e-6 * std::fabs(r[9]) + 1e-10 * (1 + l))
        << what.str() << " by angles";
  }
}

TEST(SphericalHarmonics, SpecialValues) {
  // The constant for l = m = 0 is returned before the length and the parity are looked at, so a
  // zero vector and a sine parity both give it.
  EXPECT_FLOAT_EQ(Real_Ylm(0, 0, 1, {0, 0, 0}), 0.2820948f);
  EXPECT_FLOAT_EQ(Real_Ylm(0, 0, -1, {1, 2, 3}), 0.2820948f);
  EXPECT_FLOAT_EQ(Real_Ylm_Angles(0, 0, 1, 30, 40), 0.2820948f);
  // With m = 0 the sine part is sin(0) = 0.
  EXPECT_FLOAT_EQ(Real_Ylm_Angles(0, 0, 0, 30, 40), 0.0f);
  EXPECT_NEAR(Real_Ylm(1, 0, 1, {0, 0, 1}), 0.48860252f, 1e-7);
  // The minus sign is the Condon-Shortley phase: -sqrt(3 / (4 pi)) = -0.4886.
  EXPECT_NEAR(Real_Ylm(1, 1, 1, {1, 0, 0}), -0.48860252f, 1e-7);
  EXPECT_NEAR(Real_Ylm(1, 1, -1, {0, 1, 0}), -0.48860252f, 1e-7);
  // The squared length is 1e-6, under the limit of 1e-5.
  EXPECT_FLOAT_EQ(Real_Ylm(2, 1, 1, {0, 0, 1e-3f}), 0.0f);  // too short to have a direction
  EXPECT_FLOAT_EQ(Real_Ylm(3, 4, 1, {1, 0, 0}), 0.0f);
  EXPECT_FLOAT_EQ(Real_Ylm(3, -1, 1, {1, 0, 0}), 0.0f);
  EXPECT_FLOAT_EQ(Assoc_Legendre(2, 2, 0), 3.0f);
  EXPECT_FLOAT_EQ(Assoc_Legendre(1, 1, 0), -1.0f);
  // The recurrence gives P_2 = (0.75 - 1) / 2 = -0.125, then P_3 = (-0.3125 - 1) / 3 = -0.4375.
  EXPECT_FLOAT_EQ(Assoc_Legendre(3, 0, 0.5f), -0.4375f);
  EXPECT_FLOAT_EQ(Assoc_Legendre(3, 0, 1.01f), 0.0f);
}

TEST(SphericalHarmonics, VectorsNearUnitLengthAreNormalised) {
  // A vector a little longer than 1 along z is still the z direction.
  for (int l = 0; l <= 12; ++l) {
    EXPECT_NEAR(Real_Ylm(l, 0, 1, {0, 0, 1.000005f}), Real_Ylm(l, 0, 1, {0, 0, 1}), 1e-5) << l;
    // The exact value at the pole; comparing only with the unit vector would miss an error common
    // to both calls.
    EXPECT_NEAR(Real_Ylm(l, 0, 1, {0, 0, 1.000005f}), std::sqrt((2 * l + 1) / (4 * M_PI)), 1e-5);
    EXPECT_NEAR(Real_Ylm(l, 0, 1, {0, 0, -0.99999f}), Real_Ylm(l, 0, 1, {0, 0, -1}), 1e-4) << l;
  }
  const Vec3F v{0.6f, 0.8f, 0.0f};
  // Components are divided by the length, so the common factor 1.00001 cancels up to rounding.
  const Vec3F longer{0.6f * 1.00001f, 0.8f * 1.00001f, 0.0f};
  for (int l = 1; l <= 6; ++l)
    for (int m = 0; m <= l; ++m) EXPECT_NEAR(Real_Ylm(l, m, 1, longer), Real_Ylm(l, m, 1, v), 2e-6);
  // Along z every part with m > 0 vanishes.
  for (int m = 1; m <= 4; ++m) {
    EXPECT_FLOAT_EQ(Real_Ylm(4, m, 1, {0, 0, 2}), 0.0f);
    EXPECT_FLOAT_EQ(Real_Ylm(4, m, -1, {0, 0, -2}), 0.0f);
  }
}

TEST(SphericalHarmonics, DensityHarmonics) {
  // This is 1 / (4 pi), whose integral over the sphere is 1.
  EXPECT_NEAR(Density_Ylm(0, 0, 1, {1, 1, 1}), 0.07957748f, 1e-8);
  // For l = 0 the zero must come from the factor table, because Real_Ylm ignores the parity there.
  // For higher l the sine of 0 already gives it.
  for (int l = 0; l <= 10; ++l) EXPECT_FLOAT_EQ(Density_Ylm(l, 0, -1, {0.3f, 0.2f, 0.9f}), 0.0f);
  // Degree 11 is refused before the factor table is indexed.
  EXPECT_FLOAT_EQ(Density_Ylm(11, 0, 1, {0, 0, 1}), 0.0f);
  EXPECT_NEAR(Density_Ylm(3, 2, -1, {0.3f, 0.2f, 0.9f}),
              0.69189525 * Real_Ylm(3, 2, -1, {0.3f, 0.2f, 0.9f}), 1e-7);
  // |d| integrates to 2 over the sphere for l >= 1 (midpoint rule in theta and phi).
  double integral = 0.0;
  // Both steps are pi / 200, about 0.0157 rad.
  const int nt = 200, np = 400;
  for (int i = 0; i < nt; ++i)
    for (int j = 0; j < np; ++j) {
      const double t = (i + 0.5) * M_PI / nt, p = (j + 0.5) * 2 * M_PI / np;
      const Vec3F dir{float(std::sin(t) * std::cos(p)), float(std::sin(t) * std::sin(p)),
                      float(std::cos(t))};
      // sin(t) times the two steps is the area of the cell on the unit sphere.
      integral +=
          std::fabs(Density_Ylm(4, 2, 1, dir)) * std::sin(t) * (M_PI / nt) * (2 * M_PI / np);
    }
  EXPECT_NEAR(integral, 2.0, 2e-3);
  // The error state is shared by the whole program, so it is set here and left cleared.
  Harmonics_Error.set("x");
  Init_Err_Harmonics();
  EXPECT_FALSE(Harmonics_Error.flag);
}

}  // namespace
}  // namespace orbelin::reflections
