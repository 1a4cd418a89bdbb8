#pragma once
// Exact fractions with 64-bit parts, kept in lowest terms with a positive
// denominator, for the small exact computations of the symmetry routines
// (conjugations by setting changes, constraints of displacement tensors).
// Products and sums cancel common factors before they multiply, and every
// step is checked: a result that 64 bits cannot hold (or a division by 0)
// is "no number", {0, 0}, which every later step passes on, so a caller
// tests Is_Number once at the end.
#include <cstdint>
#include <numeric>

namespace orbelin::math {

struct Rational {
  std::int64_t n = 0;
  std::int64_t d = 1;
};

inline constexpr Rational No_Number{0, 0};
inline bool Is_Number(Rational a) { return a.d != 0; }

namespace detail {

inline bool Mul(std::int64_t a, std::int64_t b, std::int64_t& out) {
  return !__builtin_mul_overflow(a, b, &out);
}
inline bool Add(std::int64_t a, std::int64_t b, std::int64_t& out) {
  return !__builtin_add_overflow(a, b, &out);
}
inline std::int64_t Gcd(std::int64_t a, std::int64_t b) {
  // Both within (-2^63, 2^63): their magnitudes fit.
  return std::gcd(a < 0 ? -a : a, b < 0 ? -b : b);
}

}  // namespace detail

// n / d in lowest terms; no number when d is 0 (or either part is the one
// 64-bit value without a negative).
inline Rational Make_Rational(std::int64_t n, std::int64_t d = 1) {
  if (d == 0 || n == INT64_MIN || d == INT64_MIN) return No_Number;
  if (d < 0) {
    n = -n;
    d = -d;
  }
  const std::int64_t g = detail::Gcd(n, d);
  return g > 1 ? Rational{n / g, d / g} : Rational{n, d};
}

inline Rational operator+(Rational a, Rational b) {
  if (!Is_Number(a) || !Is_Number(b)) return No_Number;
  // a.n / a.d + b.n / b.d over the least common denominator.
  const std::int64_t g = detail::Gcd(a.d, b.d);
  std::int64_t x, y, sum, den;
  if (!detail::Mul(a.n, b.d / g, x) || !detail::Mul(b.n, a.d / g, y) || !detail::Add(x, y, sum) ||
      !detail::Mul(a.d / g, b.d, den))
    return No_Number;
  return Make_Rational(sum, den);
}
inline Rational operator-(Rational a) {
  if (!Is_Number(a) || a.n == INT64_MIN) return No_Number;
  return Rational{-a.n, a.d};
}
inline Rational operator-(Rational a, Rational b) { return a + (-b); }
inline Rational operator*(Rational a, Rational b) {
  if (!Is_Number(a) || !Is_Number(b)) return No_Number;
  // Cross-cancelled (both are in lowest terms already); the denominators are
  // not 0, so neither divisor is.
  const std::int64_t g1 = detail::Gcd(a.n, b.d);
  const std::int64_t g2 = detail::Gcd(b.n, a.d);
  std::int64_t num, den;
  if (!detail::Mul(a.n / g1, b.n / g2, num) || !detail::Mul(a.d / g2, b.d / g1, den))
    return No_Number;
  return Make_Rational(num, den);
}
// No number when b is 0.
inline Rational operator/(Rational a, Rational b) {
  if (!Is_Number(b) || b.n == 0) return No_Number;
  return a * Make_Rational(b.d, b.n);
}
inline bool operator==(Rational a, Rational b) { return a.n == b.n && a.d == b.d; }

}  // namespace orbelin::math
