/*
 * Statistical and exact tests of the random-deviate routines, run against the one generator that
 * the whole process shares. The fixture puts a fixed seed before its tests, so their samples
 * repeat from run to run. Most distribution tests wrap a routine in a lambda and hand it to
 * expect_moments, which draws through moments and compares mean and variance with closed formulas
 * or with rows of a data file. Routines with a first argument are called with true once and with
 * false afterwards, so the stored preparation is tested along with the drawing. Error paths,
 * degenerate parameters and the logarithm of the gamma function are checked by value.
 */
#include "orbelin/math/random_deviates.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace orbelin::math {
namespace {

constexpr double pi = 3.141592653589793;
// Draws per moment check. For a variance of 1 the mean tolerance becomes 5 * sqrt(1 / 40000) =
// 0.025, so a smaller count loosens that check, while the fixed tolerances further down would
// become too tight.
constexpr int samples = 40000;

// The generator and Random_Error outlive a test, so both are set again before each one; otherwise
// a result would depend on which tests ran earlier.
class RandomDeviatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Eight integers, the length that UniformGeneratorAndSeeds expects from Random_Seed_Size().
    const int seed[8] = {12345, 678, 9, 1011, 1213, 1415, 1617, 1819};
    Put_Random_Seed(seed);
    Init_Err_Random();
  }
};

struct Moments {
  double mean = 0.0, variance = 0.0;
};

// Calls draw exactly n times and keeps only running sums, in double so that 40000 float deviates
// add up without noticeable rounding. The variance is the mean of squares minus the squared mean,
// divided by n and not n - 1; at this sample size the difference is negligible. n must be
// positive.
Moments moments(const std::function<double()>& draw, int n = samples) {
  double sum = 0.0, sum2 = 0.0;
  for (int i = 0; i < n; ++i) {
    double v = draw();
    sum += v;
    sum2 += v * v;
  }
  Moments m;
  m.mean = sum / n;
  m.variance = sum2 / n - m.mean * m.mean;
  return m;
}

// Sample mean within 5 standard errors; sample variance within 10 percent
// (plus a floor for nearly constant deviates).
void expect_moments(const std::function<double()>& draw, double mean, double variance,
                    const std::string& what) {
  Moments m = moments(draw);
  // For a gamma deviate of shape 2 (mean 2, variance 2) the mean may be off by 5 * sqrt(2 / 40000)
  // = 0.035 and the variance by 0.2.
  EXPECT_NEAR(m.mean, mean, 5.0 * std::sqrt(variance / samples) + 1e-9) << what;
  EXPECT_NEAR(m.variance, variance, 0.1 * variance + 1e-6) << what;
}

