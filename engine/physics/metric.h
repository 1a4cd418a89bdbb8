#pragma once
// The reciprocal quadratic form of a phase as refined: the six cell
// terms A, B, C, D, E, F of 1/d^2 = A h^2 + B k^2 + C l^2 + D kl + E hl + F hk.
#include <array>

#include "engine/model/pcr_model.h"
#include "engine/model/slots.h"

namespace engine::physics {

// 1/d^2 of the (real) indices h, k, l from the six terms.
inline float Inverse_D2(float A, float B, float C, float D, float E, float F, float h, float k, float l) {
  return A * h * h + B * k * k + C * l * l + D * k * l + E * h * l + F * h * k;
}
inline float Inverse_D2(const std::array<float, 6>& c, float h, float k, float l) {
  return Inverse_D2(c[0], c[1], c[2], c[3], c[4], c[5], h, k, l);
}

// The six terms as an upper triangle: A, B, C on the diagonal, D at
// (2,3), E at (1,3), F at (1,2) (the form the broadening terms take).
inline orbelin::Mat3F Metric_Triangle(float A, float B, float C, float D, float E, float F) {
  orbelin::Mat3F Q{};
  Q[0][0] = A;
  Q[1][1] = B;
  Q[2][2] = C;
  Q[1][2] = D;
  Q[0][2] = E;
  Q[0][1] = F;
  return Q;
}

// The refined terms of a phase in a pattern (its Cell_A .. Cell_F places).
inline std::array<float, 6> Metric_Terms(const model::Phase_Pattern_Record& pp) {
  std::array<float, 6> c{};
  for (int i = 0; i < 6; ++i) c[static_cast<std::size_t>(i)] = pp.value(model::Phase_Slot::Cell_A + i);
  return c;
}
inline orbelin::Mat3F Quadratic_Metric(const model::Phase_Pattern_Record& pp) {
  const std::array<float, 6> c = Metric_Terms(pp);
  return Metric_Triangle(c[0], c[1], c[2], c[3], c[4], c[5]);
}

}  // namespace engine::physics
