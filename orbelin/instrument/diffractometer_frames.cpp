/*
 * Converts between diffractometer angles and reciprocal-space vectors, and finds spacings and
 * Bragg angles from vectors or from indices and a cell. Three elementary rotations carry the frame
 * changes: the Apply functions multiply by them, and the Unapply functions use the transpose,
 * which is the inverse of a rotation, in the opposite order. The Z1 functions build the vector in
 * the z4 frame and undo the motor angles, except for the four-circle one, which uses a closed
 * form. Angles are in degrees, and functions that can fail report it through code, 0 meaning
 * success.
 */
#include "orbelin/instrument/diffractometer_frames.h"

#include <cmath>

#include "orbelin/geometry/vector3.h"
#include "orbelin/math/algebra3d.h"
#include "orbelin/math/trig_bessel.h"

namespace orbelin::instrument {

using geometry::vector3::Dot;
using geometry::vector3::Times;
using geometry::vector3::Transposed_Times;
using math::Cos_Deg;
using math::Sin_Deg;

// The sense is opposite to that of the chi and psi matrices: at 90 degrees (1, 0, 0) goes to (0,
// -1, 0), a clockwise turn seen from +z. Omega uses this matrix too, so a changed sign here alters
// both angles.
Mat3F Phi_Rotation_Matrix(float angle) {
  const float c = Cos_Deg(angle), s = Sin_Deg(angle);
  return {{{c, s, 0.0f}, {-s, c, 0.0f}, {0.0f, 0.0f, 1.0f}}};
}

Mat3F Chi_Rotation_Matrix(float angle) {
  const float c = Cos_Deg(angle), s = Sin_Deg(angle);
  return {{{c, 0.0f, s}, {0.0f, 1.0f, 0.0f}, {-s, 0.0f, c}}};
}

Mat3F Psi_Rotation_Matrix(float angle) {
  const float c = Cos_Deg(angle), s = Sin_Deg(angle);
  return {{{1.0f, 0.0f, 0.0f}, {0.0f, c, -s}, {0.0f, s, c}}};
}

Vec3F Apply_Phi(const Vec3F& v, float angle) { return Times(Phi_Rotation_Matrix(angle), v); }

Vec3F Unapply_Phi(const Vec3F& v, float angle) {
  return Transposed_Times(Phi_Rotation_Matrix(angle), v);
}

Vec3F Apply_Chi_Phi(const Vec3F& v, float chi, float phi) {
  return Times(Chi_Rotation_Matrix(chi), Apply_Phi(v, phi));
}

Vec3F Unapply_Chi_Phi(const Vec3F& v, float chi, float phi) {
  return Unapply_Phi(Transposed_Times(Chi_Rotation_Matrix(chi), v), phi);
}

// Phi acts first, then chi, then omega. Rotations do not commute, so Z1_From_Z4 has to undo them
// in exactly the reverse order.
Vec3F Z4_From_Z1(const Vec3F& z1, float omega, float chi, float phi) {
  return Apply_Phi(Apply_Chi_Phi(z1, chi, phi), omega);
}

Vec3F Z1_From_Z4(const Vec3F& z4, float omega, float chi, float phi) {
  return Unapply_Chi_Phi(Unapply_Phi(z4, omega), chi, phi);
}

// This is the diffracted unit vector minus the incident one along +y, divided by the wavelength.
// At gamma = nu = 0 it is zero; for wave 2, gamma 90 and nu 0 it is (0.5, -0.5, 0). The wavelength
// must not be zero.
Vec3F Z4_From_Detector_Angles(float wave, float gamma, float nu) {
  const float cn = Cos_Deg(nu);
  return {Sin_Deg(gamma) * cn / wave, (Cos_Deg(gamma) * cn - 1.0f) / wave, Sin_Deg(nu) / wave};
}

Vec3F Z1_From_Normal_Beam(float wave, float gamma, float omega, float nu) {
  return Unapply_Phi(Z4_From_Detector_Angles(wave, gamma, nu), omega);
}

Vec3F Z1_From_Detector_Angles(float wave, float chi, float phi, float gamma, float omega,
                              float nu) {
  return Z1_From_Z4(Z4_From_Detector_Angles(wave, gamma, nu), omega, chi, phi);
}

Vec3F Z1_From_Gamma_Omega(float wave, float gamma, float omega, float chi, float phi) {
  return Z1_From_Detector_Angles(wave, chi, phi, gamma, omega, 0.0f);
}

// Gives the same vector as Z1_From_Gamma_Omega with gamma = two_theta, multiplied out. When omega
// equals theta, a is 0 and the result is d_star * (cos chi cos phi, cos chi sin phi, sin chi), so
// chi and phi are directly the angles of the vector.
Vec3F Z1_From_Four_Circle(float wave, float two_theta, float omega, float chi, float phi) {
  const float theta = 0.5f * two_theta;
  const float d_star = 2.0f * Sin_Deg(theta) / wave;
  const float a = omega - theta;
  const float ca = Cos_Deg(a), sa = Sin_Deg(a);
  const float cc = Cos_Deg(chi), sc = Sin_Deg(chi);
  const float cp = Cos_Deg(phi), sp = Sin_Deg(phi);
  return {d_star * (ca * cc * cp - sa * sp), d_star * (ca * cc * sp + sa * cp), d_star * ca * sc};
}

float Reduce_Angle_180(float angle) {
  // Subtracting 360 from infinity leaves infinity, so the loop below would never end without this
  // exit.
  if (!std::isfinite(angle)) return angle;
  while (angle > 180.0f) angle -= 360.0f;
  while (angle < -180.0f) angle += 360.0f;
  return angle;
}

// Removes whole turns in one step: 190 gives trunc(370 / 360) = 1 turn and so -170. At the ends
// the sign flips, 180 becoming -180 and -180 becoming 180, whereas Reduce_Angle_180 keeps both.
float Truncate_Angle_180(float angle) {
  const float s = angle >= 0.0f ? 1.0f : -1.0f;
  return angle - 360.0f * std::trunc((angle + 180.0f * s) / 360.0f);
}

void Normalize_Vector3(Vec3F& v, int& code) {
  const float n2 = Dot(v, v);
  // Written as a negation so that NaN is caught along with the zero vector; v is then left
  // unchanged.
  if (!(n2 > 0.0f)) {
    code = -1;
    return;
  }
  const float n = std::sqrt(n2);
  for (float& x : v) x /= n;
  code = 0;
}

// Makes a a unit vector, b the unit vector perpendicular to it in the plane of both, and puts a, b
// and their normal in the columns of t. For a = (2, 0, 0) and b = (1, 1, 0) t is the identity.
void Orthonormal_Triad(Vec3F& a, Vec3F& b, Mat3F& t, int& code) {
  Normalize_Vector3(a, code);
  if (code != 0) return;
  Vec3F c = math::Vector_Cross_R(a, b);
  Normalize_Vector3(c, code);
  Vec3F d = math::Vector_Cross_R(c, a);
  // Parallel inputs make c, and with it d, zero. In that case b becomes zero and t is not written,
  // but a has already been normalized.
  if (!(Dot(d, d) > 0.0f)) {
    b = d;
    code = -1;
    return;
  }
  Normalize_Vector3(d, code);
  b = d;
  for (int i = 0; i < 3; ++i) {
    t[static_cast<std::size_t>(i)] = {a[static_cast<std::size_t>(i)],
                                      d[static_cast<std::size_t>(i)],
                                      c[static_cast<std::size_t>(i)]};
  }
}

void Chi_Phi_Of_Vector(const Vec3F& v, float& chi, float& phi) {
  if (v[0] != 0.0f || v[1] != 0.0f) {
    phi = math::Atan2_Deg(v[1], v[0]);
    chi = math::Atan2_Deg(v[2], std::sqrt(v[0] * v[0] + v[1] * v[1]));
  } else {
    // On the z axis phi is undetermined and is taken as 0. The zero vector also ends here, with
    // chi = 90.
    phi = 0.0f;
    chi = v[2] >= 0.0f ? 90.0f : -90.0f;
  }
}

void D_Theta_From_Vector(float wave, const Vec3F& z, float& d, float& theta, int& code) {
  const float length = std::sqrt(Dot(z, z));
  if (!(length > 1.0e-4f)) {
    code = 1;
    d = theta = 0.0f;
    return;
  }
  d = 1.0f / length;
  const float s = 0.5f * wave * length;
  if (std::fabs(s) > 1.0f) {
    // The wavelength is too long for this vector to diffract. The spacing is still valid: wave 3
    // and length 1 give s = 1.5, code 2 and d = 1.
    code = 2;
    theta = 0.0f;
    return;
  }
  code = 0;
  theta = math::Asin_Deg(s);
}

void D_Theta_From_Hkl(float wave, const Vec3F& h, const std::array<float, 6>& cell, float& d,
                      float& theta, int& code) {
  const float x = h[0] / cell[0], y = h[1] / cell[1], z = h[2] / cell[2];
  const float ca = Cos_Deg(cell[3]), cb = Cos_Deg(cell[4]), cg = Cos_Deg(cell[5]);
  // This is the squared volume of a cell with unit edges. It vanishes when the axes are coplanar,
  // for instance 1 - 1 = 0 for angles 90, 90 and 0, and it divides q below.
  const float det = 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg;
  if (det == 0.0f) {
    code = -1;
    d = theta = 0.0f;
    return;
  }
  // q is 1/d squared for a general triclinic cell. With right angles it reduces to x*x + y*y +
  // z*z: a cubic edge of 4 and h = (2, 0, 0) give x = 0.5, q = 0.25 and d = 2.
  const float q = (x * ((1.0f - ca * ca) * x + (ca * cb - cg) * y + (ca * cg - cb) * z) +
                   y * ((1.0f - cb * cb) * y + (cb * cg - ca) * z + (ca * cb - cg) * x) +
                   z * ((1.0f - cg * cg) * z + (ca * cg - cb) * x + (cb * cg - ca) * y)) /
                  det;
  if (!(q > 0.0f)) {
    code = 1;
    theta = 0.0f;
    d = q;
    return;
  }
  d = 1.0f / std::sqrt(q);
  const float s = wave / (2.0f * d);
  if (std::fabs(s) > 1.0f) {
    code = 2;
    theta = 0.0f;
    return;
  }
  theta = math::Asin_Deg(s);
  code = 0;
}

Mat3F B_Matrix_From_Cell(const crystal::Cell_Type& cell) { return cell.BL_M; }

}  // namespace orbelin::instrument
