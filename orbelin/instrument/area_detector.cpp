/*
 * Converts between detector pixels and the horizontal and elevation angles of a diffracted beam,
 * and turns a pixel of a scan frame into a phi-axis vector. The setters fill two module-wide
 * records that the conversions only read, so a setter must run first; until then a conversion
 * returns code -2. One helper gives a pixel's laboratory position for the three detector shapes,
 * and the inverse directions solve the same equations backwards. The time-of-flight conversion has
 * its own record and its own pixel convention.
 */
#include "orbelin/instrument/area_detector.h"

#include <cmath>
#include <cstdlib>

#include "orbelin/instrument/current_instrument.h"
#include "orbelin/instrument/diffractometer_frames.h"
#include "orbelin/math/algebra3d.h"
#include "orbelin/math/trig_bessel.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::instrument {

using math::Atan2_Deg;
using math::Tan_Deg;

namespace {

constexpr double degrees_per_radian = 57.29577951308232;
constexpr double radians_per_degree = 0.017453292519943295;

bool detector_set(const Detector_Params_Type& d) {
  return d.distance != 0.0f && d.horiz_size != 0.0f && d.vert_size != 0.0f && d.shape >= 1 &&
         d.shape <= 3;
}

float centre(int n) { return 0.5f * static_cast<float>(n - 1); }

bool inside(float p, int n) { return p > 0.0f && p < static_cast<float>(n - 1); }

// Laboratory position of a pixel relative to the sample before the
// detector's gamma rotation, and its in-plane x and z.
void pixel_position(const Detector_Params_Type& d, int shape, float px, float pz, float& x,
                    float& z, float& X, float& Y, float& Z) {
  // Columns count against x: with 101 columns of size 1, px = 40 gives x = (50 - 40) * 1 = 10.
  x = (centre(d.nx) - px) * d.horiz_size;
  z = (shape == 2 ? pz - centre(d.nz) : centre(d.nz) - pz) * d.vert_size;
  if (shape == 1) {
    // z is a length along the arc, so z / D is the angle in radians: z = -10 at D = 100 gives -0.1
    // rad, or -5.73 degrees.
    const double alpha = static_cast<double>(z) / d.distance;
    X = x + d.x_offset;
    Y = static_cast<float>(d.distance * std::cos(alpha)) + d.y_offset;
    Z = static_cast<float>(d.distance * std::sin(alpha)) + d.z_offset;
  } else {
    // For shape 3, X stays an arc length here; the caller must divide it by Y to get an angle, and
    // (X, Y, Z) is not a direction in space.
    X = x + d.x_offset;
    Y = d.distance + d.y_offset;
    Z = z + d.z_offset;
  }
}

}  // namespace

void Reset_Detector_Params() {
  Detector_Params = {};
  Tof_Detector_Params = {};
}

void Set_Diffractometer_Params() {
  const Current_Instrm_Type& c = Current_Instrm;
  // The values follow the field order of Detector_Params_Type, x, z, distance, then y, which is
  // why offset 2 comes before offset 1.
  Detector_Params = {c.det_offsets[0], c.det_offsets[2], c.dist_det,
                     c.det_offsets[1], c.cathode_gap,    c.anode_gap,
                     c.horiz_pixels,   c.vert_pixels,    c.ipsd};
}

void Set_Diffractometer_Params(float distance, float horiz_size, float vert_size, int nx, int nz,
                               int shape) {
  Detector_Params = {0.0f, 0.0f, distance, 0.0f, horiz_size, vert_size, nx, nz, shape};
}

void Set_Tof_Detector_Params(const Tof_Detector_Params_Type& params) {
  Tof_Detector_Params = params;
}

