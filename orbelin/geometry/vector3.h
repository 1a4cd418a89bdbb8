#pragma once
// The 3-vector products of the geometry module's inner loops, inline: the
// searches evaluate them for every image they look at.
#include <cmath>

#include "orbelin/math/arrays.h"

namespace orbelin::geometry::vector3 {

inline float Dot(const Vec3F& u, const Vec3F& v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }
inline float Norm(const Vec3F& v) { return std::sqrt(Dot(v, v)); }
inline Vec3F Minus(const Vec3F& a, const Vec3F& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
// m v, each element summed in index order.
inline Vec3F Times(const Mat3F& m, const Vec3F& v) {
  return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
          m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
          m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}
// m^T v.
inline Vec3F Transposed_Times(const Mat3F& m, const Vec3F& v) {
  return {m[0][0] * v[0] + m[1][0] * v[1] + m[2][0] * v[2],
          m[0][1] * v[0] + m[1][1] * v[1] + m[2][1] * v[2],
          m[0][2] * v[0] + m[1][2] * v[1] + m[2][2] * v[2]};
}
inline Vec3F Transposed_Times(const Mat3I& m, const Vec3F& v) {
  Vec3F g{};
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) g[c] += static_cast<float>(m[r][c]) * v[r];
  return g;
}

}  // namespace orbelin::geometry::vector3
