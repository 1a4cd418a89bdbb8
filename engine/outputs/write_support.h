#pragma once
// Small pieces shared by the writers of this group: integer fields in a row,
// values written a fixed number per line, and a read of the reflection table.
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/run/work_arrays.h"

namespace engine::outputs {

// The integers, each right-adjusted in `width` columns, in one text.
std::string Int_Fields(const std::vector<int>& values, int width);

// Items 1..n written `per_line` to a line; an empty list still writes one
// empty line, as a formatted write of no values does.
void Write_Rows(std::ostream& out, int n, int per_line, const std::function<std::string(int)>& item);

// The Fw.d and Iw fields of Write_F and Write_I (the same texts, asterisks
// for a value that does not fit), appended to a line without building
// strings of their own: the writers of long point loops use them.
void Append_F(std::string& line, double value, int width, int decimals);
void Append_I(std::string& line, long long value, int width);
// The same fields written at `at` (width characters), returning the end.
char* Put_F(char* at, double value, int width, int decimals);
char* Put_I(char* at, long long value, int width);
// The text of orbelin::text::Value_Sigma_Text(value, sigma, length) written
// at `at` without trailing blanks, returning the end (inline below).
inline char* Put_Value_Sigma(char* at, float value, float sigma, std::size_t length);
// Put_Value_Sigma by the library's text.
char* Put_Value_Sigma_Text(char* at, float value, float sigma, std::size_t length);

// The pieces of the fields, inlined into the loops that write them so that
// a field fixed at compile time gets code of its own.
namespace detail {

inline constexpr double Powers_Of_Ten[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
inline constexpr unsigned long long Integer_Powers[] = {1ULL,         10ULL,        100ULL,     1000ULL,
                                                        10000ULL,     100000ULL,    1000000ULL, 10000000ULL,
                                                        100000000ULL, 1000000000ULL};
inline constexpr char Digit_Pairs[] =
    "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
    "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";

// |value| 10^d rounded to the nearest integer, for a value of single
// precision and at most 9 decimals: |value| 10^d (24 bits times at most 21
// bits of 5^d) is then a double exactly, and rounding it, ties to even,
// gives the correctly rounded digits that printf gives.  False for any
// other value.
[[gnu::always_inline]] inline bool Exact_Scaled(double value, int d, unsigned long long& r) {
  if (d < 0 || d > 9 || !std::isfinite(value)) return false;
  const double a = std::fabs(value);
  const double p = a * Powers_Of_Ten[d];
  if (!(p < 9.0e15) || static_cast<double>(static_cast<float>(a)) != a) return false;
  // To the nearest integer, ties to even, as nearbyint does: below 2^52 by
  // adding and taking away 2^52 (the sum keeps no fraction); above, p is an
  // integer already.
  constexpr double two52 = 4503599627370496.0;
  r = static_cast<unsigned long long>(p < two52 ? (p + two52) - two52 : p);
  return true;
}

// Blanks over the `width` characters at `at`, in overlapping stores of a
// fixed size.
[[gnu::always_inline]] inline void Blank_Fill(char* at, int width) {
  static constexpr char blanks[] = "                ";
  if (width >= 16) {
    for (int k = 0; k + 16 < width; k += 16) std::memcpy(at + k, blanks, 16);
    std::memcpy(at + width - 16, blanks, 16);
  } else if (width >= 8) {
    std::memcpy(at, blanks, 8);
    std::memcpy(at + width - 8, blanks, 8);
  } else if (width >= 4) {
    std::memcpy(at, blanks, 4);
    std::memcpy(at + width - 4, blanks, 4);
  } else {
    for (int k = 0; k < width; ++k) at[k] = ' ';
  }
}

// The number of decimal digits of v (1 for 0): the bit length times
// log10(2) (1233 / 4096), less one below the power of ten it names.
[[gnu::always_inline]] inline int Digit_Count(unsigned long long v) {
  static constexpr unsigned long long powers[] = {1ULL,
                                                  10ULL,
                                                  100ULL,
                                                  1000ULL,
                                                  10000ULL,
                                                  100000ULL,
                                                  1000000ULL,
                                                  10000000ULL,
                                                  100000000ULL,
                                                  1000000000ULL,
                                                  10000000000ULL,
                                                  100000000000ULL,
                                                  1000000000000ULL,
                                                  10000000000000ULL,
                                                  100000000000000ULL,
                                                  1000000000000000ULL,
                                                  10000000000000000ULL,
                                                  100000000000000000ULL,
                                                  1000000000000000000ULL,
                                                  10000000000000000000ULL};
  const unsigned long long w = v | 1;  // the same count, and 1 for 0
  const int t = ((64 - std::countl_zero(w)) * 1233) >> 12;
  return t + 1 - (w < powers[t] ? 1 : 0);
}

// The lowest `count` digits of v written backwards ending at e (leading
// zeros when v has fewer), two at a time; v keeps the digits above them.
// Returns the first character written.
[[gnu::always_inline]] inline char* Digits_Back(char* e, unsigned long long& v, int count) {
  for (; count >= 2; count -= 2) {
    const auto i = static_cast<std::size_t>(v % 100) * 2;
    v /= 100;
    *--e = Digit_Pairs[i + 1];
    *--e = Digit_Pairs[i];
  }
  if (count == 1) {
    *--e = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  return e;
}

// The Fw.d field of a value that Exact_Scaled takes, written in place from
// the end of the field; nullptr for any other value (Put_F's general path).
[[gnu::always_inline]] inline char* Put_Exact_F(char* at, double value, int width, int decimals) {
  unsigned long long r = 0;
  if (width < 1 || !Exact_Scaled(value, decimals, r)) return nullptr;
  const bool negative = value < 0;
  const bool below_one = r < Integer_Powers[decimals];
  const int whole = below_one ? 1 : Digit_Count(r) - decimals;
  const int total = whole + 1 + decimals + (negative ? 1 : 0);
  // The optional leading zero goes first when the field is short.
  const bool drop_zero = total > width && below_one;
  if (total - (drop_zero ? 1 : 0) > width) {
    std::memset(at, '*', static_cast<std::size_t>(width));
    return at + width;
  }
  Blank_Fill(at, width);
  char* const e = at + width;
  char* q = e;
  if (decimals == 0) *--q = '.';
  if (decimals > 0) {
    q = Digits_Back(q, r, decimals);
    *--q = '.';
  }
  q = Digits_Back(q, r, drop_zero ? 0 : whole);
  if (negative) *--q = '-';
  return e;
}

// The Iw field written in place.
[[gnu::always_inline]] inline char* Put_Exact_I(char* at, long long value, int width) {
  if (width < 1) return at;
  const unsigned long long mag = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                           : static_cast<unsigned long long>(value);
  const int digits = Digit_Count(mag);
  if (digits + (value < 0 ? 1 : 0) > width) {
    std::memset(at, '*', static_cast<std::size_t>(width));
    return at + width;
  }
  Blank_Fill(at, width);
  char* const e = at + width;
  unsigned long long v = mag;
  char* q = Digits_Back(e, v, digits);
  if (value < 0) *--q = '-';
  return e;
}

}  // namespace detail

// Put_F and Put_I with the field fixed at compile time, for the point loops
// that inline them.
template <int Width, int Decimals>
[[gnu::always_inline]] inline char* Put_Fixed(char* at, double value) {
  if (char* e = detail::Put_Exact_F(at, value, Width, Decimals)) return e;
  return Put_F(at, value, Width, Decimals);
}
template <int Width>
[[gnu::always_inline]] inline char* Put_Int(char* at, long long value) {
  return detail::Put_Exact_I(at, value, Width);
}

inline char* Put_Value_Sigma(char* at, float value, float sigma, std::size_t length) {
  // The common case (a finite value, an uncertainty of at most 9 decimals)
  // as Value_Sigma_Text builds it: the uncertainty scaled by 10^nd up to at
  // least 2, a blank or the sign, the value's digits with nd decimals (no
  // point when nd is 0), and the rounded uncertainty in brackets when it
  // fits, "(*)" when not; cut to the length.
  static constexpr float Float_Powers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f};
  const float s = std::fabs(sigma);
  int nd = 0;
  float scaled = s;
  while (scaled < 2.0f && nd < 10) {
    ++nd;
    if (nd <= 9) scaled = s * Float_Powers[nd];
  }
  unsigned long long r = 0;
  if (!(s >= 1.0e-7f && nd <= 9 && scaled < 1.0e15f && detail::Exact_Scaled(static_cast<double>(value), nd, r)))
    return Put_Value_Sigma_Text(at, value, sigma, length);
  const int whole = r < detail::Integer_Powers[nd] ? 1 : detail::Digit_Count(r) - nd;
  // llround of a positive float: exact in double with the half added.
  auto u = static_cast<unsigned long long>(static_cast<double>(scaled) + 0.5);
  const std::size_t nv = 1 + static_cast<std::size_t>(whole + (nd > 0 ? 1 + nd : 0));
  const std::size_t nu = static_cast<std::size_t>(detail::Digit_Count(u));
  const bool fits = nv + 1 + nu + 1 <= length;
  const std::size_t n = nv + (fits ? nu + 2 : 3);
  char t[48];
  char* const full = n <= length ? at : t;  // in place unless cut
  char* q = full + n;
  *--q = ')';
  if (fits) {
    q = detail::Digits_Back(q, u, static_cast<int>(nu));
  } else {
    *--q = '*';
  }
  *--q = '(';
  if (nd > 0) {
    q = detail::Digits_Back(q, r, nd);
    *--q = '.';
  }
  q = detail::Digits_Back(q, r, whole);
  *--q = value < 0 ? '-' : ' ';
  if (full == at) return at + n;
  std::memcpy(at, t, length);
  return at + length;
}

// REFS(r, c, n) of the work arrays, read without changing them.
inline float Refs(const run::Work_Arrays& a, std::size_t r, std::size_t c, std::size_t n) {
  return a.REFS_data[((n - 1) * 6 + (c - 1)) * a.refs_rows + (r - 1)];
}

}  // namespace engine::outputs
