#pragma once
// Small pieces shared by the writers of this group: integer fields in a row,
// values written a fixed number per line, and a read of the reflection table.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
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
// at `at` without trailing blanks, returning the end (inline below).  It
// may store up to 32 characters from `at`, or `length` if more, whatever
// the length of the text: the caller gives that room.
inline char* Put_Value_Sigma(char* at, float value, float sigma, std::size_t length);
// Put_Value_Sigma by the library's text.
char* Put_Value_Sigma_Text(char* at, float value, float sigma, std::size_t length);
// Put_Value_Sigma for any value and uncertainty (what its inline part does
// not take).
char* Put_Value_Sigma_General(char* at, float value, float sigma, std::size_t length);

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

// The four characters of every number below 10^4, the first in the first
// byte of each word: with leading zeros (whole groups of a longer number)
// and with leading blanks (its first group).
struct Digit_Quads {
  std::uint32_t zeros[10000];
  std::uint32_t blanks[10000];
};
inline constexpr Digit_Quads Quads = [] {
  Digit_Quads t{};
  for (std::uint32_t i = 0; i < 10000; ++i) {
    std::uint32_t z[4] = {'0' + i / 1000, '0' + i / 100 % 10, '0' + i / 10 % 10, '0' + i % 10};
    std::uint32_t b[4] = {z[0], z[1], z[2], z[3]};
    for (std::uint32_t k = 0, lead = 1000; k < 3 && i < lead; ++k, lead /= 10) b[k] = ' ';
    auto word = [](const std::uint32_t* c) {
      return std::endian::native == std::endian::little ? c[0] | c[1] << 8 | c[2] << 16 | c[3] << 24
                                                         : c[0] << 24 | c[1] << 16 | c[2] << 8 | c[3];
    };
    t.zeros[i] = word(z);
    t.blanks[i] = word(b);
  }
  return t;
}();

// The eight digits of v < 10^8 with leading zeros, the first in the first
// byte.
[[gnu::always_inline]] inline std::uint64_t Eight_Digits(std::uint32_t v) {
  const std::uint32_t hi = v / 10000, lo = v - hi * 10000;
  if constexpr (std::endian::native == std::endian::little)
    return Quads.zeros[hi] | static_cast<std::uint64_t>(Quads.zeros[lo]) << 32;
  return static_cast<std::uint64_t>(Quads.zeros[hi]) << 32 | Quads.zeros[lo];
}

// v right-adjusted in the N columns that end at e, blanks before it, four
// digits to a store; v has at most N digits.
template <int N>
[[gnu::always_inline]] inline void Put_Right(char* e, unsigned long long v) {
  Blank_Fill(e - N, N);
  int room = N;
  while (v >= 10000 && room >= 4) {
    const unsigned long long q = v / 10000;
    e -= 4;
    std::memcpy(e, &Quads.zeros[v - q * 10000], 4);
    v = q;
    room -= 4;
  }
  const std::uint32_t top = Quads.blanks[v];
  if (room >= 4) {
    std::memcpy(e - 4, &top, 4);
  } else if (room > 0) {
    // The last `room` characters of the group.
    const int cut = 8 * (4 - room);
    const std::uint32_t tail = std::endian::native == std::endian::little ? top >> cut : top << cut;
    std::memcpy(e - room, &tail, static_cast<std::size_t>(room));
  }
}

}  // namespace detail

