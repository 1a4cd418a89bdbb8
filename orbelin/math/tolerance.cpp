/*
 * Tests numbers, vectors, matrices and text sets for equality, wholeness, proportionality or
 * range. The floating-point equality and wholeness tests share one absolute bound,
 * Global_Tolerance, read at the moment of the call, so setting it changes the answers of later
 * calls; integer equality and the range tests do not use it. The proportionality tests pass their
 * own idea of non-zero, ratio and residual to one template. Element loops stop at the first
 * failure, so a count of zero gives true.
 */
#include "orbelin/math/tolerance.h"

#include <cmath>

namespace orbelin::math {

// The bound does not scale with the values compared. A difference equal to it passes, and a bound
// of 0 demands exact equality.
void Set_Tolerance(float tol) { Global_Tolerance = tol; }
void Set_Default_Tolerance() { Global_Tolerance = 1.0e-5f; }
void Init_Err_Math() { Math_Error.clear(); }

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. The rounded value must fit in an
// int.
int Nint(float x) { return static_cast<int>(std::lround(x)); }
int Nint(double x) { return static_cast<int>(std::lround(x)); }

namespace {

// Within the tolerance: only a difference greater than it fails, so NaN passes.
inline bool within(float d) { return !(std::fabs(d) > Global_Tolerance); }
inline bool within_dp(double d) {
  return !(std::fabs(d) > static_cast<double>(Global_Tolerance));
}

// Distance to the nearest whole number, on either side: with a bound of 1e-5, both 2.999995 and
// 3.000005 pass, while 3.001 fails.
inline bool integral(float x) {
  float n = static_cast<float>(Nint(x));
  return within(n - x);
}

// Shared proportionality scheme: ratio from the first non-zero component of a,
// which must be the first non-zero component of b too.
template <class T, class NonZero, class Ratio, class Residual>
bool proportional(std::span<const T> a, std::span<const T> b, int n, NonZero nonzero,
                  Ratio ratio, Residual residual_ok) {
  if (n <= 0) return true;
  // Gives a 1-based position, which leaves 0 free to mean that no component counts as non-zero.
  auto first = [&](std::span<const T> v) {
    for (int i = 0; i < n; ++i)
      if (nonzero(v[i])) return i + 1;
    return 0;
  };
  int ka = first(a);
  int kb = first(b);
  // Also rejects a negligible vector against a non-negligible one, and ensures that the divisor
  // b[kb - 1] below is non-zero.
  if (ka != kb) return false;
  if (ka == 0) return true;  // both negligible: every difference is negligible
  // The ratio is a over b: a = (0, 2, 4) and b = (0, 1, 2) give ka = kb = 2 and r = 2, and each
  // a[j] - 2·b[j] is 0. Residuals are therefore measured on the scale of a, so swapping the
  // arguments can change a borderline answer.
  auto r = ratio(a[ka - 1], b[ka - 1]);
  for (int j = 0; j < n; ++j)
    if (!residual_ok(a[j], b[j], r)) return false;
  return true;
}

}  // namespace

bool Is_Zero_Tol(float x) { return within(x); }

bool Is_Zero_Tol_C(std::complex<float> z) {
  // Squaring in double keeps large or tiny float parts from overflowing or underflowing. The
  // modulus is what counts: parts of 8e-6 each give 1.13e-5, which fails a bound of 1e-5.
  double re = z.real(), im = z.imag();
  float m = static_cast<float>(std::sqrt(re * re + im * im));
  return within(m);
}

bool Integral_Value(float x) { return integral(x); }

bool Integral_Vector(std::span<const float> v) {
  for (float x : v)
    if (!integral(x)) return false;
  return true;
}

bool Integral_Vector(std::span<const double> v) {
  // Narrowed to float first, so a fraction finer than float resolution does not count.
  for (double x : v)
    if (!integral(static_cast<float>(x))) return false;
  return true;
}

bool Integral_Matrix(const Matrix<float>& a) {
  for (std::size_t i = 0; i < a.rows(); ++i)
    for (std::size_t j = 0; j < a.cols(); ++j)
      if (!integral(a(i, j))) return false;
  return true;
}

bool Integral_Matrix(const Mat3& a) {
  for (const auto& row : a)
    for (double x : row)
      if (!integral(static_cast<float>(x))) return false;
  return true;
}

bool Same_Vector_I(std::span<const int> a, std::span<const int> b, int n) {
  for (int i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

bool Same_Vector_R(std::span<const float> a, std::span<const float> b, int n) {
  for (int i = 0; i < n; ++i)
    if (!within(a[i] - b[i])) return false;
  return true;
}

// Only the leading n by n block is compared; both matrices must be at least that large.
bool Same_Matrix_I(const Matrix<int>& a, const Matrix<int>& b, int n) {
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (a(i, j) != b(i, j)) return false;
  return true;
}

bool Same_Matrix_R(const Matrix<float>& a, const Matrix<float>& b, int n) {
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (!within(a(i, j) - b(i, j))) return false;
  return true;
}

bool Same_Matrix_I(const Mat3I& a, const Mat3I& b, int n) {
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (a[i][j] != b[i][j]) return false;
  return true;
}

bool Same_Matrix_R(const Mat3F& a, const Mat3F& b, int n) {
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (!within(a[i][j] - b[i][j])) return false;
  return true;
}

bool Proportional_Vectors_I(std::span<const int> a, std::span<const int> b, int n) {
  return proportional<int>(
      a, b, n, [](int x) { return x != 0; },
      [](int x, int y) { return static_cast<float>(x) / static_cast<float>(y); },
      [](int x, int y, float r) {
        // The ratio is rarely exact in float, as with 1/3, so even integer vectors need the
        // tolerance here.
        return within(static_cast<float>(x) - r * static_cast<float>(y));
      });
}

bool Proportional_Vectors_R(std::span<const float> a, std::span<const float> b, int n) {
  return proportional<float>(
      a, b, n, [](float x) { return std::fabs(x) > Global_Tolerance; },
      [](float x, float y) { return x / y; },
      [](float x, float y, float r) { return within(x - r * y); });
}

bool Proportional_Vectors_C(std::span<const std::complex<float>> a,
                            std::span<const std::complex<float>> b, int n) {
  using C = std::complex<float>;
  auto modulus = [](C z) {
    double re = z.real(), im = z.imag();
    return std::sqrt(re * re + im * im);
  };
  return proportional<C>(
      a, b, n, [&](C z) { return modulus(z) > static_cast<double>(Global_Tolerance); },
      [](C x, C y) {
        std::complex<double> xd(x.real(), x.imag()), yd(y.real(), y.imag());
        // Division by way of the conjugate: 2i over 1 + i is 2i(1 - i)/2 = 1 + i. The ratio being
        // complex, vectors that differ by a common phase are proportional too.
        std::complex<double> q = xd * std::conj(yd) / std::norm(yd);
        return C(static_cast<float>(q.real()), static_cast<float>(q.imag()));
      },
      [&](C x, C y, C r) { return within_dp(modulus(x - r * y)); });
}

namespace {
template <class T>
bool in_limits(int n, std::span<const std::array<T, 2>> limits, std::span<const T> v) {
  // Both limits are inclusive. The negated form makes a NaN fail, the opposite of the tolerance
  // tests.
  for (int i = 0; i < n; ++i)
    if (!(limits[i][0] <= v[i] && v[i] <= limits[i][1])) return false;
  return true;
}
}  // namespace

bool Values_In_Limits_I(int n, std::span<const std::array<int, 2>> limits,
                        std::span<const int> v) {
  return in_limits<int>(n, limits, v);
}
bool Values_In_Limits(int n, std::span<const std::array<float, 2>> limits,
                      std::span<const float> v) {
  return in_limits<float>(n, limits, v);
}
bool Values_In_Limits_Dp(int n, std::span<const std::array<double, 2>> limits,
                         std::span<const double> v) {
  return in_limits<double>(n, limits, v);
}

bool Equal_Text_Sets(const Text_Set& a, int na, const Text_Set& b, int nb) {
  if (na != nb) return false;
  // Compared before the empty case, so two empty sets of different text length are unequal.
  if (a.length != b.length) return false;
  if (na <= 0) return true;
  // Cuts or blank-fills to the common length, so trailing blanks do not matter: at length 4, "Fe"
  // equals "Fe  ".
  auto padded = [](const std::string& s, std::size_t len) {
    std::string t = s.substr(0, len);
    t.resize(len, ' ');
    return t;
  };
  // Each text of a is looked for at every position of b, so order does not matter.
  for (int i = 0; i < na; ++i) {
    std::string ai = padded(a.texts[i], a.length);
    bool found = false;
    for (int j = 0; j < nb && !found; ++j) found = (ai == padded(b.texts[j], b.length));
    if (!found) return false;
  }
  return true;
}

}  // namespace orbelin::math
