/*
 * Computes diffractometer settings for a turn about a scattering vector, and recovers that turn
 * from a setting, by comparing an orthonormal triad fixed in the crystal with one fixed in the
 * laboratory. The two psi functions solve the same matrix relation in opposite directions and
 * share one helper for the triads. The flat-cone setting chains both: it measures a reference
 * azimuth, corrects it, then asks for the angles. The scan table works separately, with rotation
 * matrices and the geometry module's shared error flag.
 */
#include "orbelin/instrument/azimuth_settings.h"

#include <cmath>
#include <iostream>

#include "orbelin/crystal/metrics.h"
#include "orbelin/geometry/orientation.h"
#include "orbelin/geometry/primitives.h"
#include "orbelin/geometry/vector3.h"
#include "orbelin/instrument/diffractometer_frames.h"
#include "orbelin/math/algebra3d.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/math/trig_bessel.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::instrument {

using geometry::vector3::Dot;
using geometry::vector3::Times;
using geometry::vector3::Transposed_Times;
using math::Atan2_Deg;
using math::Matrix_Product_R;
using math::Transpose_R;

namespace {

// T_c of (z1, w) and T_L of (z4, z) for the setting; false when a triad or
// the reference fails.
bool triads(const Vec3F& h, const Vec3F& z1, const Mat3F& ub, float omega, float chi, float phi,
            Mat3F& tc, Mat3F& tl) {
  Vec3F w{}, z{};
  int code = 0;
  Psi_Reference_Vectors(h, ub, w, z, code);
  if (code != 0) return false;
  Vec3F a = z1;
  Orthonormal_Triad(a, w, tc, code);
  if (code != 0) return false;
  Vec3F b = Z4_From_Z1(z1, omega, chi, phi);
  Orthonormal_Triad(b, z, tl, code);
  return code == 0;
}

float norm1(const Vec3F& v) { return std::fabs(v[0]) + std::fabs(v[1]) + std::fabs(v[2]); }

}  // namespace

void Psi_Reference_Vectors(const Vec3F& h, const Mat3F& ub, Vec3F& w, Vec3F& z, int& code) {
  if (norm1(h) < 1.0e-4f) {
    code = -1;
    return;
  }
  Vec3F e{0.0f, 0.0f, 1.0f};
  // h and e are compared as index triples: (0, 0, 2) gives a zero product and switches to (0, 1,
  // 0), since a reference parallel to h cannot fix an azimuth.
  if (norm1(math::Vector_Cross_R(h, e)) <= 1.0e-4f) e = {0.0f, 1.0f, 0.0f};
  w = Times(ub, e);
  z = {0.0f, 0.0f, 1.0f};
  code = 0;
}

void Psi_Setting_Angles(const Vec3F& h, const Vec3F& z1, float psi, const Mat3F& ub, float& omega,
                        float& chi, float& phi, int& code) {
  Mat3F tc{}, tl{};
  if (!triads(h, z1, ub, omega, chi, phi, tc, tl)) {
    code = -1;
    return;
  }
  code = 0;
  const Mat3F q = Matrix_Product_R(Matrix_Product_R(tl, Psi_Rotation_Matrix(psi)), Transpose_R(tc));
  if (std::fabs(q[2][2]) < 1.0f) {
    const float w = Atan2_Deg(-q[1][2], q[0][2]);
    // The root is never negative, which keeps chi in [0, 180] and lets sin(chi) drop out of the
    // arguments for omega and phi.
    chi = Atan2_Deg(std::sqrt(q[0][2] * q[0][2] + q[1][2] * q[1][2]), q[2][2]);
    phi = Atan2_Deg(-q[2][1], -q[2][0]);
    omega = w;
    return;
  }
  // chi at 0 or 180: only omega + phi (or omega - phi) is fixed; omega is
  // taken from the reference setting.
  const Vec3F v = Z4_From_Z1(z1, omega, chi, phi);
  omega = Atan2_Deg(-v[1], v[0]) + 90.0f;
  const float s = q[2][2] < 0.0f ? -1.0f : 1.0f;
  chi = q[2][2] > 0.0f ? 0.0f : 180.0f;
  // With a matrix angle of 50 and omega = 20, phi is 30 at chi = 0 and -30 at chi = 180, where
  // only the difference is fixed.
  phi = Truncate_Angle_180((Atan2_Deg(q[0][1], q[1][1]) - omega) * s);
}

void Psi_From_Setting(const Vec3F& h, const Vec3F& z1, float omega, float chi, float phi,
                      const Mat3F& ub, float& psi, int& code) {
  Mat3F tc{}, tl{};
  if (!triads(h, z1, ub, omega, chi, phi, tc, tl)) {
    code = -1;
    return;
  }
  code = 0;
  const Mat3F r =
      Matrix_Product_R(Phi_Rotation_Matrix(omega),
                       Matrix_Product_R(Chi_Rotation_Matrix(chi), Phi_Rotation_Matrix(phi)));
  const Mat3F s = Matrix_Product_R(Matrix_Product_R(Transpose_R(tl), r), tc);
  psi = Atan2_Deg(-s[1][2], s[1][1]);
}

