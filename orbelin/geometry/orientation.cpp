/*
 * Reads angle triples back out of rotation matrices and builds rotations or frames from vectors.
 * The two angle extractors follow one pattern: test orthogonality, treat the poles where both z
 * turns merge, work in radians, and convert units just before writing the results.
 * Frame_Orientation_Angles assembles an orthonormal matrix from three points and hands it to
 * Get_PhiTheChi. These three report bad input through the shared Geometry_Error and return ahead
 * of their writes; the vector-pair and axis-angle routines set no error and give their angle in
 * degrees.
 */
#include "orbelin/geometry/orientation.h"

#include <algorithm>
#include <cmath>

#include "orbelin/crystal/metrics.h"
#include "orbelin/geometry/primitives.h"
#include "orbelin/geometry/vector3.h"
#include "orbelin/math/algebra3d.h"
#include "orbelin/math/trig_bessel.h"

namespace orbelin::geometry {

using math::Acos_Deg;
using math::Vector_Cross_R;

namespace {

constexpr double rad_to_deg = 57.2957795130823;
constexpr float pi_f = 3.141593f;

using vector3::Dot;
using vector3::Norm;

bool degrees(std::string_view mode) { return !mode.empty() && (mode[0] == 'D' || mode[0] == 'd'); }
float scaled(float angle, bool deg) {
  return deg ? static_cast<float>(static_cast<double>(angle) * rad_to_deg) : angle;
}

// Sums |M^T M - I|, where p is the dot product of columns i and j. A NaN element makes the final
// comparison false and so is rejected. The determinant is not looked at, so handedness is up to
// the caller.
bool orthogonal(const Mat3F& m) {
  float deviation = 0.0f;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const float p = m[0][i] * m[0][j] + m[1][i] * m[1][j] + m[2][i] * m[2][j];
      deviation += std::fabs(p - (i == j ? 1.0f : 0.0f));
    }
  return deviation <= 5.0e-5f;
}

}  // namespace

void Get_PhiTheChi(const Mat3F& m, float& phi, float& theta, float& chi, std::string_view mode) {
  if (!orthogonal(m)) {
    Geometry_Error.set(" Error in Get_PhiTheChi ... the input matrix is not orthogonal! ");
    return;
  }
  float p = 0.0f, t = 0.0f, c = 0.0f;
  // Near the pole sin(theta) is almost zero, and the elements read in the general branch would be
  // rounding noise. 1 - cos(theta) < 1e-5 holds below about 0.26 degrees, where theta is returned
  // as exactly 0.
  if (std::fabs(m[2][2] - 1.0f) < 1.0e-5f) {
    c = std::atan2(m[1][0], m[0][0]);  // M = Rz(chi)
  } else if (std::fabs(m[2][2] + 1.0f) < 1.0e-5f) {
    t = pi_f;
    c = std::atan2(m[1][0], -m[0][0]);  // M = Ry(pi) Rz(chi)
  } else {
    // acos puts theta in [0, pi], so sin(theta) is positive here and cancels in both atan2 calls:
    // the third column holds (cos phi, sin phi) sin(theta), the third row (-cos chi, sin chi)
    // sin(theta).
    t = std::acos(m[2][2]);
    p = std::atan2(m[1][2], m[0][2]);
    c = std::atan2(m[2][1], -m[2][0]);
  }
  const bool deg = degrees(mode);
  phi = scaled(p, deg);
  theta = scaled(t, deg);
  chi = scaled(c, deg);
}

void Get_OmegaChiPhi(const Mat3F& m, float& omega, float& chi, float& phi, std::string_view mode) {
  if (!orthogonal(m)) {
    Geometry_Error.set(" Error in Get_OmegaChiPhi ... the input matrix is not orthogonal! ");
    return;
  }
  float o = 0.0f, c = 0.0f, p = 0.0f;
  if (std::fabs(m[2][2] - 1.0f) < 1.0e-5f) {
    p = std::atan2(m[0][1], m[0][0]);  // M = Rz(-phi)
  } else if (std::fabs(m[2][2] + 1.0f) < 1.0e-5f) {
    c = pi_f;
    p = std::atan2(-m[0][1], -m[0][0]);  // M = Ry(pi) Rz(-phi)
  } else {
    // The minus signs undo the negative z turns. For omega 20 and chi 60, m[0][2] is 0.814 and
    // m[1][2] is -0.296, so atan2(0.296, 0.814) gives 20 degrees back.
    o = std::atan2(-m[1][2], m[0][2]);
    c = std::atan2(std::sqrt(m[2][0] * m[2][0] + m[2][1] * m[2][1]), m[2][2]);
    p = std::atan2(-m[2][1], -m[2][0]);
  }
  const bool deg = degrees(mode);
  omega = scaled(o, deg);
  chi = scaled(c, deg);
  phi = scaled(p, deg);
}

