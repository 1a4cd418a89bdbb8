/*
 * Transforms power-of-two lines of complex values, forward or inverse. The public functions check
 * the length and read the option, then Run copies the values into separate real and imaginary
 * scratch arrays, has Split_Radix_Work transform them there and writes them back. That work goes
 * from long blocks to short ones with L-shaped butterflies, finishes with length-2 butterflies,
 * and then puts the outputs in natural order by bit reversal.
 */
#include "fourier/transform/split_radix.h"

#include <cmath>
#include <utility>

namespace fourier::transform {

namespace {

bool Inverse_Option(std::string_view option) {
  while (!option.empty() && option.back() == ' ') option.remove_suffix(1);
  return option == "INV";
}

// log2 n for n = 2^k with 1 <= k <= 20; 0 for any other length.
int Length_Exponent(std::size_t n) {
  for (int k = 1; k <= 20; ++k)
    if (n == (std::size_t{1} << k)) return k;
  return 0;
}

// The transform of the separate real and imaginary parts; indices 1 .. n as
// in the published algorithm (entry 0 unused).
void Split_Radix_Work(std::vector<float>& xr, std::vector<float>& xi, std::size_t n, int m,
                      bool inverse) {
  // Conjugating before and after the forward transform yields the inverse, so the butterflies need
  // only one sign.
  if (inverse)
    for (std::size_t i = 1; i <= n; ++i) xi[i] = -xi[i];
  // L-shaped butterflies.
  for (int stage = 1; stage <= m - 1; ++stage) {
    const std::size_t L = n >> (stage - 1), Q = L / 4;
    const float e = 6.2831855f / static_cast<float>(L);
    float a = 0.0f;
    for (std::size_t j = 1; j <= Q; ++j) {
      const float cc1 = std::cos(a), ss1 = std::sin(a);
      const float a3 = 3.0f * a;
      const float cc3 = std::cos(a3), ss3 = std::sin(a3);
      // Set for the next j: pass j works with the angle (j - 1) e, formed as a product so that
      // rounding does not build up.
      a = static_cast<float>(j) * e;
      // Blocks of length L are unevenly spread, because each butterfly leaves one half and two
      // quarters. For n = 16, L = 4, j = 1, id = 8 gives i0 = 1 and 9, then is = 13 with id = 32
      // gives 13, and the next is, 61, ends the walk.
      std::size_t is = j, id = 2 * L;
      do {
        for (std::size_t i0 = is; i0 + 1 <= n; i0 += id) {
          const std::size_t i1 = i0 + Q, i2 = i1 + Q, i3 = i2 + Q;
          float r1 = xr[i0] - xr[i2];
          xr[i0] = xr[i0] + xr[i2];
          float r2 = xr[i1] - xr[i3];
          xr[i1] = xr[i1] + xr[i3];
          float s1 = xi[i0] - xi[i2];
          xi[i0] = xi[i0] + xi[i2];
          float s2 = xi[i1] - xi[i3];
          xi[i1] = xi[i1] + xi[i3];
          // With x0 .. x3 the old values at i0 .. i3, i2 receives ((x0 - x2) - i (x1 - x3)) exp(-i
          // a) and i3 receives ((x0 - x2) + i (x1 - x3)) exp(-3 i a). s2 is reused, so s3 and r1
          // must be formed before it changes.
          const float s3 = r1 - s2;
          r1 = r1 + s2;
          s2 = r2 - s1;
          r2 = r2 + s1;
          xr[i2] = r1 * cc1 - s2 * ss1;
          xi[i2] = -s2 * cc1 - r1 * ss1;
          xr[i3] = s3 * cc3 + r2 * ss3;
          xi[i3] = r2 * cc3 - s3 * ss3;
        }
        is = 2 * id - L + j;
        id = 4 * id;
      } while (is < n);
    }
  }
  // Length-2 butterflies.
  std::size_t is = 1, id = 4;
  // For n = 16 the pairs start at 1, 5, 9, 13 and then 7; those at 3, 11 and 15 are already single
  // outputs.
  do {
    for (std::size_t i0 = is; i0 <= n; i0 += id) {
      const std::size_t i1 = i0 + 1;
      const float r = xr[i0], s = xi[i0];
      xr[i0] = r + xr[i1];
      xr[i1] = r - xr[i1];
      xi[i0] = s + xi[i1];
      xi[i1] = s - xi[i1];
    }
    is = 2 * id - 1;
    id = 4 * id;
  } while (is < n);
  // Bit reversal by the counter method.
  std::size_t j = 1;
  // j - 1 is i - 1 with its bits reversed, and the test i < j swaps each pair once. The loop must
  // stop at n - 1: at i = n the carry loop would bring k to 0 and never end.
  for (std::size_t i = 1; i <= n - 1; ++i) {
    if (i < j) {
      std::swap(xr[i], xr[j]);
      std::swap(xi[i], xi[j]);
    }
    std::size_t k = n / 2;
    while (k < j) {
      j -= k;
      k /= 2;
    }
    j += k;
  }
  if (inverse) {
    const float fn = static_cast<float>(n);
    for (std::size_t i = 1; i <= n; ++i) {
      xr[i] = xr[i] / fn;
      // The negative divisor undoes the conjugation together with the scaling.
      xi[i] = xi[i] / -fn;
    }
  }
}

// The transform of `n` values read through `in` and written through `out`.
template <class In, class Out>
void Run(std::size_t n, int m, bool inverse, In in, Out out) {
  // Every value is read before the first is written, so `in` and `out` may refer to the same
  // storage.
  std::vector<float> xr(n + 1), xi(n + 1);
  for (std::size_t i = 0; i < n; ++i) {
    const Complex v = in(i);
    xr[i + 1] = v.real();
    xi[i + 1] = v.imag();
  }
  Split_Radix_Work(xr, xi, n, m, inverse);
  for (std::size_t i = 0; i < n; ++i) out(i, Complex(xr[i + 1], xi[i + 1]));
}

}  // namespace

void Split_Radix_Transform(const Line_View& line, std::string_view option, int* status) {
  const int m = Length_Exponent(line.n);
  if (status) *status = m == 0 ? 1 : 0;
  if (m == 0) return;
  auto at = [&](std::size_t i) -> Complex& { return line.data[static_cast<std::ptrdiff_t>(i) * line.stride]; };
  Run(line.n, m, Inverse_Option(option), [&](std::size_t i) { return at(i); },
      [&](std::size_t i, Complex v) { at(i) = v; });
}

void Split_Radix_Transform(std::span<Complex> values, std::string_view option, int* status) {
  Split_Radix_Transform(Line_View{values.data(), values.size(), 1}, option, status);
}

std::vector<Complex> Split_Radix_Transform_Of(std::span<const Complex> values, std::string_view option) {
  std::vector<Complex> result(values.begin(), values.end());
  const int m = Length_Exponent(values.size());
  if (m == 0) return result;
  Run(values.size(), m, Inverse_Option(option), [&](std::size_t i) { return values[i]; },
      [&](std::size_t i, Complex v) { result[i] = v; });
  return result;
}

}  // namespace fourier::transform
