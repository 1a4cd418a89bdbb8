/*
 * Compares the packed forward transform with a direct double-precision sum, then transforms back
 * and expects the input times n/2.
 */
#include "orbelin/math/real_fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace orbelin::math {
namespace {

TEST(RealFFT, IsThePackedDiscreteTransformAndItsInverse) {
  const int n = 16;
  std::vector<float> y(n);
  for (int j = 0; j < n; ++j) y[static_cast<std::size_t>(j)] = std::sin(0.7f * static_cast<float>(j)) + 0.1f * static_cast<float>(j);
  // The transform overwrites its input, so y is kept for both comparisons.
  std::vector<float> w = y;
  Real_FFT(w, n, 1);
  // Bins above n/2 are conjugates of these for real input, so they are not stored.
  for (int k = 0; k <= n / 2; ++k) {
    std::complex<double> f = 0;
    for (int j = 0; j < n; ++j)
      f += static_cast<double>(y[static_cast<std::size_t>(j)]) * std::polar(1.0, 2 * std::numbers::pi * j * k / n);
    if (k == 0) {
      EXPECT_NEAR(w[0], f.real(), 1e-4);
    } else if (k == n / 2) {
      EXPECT_NEAR(w[1], f.real(), 1e-4);
    } else {
      EXPECT_NEAR(w[static_cast<std::size_t>(2 * k)], f.real(), 1e-4) << k;
      EXPECT_NEAR(w[static_cast<std::size_t>(2 * k + 1)], f.imag(), 1e-4) << k;
    }
  }
  Real_FFT(w, n, -1);
  // With n = 16 each value returns 8 times as large.
  for (int j = 0; j < n; ++j) EXPECT_NEAR(w[static_cast<std::size_t>(j)], n / 2 * y[static_cast<std::size_t>(j)], 1e-4);
}

}  // namespace
}  // namespace orbelin::math
