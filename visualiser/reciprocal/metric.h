#pragma once
// Small vector arithmetic with a cell's reciprocal metric tensor, shared by
// the visualiser's computations and drawing.
#include <cmath>

#include "orbelin/math/arrays.h"

namespace visualiser::reciprocal {

// u . G . v
inline float Metric_Dot(const orbelin::Vec3F& u, const orbelin::Mat3F& g, const orbelin::Vec3F& v) {
  float s = 0.0f;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s += u[i] * g[i][j] * v[j];
  return s;
}

// sqrt(v . G . v), 0 for a negative square (rounding).
inline float Metric_Norm(const orbelin::Vec3F& v, const orbelin::Mat3F& g) {
  const float q = Metric_Dot(v, g, v);
  return q > 0.0f ? std::sqrt(q) : 0.0f;
}

inline orbelin::Vec3F To_Real(const orbelin::Vec3I& v) {
  return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

inline float Length(const orbelin::Vec3F& v) {
  return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

}  // namespace visualiser::reciprocal
