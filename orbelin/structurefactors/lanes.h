#pragma once
// Four-lane single-precision arithmetic for the structure-factor sums: the
// sine and cosine of a phase given in turns and the exponential, written with
// the vector extensions of GCC and Clang so that every lane runs the same
// instructions without branches (SSE2 on the x86-64 baseline).  One lane
// computes exactly what a lone value would, so results do not depend on
// which atoms share a block.
//
// Accuracy: sine and cosine within 1.2e-7 of the exact values of the reduced
// angle; the exponential within 1e-7 relative; exp(0) = 1 exactly.
#include <cstring>
#include <limits>

namespace orbelin::structurefactors::detail {

using Lanes = float __attribute__((vector_size(16)));
using Lane_Mask = int __attribute__((vector_size(16)));
inline constexpr int Lane_Count = 4;

inline Lanes Broadcast(float v) { return Lanes{v, v, v, v}; }

inline Lanes Load(const float* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void Store(float* p, Lanes v) { std::memcpy(p, &v, sizeof v); }

inline Lane_Mask Bits(Lanes v) {
  Lane_Mask m;
  std::memcpy(&m, &v, sizeof m);
  return m;
}

inline Lanes From_Bits(Lane_Mask m) {
  Lanes v;
  std::memcpy(&v, &m, sizeof v);
  return v;
}

// Lane-wise mask ? a : b (a mask lane is all ones or all zeros).
inline Lanes Select(Lane_Mask mask, Lanes a, Lanes b) {
  return From_Bits((Bits(a) & mask) | (Bits(b) & ~mask));
}

// Nearest integer (ties to even) for |v| < 2^22; beyond, every float is
// within one of an integer and the result is an integer near v.
inline Lanes Round_Nearest(Lanes v) {
  const Lanes magic = Broadcast(12582912.0f);  // 1.5 * 2^23
  return (v + magic) - magic;
}

// Sine and cosine of 2 pi t.  The whole turns are removed from t first (an
// exact operation in binary floating point), then the quarter turns, so the
// polynomials only ever see angles in [-pi/4, pi/4].
template <bool Want_Sine>
inline void Sin_Cos_Turns(Lanes t, Lanes& s, Lanes& c) {
  Lanes r = t - Round_Nearest(t);
  Lanes q = Round_Nearest(r * 4.0f);
  q = Select(q == q, q, Broadcast(0.0f));  // a NaN is converted to no integer
  Lanes x = (r - q * 0.25f) * 6.28318530717958647692f;
  Lanes z = x * x;
  Lanes sp = x + x * z * (-1.6666654611e-1f + z * (8.3321608736e-3f + z * -1.9515295891e-4f));
  Lanes cp = 1.0f - z * 0.5f +
             z * z * (4.166664568298827e-2f + z * (-1.388731625493765e-3f + z * 2.443315711809948e-5f));
  // Quarter turns q: odd ones swap sine and cosine, and bit 1 of q (of
  // q + 1 for the cosine) gives the sign.
  const Lane_Mask sign_bit = Lane_Mask{} + std::numeric_limits<int>::min();
  Lane_Mask qi = __builtin_convertvector(q, Lane_Mask);
  Lane_Mask swap = (qi & 1) != 0;
  c = From_Bits(Bits(Select(swap, sp, cp)) ^ ((((qi + 1) & 2) != 0) & sign_bit));
  if constexpr (Want_Sine) s = From_Bits(Bits(Select(swap, cp, sp)) ^ (((qi & 2) != 0) & sign_bit));
}

// e^v.  Below -87.3 the result is 0 (what lies below is subnormal), above
// 88.7 it is infinite; a NaN stays NaN.
inline Lanes Exp(Lanes v) {
  Lanes n = Round_Nearest(v * 1.44269504088896341f);
  // Clamped before the conversion to integers; a NaN becomes -126 there and
  // stays a NaN in r.
  n = Select(n >= -126.0f, n, Broadcast(-126.0f));
  n = Select(n > 127.0f, Broadcast(127.0f), n);
  Lanes r = v - n * 0.693359375f;
  r = r - n * -2.12194440e-4f;
  Lanes p = 1.9875691500e-4f * r + 1.3981999507e-3f;
  p = p * r + 8.3334519073e-3f;
  p = p * r + 4.1665795894e-2f;
  p = p * r + 1.6666665459e-1f;
  p = p * r + 5.0000001201e-1f;
  p = p * r * r + r + 1.0f;
  Lane_Mask e = (__builtin_convertvector(n, Lane_Mask) + 127) << 23;
  Lanes y = p * From_Bits(e);
  y = Select(v < -87.33654f, Broadcast(0.0f), y);
  return Select(v > 88.72283f, Broadcast(__builtin_inff()), y);
}

// Lanes of column[b], column[b + 1], ... of which `valid` (1 .. 4) exist;
// the others are 0, and only the valid ones are stored.
inline Lanes Load_Partial(const float* column, int b, int valid) {
  if (valid == Lane_Count) return Load(column + b);
  float t[Lane_Count] = {};
  for (int l = 0; l < valid; ++l) t[l] = column[b + l];
  return Load(t);
}

inline void Store_Partial(float* column, int b, int valid, Lanes v) {
  if (valid == Lane_Count) {
    Store(column + b, v);
    return;
  }
  for (int l = 0; l < valid; ++l) column[b + l] = v[l];
}

// The same functions for one value, through lane 0.
inline void Sin_Cos_Turns(float t, float& s, float& c) {
  Lanes sv, cv;
  Sin_Cos_Turns<true>(Broadcast(t), sv, cv);
  s = sv[0];
  c = cv[0];
}

inline float Exp(float v) { return Exp(Broadcast(v))[0]; }

}  // namespace orbelin::structurefactors::detail
