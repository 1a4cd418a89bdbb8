/*
 * Checks the zero, integral, equality, proportionality, range and text-set predicates together
 * with the module's error state. The predicates read one process-wide tolerance, so the cases run
 * on a fixture that puts the default back after each of them. Most cases sit just inside or just
 * outside a boundary.
 */
#include "orbelin/math/tolerance.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace orbelin::math {
namespace {

class ToleranceTest : public ::testing::Test {
 protected:
  // Runs after a failed expectation too, so a case that changed the tolerance cannot alter the
  // next one.
  void TearDown() override { Set_Default_Tolerance(); }
};

TEST_F(ToleranceTest, DefaultToleranceBoundaryAndNaN) {
  EXPECT_TRUE(Is_Zero_Tol(1.0e-5f));
  EXPECT_FALSE(Is_Zero_Tol(1.1e-5f));
  EXPECT_TRUE(Is_Zero_Tol(std::numeric_limits<float>::quiet_NaN()));
  // All parts here are below 1e-5, yet the two answers differ: the modulus is 1e-5 for the first
  // number and about 1.13e-5 for the second.
  EXPECT_TRUE(Is_Zero_Tol_C({6.0e-6f, 8.0e-6f}));
  EXPECT_FALSE(Is_Zero_Tol_C({8.0e-6f, 8.0e-6f}));
}

TEST_F(ToleranceTest, IntegralTestsRoundHalvesAwayFromZero) {
  EXPECT_EQ(Nint(2.5f), 3);
  EXPECT_EQ(Nint(-2.5f), -3);
  EXPECT_FALSE(Integral_Value(2.5f));
  // 2.999995 lies 5e-6 from 3, inside the tolerance, while 2.5 is half a unit from its nearest
  // integer.
  EXPECT_TRUE(Integral_Value(2.999995f));
  EXPECT_TRUE(Integral_Vector(std::span<const float>{}));
  EXPECT_TRUE(Integral_Matrix(Matrix<float>{}));
  std::vector<float> v{1.0f, -2.0f, 0.5f};
  EXPECT_FALSE(Integral_Vector(v));
}

TEST_F(ToleranceTest, SameVectorFollowsTheTolerance) {
  std::vector<float> a{1.0f}, b{1.0009f};
  EXPECT_TRUE(Same_Vector_R(a, b, 0));
  // The values differ by 9e-4, between the two tolerances, so the same pair changes from equal to
  // different.
  Set_Tolerance(1.0e-3f);
  EXPECT_TRUE(Same_Vector_R(a, b, 1));
  Set_Default_Tolerance();
  EXPECT_FALSE(Same_Vector_R(a, b, 1));
  Mat3I m{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, k = m;
  k[2][2] = -1;
  // With n = 2 the comparison stops at the leading 2 x 2 block and does not reach the changed
  // corner.
  EXPECT_TRUE(Same_Matrix_I(m, k, 2));
  EXPECT_FALSE(Same_Matrix_I(m, k, 3));
}

TEST_F(ToleranceTest, Proportionality) {
  struct Case {
    std::vector<int> a, b;
    bool expected;
  };
  // A zero must face a zero: 2 against 0 fails in the second case, while 0 against 0 agrees with
  // any ratio.
  const Case cases[] = {
      {{0, 2, 4}, {0, 1, 2}, true},
      {{2, 4, 0}, {0, 1, 2}, false},
      {{1, 2}, {2, 4}, true},
      {{0, 0}, {1, 2}, false},
      {{0, 0}, {0, 0}, true},
      {{1, 3}, {2, 4}, false},
  };
  for (const auto& c : cases) {
    int n = static_cast<int>(c.a.size());
    EXPECT_EQ(Proportional_Vectors_I(c.a, c.b, n), c.expected);
  }
  std::vector<float> ra{5.0e-6f, 1.0f}, rb{1.0f, 2.0f};
  EXPECT_FALSE(Proportional_Vectors_R(ra, rb, 2));  // a(1) counts as zero, b(1) does not
  // Both element pairs have the complex ratio 1 - i.
  std::vector<std::complex<float>> ca{{1, 1}, {2, 2}}, cb{{0, 1}, {0, 2}};
  EXPECT_TRUE(Proportional_Vectors_C(ca, cb, 2));
}

TEST_F(ToleranceTest, LimitsIncludeTheirEndsAndRejectNaN) {
  std::vector<std::array<float, 2>> lim{{0.0f, 1.0f}, {-1.0f, 1.0f}};
  std::vector<float> v{1.0f, -1.0f};
  EXPECT_TRUE(Values_In_Limits(2, lim, v));
  // A NaN fails the range test, although it passes the zero test.
  v[1] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(Values_In_Limits(2, lim, v));
  EXPECT_TRUE(Values_In_Limits(0, lim, v));
}

TEST_F(ToleranceTest, TextSets) {
  Text_Set a{{"x", "x"}, 1}, b{{"x", "y"}, 1};
  EXPECT_TRUE(Equal_Text_Sets(a, 2, b, 2));
  // The texts match, but the declared lengths 4 and 5 do not.
  Text_Set c{{"abcd"}, 4}, d{{"abcd"}, 5};
  EXPECT_FALSE(Equal_Text_Sets(c, 1, d, 1));
  Text_Set e{{"one", "two"}, 4}, f{{"two", "one"}, 4};
  EXPECT_TRUE(Equal_Text_Sets(e, 2, f, 2));
}

TEST_F(ToleranceTest, ErrorStateClearsAndCutsAt150) {
  Math_Error.set(std::string(200, 'e'));
  EXPECT_TRUE(Math_Error.flag);
  EXPECT_EQ(Math_Error.message.size(), 150u);
  Init_Err_Math();
  Init_Err_Math();
  EXPECT_FALSE(Math_Error.flag);
  EXPECT_TRUE(Math_Error.message.empty());
}

}  // namespace
}  // namespace orbelin::math
