/*
 * Converts between Cartesian positions and distance, bond angle and torsion on three reference
 * points. Placement builds an orthonormal frame at the first reference and adds up components
 * along its axes; the inverse works from cross and dot products without building a frame. Both use
 * the same torsion sign, so a change of sign in one must be made in the other. Degenerate points
 * are reported through the returned fault.
 */
#include "orbelin/molecules/frame_geometry.h"

#include <cmath>

#include "orbelin/math/algebra3d.h"
#include "orbelin/math/trig_bessel.h"

namespace orbelin::molecules::detail {

namespace {

float length(const Vec3F& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

float dot(const Vec3F& a, const Vec3F& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Vec3F difference(const Vec3F& a, const Vec3F& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

Vec3F scaled(const Vec3F& v, float f) { return {v[0] * f, v[1] * f, v[2] * f}; }

}  // namespace

Frame_Fault Frame_Axis(const Vec3F& origin, const Vec3F& axis, Vec3F& e1) {
  const Vec3F u = difference(axis, origin);
  const float lu = length(u);
  // Written as a negated comparison so that a NaN length also counts as coincident.
  if (!(lu > Frame_Tolerance)) return Frame_Fault::coincident;
  e1 = scaled(u, 1.0f / lu);
  return Frame_Fault::none;
}

Frame_Fault Frame_Of_Points(const Vec3F& origin, const Vec3F& axis, const Vec3F& plane, Vec3F& e1,
                            Vec3F& e2, Vec3F& e3) {
  Vec3F u{};
  if (Frame_Axis(origin, axis, u) != Frame_Fault::none) return Frame_Fault::coincident;
  const Vec3F w = difference(plane, origin);
  const Vec3F n = math::Vector_Cross_R(u, w);
  const float ln = length(n);
  // As u has unit length, ln is length(w) times the sine of the angle between them, so the test is
  // on the sine whatever the distance of the plane point. A plane point on the origin gives 0 > 0
  // and is collinear too.
  if (!(ln > Frame_Tolerance * length(w))) return Frame_Fault::collinear;
  // The outputs are written only after both checks, so a fault leaves them unchanged.
  e1 = u;
  e3 = scaled(n, 1.0f / ln);
  e2 = math::Vector_Cross_R(e3, e1);
  return Frame_Fault::none;
}

// Expects a unit e1. Its smallest component is then at most 0.577 in size, so the cross product is
// at least about 0.816 long and the division is well conditioned. For e1 = (1, 0, 0), k becomes 1,
// e3 is +z and e2 is +y.
void Frame_About_Axis(const Vec3F& e1, Vec3F& e2, Vec3F& e3) {
  int k = 0;
  for (int j = 1; j < 3; ++j)
    if (std::fabs(e1[j]) < std::fabs(e1[k])) k = j;
  Vec3F axis{};
  axis[k] = 1.0f;
  const Vec3F n = math::Vector_Cross_R(e1, axis);
  e3 = scaled(n, 1.0f / length(n));
  e2 = math::Vector_Cross_R(e3, e1);
}

bool All_On_One_Line(std::span<const Vec3F> points) {
  constexpr float off_line = 1.0e-4f;
  if (points.empty()) return true;
  const Vec3F& p0 = points[0];
  Vec3F e{};
  bool have_axis = false;
  for (const Vec3F& p : points) {
    // Points that coincide with the first, itself included, are passed over until one fixes the
    // direction.
    if (!have_axis) {
      have_axis = Frame_Axis(p0, p, e) == Frame_Fault::none;
      continue;
    }
    // With e of unit length, the cross product's length is the distance of p from the line.
    if (length(math::Vector_Cross_R(difference(p, p0), e)) > off_line) return false;
  }
  return true;
}

bool Nearly_On_One_Line(const Vec3F& a, const Vec3F& b, const Vec3F& c) {
  const Vec3F u = difference(a, b), v = difference(c, b);
  const float lu = length(u), lv = length(v);
  if (!(lu > Frame_Tolerance) || !(lv > Frame_Tolerance)) return true;
  return length(math::Vector_Cross_R(u, v)) < 1.0e-3f * lu * lv;
}

Frame_Fault Place_Zmatrix_Atom(const Vec3F& z, const Vec3F& a, const Vec3F& b, const Vec3F& c,
                               Vec3F& x, bool free_rotation) {
  const float d = z[0];
  const float ca = math::Cos_Deg(z[1]);
  // Rounding can lift ca * ca just above 1; the absolute value keeps the root from becoming NaN.
  const float sa = std::sqrt(std::fabs(1.0f - ca * ca));
  const float p1 = ca * d;
  const float p2 = math::Cos_Deg(z[2]) * sa * d;
  const float p3 = math::Sin_Deg(z[2]) * sa * d;
  Vec3F e1{}, e2{}, e3{};
  // On the line A-B the components p2 and p3 are negligible, so e2 and e3 stay zero and C is never
  // looked at.
  if (std::fabs(sa * d) <= Frame_Tolerance) {
    if (Frame_Axis(a, b, e1) != Frame_Fault::none) return Frame_Fault::coincident;
  } else {
    const Frame_Fault fault = Frame_Of_Points(a, b, c, e1, e2, e3);
    if (fault == Frame_Fault::collinear && free_rotation) {
      // The collinear fault left e1 unset, so it is computed again; A and B are known to be
      // distinct here.
      Frame_Axis(a, b, e1);
      Frame_About_Axis(e1, e2, e3);
    } else if (fault != Frame_Fault::none) {
      return fault;
    }
  }
  // For z = (2, 60, 90) the components are p1 = 1, p2 = 0 and p3 = 1.732, so x lies 1 along A-B
  // and 1.732 along e3.
  for (int k = 0; k < 3; ++k) x[k] = a[k] + p1 * e1[k] + p2 * e2[k] + p3 * e3[k];
  return Frame_Fault::none;
}

// Angles come from their sine and cosine (atan2): the arc cosine alone
// loses 0.02 degrees near 0 and 180 in single precision, which moves an atom
// by 3e-4 A at 1 A from its reference.
Frame_Fault Distance_And_Angle(const Vec3F& x, const Vec3F& a, const Vec3F& b, float& distance,
                               float& angle) {
  const Vec3F u = difference(x, a);
  const Vec3F v = difference(b, a);
  const float lu = length(u), lv = length(v);
  if (!(lu > Frame_Tolerance) || !(lv > Frame_Tolerance)) return Frame_Fault::coincident;
  distance = lu;
  // The first argument is a length and so not negative, which keeps the angle between 0 and 180.
  angle = math::Atan2_Deg(length(math::Vector_Cross_R(u, v)), dot(u, v));
  return Frame_Fault::none;
}

Frame_Fault Zmatrix_Values(const Vec3F& x, const Vec3F& a, const Vec3F& b, const Vec3F& c,
                           Vec3F& z) {
  float d = 0, angle = 0;
  if (Distance_And_Angle(x, a, b, d, angle) != Frame_Fault::none) return Frame_Fault::coincident;
  // The normals of the planes x-a-b and a-b-c; a torsion needs both (the
  // thresholds of Vector_Angle_Cart).
  const Vec3F b1 = difference(a, x), b2 = difference(b, a), b3 = difference(c, b);
  const Vec3F p = math::Vector_Cross_R(b1, b2), q = math::Vector_Cross_R(b2, b3);
  float t = 0;
  Frame_Fault fault = Frame_Fault::none;
  // A short p means x lies on the line a-b: the torsion stays 0 without a fault, whatever q is.
  if (length(p) >= 1.0e-5f) {
    if (length(q) >= 1.0e-5f)
      t = -math::Atan2_Deg(length(b2) * dot(b1, q), dot(p, q));
    else
      fault = Frame_Fault::collinear;
  }
  if (std::fabs(t + 180.0f) <= 0.001f) t = 180.0f;
  // A collinear fault still delivers the distance and angle; a coincident one returned earlier
  // with z untouched.
  z = {d, angle, t};
  return fault;
}

}  // namespace orbelin::molecules::detail