// The pixel range is tested only for direction < 0, after x, z, px and pz are written, so code -1
// still leaves the computed position with the caller.
void Pixel_Angle_Convert(int direction, float gamma0, float& gamma, float& nu, float& x, float& z,
                         float& px, float& pz, int& code) {
  const Detector_Params_Type& d = Detector_Params;
  if (!detector_set(d)) {
    code = -2;
    return;
  }
  code = 0;
  if (direction >= 0) {
    float X = 0, Y = 0, Z = 0;
    pixel_position(d, d.shape, px, pz, x, z, X, Y, Z);
    if (d.shape == 3) {
      // Arc length over radius is an angle in radians, and the cylinder is Y away from its axis
      // all the way round, so nu needs no hypotenuse.
      gamma = gamma0 + static_cast<float>(static_cast<double>(X) / Y * degrees_per_radian);
      nu = Atan2_Deg(Z, Y);
    } else {
      gamma = gamma0 + Atan2_Deg(X, Y);
      nu = Atan2_Deg(Z, std::sqrt(X * X + Y * Y));
    }
    return;
  }
  const float delta = gamma - gamma0;
  const float td = Tan_Deg(delta), tn = Tan_Deg(nu);
  switch (d.shape) {
    case 1: {
      const double s = std::sqrt(static_cast<double>(td) * td + 1.0);
      // With k = tan(nu) * s, the ray meets the arc where D sin(alpha) + z_offset = k (D
      // cos(alpha) + y_offset). That gives alpha = atan(k) + asin(a / b), and z = D alpha. Without
      // offsets a is 0 and z = D atan(k).
      const double a = tn * d.y_offset * s - d.z_offset;
      const double b = d.distance * std::sqrt(1.0 + static_cast<double>(tn) * tn * s * s);
      z = static_cast<float>(d.distance * (std::atan(tn * s) + std::asin(a / b)));
      x = static_cast<float>(td * (d.y_offset + d.distance * std::cos(z / d.distance)) -
                             d.x_offset);
      px = centre(d.nx) - x / d.horiz_size;
      pz = centre(d.nz) - z / d.vert_size;
      break;
    }
    case 2:
      x = td * (d.distance + d.y_offset) - d.x_offset;
      z = tn * (d.distance + d.y_offset) / math::Cos_Deg(delta) - d.z_offset;
      px = centre(d.nx) - x / d.horiz_size;
      pz = centre(d.nz) + z / d.vert_size;
      break;
    default:
      x = static_cast<float>(delta * (d.distance + d.y_offset) * radians_per_degree) - d.x_offset;
      z = tn * (d.distance + d.y_offset) - d.z_offset;
      px = centre(d.nx) - x / d.horiz_size;
      pz = centre(d.nz) - z / d.vert_size;
      break;
  }
  if (!inside(pz, d.nz) || !inside(px, d.nx)) code = -1;
}

void Curved_Detector_Convert(int direction, float& gamma, float& nu, float& px, float& pz,
                             int& code) {
  // A copy takes shape 1, so the shared record keeps its own shape and an unset shape code is no
  // error here.
  Detector_Params_Type d = Detector_Params;
  d.shape = 1;
  if (!detector_set(d)) {
    code = -2;
    return;
  }
  code = 0;
  if (direction >= 0) {
    float x = 0, z = 0, X = 0, Y = 0, Z = 0;
    pixel_position(d, 1, px, pz, x, z, X, Y, Z);
    gamma += Atan2_Deg(X, Y);
    nu = Atan2_Deg(Z, std::sqrt(X * X + Y * Y));
    return;
  }
  // X = x + x_offset is 0 at x = -x_offset, which fixes the column whatever gamma is.
  px = centre(d.nx) + d.x_offset / d.horiz_size;
  if (!inside(px, d.nx)) {
    code = -1;
    return;
  }
  const double n = nu * radians_per_degree;
  const double z =
      d.distance *
      (n - std::asin((d.z_offset * std::cos(n) - d.y_offset * std::sin(n)) / d.distance));
  pz = centre(d.nz) - static_cast<float>(z) / d.vert_size;
  if (!inside(pz, d.nz)) code = -1;
}

