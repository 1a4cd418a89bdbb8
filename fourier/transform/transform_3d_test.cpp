#include "fourier/transform/transform_3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "fourier/transform/reference_test.h"

namespace fourier::transform {
namespace {

using testing::Complex_Input;
using testing::Read_Reference;

const std::vector<testing::Case>& Reference() {
  static const std::vector<testing::Case> cases =
      Read_Reference(std::string(QUORVANE_TESTDATA) + "/transform_reference.txt");
  return cases;
}

// Every 3-D case of the fixture against numpy: fftn / N for direction -1,
// N ifftn for +1, with the first index fastest (the shapes that are not cubes
// fail under any other order).  Errors are measured against the root mean
// square of the whole output.
TEST(Transform3D, MatchesNumpyOnEveryShapeAndDirection) {
  int checked = 0;
  for (const testing::Case& c : Reference()) {
    if (c.kind != "grid3") continue;
    const int n1 = std::stoi(c.head[0]), n2 = std::stoi(c.head[1]), n3 = std::stoi(c.head[2]);
    const int direction = std::stoi(c.head[3]);
    const auto seed = static_cast<std::uint64_t>(std::stoul(c.head[4]));
    SCOPED_TRACE(std::to_string(n1) + "x" + std::to_string(n2) + "x" + std::to_string(n3) +
                 " direction " + std::to_string(direction));
    std::vector<Complex> x = Complex_Input(static_cast<std::size_t>(n1) * n2 * n3, seed);
    int status = -1;
    Transform_3D_Pow2(Packed_Grid(x, n1, n2, n3), direction, status);
    ASSERT_EQ(status, 0);
    double sum2 = 0.0, worst = 0.0;
    for (const testing::Sample& s : c.samples) {
      const std::size_t p = static_cast<std::size_t>(s.index[0]) +
                            static_cast<std::size_t>(n1) *
                                (static_cast<std::size_t>(s.index[1]) + static_cast<std::size_t>(n2) * s.index[2]);
      const double e = std::abs(std::complex<double>(x[p]) - s.value) / c.rms;
      sum2 += e * e;
      worst = std::max(worst, e);
    }
    EXPECT_LT(std::sqrt(sum2 / static_cast<double>(c.samples.size())), 1e-6);
    EXPECT_LT(worst, 4e-6);
    ++checked;
  }
  EXPECT_GT(checked, 0) << "no 3-D case in the fixture";
}

TEST(Transform3D, RefusesExtentsOutsideThePowersOfTwoFrom8) {
  struct Bad {
    std::array<int, 3> n;
    int direction;
  };
  const Bad bad[] = {{{4, 8, 8}, -1},  {{12, 16, 16}, 1}, {{8, 8, 1 << 21}, -1}, {{0, 8, 8}, 1},
                     {{-8, 8, 8}, -1}, {{8, 8, 2}, 0},    {{8, 8, 8}, 2},        {{8, 8, 8}, -2}};
  for (const Bad& b : bad) {
    // The view never reaches its data when it is refused.
    std::vector<Complex> x = Complex_Input(512, 3);
    const std::vector<Complex> before = x;
    Grid3_View g{x.data(), b.n, {1, 8, 64}};
    int status = -1;
    Transform_3D_Pow2(g, b.direction, status);
    EXPECT_EQ(status, 1) << b.n[0] << " " << b.n[1] << " " << b.n[2] << " direction " << b.direction;
    EXPECT_EQ(x, before);
  }
}

TEST(Transform3D, DirectionZeroLeavesTheGridBitForBit) {
  std::vector<Complex> x = Complex_Input(8 * 16 * 32, 5);
  const std::vector<Complex> before = x;
  int status = -1;
  Transform_3D_Pow2(Packed_Grid(x, 8, 16, 32), 0, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(std::memcmp(x.data(), before.data(), x.size() * sizeof(Complex)), 0);
}

TEST(Transform3D, DeltaAndConstantGrids) {
  const int n1 = 16, n2 = 8, n3 = 32;
  const std::size_t total = static_cast<std::size_t>(n1) * n2 * n3;
  int status = -1;
  // A 1 at the origin, direction -1: 1/N everywhere, no imaginary part.
  std::vector<Complex> delta(total);
  delta[0] = 1.0f;
  Transform_3D_Pow2(Packed_Grid(delta, n1, n2, n3), -1, status);
  ASSERT_EQ(status, 0);
  for (const Complex& v : delta) {
    ASSERT_FLOAT_EQ(v.real(), 1.0f / static_cast<float>(total));
    ASSERT_EQ(v.imag(), 0.0f);
  }
  // 1 everywhere, direction +1: N at the origin, 0 elsewhere.
  std::vector<Complex> ones(total, Complex(1.0f, 0.0f));
  Transform_3D_Pow2(Packed_Grid(ones, n1, n2, n3), 1, status);
  EXPECT_NEAR(ones[0].real(), static_cast<double>(total), 1e-3);
  for (std::size_t p = 1; p < total; ++p) ASSERT_LT(std::abs(ones[p]), 1e-3f) << p;
}

TEST(Transform3D, RoundTripsInBothOrders) {
  const int n1 = 32, n2 = 8, n3 = 64;
  const std::vector<Complex> x0 = Complex_Input(static_cast<std::size_t>(n1) * n2 * n3, 7);
  for (int first : {1, -1}) {
    std::vector<Complex> x = x0;
    int s1 = -1, s2 = -1;
    Transform_3D_Pow2(Packed_Grid(x, n1, n2, n3), first, s1);
    Transform_3D_Pow2(Packed_Grid(x, n1, n2, n3), -first, s2);
    ASSERT_EQ(s1, 0);
    ASSERT_EQ(s2, 0);
    float worst = 0.0f;
    for (std::size_t p = 0; p < x.size(); ++p) worst = std::max(worst, std::abs(x[p] - x0[p]));
    EXPECT_LT(worst, 5e-6f) << "first direction " << first;
  }
}

// A view whose strides run the other way round (third index fastest) inside
// a larger array: the same result as the packed transform, the elements
// outside the view untouched.
TEST(Transform3D, StridedViewsGiveThePackedResult) {
  const int n1 = 8, n2 = 16, n3 = 32;
  const std::size_t total = static_cast<std::size_t>(n1) * n2 * n3;
  std::vector<Complex> packed = Complex_Input(total, 9);
  // Element (j1, j2, j3) of the view at 1 + 2 (j3 + n3 (j2 + n2 j1)).
  std::vector<Complex> storage(2 * total + 1, Complex(7.0f, -7.0f));
  Grid3_View view{storage.data() + 1, {n1, n2, n3}, {2L * n2 * n3, 2L * n3, 2}};
  auto at = [&](int j1, int j2, int j3) -> Complex& {
    return view.data[j1 * view.stride[0] + j2 * view.stride[1] + j3 * view.stride[2]];
  };
  for (int j3 = 0; j3 < n3; ++j3)
    for (int j2 = 0; j2 < n2; ++j2)
      for (int j1 = 0; j1 < n1; ++j1) at(j1, j2, j3) = packed[static_cast<std::size_t>(j1 + n1 * (j2 + n2 * j3))];
  int s1 = -1, s2 = -1;
  Transform_3D_Pow2(Packed_Grid(packed, n1, n2, n3), -1, s1);
  Transform_3D_Pow2(view, -1, s2);
  ASSERT_EQ(s1, 0);
  ASSERT_EQ(s2, 0);
  for (int j3 = 0; j3 < n3; ++j3)
    for (int j2 = 0; j2 < n2; ++j2)
      for (int j1 = 0; j1 < n1; ++j1)
        ASSERT_EQ(at(j1, j2, j3), packed[static_cast<std::size_t>(j1 + n1 * (j2 + n2 * j3))]);
  EXPECT_EQ(storage[0], Complex(7.0f, -7.0f));
  for (std::size_t p = 2; p < storage.size(); p += 2) ASSERT_EQ(storage[p], Complex(7.0f, -7.0f)) << p;
}

}  // namespace
}  // namespace fourier::transform
