/*
 * Three stateless matrix-vector helpers in single precision: two return a new vector, while the
 * change of setting overwrites its argument.
 */
#include "engine/search/cell_metric.h"

#include "orbelin/math/trig_bessel.h"

namespace engine::search {

using orbelin::math::Cos_Deg;
using orbelin::math::Sin_Deg;

orbelin::Vec3F Cell_Metric_B(float L, float phi, float theta, const orbelin::Mat3F& M, const orbelin::Vec3F& s) {
  const float st = Sin_Deg(theta);
  const orbelin::Vec3F u{L * st * Cos_Deg(phi), L * st * Sin_Deg(phi), L * Cos_Deg(theta)};
  orbelin::Vec3F out{};
  // The factor s[i] undoes the division by the cell edge in M: with M = I / 4 and s = 4 the
  // Cartesian vector comes back.
  for (std::size_t i = 0; i < 3; ++i) out[i] = s[i] * (M[i][0] * u[0] + M[i][1] * u[1] + M[i][2] * u[2]);
  return out;
}

orbelin::Vec3F Frac_To_Cart(const orbelin::Mat3F& M, const orbelin::Vec3F& v, const orbelin::Vec3F& t, int n) {
  orbelin::Vec3F out{};
  for (std::size_t i = 0; i < 3; ++i)
    out[i] = M[i][0] * v[0] + M[i][1] * v[1] + M[i][2] * v[2] + static_cast<float>(n) * t[i];
  return out;
}

void Setting_Change_Vector(const orbelin::Mat3F& M, const orbelin::Vec3F& o, orbelin::Vec3F& v) {
  // Taken before v is overwritten, as the components of the result draw on all three differences.
  const orbelin::Vec3F d{v[0] - o[0], v[1] - o[1], v[2] - o[2]};
  for (std::size_t i = 0; i < 3; ++i) v[i] = M[0][i] * d[0] + M[1][i] * d[1] + M[2][i] * d[2];
}

}  // namespace engine::search