void Get_Scan_Angles(int vertical, int horizontal, int frame, const SXtal_Numor_Type& numor,
                     Vec3F& z1, int& code) {
  // Cleared before any test, so each error return leaves a zero vector.
  z1 = {};
  if (!detector_set(Detector_Params) || !(Current_UB.wave > 0.0f)) {
    code = -2;
    return;
  }
  float phi = numor.angles[0], chi = numor.angles[1], omega = numor.angles[2],
        gamma = numor.angles[3];
  const std::string_view scan = text::Trim_Right(numor.scan_type);
  // The highest row read, counted from 1. Other scan types give 0, so their frame number is not
  // checked at all.
  const int rows = scan == "q-scan" ? 7 : (scan == "omega" || scan == "phi") ? 4 : 0;
  if (rows > 0) {
    if (frame < 1 || frame > numor.frame_values.cols() || numor.frame_values.rows() < rows) {
      code = -3;
      return;
    }
    const int c = frame - 1;
    if (scan == "omega") omega = numor.frame_values(3, c);
    if (scan == "phi") phi = numor.frame_values(3, c);
    if (scan == "q-scan") {
      gamma = numor.frame_values(3, c);
      omega = numor.frame_values(4, c);
      chi = numor.frame_values(5, c);
      phi = numor.frame_values(6, c);
    }
  }
  // The pixels of one frame share their setting: its rotation and the
  // detector's gamma are kept from the last call (a scratch value; the
  // result does not depend on it).
  struct Setting_Cache {
    bool set = false;
    float omega = 0, chi = 0, phi = 0, gamma = 0;
    Mat3F back{};  // Phi^T X^T Omega^T
    float cos_gamma = 1, sin_gamma = 0;
  };
  // One cache per thread, so concurrent calls do not overwrite each other's setting.
  static thread_local Setting_Cache cache;
  if (!cache.set || cache.omega != omega || cache.chi != chi || cache.phi != phi ||
      cache.gamma != gamma) {
    cache = {true,
             omega,
             chi,
             phi,
             gamma,
             math::Transpose_R(math::Matrix_Product_R(
                 Phi_Rotation_Matrix(omega),
                 math::Matrix_Product_R(Chi_Rotation_Matrix(chi), Phi_Rotation_Matrix(phi)))),
             math::Cos_Deg(gamma),
             math::Sin_Deg(gamma)};
  }
  const float wave = Current_UB.wave;
  const float px = static_cast<float>(horizontal), pz = static_cast<float>(vertical);
  Vec3F z4{};
  if (Detector_Params.shape == 3) {
    float g = 0, nu = 0, x = 0, z = 0, qx = px, qz = pz;
    Pixel_Angle_Convert(1, gamma, g, nu, x, z, qx, qz, code);
    z4 = Z4_From_Detector_Angles(wave, g, nu);
  } else {
    // Shapes 1 and 2: gamma = gamma0 + atan2(X, Y) and nu = atan2(Z, R), so
    // z4(gamma, nu) is the pixel's direction turned by gamma0, less the
    // incident beam, over lambda; no angle is formed.
    float x = 0, z = 0, X = 0, Y = 0, Z = 0;
    pixel_position(Detector_Params, Detector_Params.shape, px, pz, x, z, X, Y, Z);
    const float inv = 1.0f / std::sqrt(X * X + Y * Y + Z * Z);
    const float cg = cache.cos_gamma, sg = cache.sin_gamma;
    // The incident beam is the unit vector along y, hence the -1. The central pixel without
    // offsets gives 0 at gamma = 0, and (1, -1, 0) / wave at gamma = 90.
    z4 = {(cg * X + sg * Y) * inv / wave, ((cg * Y - sg * X) * inv - 1.0f) / wave, Z * inv / wave};
    code = 0;
  }
  for (std::size_t i = 0; i < 3; ++i)
    z1[i] = cache.back[i][0] * z4[0] + cache.back[i][1] * z4[1] + cache.back[i][2] * z4[2];
}

void Tof_Detector_Convert(int direction, float gamma0, float& wave, float& nu, float& gamma,
                          float& x, float& z, float& px, float& t, float& pz, int& code) {
  const Tof_Detector_Params_Type& d = Tof_Detector_Params;
  if (d.nx <= 0 || d.nz <= 0 || d.width == 0.0f || d.height == 0.0f || d.k == 0.0f) {
    code = -2;
    return;
  }
  // Integer division: 64 and 65 columns both give 32. Here px is measured from the centre, and the
  // limit itself counts as inside.
  const float half_x = static_cast<float>(d.nx / 2), half_z = static_cast<float>(d.nz / 2);
  if (direction >= 0) {
    if (std::fabs(px) > half_x || std::fabs(pz) > half_z) {
      code = -1;
      return;
    }
    x = px * d.width / static_cast<float>(d.nx);
    z = pz * d.height / static_cast<float>(d.nz);
    const float X = x + d.x_offset, Y = d.distance + d.y_offset;
    const float R = std::sqrt(X * X + Y * Y), Z = z + d.z_offset;
    gamma = Atan2_Deg(X, Y) + gamma0;
    nu = Atan2_Deg(Z, R);
    // Wavelength is k times the flight time over the whole path, l1 plus sample to pixel; t0
    // corrects the time.
    wave = (d.t0 + t) * d.k / (std::sqrt(Z * Z + R * R) + d.l1);
    code = 0;
    return;
  }
  const float delta = gamma - gamma0;
  // The tangent repeats after 180 degrees, so a direction behind the detector would otherwise land
  // on a pixel in front. No output but code has been written yet.
  if (std::fabs(delta) >= 90.0f) {
    code = -1;
    return;
  }
  const float td = Tan_Deg(delta);
  const float Y = d.distance + d.y_offset, X = td * Y;
  x = X - d.x_offset;
  px = x * static_cast<float>(d.nx) / d.width;
  const float Z = std::sqrt(td * td + 1.0f) * Y * Tan_Deg(nu);
  z = Z - d.z_offset;
  pz = z * static_cast<float>(d.nz) / d.height;
  if (std::fabs(px) > half_x || std::fabs(pz) > half_z) {
    code = -1;
    return;
  }
  t = (std::sqrt(X * X + Y * Y + Z * Z) + d.l1) * wave / d.k - d.t0;
  code = 0;
}

}  // namespace orbelin::instrument
