/*
 * Checks the Bessel routines against tabulated references, hand-computable values and known start
 * orders. The reference rows cover the ordinary range, while the fixed cases reach each early
 * return: zero argument, negative order, and orders too high to compute. Output vectors are often
 * filled with a marker first, so that an entry left unwritten shows. The start orders are tested
 * on their own because they decide where the downward recurrence begins and what nm becomes.
 */
#include "orbelin/reflections/spherical_bessel.h"

#include <gtest/gtest.h>

#include <cmath>

#include "orbelin/reflections/harmonics_reference_test_support.h"

namespace orbelin::reflections {
namespace {

TEST(SphericalBessel, ValuesAndDerivativesAgreeWithScipy) {
  int cases = 0;
  for (const auto& line : testing::Harmonics_Reference()) {
    if (line.kind != "bessel") continue;
    const int n = int(line.v[0]);
    const double x = line.v[1];
    // A row holds n, x, then n + 1 values and n + 1 derivatives, 2n + 4 numbers in all. For n = 2
    // the values sit at 2 to 4 and the derivatives at 5 to 7.
    ASSERT_EQ(line.v.size(), std::size_t(2 * n + 4));
    std::vector<double> sj, dj;
    int nm = 0;
    Spherical_Bessel(n, x, nm, sj, dj);
    ASSERT_EQ(nm, n) << x;
    ASSERT_EQ(sj.size(), std::size_t(n + 1));
    for (int k = 0; k <= n; ++k) {
      const double j = line.v[2 + k], d = line.v[3 + n + k];
      EXPECT_NEAR(sj[k], j, 1e-12 + 1e-10 * std::fabs(j)) << "j_" << k << "(" << x << ")";
      EXPECT_NEAR(dj[k], d, 1e-12 + 1e-10 * std::fabs(d)) << "j'_" << k << "(" << x << ")";
    }
    ++cases;
  }
  // Without this count the test would pass if no row of this kind were found.
  EXPECT_GE(cases, 8);
}

TEST(SphericalBessel, SmallArgumentsAndHighOrders) {
  std::vector<double> sj(4, 7.0), dj(4, 7.0);
  int nm = 0;
  Spherical_Bessel(3, 0.0, nm, sj, dj);
  EXPECT_EQ(nm, 3);
  EXPECT_EQ(sj, (std::vector<double>{1, 0, 0, 0}));
  EXPECT_EQ(dj, (std::vector<double>{0, 1.0 / 3.0, 0, 0}));
  // For n = 1 no recurrence runs. dj[1] is sj[0] - 2 sj[1] / x = 0.84147 - 0.60234 = 0.23913.
  Spherical_Bessel(1, 1.0, nm, sj, dj);
  EXPECT_NEAR(sj[0], 0.8414709848, 1e-10);
  EXPECT_NEAR(sj[1], 0.3011686789, 1e-10);
  EXPECT_NEAR(dj[0], -0.3011686789, 1e-10);
  EXPECT_NEAR(dj[1], 0.2391336269, 1e-10);
  // The vectors keep their four entries, and this 0 is left from the call at x = 0.
  EXPECT_EQ(sj[2], 0.0);  // not written for n = 1
  // Order 200 at x = 1: the recurrence starts at order 105; every entry
  // beyond is filled with 0.
  std::vector<double> big(201, 5.0), dbig(201, 5.0);
  Spherical_Bessel(200, 1.0, nm, big, dbig);
  EXPECT_EQ(nm, 105);
  // Order 2 comes from the recurrence, scaled here by j0 because 0.841 is larger than j1 = 0.301.
  EXPECT_NEAR(big[2], 0.0620350520, 1e-10);
  for (int k = 106; k <= 200; ++k) {
    EXPECT_EQ(big[k], 0.0) << k;
    EXPECT_EQ(dbig[k], 0.0) << k;
  }
  // j_k(-x) = (-1)^k j_k(x).
  std::vector<double> plus, dplus, minus, dminus;
  // At 2.5, j1 = 0.416 exceeds j0 = 0.239, so the scaling uses j1. Its sign changes with x, and
  // the even orders must still come out unchanged.
  Spherical_Bessel(6, 2.5, nm, plus, dplus);
  Spherical_Bessel(6, -2.5, nm, minus, dminus);
  for (int k = 0; k <= 6; ++k) EXPECT_NEAR(minus[k], (k % 2 ? -1 : 1) * plus[k], 1e-14) << k;
  std::vector<double> none, dnone;
  Spherical_Bessel(-2, 1.0, nm, none, dnone);
  EXPECT_EQ(nm, -2);
  EXPECT_TRUE(none.empty());
}

TEST(SphericalBessel, LargeAndTinyArgumentsAgreeWithReference) {
  // Arguments of 4000 to 5e4 with orders up to beyond x, where the downward
  // recurrence passes the double range, and arguments down to 1e-12, where
  // the closed forms of j1 and j0' cancel.  Near a zero of an oscillating
  // order the error is measured against the amplitude, about 1/x.
  const auto rows = testing::Reference_Rows("sph_bessel_wide.tsv");
  ASSERT_GT(rows.size(), 100u);
  for (const auto& r : rows) {
    const int n = static_cast<int>(r[0]);
    const double x = r[1];
    std::vector<double> sj, dj;
    int nm = 0;
    Spherical_Bessel(n, x, nm, sj, dj);
    ASSERT_EQ(nm, n) << "x = " << x;
    // Where n < x the order oscillates and may pass through zero, so 1/x is added to the
    // allowance: 2.5e-4 at x = 4000. Elsewhere the test is purely relative, which holds tiny high
    // orders to ten digits.
    const double scale = (x > 1.0 && n < x) ? 1.0 / x : 0.0;
    EXPECT_NEAR(sj[n], r[2], 1e-10 * (std::fabs(r[2]) + scale)) << "j_" << n << "(" << x << ")";
    EXPECT_NEAR(dj[n], r[3], 1e-10 * (std::fabs(r[3]) + scale)) << "j'_" << n << "(" << x << ")";
  }
}

TEST(SphericalBessel, StartingOrders) {
  EXPECT_EQ(Bessel_Start_Order(1, 200), 105);
  EXPECT_EQ(Bessel_Start_Order(10, 200), 177);
  // The envelope at n = 5 is about 3.6 for x = 1 and -1.4 for x = 10, both under 15 / 2 = 7.5.
  // Both calls therefore search for 15 digits and add 10: 13 + 10 and 34 + 10.
  EXPECT_EQ(Bessel_Start_Order_Digits(1, 5, 15), 23);
  EXPECT_EQ(Bessel_Start_Order_Digits(10, 5, 15), 44);
}

TEST(SphericalBessel, RadialIntegralsAgreeWithQuadrature) {
  int cases = 0;
  for (const auto& line : testing::Harmonics_Reference()) {
    if (line.kind != "radial") continue;
    const int n = int(line.v[0]), l = int(line.v[1]);
    const float got = Radial_Bessel_Integral(n, l, float(line.v[2]), float(line.v[3]));
    EXPECT_NEAR(got, line.v[4], 2e-5 * std::fabs(line.v[4])) << n << " " << l;
    ++cases;
  }
  EXPECT_GE(cases, 9);  // l = 13 to 16 among them
  // Here d = 4 + 2.25 = 6.25, and l = n returns 2 * 2 / 6.25² = 0.1024.
  EXPECT_NEAR(Radial_Bessel_Integral(0, 0, 2.0f, 1.5f), 0.1024f, 1e-7);
  // One recurrence step from the values 0.16 and 0.1024: (8 * 0.1024 - 2 * 0.16) / 6.25 =
  // 0.079872.
  EXPECT_NEAR(Radial_Bessel_Integral(1, 0, 2.0f, 1.5f), 0.079872f, 1e-7);
  EXPECT_NEAR(Radial_Bessel_Integral(-1, 0, 3.0f, 0.0f), 1.0f / 9.0f, 1e-7);
  // These indices are valid; the result is 0 because b = 0 makes the factor (2b/d)^l vanish for l
  // > 0. The three calls below are refused for their indices.
  EXPECT_FLOAT_EQ(Radial_Bessel_Integral(3, 2, 3.0f, 0.0f), 0.0f);
  EXPECT_FLOAT_EQ(Radial_Bessel_Integral(0, 2, 3.0f, 1.0f), 0.0f);
  EXPECT_FLOAT_EQ(Radial_Bessel_Integral(-2, 0, 3.0f, 1.0f), 0.0f);
  EXPECT_FLOAT_EQ(Radial_Bessel_Integral(2, -1, 3.0f, 1.0f), 0.0f);
}

}  // namespace
}  // namespace orbelin::reflections
