/*
 * Turns reciprocal vectors into diffractometer angles, and normal-beam angles back into scattering
 * vectors, with no state kept between calls. The bisecting solver leaves its result zeroed until
 * the length and resolution checks have passed. It then computes the angles, switches to the other
 * setting for code 2, and folds last, because that switch can push chi and phi out of range.
 */
#include "tools/nubrex/geometry.h"

#include <cmath>

#include "orbelin/math/integer_vector.h"
#include "orbelin/math/trig_bessel.h"
#include "orbelin/text/console_messages.h"

namespace tools::nubrex {

namespace math = orbelin::math;

Bisecting_Setting Bisecting_Angles(const orbelin::Mat3F& ub, const orbelin::Vec3F& h,
                                   float wavelength, int geometry, std::ostream& console) {
  Bisecting_Setting s;
  orbelin::Vec3F z{};
  for (std::size_t i = 0; i < 3; ++i) z[i] = ub[i][0] * h[0] + ub[i][1] * h[1] + ub[i][2] * h[2];
  const float d = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
  if (d < 1.0e-5f) return s;
  const orbelin::Vec3F u{z[0] / d, z[1] / d, z[2] / d};
  const float sin_theta = wavelength * d / 2.0f;
  // Above 1 the arcsine has no value: a length of 1.5 at wavelength 1.5 gives 1.125.
  if (sin_theta > 1.0f) {
    orbelin::text::Console_Error_Message(console, " => Reciprocal vector outside resolution sphere!");
    return s;
  }
  s.omega = math::Asin_Deg(sin_theta);
  s.two_theta = 2.0f * s.omega;
  math::Polar_Angle_2D(u[1], u[0], s.phi, true);
  math::Polar_Angle_2D(u[2], std::sqrt(u[0] * u[0] + u[1] * u[1]), s.chi, true);
  if (geometry == 2) {
    s.chi = 180.0f - s.chi;
    s.phi = s.phi + 180.0f;
  }
  if (s.phi > 180.0f) s.phi -= 360.0f;
  if (s.phi < -180.0f) s.phi += 360.0f;
  if (s.chi > 180.0f) s.chi -= 360.0f;
  if (s.chi < -180.0f) s.chi += 360.0f;
  // Moves the seam of chi from 180 to 200: 190 was folded to -170 above and comes back as 190.
  if (s.chi >= -180.0f && s.chi < -160.0f) s.chi += 360.0f;
  return s;
}

orbelin::Vec3F Normal_Beam_Scattering_Vector(float wavelength, float p, float q, float r) {
  const float e = math::Sin_Deg(p) * math::Cos_Deg(r) / wavelength;
  // The 1 takes away the incident beam, so p = r = 0 gives a zero vector whatever q is.
  const float f = (math::Cos_Deg(p) * math::Cos_Deg(r) - 1.0f) / wavelength;
  const float g = math::Sin_Deg(r) / wavelength;
  const float cq = math::Cos_Deg(q), sq = math::Sin_Deg(q);
  return {e * cq - f * sq, e * sq + f * cq, g};
}

std::array<std::complex<double>, 3> Complex_Cross_Product(
    const std::array<std::complex<double>, 3>& u, const std::array<std::complex<double>, 3>& v) {
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

}  // namespace tools::nubrex
