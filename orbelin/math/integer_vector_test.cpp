/*
 * Checks the integer, search, vector, matrix and angle routines of integer_vector.h against values
 * worked out by hand. Larger groups run as tables of cases, with the inputs streamed into several
 * of the checks so that a failure names its case. The tests share no data except the global
 * Math_Error, which the factorial tests reset before relying on its flag. Results that floats hold
 * exactly are compared with EXPECT_EQ, and rounded ones with a tolerance.
 */
#include "orbelin/math/integer_vector.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

#include "orbelin/math/tolerance.h"

namespace orbelin::math {
namespace {

constexpr double pi = 3.141592653589793;

TEST(IntegerArithmetic, Factorial) {
  // Math_Error is shared state, so it is cleared first; the flag read at the end then speaks for
  // these calls alone.
  Init_Err_Math();
  EXPECT_EQ(Factorial_Int(0), 1);
  EXPECT_EQ(Factorial_Int(1), 1);
  EXPECT_EQ(Factorial_Int(-1), 1);
  EXPECT_EQ(Factorial_Int(5), 120);
  EXPECT_EQ(Factorial_Int(-5), 120);
  // 12! = 479001600 is the last factorial below 2147483647; 13! = 6227020800 no longer fits.
  EXPECT_EQ(Factorial_Int(12), 479001600);
  EXPECT_FALSE(Math_Error.flag);
}

TEST(IntegerArithmetic, FactorialBeyondTheIntegerRangeIsReported) {
  Init_Err_Math();
  EXPECT_EQ(Factorial_Int(13), 0);
  EXPECT_TRUE(Math_Error.flag);
  EXPECT_NE(Math_Error.message.find("13"), std::string::npos);
  // Without this second reset the flag left by 13 would satisfy the next check even if the call
  // reported nothing.
  Init_Err_Math();
  // The size of the smallest int is not itself an int, so forming |n| by plain negation would
  // overflow.
  EXPECT_EQ(Factorial_Int(std::numeric_limits<int>::min()), 0);
  EXPECT_TRUE(Math_Error.flag);
  // Leaves no error behind for tests that run later in the same process.
  Init_Err_Math();
}

TEST(IntegerArithmetic, GcdAndLcm) {
  EXPECT_EQ(Gcd_Int(12, 18), 6);
  EXPECT_EQ(Gcd_Int(18, 12), 6);
  EXPECT_EQ(Gcd_Int(7, 5), 1);
  EXPECT_EQ(Gcd_Int(4, 0), 4);
  EXPECT_EQ(Gcd_Int(0, 9), 9);
  // The remainder INT_MIN % -1 must not overflow.
  EXPECT_EQ(Gcd_Int(std::numeric_limits<int>::min(), -1), -1);
  struct Case {
    int a, b, lcm;
  };
  // {0, 4} expects 4, not the mathematical 0, because the smaller value is below 2. {49, 14}
  // shares the factor 7, giving 49 * 14 / 7 = 98.
  for (const Case& c : {Case{1, 7, 7}, Case{2, 3, 6}, Case{4, 6, 12}, Case{5, 5, 5},
                        Case{3, 3, 3}, Case{12, 18, 36}, Case{0, 4, 4}, Case{49, 14, 98},
                        Case{97, 89, 8633}, Case{8, 12, 24}}) {
    EXPECT_EQ(Lcm_Int(c.a, c.b), c.lcm) << c.a << " " << c.b;
  }
}

TEST(IntegerArithmetic, PrimeTable) {
  // Indices start at 0, so the 1000th prime sits at 999. An entry dropped or doubled further up
  // would shift the later values.
  EXPECT_EQ(Prime_Table[0], 2);
  EXPECT_EQ(Prime_Table[4], 11);
  EXPECT_EQ(Prime_Table[99], 541);
  EXPECT_EQ(Prime_Table[998], 7907);
  EXPECT_EQ(Prime_Table[999], 7919);
}

TEST(CoprimeVectors, Test) {
  struct Case {
    std::vector<int> v;
    std::optional<int> bound;
    bool coprime;
  };
  // {6, 9} with bound 2 passes because 2 does not divide 9 and the common factor 3 is not tried;
  // bound 3 finds it. Zero is divisible by every prime, so {0, 0, 0} is not coprime, and the empty
  // vector counts the same way.
  const Case cases[] = {
      {{1, 0, 0}, {}, true},    {{0, 0, 0}, {}, false},   {{2, 4, 6}, {}, false},
      {{3, 5}, {}, true},       {{6, 9}, 2, true},        {{6, 9}, 3, false},
      {{-4, 0, 8}, {}, false},  {{}, {}, false},          {{7919, 0}, {}, false},
      {{7927, 0}, {}, true},  // 7927 is beyond the table
  };
  for (const Case& c : cases) EXPECT_EQ(Coprime_Vector(c.v, c.bound), c.coprime) << c.v.size();
}

TEST(CoprimeVectors, Reduce) {
  struct Case {
    std::vector<int> v, w;
    int factor;
  };
  // {12, -18, 24} needs two primes, 2 * 3 = 6. A zero vector has no largest common factor and is
  // expected back unchanged with factor 1.
  const Case cases[] = {
      {{2, 4, 6}, {1, 2, 3}, 2},    {{0, 0, 0}, {0, 0, 0}, 1},  {{0, 0, 4}, {0, 0, 1}, 4},
      {{-6, 9}, {-2, 3}, 3},        {{12, -18, 24}, {2, -3, 4}, 6},
      {{7919, 0}, {7919, 0}, 1},    {{3, 5}, {3, 5}, 1},
  };
  for (const Case& c : cases) {
    // The fillers -99 and -1 match no expected result, so an output left unwritten fails the
    // comparison.
    std::vector<int> w(c.v.size(), -99);
    int factor = -1;
    Reduce_Coprime_Vector(c.v, w, &factor);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(factor, c.factor);
  }
  std::vector<int> w(2);
  Reduce_Coprime_Vector(std::vector<int>{8, 8}, w);
  EXPECT_EQ(w, (std::vector<int>{1, 1}));
}

TEST(Searches, LocateSorted) {
  const std::vector<float> x{1, 2, 3, 4};
  // A value equal to an element belongs to the interval below it: 2.0 gives 0 and 3.0 gives 1. The
  // top end is the exception, where 4.0 gives n-1 = 3 instead of 2.
  const std::pair<float, int> cases[] = {{0.5f, 0}, {1.0f, 0}, {2.0f, 0}, {2.5f, 1},
                                         {3.0f, 1}, {3.5f, 2}, {4.0f, 3}, {9.0f, 3}};
  for (auto [v, j] : cases) {
    EXPECT_EQ(Locate_Sorted(x, 4, v), j) << v;
    EXPECT_EQ(Locate_Sorted_All(x, v), j) << v;
  }
  // Only the first n values are searched.
  EXPECT_EQ(Locate_Sorted(x, 2, 3.5f), 1);
  const std::vector<int> xi{-5, 0, 5, 10, 20};
  EXPECT_EQ(Locate_Sorted_I(xi, 5, 7), 2);
  EXPECT_EQ(Locate_Sorted_All_I(xi, 10), 2);
  EXPECT_EQ(Locate_Sorted_All_I(xi, -9), 0);
  EXPECT_EQ(Locate_Sorted_All_I(xi, 21), 4);
  EXPECT_EQ(Locate_Sorted_All(std::vector<float>{}, 1.0f), -1);
}

TEST(Searches, ExtremeIndices) {
  EXPECT_EQ(Max_Index_I(std::vector<int>{3, 7, 7, 1}), 1);
  EXPECT_EQ(Min_Index_I(std::vector<int>{3, 1, 7, 1}), 1);
  EXPECT_EQ(Min_Index_R(std::vector<float>{2.0f, 1.0f, 1.0f}), 1);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Comparisons with not-a-number are false, so a search that simply started from element 0 would
  // stay there; the leading one guards against that.
  EXPECT_EQ(Max_Index_R(std::vector<float>{nan, -1.0f, 5.0f, nan}), 2);
  // Empty input gives the same 0 as a hit on the first element, so a caller that must tell them
  // apart has to check the size.
  EXPECT_EQ(Max_Index_I(std::vector<int>{}), 0);
  EXPECT_EQ(Min_Index_R(std::vector<float>{}), 0);
  EXPECT_EQ(Max_Index_I(std::vector<int>{4, std::numeric_limits<int>::min()}), 0);
}

TEST(Vectors, NormSafe) {
  // The square of 3e30 is 9e60, beyond the float range, and that of 3e-25 is 9e-50, which would
  // vanish to zero.
  EXPECT_FLOAT_EQ(Norm_Safe(2, std::vector<float>{3e30f, 4e30f}), 5e30f);
  EXPECT_FLOAT_EQ(Norm_Safe(2, std::vector<float>{3e-25f, 4e-25f}), 5e-25f);
  EXPECT_FLOAT_EQ(Norm_Safe(3, std::vector<float>{3.0f, 0.0f, -4.0f}), 5.0f);
  EXPECT_EQ(Norm_Safe(0, std::vector<float>{}), 0.0f);
  // Mixed giant, ordinary and dwarf components.
  EXPECT_FLOAT_EQ(Norm_Safe(3, std::vector<float>{1e20f, 1.0f, 1e-21f}), 1e20f);
  EXPECT_FLOAT_EQ(Norm_Safe(2, std::vector<float>{1.0f, 1e-21f}), 1.0f);
  // Both dwarf: their squares would be denormal in single precision.
  EXPECT_NEAR(Norm_Safe(2, std::vector<float>{2e-20f, 1e-21f}), std::sqrt(4.01e-40), 1e-26);
  // Only the first n components count.
  EXPECT_FLOAT_EQ(Norm_Safe(1, std::vector<float>{-2.0f, 100.0f}), 2.0f);
}

TEST(Vectors, ReduceUnitInterval) {
  // By the arithmetic of Reduce_Unit, -3.75 becomes 6.25, and dropping the whole part 6 leaves
  // 0.25. These inputs are exact binary fractions, so exact equality holds.
  std::vector<float> r = Reduce_Unit_Interval(std::vector<float>{0.25f, -0.25f, 1.0f, -3.75f});
  EXPECT_EQ(r, (std::vector<float>{0.25f, 0.75f, 0.0f, 0.25f}));
  // Every finite value lands in [0, 1), those below -10 included.
  const float values[] = {-10.5f, -10.0f, -123.25f, -1e-9f, 1e-9f, -1e7f, 3.9e8f,
                          -0.9999999f, 12.5f, -std::numeric_limits<float>::max()};
  for (float v : values) {
    float f = Reduce_Unit_Interval(std::vector<float>{v})[0];
    EXPECT_GE(f, 0.0f) << v;
    EXPECT_LT(f, 1.0f) << v;
  }
  // -10.5 stays negative after the shift: -0.5 has whole part 0, and the added 1 gives 0.5.
  EXPECT_FLOAT_EQ(Reduce_Unit_Interval(std::vector<float>{-10.5f})[0], 0.5f);
  EXPECT_FLOAT_EQ(Reduce_Unit_Interval(std::vector<float>{-123.25f})[0], 0.75f);
  EXPECT_TRUE(Reduce_Unit_Interval(std::vector<float>{}).empty());
}

TEST(Vectors, MetricNormAndDot) {
  Matrix<float> g = Matrix<float>::identity(3);
  EXPECT_EQ(Metric_Norm_R(std::vector<float>{1, 0, 0}, g), 1.0f);
  // The 2 x 2 metric has 4 elements where a vector of 3 needs 9, so the mismatch value comes back.
  EXPECT_EQ(Metric_Norm_R(std::vector<float>{1, 0, 0}, Matrix<float>::identity(2)),
            1.1754944e-38f);
  Matrix<float> m(3, 3);
  // A hexagonal-like metric: a = b = 2, gamma = 120 degrees, c = 3.
  m(0, 0) = 4; m(1, 1) = 4; m(2, 2) = 9; m(0, 1) = m(1, 0) = -2;
  // G v is (2, 2, 0), so v . (G v) = 4 and the norm is 2.
  EXPECT_FLOAT_EQ(Metric_Norm_I(std::vector<int>{1, 1, 0}, m), 2.0f);
  EXPECT_FLOAT_EQ(Metric_Dot_I(std::vector<int>{1, 0, 0}, std::vector<int>{0, 1, 1}, m), -2.0f);
  EXPECT_FLOAT_EQ(Metric_Dot_R(std::vector<float>{0, 0, 1}, std::vector<float>{0, 0, 0.5f}, m),
                  4.5f);
  // Here g fits v but not the shorter u, which must count as a mismatch too.
  EXPECT_EQ(Metric_Dot_R(std::vector<float>{1, 0}, std::vector<float>{0, 1, 1}, m),
            1.1754944e-38f);
  Matrix<float> negative = Matrix<float>::identity(1);
  // The root of -1 is expected to come through as not-a-number, distinct from the mismatch value.
  negative(0, 0) = -1.0f;
  EXPECT_TRUE(std::isnan(Metric_Norm_R(std::vector<float>{1}, negative)));
}

TEST(Matrices, TriangularPartsAndTraces) {
  Matrix<float> a(3, 3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a(i, j) = static_cast<float>(10 * (i + 1) + j + 1);
  // Asking for order 4 from a 3 x 3 matrix pads the last row and column with zeros; the bounds
  // tests below also keep a(i, j) from being read outside a.
  Matrix<float> u = Upper_Triangle_Part(a, 4);
  ASSERT_EQ(u.rows(), 4u);
  ASSERT_EQ(u.cols(), 4u);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      EXPECT_EQ(u(i, j), (i <= j && i < 3 && j < 3) ? a(i, j) : 0.0f) << i << j;
  Matrix<float> l = Lower_Triangle_Part(a, 2);
  EXPECT_EQ(l.rows(), 2u);
  EXPECT_EQ(l(1, 0), 21.0f);
  EXPECT_EQ(l(0, 1), 0.0f);
  // Every stored element is 1, including (1, 2), so the 0 expected there cannot have been copied
  // from the source.
  Matrix<int> ai(2, 3, 1);
  EXPECT_EQ(Upper_Triangle_Part_I(ai, 3)(1, 2), 0);  // outside the leading 2 x 2 block
  EXPECT_EQ(Lower_Triangle_Part_I(ai, 3)(1, 0), 1);

  Matrix<float> r(2, 3);
  // The 100 lies off the diagonal of a 2 x 3 matrix, so the trace is 1.5 + 2.0 = 3.5.
  r(0, 0) = 1.5f; r(1, 1) = 2.0f; r(0, 2) = 100.0f;
  EXPECT_EQ(Trace_R(r), 3.5f);
  EXPECT_EQ(Trace_R(Matrix<float>{}), 0.0f);
  EXPECT_EQ(Trace_I(Matrix<int>::identity(4)), 4);
  Matrix<std::complex<float>> c(2, 2);
  c(0, 0) = {1, 2}; c(1, 1) = {3, -1};
  EXPECT_EQ(Trace_C(c), std::complex<float>(4, 1));
  EXPECT_EQ(Trace_I(Mat3I{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}), -1);
}

TEST(PolarAngle, Quadrants) {
  struct Case {
    float y, x;
    bool deg;
    double angle;
  };
  // The pair of 5e-6 components would point at 135 degrees, but both are below 1e-5, so 0 is
  // expected. {0, -1} pins the closed end of the range at +pi.
  const Case cases[] = {
      {1, 0, false, pi / 2},      {0, -1, false, pi},      {-1, -1, true, -135.0},
      {5e-6f, -5e-6f, true, 0.0}, {1, 1, true, 45.0},      {-2, 1, false, -std::atan(2.0)},
      {-1, 0, true, -90.0},       {0, 3, false, 0.0},       {1, -2, false, pi - std::atan(0.5)},
  };
  for (const Case& c : cases) {
    float angle = -99.0f;
    Polar_Angle_2D(c.y, c.x, angle, c.deg);
    EXPECT_NEAR(angle, c.angle, 1e-5) << c.y << " " << c.x;
    double ad = -99.0;
    // The same table drives the double version, whose expected angles are therefore stored as
    // double.
    Polar_Angle_2D_Dp(c.y, c.x, ad, c.deg);
    EXPECT_NEAR(ad, c.angle, 1e-6) << c.y << " " << c.x;
  }
}

}  // namespace
}  // namespace orbelin::math