TEST_F(RandomDeviatesTest, UniformGeneratorAndSeeds) {
  // Both start at the opposite end of the range, so the first draw replaces them.
  float lo = 1.0f, hi = 0.0f;
  for (int i = 0; i < 100000; ++i) {
    float u = Uniform_Random();
    lo = std::min(lo, u);
    hi = std::max(hi, u);
    ASSERT_GE(u, 0.0f);
    ASSERT_LT(u, 1.0f);
    // 16777216 is 2^24. Multiplying by a power of two is exact, so the product is whole only if u
    // is a multiple of 2^-24.
    ASSERT_EQ(u * 16777216.0f, std::floor(u * 16777216.0f));  // 24 bits
  }
  EXPECT_LT(lo, 1e-3f);
  EXPECT_GT(hi, 0.999f);
  EXPECT_EQ(Random_Seed_Size(), 8);
  const int seed[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  Put_Random_Seed(seed);
  std::vector<float> first(5), again(5);
  for (float& u : first) u = Uniform_Random();
  Put_Random_Seed(seed);
  for (float& u : again) u = Uniform_Random();
  EXPECT_EQ(first, again);
}

TEST_F(RandomDeviatesTest, SeedFromTheConsole) {
  // Blanks, commas and line ends are mixed on purpose, and the last value is negative, so sign and
  // separators are parsed in one pass.
  std::istringstream in("11, 22 33\n44,55,66\n77 -88\n");
  std::ostringstream out;
  Seed_Random_Generator(in, out);
  EXPECT_FALSE(Random_Error.flag) << Random_Error.message;
  // The echo is compared to the character: seven numbers on the first line, the eighth on the
  // next, right-aligned in ten columns.
  EXPECT_EQ(out.str(),
            " Enter  8 integers for random no. seeds: \n"
            " Random no. seeds:         11        22        33        44        55        66"
            "        77\n"
            "       -88\n");
  // Drawn before the same integers are put directly, so equality shows that the console route
  // installs the same state as Put_Random_Seed.
  float u = Uniform_Random();
  const int seed[8] = {11, 22, 33, 44, 55, 66, 77, -88};
  Put_Random_Seed(seed);
  EXPECT_EQ(u, Uniform_Random());

  // Too few integers, or a field that is not one, leave the generator as it was.
  for (const char* text : {"1 2 3\n", "1 2 x 4 5 6 7 8\n", "1 2 3 4 5 6 7 99999999999\n"}) {
    Put_Random_Seed(seed);
    std::istringstream bad(text);
    std::ostringstream sink;
    // Clears the flag left by the previous text, which would otherwise satisfy the check below
    // without a new error.
    Init_Err_Random();
    Seed_Random_Generator(bad, sink);
    EXPECT_TRUE(Random_Error.flag) << text;
    EXPECT_NE(Random_Error.message.find("Seed_Random_Generator"), std::string::npos);
    Put_Random_Seed(seed);
    float expected = Uniform_Random();
    Put_Random_Seed(seed);
    EXPECT_EQ(Uniform_Random(), expected);
  }
}

TEST_F(RandomDeviatesTest, ParameterErrorsKeepTheOutput) {
  struct Case {
    std::function<void(float&)> call;
    const char* message;
  };
  // Several values sit near a limit: k = 10 gives int(2 * 10 + 1) = 21, just above the permitted
  // 20, and 1e-39 is below the smallest normal float, about 1.18e-38.
  const Case cases[] = {
      {[](float& x) { Random_Gamma(0.0f, true, x); }, "Shape Parameter Value Must Be Positive"},
      {[](float& x) { Random_Chisq(0, true, x); }, "Shape Parameter Value Must Be Positive"},
      {[](float& x) { Random_Gamma_Large(1.0f, true, x); }, "Impermissible Shape Parameter Value"},
      {[](float& x) { Random_Gamma_Small(1.0f, true, x); },
       "Shape Parameter Value Outside Permitted Range"},
      {[](float& x) { Random_Gamma_Small(1e-39f, true, x); }, "Shape Parameter Value Too Small"},
      {[](float& x) { Random_Gamma(1e-39f, true, x); }, "Shape Parameter Value Too Small"},
      {[](float& x) { Random_Beta(0.0f, 1.0f, true, x); }, "Impermissible Shape Parameter Value(s)"},
      {[](float& x) { Random_T(0, x); }, "Impermissible Degrees Of Freedom"},
      {[](float& x) { Random_Inv_Gauss(-1.0f, 1.0f, true, x); },
       "Impermissible Distribution Parameter Values"},
      {[](float& x) { Random_Inv_Gauss(1e19f, 1.0f, true, x); }, "The Ratio H:B Is Too Small"},
      {[](float& x) { random_von_Mises(10.0f, true, x); },
       "Error in argument k for random_von_Mises"},
      {[](float& x) { random_von_Mises(-0.1f, true, x); },
       "Error in argument k for random_von_Mises"},
  };
  for (const Case& c : cases) {
    // A value that none of the distributions would plausibly return, so any write to x shows.
    float x = -77.0f;
    c.call(x);
    EXPECT_TRUE(Random_Error.flag) << c.message;
    EXPECT_EQ(Random_Error.message, c.message);
    EXPECT_EQ(x, -77.0f) << c.message;
  }
  int k = -5;
  Random_Neg_Binomial(2.0f, 1.0f, k);
  EXPECT_EQ(Random_Error.message, "impermissible distribution parameter values");
  EXPECT_EQ(k, -5);
  Random_Neg_Binomial(200.0f, 0.5f, k);
  // Messages are matched exactly, including the leading blank and the capitals here.
  EXPECT_EQ(Random_Error.message, " P Is Too Large For This Value Of Sk");
  EXPECT_EQ(k, -5);
  std::vector<float> h{0.0f}, d{1.0f}, f(1), xs(1, -1.0f);
  int ier = -1;
  Random_MVNorm(0, h, d, f, true, xs, ier);
  EXPECT_EQ(Random_Error.message, "Size Of Vector Is Non Positive");

  // The next good call clears the state.
  float x = 0.0f;
  Random_Gamma(2.0f, true, x);
  EXPECT_FALSE(Random_Error.flag);
  EXPECT_GT(x, 0.0f);
}

TEST_F(RandomDeviatesTest, NormalDeviates) {
  expect_moments([] { return Random_Normal(); }, 0.0, 1.0, "Leva");
  expect_moments([] {
    float z = 0;
    Random_Normal_By_Method(2, z);
    return z;
  }, 0.0, 1.0, "Box-Muller");
  expect_moments([] {
    float z = 0;
    Random_Normal_By_Method(3, z);
    return z;
  }, 0.0, 1.0, "ratio of uniforms");
  float z = 42.0f;
  Random_Normal_By_Method(1, z);
  EXPECT_EQ(z, 42.0f);
}

TEST_F(RandomDeviatesTest, MultivariateNormal) {
  // Covariance ((4, 1.2), (1.2, 1)) packed by columns of its upper triangle.
  std::vector<float> h{1.0f, -2.0f}, d{4.0f, 1.2f, 1.0f}, f(3), x(2);
  int ier = -1;
  double s0 = 0, s1 = 0, s00 = 0, s01 = 0, s11 = 0;
  for (int i = 0; i < samples; ++i) {
    // The factor is formed on the first pass only; f must then stay untouched, because later calls
    // read it in place of refactoring d.
    Random_MVNorm(2, h, d, f, i == 0, x, ier);
    ASSERT_EQ(ier, 0);
    s0 += x[0];
    s1 += x[1];
    s00 += x[0] * x[0];
    s01 += x[0] * x[1];
    s11 += x[1] * x[1];
  }
  // Lower-triangular factor of the covariance: sqrt(4) = 2, then 1.2 / 2 = 0.6, then sqrt(1 - 0.6
  // * 0.6) = 0.8.
  EXPECT_FLOAT_EQ(f[0], 2.0f);
  EXPECT_FLOAT_EQ(f[1], 0.6f);
  EXPECT_FLOAT_EQ(f[2], 0.8f);
  double m0 = s0 / samples, m1 = s1 / samples;
  // Five standard errors: 5 * sqrt(4 / 40000) = 0.05 here and 5 * sqrt(1 / 40000) = 0.025 for the
  // second mean.
  EXPECT_NEAR(m0, 1.0, 0.05);
  EXPECT_NEAR(m1, -2.0, 0.025);
  EXPECT_NEAR(s00 / samples - m0 * m0, 4.0, 0.2);
  EXPECT_NEAR(s01 / samples - m0 * m1, 1.2, 0.08);
  EXPECT_NEAR(s11 / samples - m1 * m1, 1.0, 0.05);

  // Not positive definite: ier = 1 and x unwritten.
  std::vector<float> bad{-1.0f, 0.0f, 1.0f}, xb{5.0f, 5.0f};
  Random_MVNorm(2, h, bad, f, true, xb, ier);
  EXPECT_EQ(ier, 1);
  EXPECT_EQ(xb, (std::vector<float>{5.0f, 5.0f}));
  // The first diagonal element is acceptable here, so failure comes only at the second step, where
  // 1 - 2 * 2 = -3 has no real root.
  std::vector<float> singular{1.0f, 2.0f, 1.0f};
  Random_MVNorm(2, h, singular, f, true, xb, ier);
  EXPECT_EQ(ier, 1);
}

TEST_F(RandomDeviatesTest, GammaFamily) {
  // Shapes lie on both sides of 1 and on 1 itself, which Random_Gamma_Large and Random_Gamma_Small
  // both reject. With unit scale, mean and variance both equal the shape.
  for (float s : {0.3f, 0.5f, 1.0f, 2.0f, 7.5f}) {
    // Declared inside the loop so that every shape is prepared afresh; carrying false over would
    // draw with the previous shape's constants.
    bool first = true;
    expect_moments([&] {
      float x = 0;
      Random_Gamma(s, first, x);
      first = false;
      return x;
    }, s, s, "gamma " + std::to_string(s));
  }
  bool first = true;
  expect_moments([&] {
    float x = 0;
    Random_Gamma_Large(3.0f, first, x);
    first = false;
    return x;
  }, 3.0, 3.0, "gamma large");
  first = true;
  expect_moments([&] {
    float x = 0;
    Random_Gamma_Small(0.7f, first, x);
    first = false;
    return x;
  }, 0.7, 0.7, "gamma small");
  for (int ndf : {1, 2, 5}) {
    first = true;
    expect_moments([&] {
      float x = 0;
      Random_Chisq(ndf, first, x);
      first = false;
      return x;
    }, ndf, 2.0 * ndf, "chi-squared " + std::to_string(ndf));
  }
  expect_moments([] { return Random_Exponential(); }, 1.0, 1.0, "exponential");
  // Weibull of shape 2: mean Gamma(1.5), variance 1 - Gamma(1.5)^2.
  double g15 = std::tgamma(1.5);
  expect_moments([] {
    float x = 0;
    Random_Weibull(2.0f, x);
    return x;
  }, g15, 1.0 - g15 * g15, "Weibull");
}

TEST_F(RandomDeviatesTest, BetaStudentAndCauchy) {
  struct Shape {
    float a, b;
  };
  // Covers both parameters below 1, both above 1, and one on each side. For (2, 5) the mean is 2/7
  // and the variance 10 / (49 * 8), about 0.0255.
  for (Shape s : {Shape{0.5f, 0.5f}, Shape{2.0f, 5.0f}, Shape{5.0f, 2.0f}, Shape{0.3f, 3.0f},
                  Shape{4.0f, 0.8f}}) {
    double a = s.a, b = s.b;
    bool first = true;
    expect_moments([&] {
      float x = -1;
      Random_Beta(s.a, s.b, first, x);
      first = false;
      // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot be used
      // in a lambda that returns one.
      EXPECT_TRUE(x >= 0.0f && x <= 1.0f);
      return x;
    }, a / (a + b), a * b / ((a + b) * (a + b) * (a + b + 1.0)),
       "beta " + std::to_string(a) + " " + std::to_string(b));
  }
  // The variance m / (m - 2) exists only above two degrees of freedom; 1 and 2 are therefore
  // checked by counting below.
  for (int m : {3, 5, 30}) {
    expect_moments([m] {
      float x = 0;
      Random_T(m, x);
      return x;
    }, 0.0, m / (m - 2.0), "Student " + std::to_string(m));
  }
  // One degree of freedom and the Cauchy generator: half the mass in (-1, 1),
  // and 1/sqrt(2) in (-3, 3) (the tails are kept); two degrees of freedom:
  // 1/sqrt(3) in (-1, 1) and 4/sqrt(18) in (-4, 4).
  int t1_1 = 0, t1_3 = 0, t2_1 = 0, t2_4 = 0, c_1 = 0, c_3 = 0;
  for (int i = 0; i < samples; ++i) {
    float x = 0;
    Random_T(1, x);
    t1_1 += std::fabs(x) < 1.0f;
    t1_3 += std::fabs(x) < 3.0f;
    Random_T(2, x);
    t2_1 += std::fabs(x) < 1.0f;
    t2_4 += std::fabs(x) < 4.0f;
    float c = Random_Cauchy();
    c_1 += std::fabs(c) < 1.0f;
    c_3 += std::fabs(c) < 3.0f;
  }
  const double n = samples;
  // Five standard errors of a proportion: 5 * sqrt(0.5 * 0.5 / 40000) = 0.0125.
  EXPECT_NEAR(t1_1 / n, 0.5, 0.0125);
  EXPECT_NEAR(t1_3 / n, 2.0 * std::atan(3.0) / pi, 0.01);
  EXPECT_NEAR(t2_1 / n, 1.0 / std::sqrt(3.0), 0.0125);
  EXPECT_NEAR(t2_4 / n, 4.0 / std::sqrt(18.0), 0.01);
  EXPECT_NEAR(c_1 / n, 0.5, 0.0125);
  EXPECT_NEAR(c_3 / n, 2.0 * std::atan(3.0) / pi, 0.01);
}

TEST_F(RandomDeviatesTest, InverseGaussianAndVonMisesAgainstReferenceMoments) {
  // The macro must expand to a string literal, because it is joined to the file name at compile
  // time.
  std::ifstream in(QUORVANE_TESTDATA "/random_moments.tsv");
  ASSERT_TRUE(in) << "missing random_moments.tsv";
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string kind;
    float p1, p2;
    double mean, variance;
    // Every row needs all five fields: a von Mises row ignores p2 but must still hold a number
    // there, or the moments after it are misread.
    fields >> kind >> p1 >> p2 >> mean >> variance;
    bool first = true;
    if (kind == "inv_gauss") {
      expect_moments([&] {
        float x = 0;
        Random_Inv_Gauss(p1, p2, first, x);
        first = false;
        EXPECT_GT(x, 0.0f);
        return x;
      }, mean, variance, line);
    } else {
      expect_moments([&] {
        float x = 0;
        random_von_Mises(p1, first, x);
        first = false;
        // The float nearest to pi is slightly larger than pi in double, so the bounds need a small
        // margin. The reference moments of these rows are those of cos x, not of the angle.
        EXPECT_TRUE(x > -pi - 1e-6 && x <= pi + 1e-6) << x;
        return std::cos(x);
      }, mean, variance, line);
    }
    ++rows;
  }
  // Catches a truncated data file; adding or removing a row means changing this number.
  EXPECT_EQ(rows, 6);
}

