#include "fourier/transform/mixed_radix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "fourier/transform/reference_test.h"

namespace fourier::transform {
namespace {

using testing::Complex_Input;

TEST(MixedRadix, FactorOrder) {
  struct Case {
    int n;
    std::vector<int> factors;
  };
  const Case cases[] = {{720, {4, 3, 5, 3, 4}}, {64, {4, 4, 4}}, {210, {2, 3, 5, 7}}, {7, {7}},
                        {1009, {1009}},         {8, {2, 2, 2}},  {1, {}},            {4, {4}},
                        {48, {4, 3, 4}},        {18, {3, 2, 3}}};
  for (const Case& c : cases) EXPECT_EQ(Mixed_Radix_Factors(c.n), c.factors) << c.n;
}

// Extents 7, 210, 720, 64 and 1009 (a prime), a two-dimensional array over
// its second dimension only, three dimensions at once and a list in another
// order, against fftn(x, axes) / sqrt(P) (inverse: ifftn sqrt(P)).
TEST(MixedRadix, MatchesNumpyOverTheListedDimensions) {
  const auto cases = testing::Read_Reference(std::string(QUORVANE_TESTDATA) + "/transform_reference.txt");
  int checked = 0;
  for (const testing::Case& c : cases) {
    if (c.kind != "mixed") continue;
    std::vector<int> shape, dims;
    std::size_t w = 0;
    for (; c.head[w] != "|"; ++w) shape.push_back(std::stoi(c.head[w]));
    for (++w; c.head[w] != "|"; ++w) dims.push_back(std::stoi(c.head[w]));
    const bool inverse = c.head[w + 1] == "1";
    const auto seed = static_cast<std::uint64_t>(std::stoul(c.head[w + 2]));
    std::ostringstream name;
    for (int n : shape) name << n << ' ';
    SCOPED_TRACE("shape " + name.str() + (inverse ? "inverse" : "forward"));
    std::size_t total = 1;
    for (int n : shape) total *= static_cast<std::size_t>(n);
    const std::vector<Complex> x = Complex_Input(total, seed);
    Transform_Status = -1;
    const std::vector<Complex> y = Mixed_Radix_Transform_Of(x, shape, dims, inverse);
    EXPECT_EQ(Transform_Status, 0);
    ASSERT_EQ(y.size(), c.values.size());
    double rms = 0.0, worst = 0.0;
    for (const auto& v : c.values) rms += std::norm(v);
    rms = std::sqrt(rms / static_cast<double>(y.size()));
    for (std::size_t i = 0; i < y.size(); ++i)
      worst = std::max(worst, std::abs(std::complex<double>(y[i]) - c.values[i]) / rms);
    EXPECT_LT(worst, 2e-5);
    // And back.
    std::vector<Complex> z = y;
    int status = -1;
    Mixed_Radix_Transform(z, shape, dims, !inverse, &status);
    EXPECT_EQ(status, 0);
    float back = 0.0f;
    for (std::size_t i = 0; i < z.size(); ++i) back = std::max(back, std::abs(z[i] - x[i]));
    EXPECT_LT(back, 2e-5f);
    ++checked;
  }
  EXPECT_EQ(checked, 9);
}

TEST(MixedRadix, ExtentOneAndLongListsAndBadShapes) {
  // An extent of 1 in a listed dimension only scales by 1/sqrt(1).
  std::vector<Complex> x = Complex_Input(5, 8);
  const std::vector<Complex> x0 = x;
  const std::vector<int> shape{1, 5};
  int status = -1;
  Mixed_Radix_Transform(x, shape, std::vector<int>{1}, false, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(x, x0);
  // A list longer than the number of dimensions: the extra entries are ignored.
  std::vector<Complex> a = x0, b = x0;
  Mixed_Radix_Transform(a, shape, std::vector<int>{2, 1, 2, 2}, false, &status);
  Mixed_Radix_Transform(b, shape, std::vector<int>{2, 1}, false, &status);
  EXPECT_EQ(a, b);
  // A shape that does not describe the array, a dimension that is not one of
  // its dimensions, eight dimensions: refused, nothing changed.
  std::vector<Complex> c = x0;
  Mixed_Radix_Transform(c, std::vector<int>{2, 3}, {}, false, &status);
  EXPECT_EQ(status, 1);
  Mixed_Radix_Transform(c, shape, std::vector<int>{3}, false, &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(c, x0);
  const std::vector<Complex> eight = Mixed_Radix_Transform_Of(x0, std::vector<int>{1, 1, 1, 1, 1, 1, 1, 5});
  EXPECT_EQ(Transform_Status, 1);
  EXPECT_EQ(eight, x0);
}

}  // namespace
}  // namespace fourier::transform
