#include "orbelin/math/rational.h"

#include <gtest/gtest.h>

namespace orbelin::math {
namespace {

TEST(Rational, LowestTermsWithPositiveDenominator) {
  EXPECT_EQ(Make_Rational(6, -8), (Rational{-3, 4}));
  EXPECT_EQ(Make_Rational(-6, -8), (Rational{3, 4}));
  EXPECT_EQ(Make_Rational(0, -5), (Rational{0, 1}));
  EXPECT_EQ(Make_Rational(7), (Rational{7, 1}));
  const Rational third = Make_Rational(1, 3), half = Make_Rational(1, 2);
  EXPECT_EQ(third + half, (Rational{5, 6}));
  EXPECT_EQ(third - half, (Rational{-1, 6}));
  EXPECT_EQ(third * Make_Rational(-3, 2), (Rational{-1, 2}));
  EXPECT_EQ(half / Make_Rational(-3, 4), (Rational{-2, 3}));
  EXPECT_EQ(half + half, (Rational{1, 1}));
}

}  // namespace
}  // namespace orbelin::math
