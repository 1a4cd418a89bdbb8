/*
 * Convolves two sampled profiles by multiplying their spectra and scales the outcome to unit area.
 * Both public functions settle a power-of-two grid and leave the work to Convolved, which samples,
 * transforms, multiplies, transforms back and averages neighbours. One takes the grid from its
 * caller; the other builds it about zero and resamples when the requested count is not the grid
 * size.
 */
#include "fourier/transform/profile_convolution.h"

#include "fourier/transform/split_radix.h"

namespace fourier::transform {

namespace {

// Convolved passes no status to the transform, which leaves a refused length untouched, so the
// length has to be checked beforehand.
bool Valid_Length(int n) {
  for (int k = 1; k <= 20; ++k)
    if (n == (1 << k)) return true;
  return false;
}

// The averaged inverse transform of F G on an N-point grid of abscissae
// x_first + m step: G(m) = g(x_m), F((m + N/2) mod N) = f(x_m).  Q(0) = P(0),
// Q(k) = (P(k-1) + P(k)) / 2, divided by step sum Re Q.
std::vector<Complex> Convolved(const Profile_Function& f, std::span<const float> fp,
                               const Profile_Function& g, std::span<const float> gp, int n,
                               float x_first, float step) {
  const std::size_t N = static_cast<std::size_t>(n), half = N / 2;
  std::vector<Complex> F(N), G(N), P(N);
  for (std::size_t m = 0; m < N; ++m) {
    const float x = x_first + static_cast<float>(m) * step;
    F[(m + half) % N] = Complex(f(x, fp), 0.0f);
    G[m] = Complex(g(x, gp), 0.0f);
  }
  Split_Radix_Transform(F);
  Split_Radix_Transform(G);
  for (std::size_t k = 0; k < N; ++k)
    P[k] = {F[k].real() * G[k].real() - F[k].imag() * G[k].imag(),
            F[k].real() * G[k].imag() + F[k].imag() * G[k].real()};
  Split_Radix_Transform(P, "INV");
  std::vector<Complex> Q(N);
  // There is no left neighbour here: P is cyclic, and P[N-1] belongs to the far end of the range.
  Q[0] = P[0];
  // P[k] sums products whose abscissae add up to 2 x_first + (k + N/2) step. On a grid symmetric
  // about zero that is x_k + step/2, and P[k-1] lies at x_k - step/2, so their mean belongs to
  // x_k.
  for (std::size_t k = 1; k < N; ++k) Q[k] = (P[k - 1] + P[k]) / 2.0f;
  float area = 0.0f;
  for (const Complex& q : Q) area += q.real();
  // The sums in P lack the factor step of the convolution integral; dividing by the area absorbs
  // it.
  area *= step;
  for (Complex& q : Q) q /= area;
  return Q;
}

}  // namespace

std::vector<float> Profile_Convolution(const Profile_Function& f, std::span<const float> f_parameters,
                                       const Profile_Function& g, std::span<const float> g_parameters,
                                       const Sampling_Interval& interval) {
  const int n = interval.n;
  // The max turns a negative n into an empty result instead of a huge unsigned size.
  std::vector<float> r(static_cast<std::size_t>(std::max(n, 0)), 0.0f);
  if (!Valid_Length(n)) return r;
  const float step = (interval.x_last - interval.x_first) / static_cast<float>(n - 1);
  const std::vector<Complex> q = Convolved(f, f_parameters, g, g_parameters, n, interval.x_first, step);
  for (std::size_t k = 0; k < r.size(); ++k) r[k] = q[k].real();
  return r;
}

std::vector<float> Profile_Convolution_Centred(const Profile_Function& f,
                                               std::span<const float> f_parameters,
                                               const Profile_Function& g,
                                               std::span<const float> g_parameters, float extent, int n) {
  if (n < 1) return {};
  // n = 100 gives N = 128 and n = 1 gives N = 2; beyond 2^20 points N stays at 2^20.
  int N = 2;
  while (N < n && N < (1 << 20)) N *= 2;
  const float w = f_parameters.empty() ? 0.0f : f_parameters[0];
  const float b = w * extent, x_first = -b;
  const float step = 2.0f * b / static_cast<float>(N - 1);
  const std::vector<Complex> q = Convolved(f, f_parameters, g, g_parameters, N, x_first, step);
  std::vector<float> result(static_cast<std::size_t>(n), 0.0f);
  if (n == N) {
    for (std::size_t k = 0; k < result.size(); ++k) result[k] = q[k].real();
    return result;
  }
  // Linear resampling onto n points over the same range.
  const std::size_t last = static_cast<std::size_t>(N - 1);
  // The loop below ends at n - 2, so the end point is set here. For n = 1 it is the only value,
  // and returning at once avoids dividing by n - 1 = 0.
  result[static_cast<std::size_t>(n - 1)] = q[last].real();
  if (n == 1) return result;
  const float step_n = 2.0f * b / static_cast<float>(n - 1);
  std::size_t U = 0;
  for (int k = 0; k + 1 < n; ++k) {
    const float x = x_first + static_cast<float>(k) * step_n;
    for (std::size_t u = U; u <= last - 1; ++u)
      if (x_first + static_cast<float>(u) * step >= x) {
        U = u;
        break;
      }
    const float xu = x_first + static_cast<float>(U) * step;
    result[static_cast<std::size_t>(k)] = q[U].real() + (x - xu) * (q[U + 1].real() - q[U].real()) / step;
  }
  return result;
}

}  // namespace fourier::transform
