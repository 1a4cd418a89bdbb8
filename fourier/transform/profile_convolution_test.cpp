#include "fourier/transform/profile_convolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace fourier::transform {
namespace {

// Unit-area profiles: Gaussian of standard deviation p[0], Lorentzian of full
// width p[0].
float Gaussian(float x, std::span<const float> p) {
  const double s = p[0];
  return static_cast<float>(std::exp(-0.5 * x * x / (s * s)) / (s * std::sqrt(2.0 * std::numbers::pi)));
}
float Lorentzian(float x, std::span<const float> p) {
  const double h = 0.5 * p[0];
  return static_cast<float>(h / std::numbers::pi / (static_cast<double>(x) * x + h * h));
}

double Area(const std::vector<float>& r, double step) {
  double s = 0.0;
  for (float v : r) s += v;
  return s * step;
}

// Gaussians convolve into the Gaussian of the summed variances, Lorentzians
// into the Lorentzian of the summed widths; the result is centred in the
// interval and has unit area.
TEST(ProfileConvolution, GaussiansAndLorentzians) {
  struct Case {
    const char* name;
    Profile_Function f;
    float a, b, combined;
    Sampling_Interval grid;
    double tolerance;  // relative to the peak
  };
  const float sa = 0.10f, sb = 0.15f;
  const Case cases[] = {
      {"Gaussian", Gaussian, sa, sb, std::sqrt(sa * sa + sb * sb), {512, -1.5f, 1.5f}, 2e-3},
      {"Lorentzian", Lorentzian, 0.2f, 0.3f, 0.5f, {4096, -40.0f, 40.0f}, 2e-2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float pa[] = {c.a}, pb[] = {c.b}, pc[] = {c.combined};
    const std::vector<float> r = Profile_Convolution(c.f, pa, c.f, pb, c.grid);
    ASSERT_EQ(r.size(), static_cast<std::size_t>(c.grid.n));
    const double step = (c.grid.x_last - c.grid.x_first) / (c.grid.n - 1.0);
    EXPECT_NEAR(Area(r, step), 1.0, 1e-5);
    const double peak = c.f(0.0f, pc);
    std::size_t top = 0;
    for (std::size_t k = 0; k < r.size(); ++k) {
      const float x = c.grid.x_first + static_cast<float>(k * step);
      if (std::fabs(x) < 1.0f) {
        ASSERT_NEAR(r[k], c.f(x, pc), c.tolerance * peak) << "x = " << x;
      }
      if (r[k] > r[top]) top = k;
    }
    // The maximum sits on one of the two points around the middle.
    EXPECT_GE(top, r.size() / 2 - 1);
    EXPECT_LE(top, r.size() / 2);
  }
}

TEST(ProfileConvolution, CentredGridAndItsResampling) {
  const float pa[] = {0.1f}, pb[] = {0.2f};
  const float extent = 8.0f;  // half-width 0.8
  const std::vector<float> r128 = Profile_Convolution_Centred(Gaussian, pa, Gaussian, pb, extent, 128);
  const std::vector<float> r100 = Profile_Convolution_Centred(Gaussian, pa, Gaussian, pb, extent, 100);
  ASSERT_EQ(r128.size(), 128u);
  ASSERT_EQ(r100.size(), 100u);
  // A power of two is the averaged, normalised inverse transform itself: the
  // same as the form with the interval given.
  const std::vector<float> direct =
      Profile_Convolution(Gaussian, pa, Gaussian, pb, Sampling_Interval{128, -0.8f, 0.8f});
  for (std::size_t k = 0; k < 128; ++k) EXPECT_FLOAT_EQ(r128[k], direct[k]);
  EXPECT_NEAR(Area(r128, 1.6 / 127.0), 1.0, 1e-5);
  // 100 points resampled from the 128-point grid: the same ends, the same
  // curve between them.
  EXPECT_FLOAT_EQ(r100.front(), r128.front());
  EXPECT_FLOAT_EQ(r100.back(), r128.back());
  const float combined[] = {std::sqrt(0.05f)};
  for (std::size_t k = 0; k < 100; ++k) {
    const float x = -0.8f + static_cast<float>(k) * 1.6f / 99.0f;
    EXPECT_NEAR(r100[k], Gaussian(x, combined), 0.02f * Gaussian(0.0f, combined)) << k;
  }
  EXPECT_TRUE(Profile_Convolution_Centred(Gaussian, pa, Gaussian, pb, extent, 0).empty());
}

}  // namespace
}  // namespace fourier::transform