void Psi_Scan_Table(const Vec3F& z, float a, float psi_first, float psi_last, int n,
                    const std::array<std::array<float, 3>, 2>& limits,
                    std::span<Psi_Scan_Entry> entries, Mat3F* frame, std::ostream* console) {
  // A short span holds the start of the range, because the step still comes from n: 0 to 90 with n
  // = 4 steps by 30, and a span of 2 gets 0 and 30.
  const int count = n < 1 ? 0 : std::min(n, static_cast<int>(entries.size()));
  for (auto& e : entries) e = {};
  const float step = n > 1 ? (psi_last - psi_first) / static_cast<float>(n - 1) : 0.0f;
  const Vec3F u{0.0f, math::Sin_Deg(a), math::Cos_Deg(a)};
  Mat3F m{};
  geometry::Get_Rotation_Frame(z, u, m);
  if (frame) *frame = m;
  const std::array<std::array<float, 2>, 3> box = {
      {{limits[0][0], limits[1][0]}, {limits[0][1], limits[1][1]}, {limits[0][2], limits[1][2]}}};
  for (int i = 0; i < count; ++i) {
    Psi_Scan_Entry& e = entries[static_cast<std::size_t>(i)];
    const float psi = psi_first + static_cast<float>(i) * step;
    const Mat3F p = Matrix_Product_R(crystal::Rotation_Matrix_Axis(u, psi), m);
    float omega = 0, chi = 0, phi = 0;
    // Each entry is judged on its own: a failure of one leaves no flag for
    // the next.
    geometry::Reset_Geometry_Error();
    geometry::Get_OmegaChiPhi(p, omega, chi, phi, "D");
    if (geometry::Geometry_Error.flag) {
      (console ? *console : std::cout)
          << text::Trim_Right(geometry::Geometry_Error.message) << '\n';
      continue;
    }
    std::array<float, 3> values{omega, chi, phi};
    if (math::Values_In_Limits(3, box, values)) {
      e = {psi, omega, chi, phi, true};
      continue;
    }
    // The same orientation reached the other way round: (10, 30, 20) becomes (190, -30, 200)
    // before the angles are reduced.
    std::array<float, 3> other{Reduce_Angle_180(omega + 180.0f), Reduce_Angle_180(-chi),
                               Reduce_Angle_180(phi + 180.0f)};
    if (math::Values_In_Limits(3, box, other))
      e = {psi, other[0], other[1], other[2], true};
    else
      e = {0.0f, omega, chi, phi, false};
  }
  geometry::Reset_Geometry_Error();
}

void Flat_Cone_Setting(float wave, const Vec3F& z1, const Mat3F& ub, Vec3F& uvw, float& psi,
                       float& chi, float& phi, float& gamma, float& omega, float& nu, int& code) {
  auto fail = [&](int c) {
    code = c;
    psi = chi = phi = gamma = omega = nu = 0.0f;
  };
  // z1 = UB h, so the inverse transpose gives n . z1 = [uvw] . h: n is the axis in the phi-axis
  // frame.
  Vec3F n = Transposed_Times(math::Inverse3_Adjugate(ub), uvw);
  Normalize_Vector3(n, code);
  if (code != 0) return fail(-1);
  float t = Dot(n, z1);
  if (t < 0.0f) {
    for (std::size_t i = 0; i < 3; ++i) {
      uvw[i] = -uvw[i];
      n[i] = -n[i];
    }
    t = -t;
  }
  const float length = std::sqrt(Dot(z1, z1));
  if (!(length > 1.0e-4f)) return fail(1);
  if (std::fabs(0.5f * wave * length) > 1.0f) return fail(2);
  const float theta = math::Asin_Deg(0.5f * wave * length);
  const float w = wave * t;
  if (w > 1.0f) return fail(-1);
  float mu = math::Asin_Deg(w);
  // Beyond 2 theta = 90 its cosine is negative; the supplement makes cos(g) negative too, so the
  // ratio below stays positive and nu at most 90.
  if (std::fabs(theta) > 45.0f) mu = 180.0f - mu;
  const float g = mu;
  float v_nu = 0.0f;
  // At w = 1, cos(g) is 0 and the ratio has no value, so nu stays 0. Otherwise cos(2 theta) =
  // cos(g) cos(nu): theta = 30 and g = 36.87 give 0.5 / 0.8 and nu = 51.3.
  if (w < 1.0f) {
    const float x = math::Cos_Deg(2.0f * theta) / math::Cos_Deg(g);
    if (std::fabs(x) > 1.0f) return fail(-2);
    v_nu = math::Acos_Deg(x);
  }
  float chi_n = 0, phi_n = 0;
  Chi_Phi_Of_Vector(n, chi_n, phi_n);
  float psi0 = 0;
  Psi_From_Setting(uvw, n, g, chi_n, phi_n, ub, psi0, code);
  if (code != 0) return fail(code);
  const Vec3F u = Apply_Chi_Phi(z1, chi_n, phi_n);
  const float delta = Atan2_Deg(u[2], u[1]);
  const Vec3F v = Unapply_Phi(Z4_From_Detector_Angles(wave, g, v_nu), g);
  const float epsilon = Atan2_Deg(v[2], v[1]);
  // delta is where z1 lies around the axis in the reference setting and epsilon where it must lie;
  // the difference is added to psi0.
  const float p = Truncate_Angle_180(epsilon + psi0 - delta);
  // Copies, since the call reads the reference setting from them and writes the result back; the
  // caller's angles get a result only after it succeeds.
  float om = g, ch = chi_n, ph = phi_n;
  Psi_Setting_Angles(uvw, n, p, ub, om, ch, ph, code);
  if (code != 0) return fail(code);
  psi = p;
  omega = om;
  chi = ch;
  phi = ph;
  gamma = g;
  nu = v_nu;
}

}  // namespace orbelin::instrument
