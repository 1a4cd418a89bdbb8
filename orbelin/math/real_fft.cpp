/*
 * Transforms the data in place: the complex routine reorders its pairs and then merges ever longer
 * transforms, and the real routine runs it on n/2 pairs, before its own split step going forward
 * and after it going back.
 */
#include "orbelin/math/real_fft.h"

#include <cmath>
#include <cstddef>
#include <numbers>
#include <utility>

namespace orbelin::math {

void Complex_FFT(std::span<float> data, int nn, int isign) {
  // Elements 1-based as in the published form: d(k) is data[k - 1].
  auto d = [&](int k) -> float& { return data[static_cast<std::size_t>(k - 1)]; };
  const int n = 2 * nn;
  // j is the bit-reversed partner of i: for nn = 4, i = 1, 3, 5, 7 meets j = 1, 5, 3, 7. Swapping
  // only when j > i keeps a pair from being swapped back.
  int j = 1;
  for (int i = 1; i < n; i += 2) {
    if (j > i) {
      std::swap(d(j), d(i));
      std::swap(d(j + 1), d(i + 1));
    }
    int m = n / 2;
    while (m >= 2 && j > m) {
      j -= m;
      m /= 2;
    }
    j += m;
  }
  int mmax = 2;
  while (n > mmax) {
    const int step = 2 * mmax;
    const double theta = 2.0 * std::numbers::pi / (isign * mmax);
    // wpr is cos(theta) - 1, written with the half angle so that small angles lose no digits.
    const double wpr = -2.0 * std::pow(std::sin(0.5 * theta), 2), wpi = std::sin(theta);
    double wr = 1.0, wi = 0.0;
    for (int m = 1; m < mmax; m += 2) {
      for (int i = m; i <= n; i += step) {
        const int k = i + mmax;
        const auto tempr = static_cast<float>(wr * d(k) - wi * d(k + 1));
        const auto tempi = static_cast<float>(wr * d(k + 1) + wi * d(k));
        d(k) = d(i) - tempr;
        d(k + 1) = d(i + 1) - tempi;
        d(i) += tempr;
        d(i + 1) += tempi;
      }
      // The update of wi needs the old wr.
      const double wtemp = wr;
      wr = wr * wpr - wi * wpi + wr;
      wi = wi * wpr + wtemp * wpi + wi;
    }
    mmax = step;
  }
}

void Real_FFT(std::span<float> data, int n, int isign) {
  auto d = [&](int k) -> float& { return data[static_cast<std::size_t>(k - 1)]; };
  double theta = std::numbers::pi / (n / 2);
  const float c1 = 0.5f;
  float c2;
  if (isign == 1) {
    c2 = -0.5f;
    Complex_FFT(data, n / 2, 1);
  } else {
    c2 = 0.5f;
    theta = -theta;
  }
  const double wpr = -2.0 * std::pow(std::sin(0.5 * theta), 2), wpi = std::sin(theta);
  double wr = 1.0 + wpr, wi = wpi;
  // Bins k = i - 1 and n/2 - k are rewritten together, as each needs both old values: for n = 16,
  // i = 2 pairs d(3), d(4) with d(15), d(16). Bin n/4 is left alone, since its twiddle factor i
  // makes the split return it unchanged.
  for (int i = 2; i <= n / 4; ++i) {
    const int i1 = 2 * i - 1, i2 = i1 + 1, i3 = n + 3 - i2, i4 = i3 + 1;
    const float h1r = c1 * (d(i1) + d(i3)), h1i = c1 * (d(i2) - d(i4));
    const float h2r = -c2 * (d(i2) + d(i4)), h2i = c2 * (d(i1) - d(i3));
    d(i1) = static_cast<float>(h1r + wr * h2r - wi * h2i);
    d(i2) = static_cast<float>(h1i + wr * h2i + wi * h2r);
    d(i3) = static_cast<float>(h1r - wr * h2r + wi * h2i);
    d(i4) = static_cast<float>(-h1i + wr * h2i + wi * h2r);
    const double wtemp = wr;
    wr = wr * wpr - wi * wpi + wr;
    wi = wi * wpr + wtemp * wpi + wi;
  }
  // X_0 and X_n/2 are both real, so they share the first pair.
  const float h1r = d(1);
  if (isign == 1) {
    d(1) = h1r + d(2);
    d(2) = h1r - d(2);
  } else {
    d(1) = c1 * (h1r + d(2));
    d(2) = c1 * (h1r - d(2));
    Complex_FFT(data, n / 2, -1);
  }
}

}  // namespace orbelin::math
