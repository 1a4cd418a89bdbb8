/*
 * Computes discrete Fourier transforms of complex arrays, in place, along chosen dimensions, with
 * the first index running fastest in memory. Mixed_Radix_Transform checks the shape, scales once,
 * then runs Mixed_Radix_Pass for each listed dimension; the pass copies every line out, sends it
 * through Line_Transform and writes it back. Mixed_Radix_Transform_Of does the same on a copy and
 * reports through the shared Transform_Status.
 */
#include "fourier/transform/mixed_radix.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace fourier::transform {

namespace {

// a b in single precision without the library's special handling of
// infinities (the product of two finite values as the formula gives it).
Complex Times(Complex a, Complex b) {
  return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// One line of n values (natural order in and out) transformed through the
// factors by self-sorting stages: a stage of factor p on subproblems of
// size m (L of them) combines the values m/p apart within each subproblem
// and sends combination k2 of subproblem g, rotated by w_m^(j k2), to
// subproblem g + L k2 of size m/p.  When the last stage has run every
// subproblem holds one value, that of frequency g.
class Line_Transform {
 public:
  // The angles are computed in double and narrowed once, so each root carries its own rounding
  // only and no error builds up along the table.
  Line_Transform(int n, bool inverse) : n_(static_cast<std::size_t>(n)), factors_(Mixed_Radix_Factors(n)) {
    const double sign = inverse ? 1.0 : -1.0;
    roots_.resize(n_);
    for (std::size_t t = 0; t < n_; ++t) {
      const double angle = sign * 2.0 * std::numbers::pi * static_cast<double>(t) / static_cast<double>(n_);
      roots_[t] = Complex(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
    }
    scratch_.resize(n_);
  }

  void operator()(std::vector<Complex>& a) {
    std::vector<Complex>* in = &a;
    std::vector<Complex>* out = &scratch_;
    // L * m equals n_ before each stage: m shrinks by the factor that L grows by.
    std::size_t m = n_, L = 1;
    for (int p : factors_) {
      const std::size_t P = static_cast<std::size_t>(p), mm = m / P, block = n_ / P;
      values_.resize(P);
      for (std::size_t g = 0; g < L; ++g)
        for (std::size_t j = 0; j < mm; ++j) {
          for (std::size_t q = 0; q < P; ++q) values_[q] = (*in)[j + mm * q + m * g];
          for (std::size_t k = 0; k < P; ++k) {
            Complex sum = values_[0];
            // block is n / P, so this root is w_P^(q k). Reducing q k modulo P keeps the index
            // below n: with n = 12, P = 3 and q = k = 2, 4 % 3 = 1 gives index 4.
            for (std::size_t q = 1; q < P; ++q) sum += Times(values_[q], roots_[block * ((q * k) % P)]);
            (*out)[j + mm * g + block * k] = Times(sum, roots_[(L * j * k) % n_]);
          }
        }
      std::swap(in, out);
      m = mm;
      L *= P;
    }
    // After an odd number of stages the result lies in scratch_; swapping the vectors hands it
    // over without a copy, and scratch_ keeps n values for the next line.
    if (in != &a) a.swap(*in);
  }

 private:
  std::size_t n_;
  std::vector<int> factors_;
  std::vector<Complex> roots_;  // w_n^t, t = 0 .. n - 1
  std::vector<Complex> scratch_;
  std::vector<Complex> values_;
};

}  // namespace

// Paired factors are placed symmetrically around the unpaired ones, and their product is n. For
// 48, one 16 gives a pair of 4s and leaves 3: 4, 3, 4. For 72, the pairs 3 and 2 leave 2: 3, 2, 2,
// 2, 3.
std::vector<int> Mixed_Radix_Factors(int n) {
  std::vector<int> squares, middle;
  if (n < 2) return {};
  int rest = n;
  while (rest % 16 == 0) {
    squares.push_back(4);
    rest /= 16;
  }
  for (int j = 3; j * j <= rest; j += 2)
    while (rest % (j * j) == 0) {
      squares.push_back(j);
      rest /= j * j;
    }
  if (rest <= 4) {
    if (rest > 1) middle.push_back(rest);
  } else {
    if (rest % 4 == 0) {
      squares.push_back(2);
      rest /= 4;
    }
    // No square divides rest any more, so each prime occurs at most once and a single test per j
    // is enough.
    for (int j = 2; j <= rest; j = (j == 2 ? 3 : j + 2))
      if (rest % j == 0) {
        middle.push_back(j);
        rest /= j;
      }
  }
  std::vector<int> factors = squares;
  factors.insert(factors.end(), middle.begin(), middle.end());
  factors.insert(factors.end(), squares.rbegin(), squares.rend());
  return factors;
}

void Mixed_Radix_Pass(std::span<Complex> array, std::size_t ntotal, int n, std::size_t nspan,
                      bool inverse, int* status) {
  // A length below 2 needs no work, and status is left as the caller had it.
  if (n < 2) return;
  const std::size_t nn = static_cast<std::size_t>(n);
  if (nspan == 0 || nspan % nn != 0 || ntotal % nspan != 0 || array.size() < ntotal) {
    if (status) *status = 1;
    return;
  }
  if (status) *status = 0;
  // Neighbours on a line lie step apart. For a 4 by 3 array along dimension 2, nspan is 12 and
  // step is 4, so the first line takes elements 0, 4 and 8.
  const std::size_t step = nspan / nn;
  Line_Transform transform(n, inverse);
  std::vector<Complex> line(nn);
  for (std::size_t b = 0; b < ntotal; b += nspan)
    for (std::size_t a = 0; a < step; ++a) {
      for (std::size_t k = 0; k < nn; ++k) line[k] = array[b + a + step * k];
      transform(line);
      for (std::size_t k = 0; k < nn; ++k) array[b + a + step * k] = line[k];
    }
}

void Mixed_Radix_Transform(std::span<Complex> array, std::span<const int> shape,
                           std::span<const int> dims, bool inverse, int* status) {
  const std::size_t D = shape.size();
  std::size_t ntotal = D == 0 ? 0 : 1;
  for (int n : shape) ntotal *= n > 0 ? static_cast<std::size_t>(n) : 0;
  std::vector<int> list;
  if (dims.empty()) {
    // Dimensions are numbered from 1, and an empty dims means all of them.
    for (std::size_t d = 1; d <= D; ++d) list.push_back(static_cast<int>(d));
  } else {
    list.assign(dims.begin(), dims.begin() + static_cast<std::ptrdiff_t>(std::min(D, dims.size())));
  }
  bool valid = D > 0 && ntotal == array.size();
  for (int d : list) valid = valid && d >= 1 && static_cast<std::size_t>(d) <= D;
  if (!valid) {
    if (status) *status = 1;
    return;
  }
  if (status) *status = 0;
  float P = 1.0f;
  for (int d : list) P *= static_cast<float>(shape[static_cast<std::size_t>(d - 1)]);
  // The factor 1 / sqrt(P) is the same in both directions, so a forward and an inverse transform
  // over the same dimensions give back the input up to rounding. P counts the listed dimensions
  // only: both of a 4 by 4 array give 0.25.
  const float scale = std::sqrt(1.0f / P);
  for (Complex& v : array) v = {v.real() * scale, v.imag() * scale};
  for (int d : list) {
    std::size_t nspan = 1;
    // nspan is the product of the extents up to and including dimension d.
    for (int e = 0; e < d; ++e) nspan *= static_cast<std::size_t>(shape[static_cast<std::size_t>(e)]);
    const int n = shape[static_cast<std::size_t>(d - 1)];
    Mixed_Radix_Pass(array, ntotal, n, nspan, inverse, status);
    if (status && *status != 0) return;
  }
}

std::vector<Complex> Mixed_Radix_Transform_Of(std::span<const Complex> array, std::span<const int> shape,
                                              std::span<const int> dims, bool inverse) {
  std::vector<Complex> work(array.begin(), array.end());
  // With no dimension or more than 7 the copy is returned untransformed, so callers must look at
  // Transform_Status to tell it from a result.
  if (shape.empty() || shape.size() > 7) {
    Transform_Status = 1;
    return work;
  }
  Mixed_Radix_Transform(work, shape, dims, inverse, &Transform_Status);
  return work;
}

}  // namespace fourier::transform