void Frame_Orientation_Angles(const Vec3F& a, const Vec3F& b, const Vec3F& o, const Mat3F& c,
                              float& phi, float& theta, float& chi, Mat3F* frame,
                              std::string_view mode) {
  Vec3F z = math::Matrix_Vector_R(c, {a[0] - o[0], a[1] - o[1], a[2] - o[2]});
  Vec3F v = math::Matrix_Vector_R(c, {b[0] - o[0], b[1] - o[1], b[2] - o[2]});
  const float lz = Norm(z), lv = Norm(v);
  Vec3F y{};
  float ly = 0.0f;
  // Normalising before the cross product makes ly the sine of the angle between the two
  // directions, so its limit does not depend on their lengths. If either length is too small, ly
  // stays 0 and the one check below catches that case as well.
  if (lz >= 1.0e-5f && lv >= 1.0e-5f) {
    for (int i = 0; i < 3; ++i) {
      z[i] /= lz;
      v[i] /= lv;
    }
    y = Vector_Cross_R(z, v);
    ly = Norm(y);
  }
  if (ly < 1.0e-5f) {
    Geometry_Error.set(
        " Error in Frame_Orientation_Angles ... the three points do not define a frame! ");
    return;
  }
  for (float& e : y) e /= ly;
  // y and z are perpendicular unit vectors, so x needs no normalising, and y x z in this order
  // makes the frame right-handed.
  const Vec3F x = Vector_Cross_R(y, z);
  Mat3F f{};
  for (int i = 0; i < 3; ++i) {
    f[i][0] = x[i];
    f[i][1] = y[i];
    f[i][2] = z[i];
  }
  if (frame) *frame = f;
  Get_PhiTheChi(f, phi, theta, chi, mode);
}

void Get_Rotation_Frame(const Vec3F& u, const Vec3F& v, Mat3F& r, Vec3F* axis, float* angle) {
  if (axis) *axis = Vec3F{};
  if (angle) *angle = 0.0f;
  const auto largest = [](const Vec3F& w) {
    int k = 0;
    for (int i = 1; i < 3; ++i)
      if (std::fabs(w[i]) > std::fabs(w[k])) k = i;
    return k;
  };
  const int k = largest(u);
  bool parallel = false;
  // Parallel vectors have their largest component at the same index, so differing indices rule
  // them out. For (1,2,3) and (2,4,6), k is 2, f is 0.5 and every difference is 0. A v with no
  // component above 1e-5 counts as parallel too.
  if (k == largest(v)) {
    if (std::fabs(v[k]) <= 1.0e-5f) {
      parallel = true;
    } else {
      const float f = u[k] / v[k];
      parallel = true;
      for (int i = 0; i < 3; ++i)
        if (std::fabs(u[i] - v[i] * f) > 1.0e-5f) parallel = false;
    }
  }
  if (parallel) {
    const float s = u[k] * v[k] < 0.0f ? -1.0f : 1.0f;
    r = Mat3F{{{s, 0, 0}, {0, s, 0}, {0, 0, s}}};
    return;
  }
  const Vec3F n = Vector_Cross_R(u, v);
  const float a = Acos_Deg(Dot(u, v) / Norm(u) / Norm(v));
  r = crystal::Rotation_Matrix_Axis(n, a);
  if (axis) *axis = n;
  if (angle) *angle = a;
}

void Rotation_Axis_Angle(const Mat3F& m, Vec3F& axis, float& angle) {
  // The trace is 1 + 2 cos(angle); the clamp stops rounding from pushing the cosine outside the
  // domain of acos.
  const float c = std::clamp((m[0][0] + m[1][1] + m[2][2] - 1.0f) / 2.0f, -1.0f, 1.0f);
  angle = Acos_Deg(c);
  const Vec3F g{m[1][2] - m[2][1], m[2][0] - m[0][2], m[0][1] - m[1][0]};
  // A half turn: its antisymmetric part vanishes, and in single precision the
  // trace of a half turn about a general axis gives an angle a few hundredths
  // of a degree short of 180, so a vanishing antisymmetric part beyond 90
  // degrees counts too.
  if (std::fabs(std::fabs(angle) - 180.0f) < 0.001f ||
      (angle > 90.0f && std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]) < 1.0e-4f)) {
    // M = 2 n n^T - I: the diagonal gives the components (rounding kept from
    // going below zero), the first row their signs.  When the first component
    // vanishes, the signs come from the row of the largest one instead.
    const auto root = [&](int i) { return std::sqrt(std::max(m[i][i] + 1.0f, 0.0f)); };
    // root(i) is sqrt(2) |n_i|. For n = (1,-2,2)/3, m[0][1] is -4/9 and m[0][2] is 4/9, giving
    // (0.471, -0.943, 0.943), parallel to n.
    if (root(0) >= 1.0e-3f) {
      const float s12 = m[0][1] < 0.0f ? -1.0f : 1.0f;
      const float s13 = m[0][2] < 0.0f ? -1.0f : 1.0f;
      axis = {root(0), s12 * root(1), s13 * root(2)};
    } else {
      // Row k holds 2 n_k n_i, so its signs are relative to n_k, which is taken as positive.
      // Skipping i == k keeps that so even when the diagonal element rounds just below zero.
      const int k = m[1][1] >= m[2][2] ? 1 : 2;
      for (int i = 0; i < 3; ++i) axis[i] = (i != k && m[k][i] < 0.0f ? -1.0f : 1.0f) * root(i);
    }
  } else {
    axis = g;
  }
}

}  // namespace orbelin::geometry
