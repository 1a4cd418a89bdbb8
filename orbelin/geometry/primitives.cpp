/*
 * Provides the small geometric calculations the module builds on: distances, angles, interval
 * reductions, rotation matrices and storage for a point list. Variants of a calculation share one
 * core, so the four-point torsion goes through the bond-vector form and the integer and real pair
 * angles through one template. Degenerate vectors in the torsion and pair angles give 0 without
 * touching Geometry_Error, which this code only clears. The point list belongs to its caller and
 * must be sized by Allocate_Point_List before its arrays are indexed.
 */
#include "orbelin/geometry/primitives.h"

#include <cmath>
#include <new>

#include "orbelin/geometry/vector3.h"
#include "orbelin/math/algebra3d.h"
#include "orbelin/math/integer_vector.h"
#include "orbelin/math/trig_bessel.h"

namespace orbelin::geometry {

using math::Acos_Deg;
using math::Cos_Deg;
using math::Sin_Deg;
using math::Vector_Cross_R;

namespace {

constexpr double deg_to_rad = 0.0174532925199433;

using vector3::Dot;
using vector3::Norm;

// The product is formed in double and rounded to float once, which keeps the error of the
// conversion below that of a float constant.
float radians(float angle, std::string_view mode) {
  if (!mode.empty() && (mode[0] == 'D' || mode[0] == 'd'))
    return static_cast<float>(static_cast<double>(angle) * deg_to_rad);
  return angle;
}

// Collects the two squared lengths and the mixed product, all through the same metric, and takes
// the arc cosine of their ratio. Without a metric the sums stop at the end of the shorter span.
template <class T>
float pair_angle(std::span<const T> u, std::span<const T> v, const Matrix<float>* g) {
  float uu = 0, vv = 0, uv = 0;
  if (g) {
    // Copying into float vectors lets integer and real input use the same metric product.
    const std::vector<float> a(u.begin(), u.end()), b(v.begin(), v.end());
    uu = math::Metric_Dot_R(a, a, *g);
    vv = math::Metric_Dot_R(b, b, *g);
    uv = math::Metric_Dot_R(a, b, *g);
  } else {
    for (std::size_t i = 0; i < u.size() && i < v.size(); ++i) {
      const float a = static_cast<float>(u[i]), b = static_cast<float>(v[i]);
      uu += a * a;
      vv += b * b;
      uv += a * b;
    }
  }
  const float nu = std::sqrt(uu), nv = std::sqrt(vv);
  // Avoids dividing by a vanishing length. The 0 returned here looks the same to a caller as the
  // angle of two parallel vectors.
  if (nu < 1.0e-5f || nv < 1.0e-5f) return 0.0f;
  return Acos_Deg(uv / nu / nv);
}

}  // namespace

void Reset_Geometry_Error() { Geometry_Error.clear(); }

std::array<double, 3> Triangle_Angles_Deg(const Mat3F& cr_orth, const Vec3F& x0, const Vec3F& xu,
                                          const Vec3F& xv) {
  const auto cartesian = [&](const Vec3F& p) {
    Vec3 d{}, out{};
    // Coordinates are widened before subtracting, so the difference of two close points is not
    // rounded to single precision.
    for (int i = 0; i < 3; ++i) d[i] = static_cast<double>(p[i]) - static_cast<double>(x0[i]);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) out[i] += static_cast<double>(cr_orth[i][j]) * d[j];
    return out;
  };
  // Cross and dot product both scale with |a| |b|, so atan2 needs no normalised vectors and there
  // is no division by a length.
  const auto angle = [](const Vec3& a, const Vec3& b) {
    const Vec3 c{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const double cross = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    return std::atan2(cross, dot) * (180.0 / 3.14159265358979323846);
  };
  const Vec3 a = cartesian(xu), b = cartesian(xv);
  const Vec3 neg_a{-a[0], -a[1], -a[2]}, neg_b{-b[0], -b[1], -b[2]};
  const Vec3 a_b{a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  const Vec3 b_a{-a_b[0], -a_b[1], -a_b[2]};
  // Each corner uses the two sides leaving it: a_b runs from v to u, b_a back again. With a =
  // (1,0,0) and b = (0,1.732,0) the result is {90, 30, 60}: centre, v, u. Callers depend on this
  // order.
  return {angle(a, b), angle(neg_b, a_b), angle(neg_a, b_a)};
}

// Uses the points exactly as given: no lattice translation is applied, so this is not a search for
// the nearest periodic image.
float Distance_Primitive(const Vec3F& x0, const Vec3F& x1, const crystal::Cell_Type& cell,
                         Vec3F* difference) {
  const Vec3F c =
      math::Matrix_Vector_R(cell.Cr_Orth_cel, {x1[0] - x0[0], x1[1] - x0[1], x1[2] - x0[2]});
  if (difference) *difference = c;
  return Norm(c);
}

float Vector_Value_SMode(const Vec3F& p, const Vec3F& q, std::string_view mode, Vec3F* difference) {
  const char m = mode.empty() ? 'C' : mode[0];
  Vec3F a = p, b = q;
  if (m == 'S' || m == 's') {
    // s holds the radius, the angle from z and the azimuth about z, so (2, 90, 0) becomes (2, 0,
    // 0) up to rounding.
    const auto cartesian = [](const Vec3F& s) {
      const float st = Sin_Deg(s[1]);
      return Vec3F{s[0] * st * Cos_Deg(s[2]), s[0] * st * Sin_Deg(s[2]), s[0] * Cos_Deg(s[1])};
    };
    a = cartesian(p);
    b = cartesian(q);
  } else if (m != 'C' && m != 'c') {
    if (difference) *difference = Vec3F{};
    return 0.0f;
  }
  const Vec3F d{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  if (difference) *difference = d;
  return Norm(d);
}

// Both plane normals are perpendicular to b2, so their cross product m lies along it, and its
// direction supplies the sign that acos cannot. For b1 (-1,0,0), b2 (0,0,1), b3 (0,1,0): na is
// (0,1,0), nb is (-1,0,0), m is (0,0,1), so s is 1 and the result -90. When m is exactly zero s is
// also 1, so a flat trans chain gives -180.
float Torsion_Angle_Vectors(const Vec3F& b1, const Vec3F& b2, const Vec3F& b3) {
  const Vec3F na = Vector_Cross_R(b1, b2);
  const Vec3F nb = Vector_Cross_R(b2, b3);
  const Vec3F m = Vector_Cross_R(na, nb);
  const float s = Dot(m, b2) < 0.0f ? -1.0f : 1.0f;
  const float la = Norm(na), lb = Norm(nb);
  if (la < 1.0e-5f || lb < 1.0e-5f) return 0.0f;
  return -s * Acos_Deg(Dot(na, nb) / la / lb);
}

float Vector_Angle_Cart(const Vec3F& p1, const Vec3F& p2, const Vec3F& p3, const Vec3F& p4) {
  const auto diff = [](const Vec3F& a, const Vec3F& b) {
    return Vec3F{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  };
  return Torsion_Angle_Vectors(diff(p1, p2), diff(p2, p3), diff(p3, p4));
}

float Vector_Pair_Angle_I(std::span<const int> u, std::span<const int> v, const Matrix<float>* g) {
  return pair_angle(u, v, g);
}
float Vector_Pair_Angle_R(std::span<const float> u, std::span<const float> v,
                          const Matrix<float>* g) {
  return pair_angle(u, v, g);
}

float Reduce_Angle_Rad(float x) {
  // Truncating remainder in extended precision, as the reduction is defined.
  constexpr long double two_pi = 6.28318530717959L, six_pi = 18.8495559215388L,
                        pi = 3.14159265358979L;
  // fmod keeps the sign of its first argument, so three whole turns are added to make it
  // non-negative. For x = 4 the remainder is 4, which exceeds pi and becomes -2.283; a remainder
  // equal to pi stays.
  const long double r = std::fmod(static_cast<long double>(x) + six_pi, two_pi);
  return static_cast<float>(r > pi ? r - two_pi : r);
}

std::vector<float> Reduce_Angles_Rad(std::span<const float> x) {
  std::vector<float> r(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) r[i] = Reduce_Angle_Rad(x[i]);
  return r;
}

// Passes its by-value argument as a span of one element, so the scalar and array forms share one
// reduction and agree.
float Reduce_Into_Cell(float x) { return math::Reduce_Unit_Interval(std::span(&x, 1))[0]; }

std::vector<float> Reduce_Into_Cell_Array(std::span<const float> x) {
  return math::Reduce_Unit_Interval(x);
}

Mat3F Rotation_Matrix_X(float angle, std::string_view mode) {
  const float a = radians(angle, mode), c = std::cos(a), s = std::sin(a);
  return Mat3F{{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
}

// The signs are mirrored compared with the x and z matrices because a right-handed turn about y
// carries z towards x: at 90 degrees the third column is (1, 0, 0).
Mat3F Rotation_Matrix_Y(float angle, std::string_view mode) {
  const float a = radians(angle, mode), c = std::cos(a), s = std::sin(a);
  return Mat3F{{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
}

Mat3F Rotation_Matrix_Z(float angle, std::string_view mode) {
  const float a = radians(angle, mode), c = std::cos(a), s = std::sin(a);
  return Mat3F{{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
}

// The product is written out element by element. Get_PhiTheChi reads the third row and third
// column back, so their signs and this angle order must stay in step with it.
Mat3F Euler_Rotation_Matrix(float alpha, float beta, float gamma, std::string_view mode) {
  const float a = radians(alpha, mode), b = radians(beta, mode), g = radians(gamma, mode);
  const float ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b),
              cg = std::cos(g), sg = std::sin(g);
  return Mat3F{{{ca * cb * cg - sa * sg, -ca * cb * sg - sa * cg, ca * sb},
                {sa * cb * cg + ca * sg, -sa * cb * sg + ca * cg, sa * sb},
                {-sb * cg, sb * sg, cb}}};
}

// Since matrices act on column vectors from the left, the turn by a3 about z is applied first and
// the one by a1 about x last.
Mat3F Rotation_Matrix_XYZ(float a1, float a2, float a3) {
  const float r1 = radians(a1, "D"), r2 = radians(a2, "D"), r3 = radians(a3, "D");
  const float c1 = std::cos(r1), s1 = std::sin(r1), c2 = std::cos(r2), s2 = std::sin(r2),
              c3 = std::cos(r3), s3 = std::sin(r3);
  return Mat3F{{{c2 * c3, -c2 * s3, s2},
                {c1 * s3 + s1 * s2 * c3, c1 * c3 - s1 * s2 * s3, -s1 * c2},
                {s1 * s3 - c1 * s2 * c3, s1 * c3 + c1 * s2 * s3, c1 * c2}}};
}

int Allocate_Point_List(int n, Point_List& list) {
  if (n < 1) return 1;
  int status = 0;
  const auto size = static_cast<std::size_t>(n);
  const auto allocate = [&](auto& array) {
    // An array already in use keeps its size even when n differs; Deallocate_Point_List has to
    // come first to change it.
    if (!array.empty()) return;
    // Catching the failure per array lets the remaining ones still be sized.
    try {
      array.resize(size);
    } catch (const std::bad_alloc&) {
      status = -1;
    }
  };
  allocate(list.Point_Name);
  allocate(list.Point_Tag);
  allocate(list.Point_Pos);
  // These loops run over the actual sizes rather than n, so a longer array kept from before is
  // blanked to its end and one that failed to allocate is passed over.
  for (std::string& name : list.Point_Name) name.clear();
  for (int& tag : list.Point_Tag) tag = 0;
  for (Vec3F& pos : list.Point_Pos) pos = Vec3F{};
  list.Point_Count = 0;
  return status;
}

// Leaves the arrays empty, which is the condition Allocate_Point_List tests before sizing them
// anew.
void Deallocate_Point_List(Point_List& list) {
  list.Point_Name = {};
  list.Point_Tag = {};
  list.Point_Pos = {};
}

}  // namespace orbelin::geometry
