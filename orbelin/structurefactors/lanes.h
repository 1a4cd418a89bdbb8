#pragma once
// Four-lane single-precision arithmetic for the structure-factor sums: the
// sine and cosine of a phase given in turns and the exponential, written with
// the vector extensions of GCC and Clang so that every lane runs the same
// instructions without branches (SSE2 on the x86-64 baseline).  One lane
// computes exactly what a lone value would, so results do not depend on
// which atoms share a block.
//
// Accuracy: sine and cosine within 1.4e-7 of the exact values of the reduced
// angle; 2^x within 1.3e-7 relative, e^v = 2^(v log2 e) adding the rounding
// of v log2 e (about 6e-8 |v| relative); exp(0) = 1 exactly.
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

using Lane_Bits = unsigned __attribute__((vector_size(16)));

inline Lane_Bits Unsigned_Bits(Lanes v) {
  Lane_Bits m;
  std::memcpy(&m, &v, sizeof m);
  return m;
}

inline Lanes From_Unsigned_Bits(Lane_Bits m) {
  Lanes v;
  std::memcpy(&v, &m, sizeof v);
  return v;
}

// Lane-wise mask ? a : b (a mask lane is all ones or all zeros).
inline Lanes Select(Lane_Mask mask, Lanes a, Lanes b) {
  return From_Bits((Bits(a) & mask) | (Bits(b) & ~mask));
}

// max(lo, v) and min(hi, v), a NaN in v kept (one instruction each).
inline Lanes Max_Of(Lanes lo, Lanes v) { return lo > v ? lo : v; }
inline Lanes Min_Of(Lanes hi, Lanes v) { return hi < v ? hi : v; }

// Nearest integer (ties to even) for |v| < 2^22; beyond, every float is
// within one of an integer and the result is an integer near v.
inline Lanes Round_Nearest(Lanes v) {
  const Lanes magic = Broadcast(12582912.0f);  // 1.5 * 2^23
  return (v + magic) - magic;
}

// sin(x) on [-pi/2, pi/2] as x P(x^2): a minimax fit, within 1.7e-7.
inline Lanes Sin_Half_Turn(Lanes x) {
  Lanes z = x * x;
  Lanes p = 2.590488293208182e-06f * z - 1.9800897280219942e-04f;
  p = p * z + 8.332899771630764e-03f;
  p = p * z - 1.6666647791862488e-01f;
  return x + x * (p * z);
}

// Sine and cosine of 2 pi t.  The whole turns are removed from t first (an
// exact operation in binary floating point), leaving r in [-1/2, 1/2]; then
// with a = |r|, cos(2 pi r) = -sin(2 pi (a - 1/4)) and sin(2 pi r) =
// sin(2 pi r') with r' = r folded into [-1/4, 1/4] (r' = sign(r) min(a,
// 1/2 - a)), so both come from one sine polynomial on [-pi/2, pi/2].  The
// cosine alone costs half of both.
template <bool Want_Sine>
inline void Sin_Cos_Turns(Lanes t, Lanes& s, Lanes& c) {
  constexpr float two_pi = 6.28318530717958647692f;
  const Lane_Mask sign_bit = Lane_Mask{} + std::numeric_limits<int>::min();
  Lanes r = t - Round_Nearest(t);
  Lanes a = From_Bits(Bits(r) & ~sign_bit);
  c = -Sin_Half_Turn((a - 0.25f) * two_pi);
  if constexpr (Want_Sine) {
    Lanes folded = Min_Of(0.5f - a, a);
    s = Sin_Half_Turn(From_Bits(Bits(folded) | (Bits(r) & sign_bit)) * two_pi);
  }
}

// 2^x.  Below -126 the result is 0 (what lies below is subnormal), above
// 127 it is 2^127; a NaN stays NaN.  The whole part n is found by the same
// rounding as above and read from the bits of the rounded value, so no
// float-to-integer conversion (undefined for a NaN) is needed; 2^f, f in
// [-1/2, 1/2], is a minimax polynomial.
inline Lanes Exp2(Lanes x) {
  const Lanes magic = Broadcast(12582912.0f);  // 1.5 * 2^23
  Lanes xk = Min_Of(Broadcast(127.0f), Max_Of(Broadcast(-126.0f), x));
  Lanes shifted = xk + magic;
  Lanes f = xk - (shifted - magic);
  // Estrin's scheme: three short chains instead of one long one.
  Lanes f2 = f * f;
  Lanes p01 = 6.931471824645996e-01f * f + 1.0f;
  Lanes p23 = 5.5503323674201965e-02f * f + 2.4022647738456726e-01f;
  Lanes p45 = 1.3398875016719103e-03f * f + 9.61843691766262e-03f;
  Lanes p = (1.5353361959569156e-04f * f2 + p45) * f2 + p23;
  p = p * f2 + p01;
  // n + 127 in the exponent field, in unsigned arithmetic (which wraps).
  Lane_Bits n = Unsigned_Bits(shifted) - Unsigned_Bits(magic);
  Lanes y = p * From_Unsigned_Bits((n + 127u) << 23);
  return From_Bits(Bits(y) & ~(x < -126.0f));
}

// e^v = 2^(v log2 e).
inline Lanes Exp(Lanes v) { return Exp2(v * 1.44269504088896341f); }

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

// The sum of the four lanes, in pairs.
inline float Lane_Total(Lanes v) { return (v[0] + v[1]) + (v[2] + v[3]); }

// The same functions for one value, through lane 0.
inline void Sin_Cos_Turns(float t, float& s, float& c) {
  Lanes sv, cv;
  Sin_Cos_Turns<true>(Broadcast(t), sv, cv);
  s = sv[0];
  c = cv[0];
}

inline float Exp(float v) { return Exp(Broadcast(v))[0]; }
inline float Exp2(float x) { return Exp2(Broadcast(x))[0]; }

}  // namespace orbelin::structurefactors::detail
