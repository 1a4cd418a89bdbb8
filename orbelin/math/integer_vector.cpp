/*
 * Integer and small-vector arithmetic for the maths library: factorials, divisors and coprimality,
 * searches, norms, metric products, matrix parts and planar angles. Most public routines for
 * searching, metrics, traces and angles are thin typed wrappers that pass their arguments to one
 * template in an unnamed namespace, so a change there reaches the integer and real forms together.
 * The coprimality routines share a table of primes built at compile time. Failures are reported
 * through return values, and the factorial also raises the shared Math_Error, which nothing here
 * clears.
 */
#include "orbelin/math/integer_vector.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "orbelin/math/tolerance.h"

namespace orbelin::math {

namespace {

// Trial division by the primes already found. A candidate with no divisor up to its square root is
// prime, so the inner loop stops once p[k] squared exceeds it.
constexpr std::array<int, 1000> first_primes() {
  std::array<int, 1000> p{};
  int count = 0;
  for (int candidate = 2; count < 1000; ++candidate) {
    bool prime = true;
    for (int k = 0; k < count && p[k] * p[k] <= candidate; ++k)
      if (candidate % p[k] == 0) {
        prime = false;
        break;
      }
    if (prime) p[count++] = candidate;
  }
  return p;
}

}  // namespace

constexpr std::array<int, 1000> Prime_Table = first_primes();
// Coprime_Vector repeats this last prime as a literal, and its table walk relies on it to stop
// inside the array, so the size and the literal must change together.
static_assert(Prime_Table[999] == 7919);

// The sign of n is ignored, and 0 and 1 give 1. The range test follows each 64-bit product, so the
// product itself cannot overflow: 12! = 479001600 is returned, while 13! = 6227020800 sets
// Math_Error and gives 0.
int Factorial_Int(int n) {
  std::int64_t m = std::llabs(static_cast<long long>(n));
  std::int64_t result = 1;
  for (std::int64_t i = 2; i <= m; ++i) {
    result *= i;
    if (result > std::numeric_limits<int>::max()) {
      Math_Error.set("Factorial_Int: the factorial of " + std::to_string(m) +
                     " exceeds the 4-byte integer range");
      return 0;
    }
  }
  return static_cast<int>(result);
}

// Euclid's algorithm: the pair (u, v) becomes (v, u mod v) until the remainder is 0. For 12 and 18
// it runs (18, 12), (12, 6), (6, 0) and returns 6.
int Gcd_Int(int a, int b) {
  int u = std::max(a, b), v = std::min(a, b);
  while (v != 0) {
    // The remainder is formed in 64 bits: INT_MIN % -1 overflows in 32.
    int r = static_cast<int>(static_cast<long long>(u) % v);
    u = v;
    v = r;
  }
  return u;
}

// Strips common and single factors together, multiplying each into the result once per pass. For 4
// and 6, two passes with 2 and one with 3 leave both at 1 and give 12.
int Lcm_Int(int a, int b) {
  int u = std::max(a, b), v = std::min(a, b);
  if (v < 2) return u;
  int result = 1;
  int limit = static_cast<int>(std::sqrt(static_cast<float>(u))) + 1;
  for (int i = 2; i <= limit; ++i) {
    while (u % i == 0 || v % i == 0) {
      result *= i;
      if (u % i == 0) u /= i;
      if (v % i == 0) v /= i;
    }
  }
  // What is left of each number is 1 or a single prime. An equal remainder counts once: 14 and 7
  // both end at 7 after the factor 2, giving 14 and not 98.
  if (u == v) {
    if (u > 1) result *= u;
  } else {
    result *= u;
    result *= v;
  }
  return result;
}

// True when no tried prime divides every element; an empty or all-zero vector gives false. The
// bound replaces the largest magnitude in choosing how far into the prime table to go. Zeros are
// divisible by every prime, so (0, 6) fails at 2.
bool Coprime_Vector(std::span<const int> v, std::optional<int> bound) {
  if (v.empty()) return false;
  int m = 0;
  for (int x : v) m = std::max(m, std::abs(x));
  int b = bound.value_or(m);
  if (m == 1) return true;
  if (m == 0) return false;
  int kmax = 1000;
  if (b <= 7919) {
    kmax = 1;
    while (Prime_Table[kmax - 1] < b) ++kmax;
  }
  for (int k = 0; k < kmax; ++k) {
    int p = Prime_Table[k];
    if (std::all_of(v.begin(), v.end(), [p](int x) { return x % p == 0; })) return false;
  }
  return true;
}

// Copies v to w, which must be at least as long, then divides out common primes, repeating each
// while it still divides all elements. (4, -6, 8) becomes (2, -3, 4) with factor 2. The factor
// pointer may be null.
void Reduce_Coprime_Vector(std::span<const int> v, std::span<int> w, int* factor) {
  std::copy(v.begin(), v.end(), w.begin());
  if (factor) *factor = 1;
  if (v.empty()) return;
  int m = 0;
  for (int x : v) m = std::max(m, std::abs(x));
  // Besides being a shortcut, this keeps an all-zero vector out of the division loop, which would
  // never end for it.
  if (m <= 1) return;
  auto above = std::upper_bound(Prime_Table.begin(), Prime_Table.end(), m);
  // A largest magnitude of 7919 or more leaves w a plain copy with factor 1. Past this test, above
  // points at a real element, so the inclusive loop below may read it.
  if (above == Prime_Table.end()) return;
  auto wv = w.first(v.size());
  int g = 1;
  for (auto it = Prime_Table.begin(); it <= above; ++it) {
    int p = *it;
    while (std::all_of(wv.begin(), wv.end(), [p](int x) { return x % p == 0; })) {
      for (int& x : wv) x /= p;
      g *= p;
    }
  }
  if (factor) *factor = g;
}

namespace {

// Bisection on 1-based positions lo, hi; the result is 0-based.
template <class T>
int locate(std::span<const T> x, int n, T v) {
  // Needs x in ascending order. Values at or beyond the ends give the first or last index, and an
  // empty range gives -1. Inside, the result i satisfies x[i] < v <= x[i+1], so 3 in (1, 3, 5)
  // gives 0, not 1.
  n = std::min(n, static_cast<int>(x.size()));
  if (n <= 0) return -1;
  if (v <= x[0]) return 0;
  if (v >= x[n - 1]) return n - 1;
  int lo = 0, hi = n + 1;
  while (hi - lo > 1) {
    int mid = (lo + hi) / 2;
    if (x[mid - 1] < v)
      lo = mid;
    else
      hi = mid;
  }
  return lo - 1;
}

// The comparison is strict, so the first of equal extremes wins. An empty span gives 0, the same
// as an extreme in first place.
template <class T, class Better>
int extreme_index(std::span<const T> v, T start, Better better) {
  int index = 0;
  T best = start;
  for (std::size_t i = 0; i < v.size(); ++i)
    if (better(v[i], best)) {
      best = v[i];
      index = static_cast<int>(i);
    }
  return index;
}

}  // namespace

int Locate_Sorted(std::span<const float> x, int n, float v) { return locate(x, n, v); }
int Locate_Sorted_All(std::span<const float> x, float v) {
  return locate(x, static_cast<int>(x.size()), v);
}
int Locate_Sorted_I(std::span<const int> x, int n, int v) { return locate(x, n, v); }
int Locate_Sorted_All_I(std::span<const int> x, int v) {
  return locate(x, static_cast<int>(x.size()), v);
}

int Max_Index_I(std::span<const int> v) {
  return extreme_index(v, std::numeric_limits<int>::min(), std::greater<int>{});
}
int Max_Index_R(std::span<const float> v) {
  return extreme_index(v, -std::numeric_limits<float>::infinity(), std::greater<float>{});
}
int Min_Index_I(std::span<const int> v) {
  return extreme_index(v, std::numeric_limits<int>::max(), std::less<int>{});
}
int Min_Index_R(std::span<const float> v) {
  return extreme_index(v, std::numeric_limits<float>::infinity(), std::less<float>{});
}

// Euclidean norm of the first n elements, with separate sums for large, middle and tiny magnitudes
// so that squares neither overflow nor vanish. The large and tiny sums are kept relative to their
// own largest element.
float Norm_Safe(int n, std::span<const float> x) {
  if (n <= 0) return 0.0f;
  constexpr float rdwarf = 3.834e-20f;
  constexpr float rgiant = 1.304e19f;
  const float agiant = rgiant / static_cast<float>(n);
  float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, x1max = 0.0f, x3max = 0.0f;
  for (int i = 0; i < n; ++i) {
    float a = std::fabs(x[i]);
    if (a > rdwarf && a < agiant) {
      s2 += a * a;
    } else if (a > rdwarf) {
      if (a > x1max) {
        float r = x1max / a;
        // A new largest element counts as 1 and the old sum is rescaled to it. With n = 2, (3e19,
        // 4e19) gives s1 = 1 + 0.75² = 1.5625 and the norm 4e19 · 1.25 = 5e19, though either
        // square exceeds the float range.
        s1 = 1.0f + s1 * r * r;
        x1max = a;
      } else {
        float r = a / x1max;
        s1 += r * r;
      }
    } else {
      if (a > x3max) {
        float r = x3max / a;
        s3 = 1.0f + s3 * r * r;
        x3max = a;
      } else if (a != 0.0f) {
        float r = a / x3max;
        s3 += r * r;
      }
    }
  }
  // Dividing twice by x1max avoids forming its square, which could overflow. Tiny elements are
  // dropped here, being negligible beside a large one.
  if (s1 != 0.0f) return x1max * std::sqrt(s1 + (s2 / x1max) / x1max);
  if (s2 != 0.0f) {
    if (s2 >= x3max) return std::sqrt(s2 * (1.0f + (x3max / s2) * (x3max * s3)));
    return std::sqrt(x3max * ((s2 / x3max) + (x3max * s3)));
  }
  return x3max * std::sqrt(s3);
}

std::vector<float> Reduce_Unit_Interval(std::span<const float> v) {
  std::vector<float> r(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) r[i] = Reduce_Unit(v[i]);
  return r;
}

namespace {

// Returned by the metric routines when sizes disagree. It is positive, so it differs from the 0 of
// a zero vector.
constexpr float metric_mismatch = 1.1754944e-38f;

template <class T>
std::vector<float> metric_times(std::span<const T> v, const Matrix<float>& g) {
  std::size_t n = v.size();
  std::vector<float> t(n, 0.0f);
  // G is n x n by element count; its elements are read by rows of n.
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j)
      t[i] += g.data()[i * n + j] * static_cast<float>(v[j]);
  return t;
}

// Square root of v·G·v. With G = diag(4, 9, 16) and v = (1, 2, 0), t is (4, 18, 0) and the sum 40.
template <class T>
float metric_norm(std::span<const T> v, const Matrix<float>& g) {
  if (v.size() * v.size() != g.rows() * g.cols()) return metric_mismatch;
  std::vector<float> t = metric_times(v, g);
  float s = 0.0f;
  for (std::size_t i = 0; i < v.size(); ++i) s += static_cast<float>(v[i]) * t[i];
  return std::sqrt(s);
}

template <class T>
float metric_dot(std::span<const T> u, std::span<const T> v, const Matrix<float>& g) {
  if (u.size() != v.size() || u.size() * u.size() != g.rows() * g.cols())
    return metric_mismatch;
  std::vector<float> t = metric_times(v, g);
  float s = 0.0f;
  for (std::size_t i = 0; i < u.size(); ++i) s += static_cast<float>(u[i]) * t[i];
  return s;
}

template <class T>
Matrix<T> triangle_part(const Matrix<T>& a, int n, bool upper) {
  if (n <= 0) return Matrix<T>();
  Matrix<T> r(n, n);
  // Only the block common to a and the n x n result is copied; other elements keep what the Matrix
  // constructor gave them.
  std::size_t m = std::min({static_cast<std::size_t>(n), a.rows(), a.cols()});
  for (std::size_t i = 0; i < m; ++i)
    for (std::size_t j = 0; j < m; ++j)
      if (upper ? i <= j : i >= j) r(i, j) = a(i, j);
  return r;
}

template <class T>
T trace(const Matrix<T>& a) {
  T s{};
  for (std::size_t i = 0; i < std::min(a.rows(), a.cols()); ++i) s += a(i, i);
  return s;
}

// Angle of (x, y) from the x axis, between -180 and 180 degrees, or in radians when deg is false.
// With both coordinates below the tolerance it is 0; with only x below it, a right angle signed by
// y.
template <class T>
void polar_angle(T y, T x, T& angle, bool deg) {
  constexpr double zero = static_cast<double>(1.0e-5f);
  constexpr double pi = 3.141592653589793;
  double xd = x, yd = y, e;
  if (std::fabs(xd) < zero) {
    if (std::fabs(yd) < zero) {
      angle = T{0};
      return;
    }
    e = pi / 2.0;
  } else {
    // The smaller magnitude is divided by the larger, so the arctangent's argument stays within 0
    // to 1. For y = -1, x = -2, f is 26.57 degrees, e is 153.43 and the result -153.43.
    double f = std::fabs(xd) > std::fabs(yd) ? std::atan(std::fabs(yd) / std::fabs(xd))
                                             : pi / 2.0 - std::atan(std::fabs(xd) / std::fabs(yd));
    e = xd < 0.0 ? pi - f : f;
  }
  double result = yd < 0.0 ? -e : e;
  if (deg) result *= 57.29577951308232;
  angle = static_cast<T>(result);
}

}  // namespace

