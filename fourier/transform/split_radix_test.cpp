/*
 * Checks the split-radix transform against stored reference values and against itself. The
 * reference test rebuilds each input from its seed, compares sampled outputs and undoes the
 * forward transforms; the others use small cases worked by hand, the option text, refused lengths
 * and a strided line. Where two calls run the same arithmetic on the same values, the results are
 * compared exactly, without a tolerance.
 */
#include "fourier/transform/split_radix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fourier/transform/reference_test.h"

namespace fourier::transform {
namespace {

using testing::Complex_Input;

// Every length 2 .. 2^20 in both directions against numpy's fft and ifft,
// and each forward transform undone by the inverse.
TEST(SplitRadix, MatchesNumpyAndRoundTripsForEveryLength) {
  const auto cases = testing::Read_Reference(std::string(QUORVANE_TESTDATA) + "/transform_reference.txt");
  int checked = 0;
  for (const testing::Case& c : cases) {
    if (c.kind != "line") continue;
    const std::size_t n = std::stoul(c.head[0]);
    const bool inverse = c.head[1] == "INV";
    const auto seed = static_cast<std::uint64_t>(std::stoul(c.head[2]));
    SCOPED_TRACE("n = " + std::to_string(n) + (inverse ? " INV" : " forward"));
    const std::vector<Complex> x0 = Complex_Input(n, seed);
    std::vector<Complex> x = x0;
    // Starts at a value the transform does not write, so a call that left the status alone would
    // fail the check.
    int status = -1;
    Split_Radix_Transform(x, inverse ? "INV" : "", &status);
    ASSERT_EQ(status, 0);
    double worst = 0.0;
    for (const testing::Sample& s : c.samples)
      worst = std::max(worst, std::abs(std::complex<double>(x[static_cast<std::size_t>(s.index[0])]) - s.value) / c.rms);
    // Errors are taken relative to the block's rms, and the limit grows with the number of stages:
    // 3e-6 for n = 2, 2.1e-5 for n = 1024.
    EXPECT_LT(worst, 2e-6 * std::log2(static_cast<double>(n)) + 1e-6);
    ++checked;
    if (inverse) continue;
    // x still holds the forward result here, so this call should bring back x0.
    Split_Radix_Transform(x, "INV", &status);
    float back = 0.0f;
    for (std::size_t i = 0; i < n; ++i) back = std::max(back, std::abs(x[i] - x0[i]));
    EXPECT_LT(back, 2e-6f * static_cast<float>(std::log2(static_cast<double>(n))));
  }
  // Twenty lengths in two directions. Without this count an unreadable reference file would give
  // no cases and the test would pass.
  EXPECT_EQ(checked, 40);
}

TEST(SplitRadix, LengthTwoAndUnitImpulse) {
  // Length 2 runs just the length-2 butterfly: the sum is 4 - i and the difference 2 + 3i, both
  // exact in single precision. The inverse gives half of each.
  std::vector<Complex> two{{3.0f, 1.0f}, {1.0f, -2.0f}};
  Split_Radix_Transform(two);
  EXPECT_EQ(two[0], Complex(4.0f, -1.0f));
  EXPECT_EQ(two[1], Complex(2.0f, 3.0f));
  std::vector<Complex> back{{3.0f, 1.0f}, {1.0f, -2.0f}};
  Split_Radix_Transform(back, "INV");
  EXPECT_EQ(back[0], Complex(2.0f, -0.5f));
  EXPECT_EQ(back[1], Complex(1.0f, 1.5f));

  // An impulse at position 0 has the constant spectrum 1; the inverse scales it to 1/64
  // throughout.
  std::vector<Complex> impulse(64);
  impulse[0] = 1.0f;
  const std::vector<Complex> forward = Split_Radix_Transform_Of(impulse);
  const std::vector<Complex> inverse = Split_Radix_Transform_Of(impulse, "INV");
  for (std::size_t k = 0; k < 64; ++k) {
    EXPECT_NEAR(forward[k].real(), 1.0f, 1e-6f);
    EXPECT_NEAR(forward[k].imag(), 0.0f, 1e-6f);
    EXPECT_NEAR(inverse[k].real(), 1.0f / 64.0f, 1e-7f);
  }
  EXPECT_EQ(impulse[0], Complex(1.0f, 0.0f));  // the argument is unchanged
}

// Only "INV", with or without trailing blanks, selects the inverse.
TEST(SplitRadix, OptionText) {
  const std::vector<Complex> x = Complex_Input(16, 3);
  const std::vector<Complex> forward = Split_Radix_Transform_Of(x);
  const std::vector<Complex> inverse = Split_Radix_Transform_Of(x, "INV");
  // The comparisons below would prove nothing if both directions gave the same values.
  EXPECT_NE(forward, inverse);
  EXPECT_EQ(Split_Radix_Transform_Of(x, "INV   "), inverse);
  for (const char* option : {"inv", "Inv", "INVERSE", " INV", ""})
    EXPECT_EQ(Split_Radix_Transform_Of(x, option), forward) << '"' << option << '"';
}

TEST(SplitRadix, RefusedLengthsLeaveTheValues) {
  // One length below the range, two that are not powers of two, and a power of two just above the
  // range.
  for (std::size_t n : {std::size_t{1}, std::size_t{3}, std::size_t{6}, std::size_t{1} << 21}) {
    std::vector<Complex> x = Complex_Input(n, 4);
    const std::vector<Complex> before = x;
    int status = -1;
    Split_Radix_Transform(x, "", &status);
    EXPECT_EQ(status, 1) << n;
    EXPECT_EQ(x, before) << n;
  }
  EXPECT_TRUE(Split_Radix_Transform_Of({}).empty());
}

// A strided view transforms its own elements only.
TEST(SplitRadix, StridedLine) {
  std::vector<Complex> packed = Complex_Input(32, 6);
  // Room for 32 elements three apart; the filler 5 + 5i would show a write between them.
  std::vector<Complex> storage(96, Complex(5.0f, 5.0f));
  for (std::size_t i = 0; i < 32; ++i) storage[3 * i] = packed[i];
  int status = -1;
  Split_Radix_Transform(Line_View{storage.data(), 32, 3}, "", &status);
  // Transformed only after its values were copied into storage, so both calls start from the same
  // input.
  Split_Radix_Transform(packed);
  ASSERT_EQ(status, 0);
  for (std::size_t i = 0; i < 32; ++i) {
    EXPECT_EQ(storage[3 * i], packed[i]);
    EXPECT_EQ(storage[3 * i + 1], Complex(5.0f, 5.0f));
  }
}

}  // namespace
}  // namespace fourier::transform