// Put_F and Put_I with the field fixed at compile time, for the point loops
// that inline them.
template <int Width, int Decimals>
[[gnu::always_inline]] inline char* Put_Fixed(char* at, double value) {
  // The whole part in the columns before the point and the decimals after
  // it, by groups of four digits (the decimals' stores, made first, run on
  // to the left over columns written after them); a value whose whole part
  // or sign does not fit the columns, or that needs more decimals, takes the
  // general path.
  constexpr int before_point = Width - Decimals - 1;
  constexpr int decimal_stores = Decimals > 4 ? 8 : Decimals > 0 ? 4 : 1;  // the columns they span
  if constexpr (Decimals <= 8 && before_point >= 1 && Width >= decimal_stores && Width <= 40) {
    unsigned long long r = 0;
    constexpr unsigned long long limit = detail::Integer_Powers[std::min(before_point, 9)];
    if (detail::Exact_Scaled(value, Decimals, r)) {
      const unsigned long long ip = r / detail::Integer_Powers[Decimals];
      const bool negative = value < 0;
      // A sign needs a column of its own (a lone "-.5" is the general path's).
      const bool fits = negative ? before_point >= 2 && ip < limit / 10
                                 : ip < (before_point > 9 ? 1000000000ULL : limit);
      if (fits) {
        char* const e = at + Width;
        if constexpr (Decimals > 0) {
          const auto fraction =
              static_cast<std::uint32_t>(r - ip * detail::Integer_Powers[Decimals]);
          if constexpr (Decimals > 4) {
            std::memcpy(e - 4, &detail::Quads.zeros[fraction % 10000], 4);
            std::memcpy(e - 8, &detail::Quads.zeros[fraction / 10000], 4);
          } else {
            std::memcpy(e - 4, &detail::Quads.zeros[fraction], 4);
          }
        }
        e[-Decimals - 1] = '.';
        detail::Put_Right<before_point>(e - Decimals - 1, ip);
        if (negative) e[-Decimals - 2 - detail::Digit_Count(ip)] = '-';
        return e;
      }
    }
  }
  if (char* e = detail::Put_Exact_F(at, value, Width, Decimals)) return e;
  return Put_F(at, value, Width, Decimals);
}
template <int Width>
[[gnu::always_inline]] inline char* Put_Int(char* at, long long value) {
  if constexpr (Width >= 1 && Width <= 40) {
    constexpr unsigned long long limit = detail::Integer_Powers[std::min(Width, 9)];
    const unsigned long long mag = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    if (Width <= 9 ? mag < (value < 0 ? limit / 10 : limit) : mag < 1000000000ULL) {
      detail::Put_Right<Width>(at + Width, mag);
      if (value < 0) at[Width - 1 - detail::Digit_Count(mag)] = '-';
      return at + Width;
    }
  }
  return detail::Put_Exact_I(at, value, Width);
}

[[gnu::always_inline]] inline char* Put_Value_Sigma(char* at, float value, float sigma, std::size_t length) {
  // Counts (an uncertainty of 2 or more: no decimals) below 10^8: the
  // value's digits and the uncertainty's, each the last digits of an
  // eight-digit word stored whole.  Any other case as the general form.
  const float s = std::fabs(sigma);
  unsigned long long r = 0;
  if (std::endian::native == std::endian::little && s >= 2.0f && s < 1.0e8f &&
      detail::Exact_Scaled(static_cast<double>(value), 0, r) && r < 100000000ULL) {
    // llround of a positive float: exact in double with the half added.
    const auto u = static_cast<unsigned long long>(static_cast<double>(s) + 0.5);
    const int whole = detail::Digit_Count(r);
    int nu = 0;
    std::uint64_t w = 0;
    if (u < 10000) {
      // Below 10^4 (most uncertainties of counts): one group, its leading
      // blanks the bytes without the 0x10 bit that every digit has.
      const std::uint32_t group = detail::Quads.blanks[u];
      const int blanks = std::countr_zero(group & 0x10101010U) >> 3;
      nu = 4 - blanks;
      w = group >> (8 * blanks);
    } else {
      nu = detail::Digit_Count(u);
      w = detail::Eight_Digits(static_cast<std::uint32_t>(u)) >> (8 * (8 - nu));
    }
    const auto nv = static_cast<std::size_t>(1 + whole), n = nv + static_cast<std::size_t>(nu) + 2;
    if (n <= length) {
      const std::uint64_t v =
          detail::Eight_Digits(static_cast<std::uint32_t>(r)) >> (8 * (8 - whole));
      at[0] = value < 0 ? '-' : ' ';
      std::memcpy(at + 1, &v, 8);
      at[nv] = '(';
      std::memcpy(at + nv + 1, &w, 8);
      at[n - 1] = ')';
      return at + n;
    }
  }
  return Put_Value_Sigma_General(at, value, sigma, length);
}

// REFS(r, c, n) of the work arrays, read without changing them.
inline float Refs(const run::Work_Arrays& a, std::size_t r, std::size_t c, std::size_t n) {
  return a.REFS_data[((n - 1) * 6 + (c - 1)) * a.refs_rows + (r - 1)];
}

}  // namespace engine::outputs