TEST_F(RandomDeviatesTest, VonMisesIntegral) {
  float r = 0;
  // With k = 0 the integrand is 1, so the result is the length of the interval.
  Von_Mises_Integral(0.0f, static_cast<float>(pi), r, 0.0);
  EXPECT_NEAR(r, pi, 1e-6);
  // Integral of exp(k cos t) over (0, pi) = pi I0(k); I0(1) = 1.2660658777520082.
  // The six-point rule is good to a few parts in a million here.
  Von_Mises_Integral(0.0f, static_cast<float>(pi), r, 1.0);
  EXPECT_NEAR(r, pi * 1.2660658777520082, 2e-5);
}

TEST_F(RandomDeviatesTest, Poisson) {
  int count = 99;
  Random_Poisson(0.0f, count);
  EXPECT_EQ(count, 0);
  Random_Poisson(-2.7f, count);
  // A mean that is not positive gives no draw but the mean cut toward zero: -2.7 becomes -2.
  EXPECT_EQ(count, -2);
  for (float m : {3.0f, 29.9f, 30.0f, 100.0f, 600.0f}) {
    expect_moments([m] {
      int c = 0;
      Random_Poisson(m, c);
      EXPECT_GE(c, 0);
      return c;
    }, m, m, "Poisson " + std::to_string(m));
  }
  expect_moments([] {
    int c = 0;
    Random_Poisson_Product(4.0f, c);
    return c;
  }, 4.0, 4.0, "product");
  for (int method : {2, 3})
    for (int kind : {0, 1}) {
      expect_moments([=] {
        int c = 0;
        Random_Poisson_Normal_Approx(200.0f, method, kind, c);
        return c;
      }, 200.0, 200.0, "normal approximation");
    }
  Random_Poisson_Normal_Approx(200.0f, 2, 2, count);
  // count still held -2 from above, so the 0 shows that an unknown kind writes the output.
  EXPECT_EQ(count, 0);
  // A mean beyond the 4-byte range gives the largest count, not overflow.
  Random_Poisson(1e12f, count);
  EXPECT_EQ(count, 2147483647);
}

