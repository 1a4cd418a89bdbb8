// The low-pass filter of a real profile: a padded real Fourier transform, a
// parabolic window on the coefficients and the inverse transform, in place.
// The transforms are the library's radix-2 real transforms
// (orbelin/math/real_fft.h): single-precision data, double-precision
// twiddle factors.
#include "engine/refine/fourier_filter.h"

#include <algorithm>
#include <cmath>

#include "engine/run/boxes.h"
#include "orbelin/math/real_fft.h"

namespace engine::refine {

namespace {

// The packed real transform of the first N values (orbelin::math::Real_FFT;
// one value is its own mean, with no Nyquist term) and its inverse, which
// gives back N/2 times the values.
void forward_real(std::span<float> y, std::size_t N) {
  if (N < 2) {
    y[1] = 0.0f;
    return;
  }
  orbelin::math::Real_FFT(y, static_cast<int>(N), 1);
}

void inverse_real(std::span<float> y, std::size_t N) {
  if (N < 2) {
    y[0] *= 0.5f;
    return;
  }
  orbelin::math::Real_FFT(y, static_cast<int>(N), -1);
}

}  // namespace

int Fourier_Filter_Length(int n, float pts) {
  const int want = static_cast<int>(static_cast<float>(n) + 2.0f * pts);
  int e = 2;
  while (e < want) e *= 2;
  return e;
}

void Fourier_Filter(run::Run_Context& rc, std::span<float> y, int n, float pts, int capacity) {
  const int e = Fourier_Filter_Length(n, pts);
  // The array itself bounds the capacity, whatever the caller states.
  if (e > capacity || static_cast<std::size_t>(e) > y.size()) {
    run::Stop_Warning_Box(rc, "=> Too many points for Fourier filtering!", 1);
    return;
  }
  const auto E = static_cast<std::size_t>(e);
  std::fill(y.begin() + std::clamp<std::ptrdiff_t>(n, 0, e), y.begin() + e, 0.0f);
  const std::size_t N = E / 2;
  forward_real(y, N);

  const double D = static_cast<double>(e) / 2.0;
  const double cnst = std::pow(static_cast<double>(pts) / static_cast<double>(e), 2);
  y[0] = static_cast<float>(y[0] / D);
  double previous = 1.0;
  for (std::size_t k = 1; k < E / 2; ++k) {
    if (std::abs(previous) > 1e-8) {
      const double kk = static_cast<double>(k);
      const double f = std::max(0.0, (1.0 - kk * kk * cnst) / D);
      y[2 * k] = static_cast<float>(y[2 * k] * f);
      y[2 * k + 1] = static_cast<float>(y[2 * k + 1] * f);
      previous = f;
    } else {
      y[2 * k] = 0.0f;
      y[2 * k + 1] = 0.0f;
    }
  }
  const double p = pts;
  y[1] = static_cast<float>(y[1] * std::max(0.0, (1.0 - 0.25 * p * p) / D));

  inverse_real(y, N);
}

}  // namespace engine::refine
