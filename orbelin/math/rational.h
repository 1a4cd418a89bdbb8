#pragma once
// Exact fractions with 64-bit parts, kept in lowest terms with a positive
// denominator, for the small exact computations of the symmetry routines
// (conjugations by setting changes, constraints of displacement tensors).
// Their numbers stay small, so the products are not checked for overflow.
#include <cstdint>
#include <numeric>

namespace orbelin::math {

struct Rational {
  std::int64_t n = 0;
  std::int64_t d = 1;
};

// n / d in lowest terms; d must not be 0.
inline Rational Make_Rational(std::int64_t n, std::int64_t d = 1) {
  if (d < 0) {
    n = -n;
    d = -d;
  }
  const std::int64_t g = std::gcd(n < 0 ? -n : n, d);
  return g > 1 ? Rational{n / g, d / g} : Rational{n, d};
}

inline Rational operator+(Rational a, Rational b) {
  return Make_Rational(a.n * b.d + b.n * a.d, a.d * b.d);
}
inline Rational operator-(Rational a, Rational b) {
  return Make_Rational(a.n * b.d - b.n * a.d, a.d * b.d);
}
inline Rational operator*(Rational a, Rational b) { return Make_Rational(a.n * b.n, a.d * b.d); }
// b must not be 0.
inline Rational operator/(Rational a, Rational b) { return Make_Rational(a.n * b.d, a.d * b.n); }
inline bool operator==(Rational a, Rational b) { return a.n == b.n && a.d == b.d; }

}  // namespace orbelin::math