TEST_F(RandomDeviatesTest, Binomial) {
  struct Case {
    int n;
    float p;
  };
  for (Case c : {Case{20, 0.3f}, Case{100, 0.9f}, Case{1000, 0.4f}, Case{500, 0.93f},
                 Case{5, 0.5f}}) {
    // For n = 20 and p = 0.3 the mean is 6 and the variance 4.2.
    double mean = c.n * double(c.p), var = mean * (1.0 - c.p);
    bool first = true;
    expect_moments([&] {
      int k = -1;
      Random_Binomial_BTPE(c.n, c.p, first, k);
      first = false;
      EXPECT_TRUE(k >= 0 && k <= c.n);
      return k;
    }, mean, var, "BTPE " + std::to_string(c.n));
    // Back to true, because Random_Binomial_Mode has not yet been prepared for this n and p.
    first = true;
    expect_moments([&] {
      int k = -1;
      Random_Binomial_Mode(c.n, c.p, first, k);
      first = false;
      EXPECT_TRUE(k >= 0 && k <= c.n);
      return k;
    }, mean, var, "mode " + std::to_string(c.n));
  }
  float prob = 0.0f;
  Binomial_Probability(4, 0.5f, 2, prob);
  // Six of the 16 equally likely outcomes have two successes: 6 / 16 = 0.375.
  EXPECT_NEAR(prob, 0.375f, 1e-6f);
  double total = 0.0;
  for (int r = 0; r <= 30; ++r) {
    Binomial_Probability(30, 0.2f, r, prob);
    total += prob;
  }
  EXPECT_NEAR(total, 1.0, 1e-5);
  // At p = 0 or 1 the formula meets zero to the power zero or the logarithm of zero; the certain
  // outcome must still give 1 and an impossible one exactly 0.
  Binomial_Probability(10, 0.0f, 0, prob);
  EXPECT_FLOAT_EQ(prob, 1.0f);
  Binomial_Probability(10, 1.0f, 10, prob);
  EXPECT_FLOAT_EQ(prob, 1.0f);
  Binomial_Probability(10, 1.0f, 3, prob);
  EXPECT_EQ(prob, 0.0f);
}