float Metric_Norm_I(std::span<const int> v, const Matrix<float>& g) { return metric_norm(v, g); }
float Metric_Norm_R(std::span<const float> v, const Matrix<float>& g) {
  return metric_norm(v, g);
}
float Metric_Dot_I(std::span<const int> u, std::span<const int> v, const Matrix<float>& g) {
  return metric_dot(u, v, g);
}
float Metric_Dot_R(std::span<const float> u, std::span<const float> v,
                   const Matrix<float>& g) {
  return metric_dot(u, v, g);
}

Matrix<float> Upper_Triangle_Part(const Matrix<float>& a, int n) {
  return triangle_part(a, n, true);
}
Matrix<int> Upper_Triangle_Part_I(const Matrix<int>& a, int n) {
  return triangle_part(a, n, true);
}
Matrix<float> Lower_Triangle_Part(const Matrix<float>& a, int n) {
  return triangle_part(a, n, false);
}
Matrix<int> Lower_Triangle_Part_I(const Matrix<int>& a, int n) {
  return triangle_part(a, n, false);
}

float Trace_R(const Matrix<float>& a) { return trace(a); }
int Trace_I(const Matrix<int>& a) { return trace(a); }
std::complex<float> Trace_C(const Matrix<std::complex<float>>& a) { return trace(a); }
float Trace_R(const Mat3F& a) { return a[0][0] + a[1][1] + a[2][2]; }
int Trace_I(const Mat3I& a) { return a[0][0] + a[1][1] + a[2][2]; }

void Polar_Angle_2D(float y, float x, float& angle, bool deg) {
  polar_angle(y, x, angle, deg);
}
void Polar_Angle_2D_Dp(double y, double x, double& angle, bool deg) {
  polar_angle(y, x, angle, deg);
}

}  // namespace orbelin::math
