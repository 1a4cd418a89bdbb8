/*
 * Checks the exact fractions against results worked out by hand; equality compares both parts, so
 * each expected literal must itself be in lowest terms with a positive denominator.
 */
#include "orbelin/math/rational.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace orbelin::math {
namespace {

TEST(Rational, LowestTermsWithPositiveDenominator) {
  EXPECT_EQ(Make_Rational(6, -8), (Rational{-3, 4}));
  EXPECT_EQ(Make_Rational(-6, -8), (Rational{3, 4}));
  // The greatest common divisor of 0 and 5 is 5, so a zero always reduces to 0/1.
  EXPECT_EQ(Make_Rational(0, -5), (Rational{0, 1}));
  EXPECT_EQ(Make_Rational(7), (Rational{7, 1}));
  const Rational third = Make_Rational(1, 3), half = Make_Rational(1, 2);
  EXPECT_EQ(third + half, (Rational{5, 6}));
  EXPECT_EQ(third - half, (Rational{-1, 6}));
  EXPECT_EQ(third * Make_Rational(-3, 2), (Rational{-1, 2}));
  EXPECT_EQ(half / Make_Rational(-3, 4), (Rational{-2, 3}));
  EXPECT_EQ(half + half, (Rational{1, 1}));
}

// Factors cancel before they multiply; what 64 bits cannot hold, and a
// division by 0, is no number, and stays so.
TEST(Rational, CancelsFirstAndNeverOverflows) {
  const std::int64_t big = std::int64_t{1} << 40;
  EXPECT_EQ(Make_Rational(big, 3) * Make_Rational(3, big), (Rational{1, 1}));
  // Over the shared denominator the sum is 2 / 2^40, reduced to 1 / 2^39; multiplying the
  // denominators would need 2^80.
  EXPECT_EQ(Make_Rational(1, big) + Make_Rational(1, big), (Rational{1, big / 2}));
  const Rational huge = Make_Rational(big) * Make_Rational(big);
  EXPECT_FALSE(Is_Number(huge));
  EXPECT_FALSE(Is_Number(huge + Make_Rational(1)));
  // Nothing cancels here: the second numerator becomes -2^40 * 2^40, which overflows.
  EXPECT_FALSE(Is_Number(Make_Rational(1, big) - Make_Rational(big)));
  EXPECT_EQ(Make_Rational(1, big) - Make_Rational(1, 3), Make_Rational(3 - big, 3 * big));
  EXPECT_FALSE(Is_Number(Make_Rational(1, 2) / Make_Rational(0)));
  EXPECT_FALSE(Is_Number(Make_Rational(1, 0)));
}

}  // namespace
}  // namespace orbelin::math