TEST_F(RandomDeviatesTest, NegativeBinomial) {
  struct Case {
    float sk, p;
  };
  for (Case c : {Case{2.5f, 0.4f}, Case{3.5f, 0.8f}, Case{1.0f, 0.1f}}) {
    // For sk = 2.5 and p = 0.4 the mean is 1 / 0.6 = 1.667 and the variance 1.667 / 0.6 = 2.778.
    double mean = c.sk * c.p / (1.0 - c.p), var = mean / (1.0 - c.p);
    expect_moments([&] {
      int k = -1;
      Random_Neg_Binomial(c.sk, c.p, k);
      EXPECT_FALSE(Random_Error.flag);
      return k;
    }, mean, var, "negative binomial " + std::to_string(c.sk));
  }
}

TEST_F(RandomDeviatesTest, RandomOrderIsAPermutation) {
  std::vector<int> one{-1};
  Random_Order(one, 1);
  EXPECT_EQ(one, std::vector<int>{0});
  std::vector<int> order(50);
  std::vector<int> first_place(50, 0);
  for (int trial = 0; trial < 5000; ++trial) {
    Random_Order(order, 50);
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    // After sorting, position i holding i means that each of 0 to 49 occurs exactly once.
    for (int i = 0; i < 50; ++i) ASSERT_EQ(sorted[i], i);
    // The expected count is 5000 / 50 = 100 with a standard deviation near 9.9, so the limits
    // below lie about five and six deviations away.
    ++first_place[order[0]];
  }
  // Every position comes first about 100 times out of 5000.
  for (int c : first_place) EXPECT_TRUE(c > 50 && c < 160) << c;
}

