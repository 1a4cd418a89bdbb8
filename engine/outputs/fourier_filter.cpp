// The low-pass filter of a real profile: a padded real Fourier transform, a
// parabolic window on the coefficients and the inverse transform, in place.
// The real transforms of length N are made from one complex transform of
// N/2 points and the split of a real sequence into its even and odd halves.
#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "engine/outputs/outputs.h"
#include "engine/run/boxes.h"
#include "fourier/transform/split_radix.h"

namespace engine::outputs {

namespace {

using fourier::transform::Complex;
using fourier::transform::Split_Radix_Transform;

// The transform of the packed layout: X_k = sum x_t exp(+2 pi i k t / N),
// stored as y[0] = X_0, y[1] = X_N/2, y[2k], y[2k+1] = Re, Im X_k.
void forward_real(std::span<float> y, std::size_t N, std::vector<Complex>& z) {
  if (N < 2) {
    y[1] = 0.0f;  // one value: its mean alone, no Nyquist term
    return;
  }
  const std::size_t M = N / 2;
  z.resize(M);
  for (std::size_t j = 0; j < M; ++j) z[j] = Complex(y[2 * j], y[2 * j + 1]);
  if (M > 1) Split_Radix_Transform(std::span<Complex>(z));
  const double theta = 2.0 * std::numbers::pi / static_cast<double>(N);
  y[0] = z[0].real() + z[0].imag();
  y[1] = z[0].real() - z[0].imag();
  for (std::size_t k = 1; k < M; ++k) {
    // Even and odd halves of the spectrum with exp(-i...): E + w^k O, then
    // conjugated for the +i convention of the stored layout.
    const std::complex<double> a(z[k]), b = std::conj(std::complex<double>(z[M - k]));
    const std::complex<double> e = 0.5 * (a + b), o = std::complex<double>(0.0, -0.5) * (a - b);
    const std::complex<double> w = std::polar(1.0, -theta * static_cast<double>(k));
    const std::complex<double> x = e + w * o;
    y[2 * k] = static_cast<float>(x.real());
    y[2 * k + 1] = static_cast<float>(-x.imag());
  }
}

// The inverse of the packed layout: y_t = (F_0 + (-1)^t F_N/2) / 2 +
// sum_k (Re F_k cos + Im F_k sin)(2 pi k t / N), k = 1 .. N/2 - 1.
void inverse_real(std::span<float> y, std::size_t N, std::vector<Complex>& z) {
  if (N < 2) {
    y[0] *= 0.5f;
    return;
  }
  const std::size_t M = N / 2;
  z.resize(M);
  const double theta = 2.0 * std::numbers::pi / static_cast<double>(N);
  // G_k = conj F_k is the spectrum in the exp(-i...) convention; the half
  // sequence z_j = x_2j + i x_2j+1 of the unscaled inverse has the spectrum
  // Z_k = (G_k + conj G_M-k) + i (G_k - conj G_M-k) w^k, w = exp(+i theta).
  auto G = [&](std::size_t k) -> std::complex<double> {
    if (k == 0) return {y[0], 0.0};
    if (k == M) return {y[1], 0.0};
    return {y[2 * k], -static_cast<double>(y[2 * k + 1])};
  };
  // The unscaled inverse is twice the result wanted and the complex inverse
  // below divides by M: the factor M / 2 restores both.
  const double scale = 0.5 * static_cast<double>(M);
  for (std::size_t k = 0; k < M; ++k) {
    const std::complex<double> g = G(k), h = std::conj(G(M - k));
    const std::complex<double> w = std::polar(1.0, theta * static_cast<double>(k));
    const std::complex<double> Z = (g + h) + std::complex<double>(0.0, 1.0) * (g - h) * w;
    z[k] = Complex(static_cast<float>(Z.real() * scale), static_cast<float>(Z.imag() * scale));
  }
  if (M > 1) Split_Radix_Transform(std::span<Complex>(z), "INV");
  for (std::size_t j = 0; j < M; ++j) {
    y[2 * j] = z[j].real();
    y[2 * j + 1] = z[j].imag();
  }
}

}  // namespace

int Fourier_Filter_Length(int n, float pts) {
  const int want = static_cast<int>(static_cast<float>(n) + 2.0f * pts);
  int e = 2;
  while (e < want) e *= 2;
  return e;
}

void Fourier_Filter(Run_Context& rc, std::span<float> y, int n, float pts, int capacity) {
  const int e = Fourier_Filter_Length(n, pts);
  // The array itself bounds the capacity, whatever the caller states.
  if (e > capacity || static_cast<std::size_t>(e) > y.size()) {
    run::Stop_Warning_Box(rc, "=> Too many points for Fourier filtering!", 1);
    return;
  }
  const auto E = static_cast<std::size_t>(e);
  std::fill(y.begin() + std::clamp<std::ptrdiff_t>(n, 0, e), y.begin() + e, 0.0f);
  const std::size_t N = E / 2;
  std::vector<Complex> work;
  forward_real(y, N, work);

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

  inverse_real(y, N, work);
}

}  // namespace engine::outputs
