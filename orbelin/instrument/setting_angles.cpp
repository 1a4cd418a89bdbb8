/*
 * Finds the motor angles that bring a reflection into diffraction and converts between the
 * four-circle and normal-beam descriptions. The routes that start from a vector and a wavelength
 * first get theta from Bragg's law, then look for the rotations that carry the vector onto the
 * position theta demands; the Laue route works the other way and derives the wavelength. Ratios
 * that may leave [-1, 1] are tested on the way, and code reports the step that failed.
 * Setting_Angles_From_Hkl alone may read the current instrument and UB, which must then be set
 * beforehand.
 */
#include "orbelin/instrument/setting_angles.h"

#include <cmath>

#include "orbelin/geometry/vector3.h"
#include "orbelin/instrument/current_instrument.h"
#include "orbelin/instrument/diffractometer_frames.h"
#include "orbelin/math/trig_bessel.h"

namespace orbelin::instrument {

using geometry::vector3::Dot;
using geometry::vector3::Times;
using math::Acos_Deg;
using math::Asin_Deg;
using math::Atan2_Deg;
using math::Cos_Deg;
using math::Sin_Deg;

namespace {

// The Bragg step: theta, or the failure code (1 zero vector, 2 beyond the
// sphere).
int bragg(float wave, const Vec3F& z, float& theta) {
  const float length = std::sqrt(Dot(z, z));
  // The negated comparison also sends a NaN length to code 1. On failure theta stays unwritten, so
  // callers test the code first.
  if (!(length > 1.0e-4f)) return 1;
  const float s = 0.5f * wave * length;
  if (std::fabs(s) > 1.0f) return 2;
  theta = Asin_Deg(s);
  return 0;
}

float sign_of(float x) { return x >= 0.0f ? 1.0f : -1.0f; }

}  // namespace

void Bisecting_Angles_From_Z1(float wave, const Vec3F& z1, float& two_theta, float& omega,
                              float& chi, float& phi, int& code) {
  float theta = 0.0f;
  code = bragg(wave, z1, theta);
  if (code != 0) {
    two_theta = omega = chi = phi = 0.0f;
    return;
  }
  Chi_Phi_Of_Vector(z1, chi, phi);
  two_theta = 2.0f * theta;
  omega = theta;
}

void Setting_Angles_From_Hkl(const Vec3F& h, float& two_theta, float& omega, float& chi, float& phi,
                             int& code, std::optional<float> wave, const Mat3F* ub,
                             std::optional<int> geometry) {
  float lambda = 0.0f, tth_low = 0.0f, tth_high = 180.0f, chi_high = 170.0f;
  Mat3F m{};
  int geom = 0;
  // If one of the three is missing, wavelength and UB both come from the stored orientation, even
  // when the caller passed them; a given geometry code is still honoured.
  if (wave && ub && geometry) {
    lambda = *wave;
    m = *ub;
    geom = *geometry;
    chi_high = geom == 2 ? 200.0f : 170.0f;
  } else {
    lambda = Current_UB.wave;
    m = Current_UB.ub;
    geom = geometry.value_or(Current_Instrm.igeom);
    tth_low = Current_Instrm.ang_limits[0][0];
    tth_high = Current_Instrm.ang_limits[0][1];
    chi_high = Current_Instrm.ang_limits[2][1];
  }
  const Vec3F z = Times(m, h);
  const float s = 0.5f * lambda * std::sqrt(Dot(z, z));
  // Returns before an angle is written. The limit test below sets the same code 1 but carries on,
  // so the code alone does not tell the two cases apart.
  if (std::fabs(s) > 1.0f) {
    code = 1;
    return;
  }
  code = 0;
  const float theta = Asin_Deg(s);
  omega = theta;
  two_theta = 2.0f * theta;
  if (two_theta < tth_low || two_theta > tth_high) code = 1;
  const float r = std::sqrt(z[0] * z[0] + z[1] * z[1]);
  switch (geom) {
    case 1:
    case 2: {
      phi = Atan2_Deg(z[1], z[0]);
      chi = Atan2_Deg(z[2], r);
      if (geom == 2) {
        phi += 180.0f;
        chi = 180.0f - chi;
      }
      if (phi > 180.0f) phi -= 360.0f;
      if (phi < -180.0f) phi += 360.0f;
      if (chi > 180.0f) chi -= 360.0f;
      if (chi < -180.0f) chi += 360.0f;
      // Geometry 2 with chi_high 200: a bisecting chi of -10 becomes 190, is wrapped to -170, lies
      // below 200 - 360 = -160 and is returned as 190. A chi of -150 stays, since 210 would pass
      // the limit.
      if (chi_high > 180.0f && chi >= -180.0f && chi < chi_high - 360.0f) chi += 360.0f;
      break;
    }
    case 3:
      chi = -90.0f;
      phi = -Atan2_Deg(z[0], z[1]);
      // X(-90) Phi(phi) z is (-z_z, r, 0): its angle in the horizontal
      // plane is 90 + atan2(z_z, r), and omega turns it back by theta.
      omega = theta + 90.0f + Atan2_Deg(z[2], r);
      break;
    case 4:
      // Phi(phi) turns the horizontal part onto -y and X(90) lays the vertical part along +x,
      // giving (z_z, -r, 0). Its angle in the plane is atan2(-r, z_z), and omega brings that to
      // -theta.
      chi = 90.0f;
      phi = Atan2_Deg(z[0], -z[1]);
      omega = theta + Atan2_Deg(-r, z[2]);
      break;
    default:
      break;
  }
}

void Angles_For_Fixed_Nu(float wave, const Vec3F& z1, float nu, float& chi, float& phi,
                         float& gamma, float& omega, int& code) {
  float theta = 0.0f, chi_b = 0.0f, phi_b = 0.0f;
  code = bragg(wave, z1, theta);
  if (code != 0) {
    chi = phi = gamma = omega = 0.0f;
    return;
  }
  Chi_Phi_Of_Vector(z1, chi_b, phi_b);
  const float cn = Cos_Deg(nu);
  if (std::fabs(cn) > 1.0e-4f) {
    const float x = Cos_Deg(2.0f * theta) / cn;
    if (std::fabs(x) > 1.0f) {
      code = -2;
      chi = phi = gamma = omega = 0.0f;
      return;
    }
    gamma = Acos_Deg(x);
    const Vec3F v = Z4_From_Detector_Angles(wave, gamma, nu);
    omega = Atan2_Deg(-v[1], v[0]);
    // chi_b would lay the vector flat; taking off the elevation of z4, whose sine is v_z over |z|
    // = 2 sin(theta) / wave, leaves it at the height nu needs. With nu = 0 this gives back the
    // bisecting setting.
    chi = Truncate_Angle_180(chi_b - Asin_Deg(wave * v[2] / (2.0f * Sin_Deg(theta))));
    phi = phi_b;
    return;
  }
  // With cos nu = 0 the condition cos 2theta = cos gamma cos nu holds only for 2theta = 90,
  // whatever gamma is. Gamma is then set to 90, and z4 stands 45 degrees above or below the plane.
  if (theta > 44.99f && theta < 45.01f) {
    gamma = 90.0f;
    omega = 90.0f;
    chi = Truncate_Angle_180(chi_b - 45.0f * sign_of(nu));
    phi = phi_b;
    return;
  }
  code = -1;
  chi = phi = gamma = omega = 0.0f;
}

void Nb_Angles_From_Vector(float wave, const Vec3F& z, float& gamma, float& omega, float& nu,
                           int& code) {
  float theta = 0.0f;
  code = bragg(wave, z, theta);
  gamma = omega = nu = 0.0f;
  if (code != 0) return;
  const float r = std::sqrt(z[0] * z[0] + z[1] * z[1]);
  if (r <= 1.0e-10f) {
    code = -1;
    return;
  }
  const float st = Sin_Deg(theta);
  // Diffraction needs a y component of -2 sin^2(theta) / wave, and turning about the vertical axis
  // can give at most r. A ratio above 1 is therefore out of reach; a ratio within 1 also keeps
  // |wave z_z| within 1 for nu below.
  const float x = 2.0f * st * st / (r * wave);
  if (x > 1.0f) {
    code = -2;
    return;
  }
  float omega0 = -Asin_Deg(x) - Atan2_Deg(z[1], -z[0]);
  const Vec3F u = Apply_Phi(z, omega0);
  // Two rotations give the required y component, mirrored in x. When the first lands on the -x
  // side, twice its angle from -y moves it to the other, matching the positive gamma that Acos_Deg
  // returns.
  if (u[0] <= 0.0f) omega0 -= 2.0f * Atan2_Deg(-u[0], -u[1]);
  omega = Truncate_Angle_180(omega0);
  nu = Asin_Deg(wave * z[2]);
  gamma = Acos_Deg(Cos_Deg(2.0f * theta) / Cos_Deg(nu));
}

void Nb_Angles_From_Z1(float wave, const Vec3F& z1, float chi, float phi, float& gamma,
                       float& omega, float& nu, int& code) {
  Nb_Angles_From_Vector(wave, Apply_Chi_Phi(z1, chi, phi), gamma, omega, nu, code);
}

void Nb_Angles_From_Hkl(float wave, const Mat3F& ub, const Vec3F& h, int& side,
                        std::array<float, 4>& angles, int& code, const Vec3F* offsets,
                        std::optional<int> vertical_sense) {
  angles = {};
  const float sv = static_cast<float>(vertical_sense.value_or(1));
  if (side == 0) side = 1;
  const float n = static_cast<float>(side);
  const Vec3F z = Times(ub, h);
  const float h2 = z[0] * z[0] + z[1] * z[1];
  const float length = std::sqrt(Dot(z, z));
  if (length < 1.0e-6f) {
    code = 4;
    return;
  }
  if (std::fabs(0.5f * wave * length) > 1.0f) {
    code = 1;
    return;
  }
  code = 0;
  const float theta = Asin_Deg(0.5f * wave * length);
  const float x = z[2] * sv * wave;
  if (std::fabs(x) > 1.0f || h2 < 1.0e-5f) {
    code = 2;
    return;
  }
  const float c = std::sqrt(1.0f - x * x);
  // Cosine rule in the horizontal plane, with the incident beam of length 1 and the diffracted one
  // of length c. For wave 1 and z = (0.3, -0.1, 0.1), c is 0.995 and y 0.950, so gamma is about
  // 18.2.
  const float y = ((1.0f - wave * wave * h2) + c * c) / (2.0f * c);
  if (std::fabs(y) > 1.0f) {
    code = 3;
    return;
  }
  // The horizontal part of z4(gamma, nu) is (c sin gamma, c cos gamma - 1) =
  // (f, -g) with sin gamma = n sqrt(1 - y^2) on side n; omega turns the
  // horizontal part of z onto it.
  const float f = n * c * std::sqrt(1.0f - y * y);
  const float g = 1.0f - c * y;
  const float a = z[0] * f - z[1] * g;
  const float b = z[1] * f + z[0] * g;
  angles = {n * Acos_Deg(y), Atan2_Deg(b, a), Asin_Deg(x), theta * n};
  if (offsets)
    for (std::size_t i = 0; i < 3; ++i) angles[i] += (*offsets)[i];
}

void Laue_Angles_From_Vector(const Vec3F& z4, float& wave, float& gamma, float& nu, int& code) {
  const float n2 = Dot(z4, z4);
  wave = gamma = nu = 0.0f;
  if (-2.0f * z4[1] <= 0.0f || !(n2 > 0.0f)) {
    code = 1;
    return;
  }
  // The one wavelength that puts z4 on the Ewald sphere; it is positive only for a negative y
  // component. For z4 = (0.5, -0.5, 0) it is 1 / 0.5 = 2, which leads to gamma 90 and nu 0.
  wave = -2.0f * z4[1] / n2;
  const float s = z4[2] * wave;
  if (std::fabs(s) > 1.0f) {
    code = 1;
    return;
  }
  if (std::fabs(s) < 1.0f) {
    const float c = std::sqrt(1.0f - s * s);
    const float x = z4[0] * wave / c;
    if (std::fabs(x) > 1.0f) {
      code = 1;
      return;
    }
    nu = Asin_Deg(s);
    gamma = Atan2_Deg(x, (z4[1] * wave + 1.0f) / c);
    code = 0;
    return;
  }
  nu = 90.0f * sign_of(s);
  code = 0;
}

void Four_Circle_To_Normal_Beam(const std::array<float, 4>& four_circle,
                                std::array<float, 3>& normal_beam, int& code) {
  const float two_theta = four_circle[0], chi = four_circle[2], phi = four_circle[3];
  const float st = Sin_Deg(0.5f * two_theta);
  normal_beam = {};
  const float sin_nu = 2.0f * st * Sin_Deg(chi);
  if (std::fabs(sin_nu) > 1.0f) {
    code = 1;
    return;
  }
  const float nu = std::fabs(Asin_Deg(sin_nu)) * sign_of(chi);
  const float x = Cos_Deg(two_theta) / Cos_Deg(nu);
  if (!(std::fabs(x) <= 1.0f)) {
    code = 2;
    return;
  }
  const float gamma = Acos_Deg(x) * sign_of(two_theta);
  const float q = 4.0f * st * st - sin_nu * sin_nu;
  // q is the squared horizontal length of the vector times the wavelength. Without a horizontal
  // part there is nothing to turn, and the value 2 forces code 3 below.
  const float y = q > 0.0f ? 2.0f * st * st / std::sqrt(q) : 2.0f;
  if (std::fabs(y) > 1.0f) {
    code = 3;
    return;
  }
  code = 0;
  // (60, 30, 0, 10) gives nu 0, gamma 60 and y 0.5, so omega is 10 - (60 - 90) = 40.
  // Normal_Beam_To_Four_Circle takes (60, 40, 0) back to phi 10.
  normal_beam = {gamma, phi - (Acos_Deg(y) - 90.0f) * sign_of(two_theta), nu};
}

void Normal_Beam_To_Four_Circle(const std::array<float, 3>& normal_beam,
                                std::array<float, 4>& four_circle, int& code) {
  const float gamma = normal_beam[0], omega_nb = normal_beam[1], nu = normal_beam[2];
  four_circle = {};
  const float two_theta = Acos_Deg(Cos_Deg(gamma) * Cos_Deg(nu)) * sign_of(gamma);
  const float theta = 0.5f * two_theta;
  const float st = Sin_Deg(theta);
  const float sn = Sin_Deg(nu);
  const float q = 4.0f * st * st - sn * sn;
  if (st == 0.0f || !(q > 0.0f)) {
    code = 1;
    return;
  }
  code = 0;
  const float chi = std::fabs(Asin_Deg(sn / (2.0f * st))) * sign_of(nu);
  const float y = 2.0f * st * st / std::sqrt(q);
  four_circle = {two_theta, theta, chi, (Acos_Deg(y) - 90.0f) * sign_of(gamma) + omega_nb};
}

}  // namespace orbelin::instrument