TEST(LnGamma, SpecialValues) {
  double r = -1;
  Ln_Gamma(1.0, r);
  EXPECT_NEAR(r, 0.0, 1e-14);
  Ln_Gamma(2.0, r);
  EXPECT_NEAR(r, 0.0, 1e-14);
  Ln_Gamma(0.0, r);
  EXPECT_EQ(r, 0.0);
  Ln_Gamma(-3.0, r);
  EXPECT_EQ(r, 0.0);
  Ln_Gamma(0.5, r);
  // Gamma(1/2) is sqrt(pi), whose logarithm is about 0.5724.
  EXPECT_NEAR(r, std::log(std::sqrt(pi)), 1e-14);
  // On (-1, 0) sin(pi x) is negative: the logarithm of the modulus.
  Ln_Gamma(-0.5, r);
  // Gamma(-1/2) is -2 sqrt(pi), so the expected value is about 1.2655.
  EXPECT_NEAR(r, std::log(2.0 * std::sqrt(pi)), 1e-14);
}

TEST(LnGamma, AgreesWithReferenceValues) {
  std::ifstream in(QUORVANE_TESTDATA "/ln_gamma.tsv");
  ASSERT_TRUE(in) << "missing ln_gamma.tsv";
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    double x, expected, r = 0;
    fields >> x >> expected;
    Ln_Gamma(x, r);
    // The tolerance is absolute for values up to 1 in size and relative above: an expected 1000
    // allows 1e-9.
    EXPECT_NEAR(r, expected, 1e-12 * std::max(1.0, std::fabs(expected))) << x;
    ++rows;
  }
  // Keeps a file of only comments or blank lines from passing; the row count itself is free.
  EXPECT_GT(rows, 0);
}

}  // namespace
}  // namespace orbelin::math
