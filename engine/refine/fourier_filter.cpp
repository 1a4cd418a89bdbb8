// The low-pass filter of a real profile: a padded real Fourier transform, a
// parabolic window on the coefficients and the inverse transform, in place.
// The real transforms of length N are made from one complex transform of
// N/2 points and the split of a real sequence into its even and odd halves;
// the transforms work in double precision on the single-precision data.
#include "engine/refine/fourier_filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/run/boxes.h"

namespace engine::refine {

namespace {

struct Cx {
  double re = 0.0, im = 0.0;
};

// The complex transform of n = 2^m points in place, sum x_j exp(sign 2 pi i
// j k / n), unscaled: bit-reversal ordering, then butterflies whose twiddle
// factors come from one table made by the recurrence
// w <- w + w (cos t - 1) + i w sin t in double precision.
void complex_transform(std::vector<Cx>& a, double sign, std::vector<Cx>& table) {
  const std::size_t n = a.size();
  if (n < 2) return;
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  table.resize(n / 2);
  const double t = sign * 2.0 * std::numbers::pi / static_cast<double>(n);
  const double wpr = std::cos(t) - 1.0, wpi = std::sin(t);
  double wr = 1.0, wi = 0.0;
  for (std::size_t k = 0; k < n / 2; ++k) {
    table[k] = {wr, wi};
    const double r = wr;
    wr += r * wpr - wi * wpi;
    wi += wi * wpr + r * wpi;
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const std::size_t half = len / 2, stride = n / len;
    for (std::size_t i = 0; i < n; i += len) {
      Cx* lo = &a[i];
      Cx* hi = &a[i + half];
      for (std::size_t j = 0; j < half; ++j) {
        const Cx w = table[j * stride];
        const double xr = hi[j].re * w.re - hi[j].im * w.im;
        const double xi = hi[j].re * w.im + hi[j].im * w.re;
        hi[j] = {lo[j].re - xr, lo[j].im - xi};
        lo[j] = {lo[j].re + xr, lo[j].im + xi};
      }
    }
  }
}

// The transform of the packed layout: X_k = sum x_t exp(+2 pi i k t / N),
// stored as y[0] = X_0, y[1] = X_N/2, y[2k], y[2k+1] = Re, Im X_k.  The real
// sequence is transformed as the complex one z_j = x_2j + i x_2j+1 of N/2
// points, then split into its even and odd halves.
void forward_real(std::span<float> y, std::size_t N, std::vector<Cx>& z, std::vector<Cx>& table) {
  if (N < 2) {
    y[1] = 0.0f;  // one value: its mean alone, no Nyquist term
    return;
  }
  const std::size_t M = N / 2;
  z.resize(M);
  for (std::size_t j = 0; j < M; ++j) z[j] = {y[2 * j], y[2 * j + 1]};
  complex_transform(z, -1.0, table);
  y[0] = static_cast<float>(z[0].re + z[0].im);
  y[1] = static_cast<float>(z[0].re - z[0].im);
  // w = exp(-i pi k / M), by the recurrence of the transform.
  const double t = -std::numbers::pi / static_cast<double>(M);
  const double wpr = std::cos(t) - 1.0, wpi = std::sin(t);
  double wr = 1.0 + wpr, wi = wpi;
  for (std::size_t k = 1; k < M; ++k) {
    // E = (Z_k + conj Z_M-k) / 2, O = -i (Z_k - conj Z_M-k) / 2, X = E + w O,
    // conjugated for the +i convention of the stored layout.
    const Cx a = z[k], b = {z[M - k].re, -z[M - k].im};
    const double er = 0.5 * (a.re + b.re), ei = 0.5 * (a.im + b.im);
    const double or_ = 0.5 * (a.im - b.im), oi = -0.5 * (a.re - b.re);
    y[2 * k] = static_cast<float>(er + wr * or_ - wi * oi);
    y[2 * k + 1] = static_cast<float>(-(ei + wr * oi + wi * or_));
    const double r = wr;
    wr += r * wpr - wi * wpi;
    wi += wi * wpr + r * wpi;
  }
}

// The inverse of the packed layout: y_t = (F_0 + (-1)^t F_N/2) / 2 +
// sum_k (Re F_k cos + Im F_k sin)(2 pi k t / N), k = 1 .. N/2 - 1.
void inverse_real(std::span<float> y, std::size_t N, std::vector<Cx>& z, std::vector<Cx>& table) {
  if (N < 2) {
    y[0] *= 0.5f;
    return;
  }
  const std::size_t M = N / 2;
  z.resize(M);
  // G_k = conj F_k is the spectrum in the exp(-i...) convention; the half
  // sequence z_j = x_2j + i x_2j+1 of the unscaled inverse has the spectrum
  // Z_k = (G_k + conj G_M-k) + i (G_k - conj G_M-k) w^k, w = exp(+i pi / M).
  // The unscaled inverse is twice the result wanted: the factor 1/2.
  auto G = [&](std::size_t k) -> Cx {
    if (k == 0) return {y[0], 0.0};
    if (k == M) return {y[1], 0.0};
    return {y[2 * k], -static_cast<double>(y[2 * k + 1])};
  };
  const double t = std::numbers::pi / static_cast<double>(M);
  const double wpr = std::cos(t) - 1.0, wpi = std::sin(t);
  double wr = 1.0, wi = 0.0;
  for (std::size_t k = 0; k < M; ++k) {
    const Cx g = G(k), h0 = G(M - k);
    const Cx h = {h0.re, -h0.im};
    const double sr = g.re + h.re, si = g.im + h.im;
    const double dr = g.re - h.re, di = g.im - h.im;
    // i (d w) = i ((dr wr - di wi) + i (dr wi + di wr))
    const double pr = dr * wr - di * wi, pi = dr * wi + di * wr;
    z[k] = {0.5 * (sr - pi), 0.5 * (si + pr)};
    const double r = wr;
    wr += r * wpr - wi * wpi;
    wi += wi * wpr + r * wpi;
  }
  complex_transform(z, +1.0, table);
  for (std::size_t j = 0; j < M; ++j) {
    y[2 * j] = static_cast<float>(z[j].re);
    y[2 * j + 1] = static_cast<float>(z[j].im);
  }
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
  std::vector<Cx> work, table;
  forward_real(y, N, work, table);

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

  inverse_real(y, N, work, table);
}

}  // namespace engine::refine
