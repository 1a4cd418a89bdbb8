/*
 * Implements the small fixed-size vector and matrix operations, with one template for each family
 * behind the suffixed public functions. Products and inverses are pure calculations on their
 * arguments, while Invert_Matrix3 and Diagonalize_Sym3 also clear Math3D_Error on entry and set it
 * on failure, so a caller must look at it before the next such call. The conversions to
 * cylindrical and spherical coordinates read the shared Tolerance_3D to decide when an azimuth is
 * meaningless and is returned as zero. Angles are handled in radians inside the conversion
 * templates and changed to or from degrees at their edges.
 */
#include "orbelin/math/algebra3d.h"

#include <cmath>

#include "orbelin/math/trig_bessel.h"

namespace orbelin::math {

// Takes effect for every later conversion in the program until it is set again, since the
// tolerance is shared state.
void Set_Tolerance_3D(float value) { Tolerance_3D = value; }
// Must stay equal to the initial value in Math3D_Module_State, or a reset would differ from a
// fresh start.
void Set_Default_Tolerance_3D() { Tolerance_3D = 1.0e-5f; }
void Init_Err_Math3D() { Math3D_Error.clear(); }

namespace {

// Kept in double so that float angles are scaled in double and rounded once, on the way back to T.
constexpr double deg_to_rad = 0.017453292519943295;
constexpr double rad_to_deg = 57.29577951308232;
constexpr double pi = 3.141592653589793;

// Only the first letter decides: "Degrees" and "d" select degrees, while "radians" and an empty
// mode leave radians.
inline bool in_degrees(std::string_view mode) {
  return !mode.empty() && (mode[0] == 'D' || mode[0] == 'd');
}

template <class T>
Vec3T<T> cross(const Vec3T<T>& u, const Vec3T<T>& v) {
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

// The vector is the right-hand factor of the product: for v = (1,2,3) the first row is (0,3,-2),
// so M w starts with 3 w[1] - 2 w[2], the first component of w x v. The transpose would give v x
// w.
template <class T>
Mat3T<T> cross_matrix(const Vec3T<T>& v) {
  const T zero{};
  return {{{zero, v[2], -v[1]}, {-v[2], zero, v[0]}, {v[1], -v[0], zero}}};
}

template <class T>
Mat3T<T> tensor(const Vec3T<T>& u, const Vec3T<T>& v) {
  Mat3T<T> t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = u[i] * v[j];
  return t;
}

// Cofactors c[i][j] of a[i][j].
template <class T>
Mat3T<T> cofactors(const Mat3T<T>& a) {
  // The cyclic order of the indices already carries the alternating signs, so no factor -1
  // appears. Row i is the cross product of the other two rows of a, for example c[0] = a[1] x
  // a[2].
  Mat3T<T> c{};
  c[0][0] = a[1][1] * a[2][2] - a[1][2] * a[2][1];
  c[0][1] = a[1][2] * a[2][0] - a[1][0] * a[2][2];
  c[0][2] = a[1][0] * a[2][1] - a[1][1] * a[2][0];
  c[1][0] = a[0][2] * a[2][1] - a[0][1] * a[2][2];
  c[1][1] = a[0][0] * a[2][2] - a[0][2] * a[2][0];
  c[1][2] = a[0][1] * a[2][0] - a[0][0] * a[2][1];
  c[2][0] = a[0][1] * a[1][2] - a[0][2] * a[1][1];
  c[2][1] = a[0][2] * a[1][0] - a[0][0] * a[1][2];
  c[2][2] = a[0][0] * a[1][1] - a[0][1] * a[1][0];
  return c;
}

template <class T>
Mat3T<T> adjugate_inverse(const Mat3T<T>& a, T smallest) {
  Mat3T<T> c = cofactors(a);
  // Expansion along the first row, reusing the cofactors just found.
  T det = a[0][0] * c[0][0] + a[0][1] * c[0][1] + a[0][2] * c[0][2];
  Mat3T<T> b{};
  // Written as a negated "greater than" so that a NaN determinant also ends here and gives the
  // zero matrix. A diagonal of 1e-110 in double has the determinant 1e-330, which underflows to 0
  // and is treated the same way.
  if (!(std::fabs(det) > smallest)) return b;
  // The indices of c are swapped: the inverse is the transposed cofactor matrix over the
  // determinant.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) b[i][j] = c[j][i] / det;
  return b;
}

template <class T>
Mat3T<T> mat_mat(const Mat3T<T>& a, const Mat3T<T>& b) {
  Mat3T<T> c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) c[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  return c;
}

}  // namespace

Vec3I Vector_Cross_I(const Vec3I& u, const Vec3I& v) { return cross(u, v); }
Vec3F Vector_Cross_R(const Vec3F& u, const Vec3F& v) { return cross(u, v); }
Vec3 Vector_Cross_D(const Vec3& u, const Vec3& v) { return cross(u, v); }
Vec3C Vector_Cross_C(const Vec3C& u, const Vec3C& v) { return cross(u, v); }
Vec3Z Vector_Cross_Z(const Vec3Z& u, const Vec3Z& v) { return cross(u, v); }

Mat3I Cross_Matrix_I(const Vec3I& v) { return cross_matrix(v); }
Mat3F Cross_Matrix_R(const Vec3F& v) { return cross_matrix(v); }
Mat3 Cross_Matrix_D(const Vec3& v) { return cross_matrix(v); }
Mat3C Cross_Matrix_C(const Vec3C& v) { return cross_matrix(v); }
Mat3Z Cross_Matrix_Z(const Vec3Z& v) { return cross_matrix(v); }

Mat3I Tensor_Product_I(const Vec3I& u, const Vec3I& v) { return tensor(u, v); }
Mat3F Tensor_Product_R(const Vec3F& u, const Vec3F& v) { return tensor(u, v); }
Mat3 Tensor_Product_D(const Vec3& u, const Vec3& v) { return tensor(u, v); }
Mat3C Tensor_Product_C(const Vec3C& u, const Vec3C& v) { return tensor(u, v); }
Mat3Z Tensor_Product_Z(const Vec3Z& u, const Vec3Z& v) { return tensor(u, v); }

int Triple_Product_I(const Vec3I& a, const Vec3I& b, const Vec3I& c) {
  Vec3I bc = cross(b, c);
  return a[0] * bc[0] + a[1] * bc[1] + a[2] * bc[2];
}
float Triple_Product_R(const Vec3F& a, const Vec3F& b, const Vec3F& c) {
  Vec3F bc = cross(b, c);
  return a[0] * bc[0] + a[1] * bc[1] + a[2] * bc[2];
}

// Exact as long as the products fit an int.
int Det3_I(const Mat3I& a) {
  return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
         a[1][0] * (a[0][1] * a[2][2] - a[0][2] * a[2][1]) +
         a[2][0] * (a[0][1] * a[1][2] - a[0][2] * a[1][1]);
}
// The inverses expand along the first row instead, so in float the two determinants can differ in
// the last digits.
float Det3_R(const Mat3F& a) {
  return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
         a[1][0] * (a[0][1] * a[2][2] - a[0][2] * a[2][1]) +
         a[2][0] * (a[0][1] * a[1][2] - a[0][2] * a[1][1]);
}

Mat3I Matrix_Product_I(const Mat3I& a, const Mat3I& b) { return mat_mat(a, b); }
Mat3F Matrix_Product_R(const Mat3F& a, const Mat3F& b) { return mat_mat(a, b); }
Vec3F Matrix_Vector_R(const Mat3F& m, const Vec3F& v) {
  Vec3F w{};
  for (int i = 0; i < 3; ++i) w[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return w;
}
Mat3F Transpose_R(const Mat3F& m) {
  Mat3F t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = m[j][i];
  return t;
}

Mat3F Inverse3_Adjugate(const Mat3F& a) { return adjugate_inverse(a, 1.1754944e-38f); }
Mat3 Inverse3_Adjugate_D(const Mat3& a) {
  return adjugate_inverse(a, 2.2250738585072014e-308);
}

Vec3F Rotate_Vector_X(const Vec3F& v, float angle) {
  float c = Cos_Deg(angle), s = Sin_Deg(angle);
  return Matrix_Vector_R({{{1.0f, 0.0f, 0.0f}, {0.0f, c, -s}, {0.0f, s, c}}}, v);
}
// The signs of s sit the other way round than for x and z, because the cyclic order is z to x: 90
// degrees takes (0,0,1) to (1,0,0).
Vec3F Rotate_Vector_Y(const Vec3F& v, float angle) {
  float c = Cos_Deg(angle), s = Sin_Deg(angle);
  return Matrix_Vector_R({{{c, 0.0f, s}, {0.0f, 1.0f, 0.0f}, {-s, 0.0f, c}}}, v);
}
Vec3F Rotate_Vector_Z(const Vec3F& v, float angle) {
  float c = Cos_Deg(angle), s = Sin_Deg(angle);
  return Matrix_Vector_R({{{c, -s, 0.0f}, {s, c, 0.0f}, {0.0f, 0.0f, 1.0f}}}, v);
}

float Length_Transformed(const Mat3F& m, const Vec3F& v) {
  Vec3F w = Matrix_Vector_R(m, v);
  return std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
}

void Invert_Matrix3(const Mat3F& a, Mat3F& b, int& ifail) {
  ifail = 0;
  Math3D_Error.clear();
  // Cofactors and determinant are complete before b is written, so b may be the same matrix as a.
  Mat3F c = cofactors(a);
  float det = a[0][0] * c[0][0] + a[0][1] * c[0][1] + a[0][2] * c[0][2];
  // Much coarser than the limit of Inverse3_Adjugate: a diagonal of 1e-7 has the determinant 1e-21
  // and counts as singular here, but is inverted there.
  bool singular = std::fabs(det) < 1.0e-20f;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) b[i][j] = singular ? c[j][i] : c[j][i] / det;
  if (singular) {
    ifail = 1;
    Math3D_Error.set("Singular Matrix: inversion imposible");
  }
}

// Turns one pair of axes after another so that its off-diagonal element vanishes, and repeats the
// sweep over the three pairs until the diagonal stops gaining weight. The applied reflections have
// determinant -1, so the columns of v are orthonormal but may form a left-handed set. The argument
// v must not be the matrix a itself, whose diagonal is read again after v is overwritten.
void Diagonalize_Sym3(const Mat3F& a, Vec3F& e, Mat3F& v) {
  // Serves as an absolute limit for diagonal differences and off-diagonal elements, and as a
  // relative one for the gain of a sweep.
  constexpr float threshold = 1.0e-7f;
  constexpr int max_sweeps = 50;
  constexpr float half_sqrt2 = 0.70710677f;
  Math3D_Error.clear();

  Mat3F w{};
  // Works on a copy made symmetric from the upper triangle; a itself is left as it is.
  for (int i = 0; i < 3; ++i)
    for (int j = i; j < 3; ++j) w[i][j] = w[j][i] = a[i][j];
  v = {{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
  auto diagonal_squares = [&w] {
    return w[0][0] * w[0][0] + w[1][1] * w[1][1] + w[2][2] * w[2][2];
  };
  // Sum of the squared diagonal before the first sweep. A reflection keeps the sum of all squared
  // elements and moves off-diagonal weight to the diagonal, so this number grows towards its
  // limit.
  float b = a[0][0] * a[0][0] + a[1][1] * a[1][1] + a[2][2] * a[2][2];
  constexpr int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};

  for (int sweep = 1; sweep <= max_sweeps; ++sweep) {
    for (const auto& pq : pairs) {
      const int p = pq[0], q = pq[1];
      float o = w[p][p] - w[q][q];
      float c, s;
      if (std::fabs(o) <= threshold) {
        // With equal diagonal elements 45 degrees removes the off-diagonal element, and the
        // division by o below is avoided. The turn is made even when that element is already zero,
        // so equal eigenvalues do not keep the original axes.
        c = s = half_sqrt2;
      } else {
        if (std::fabs(w[p][q]) <= threshold) {
          // Negligible coupling is set to exactly zero and the pair skipped, leaving v untouched;
          // a diagonal matrix with distinct elements therefore keeps its order and the identity as
          // v.
          w[p][q] = w[q][p] = 0.0f;
          continue;
        }
        // The factor |o|/o is the sign of o. With o = 3 and w[p][q] = 2: g = 4, h = 5, c =
        // sqrt(0.8) = 0.894 and s = 4 / (2 x 5 x 0.894) = 0.447. As c is never below 0.707 the
        // smaller of the possible turns is taken.
        float g = 2.0f * w[p][q] * std::fabs(o) / o;
        float h = std::sqrt(o * o + g * g);
        c = std::sqrt((std::fabs(o) / h + 1.0f) / 2.0f);
        s = g / (2.0f * h * c);
      }
      // Plane reflection R: identity but for R[p][p] = c, R[q][p] = R[p][q] = s,
      // R[q][q] = -c.  W := R^T W R (columns, then rows), V := V R.
      for (int k = 0; k < 3; ++k) {
        // Both old values are saved first, since each new element needs the two of them.
        float wp = w[k][p], wq = w[k][q];
        w[k][p] = c * wp + s * wq;
        w[k][q] = s * wp - c * wq;
      }
      for (int k = 0; k < 3; ++k) {
        float wp = w[p][k], wq = w[q][k];
        w[p][k] = c * wp + s * wq;
        w[q][k] = s * wp - c * wq;
      }
      // Zero by construction; storing it removes the rounding residue.
      w[p][q] = w[q][p] = 0.0f;
      for (int k = 0; k < 3; ++k) {
        float vp = v[k][p], vq = v[k][q];
        v[k][p] = c * vp + s * vq;
        v[k][q] = s * vp - c * vq;
      }
    }
    // With the upper left block {2,1; 1,2} and zeros elsewhere, the first sweep raises the sum
    // from 8 to 10, a relative gain of 0.2, so a second one runs, gains nothing and ends the loop.
    // For the zero matrix b / h would be NaN and the comparison false, hence the separate test of
    // h.
    float h = diagonal_squares();
    // A matrix that is zero after a sweep has nothing left to rotate.
    if (h == 0.0f || 1.0f - b / h <= threshold) {
      e = {w[0][0], w[1][1], w[2][2]};
      return;
    }
    b = h;
  }
  // Without convergence the latest approximation is still handed back, with v holding the turns
  // made so far.
  e = {w[0][0], w[1][1], w[2][2]};
  Math3D_Error.set(" Convergence not reached in diagonalization ");
}

void Plane_Through_Points(const Vec3F& p1, const Vec3F& p2, const Vec3F& p3, float& a,
                          float& b, float& c, float& d) {
  // Exchanging p2 and p3 reverses all four signs. Collinear or coincident points have no normal:
  // a, b, c and d then come out zero, apart from rounding.
  Vec3F n = cross(Vec3F{p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]},
                  Vec3F{p3[0] - p1[0], p3[1] - p1[1], p3[2] - p1[2]});
  a = n[0];
  b = n[1];
  c = n[2];
  d = -(a * p2[0] + b * p2[1] + c * p2[2]);
}

namespace {

template <class T>
void to_cylindrical(const Vec3T<T>& v, T& rho, T& phi, T& z, std::string_view mode) {
  const T tol = static_cast<T>(Tolerance_3D);
  z = v[2];
  rho = std::sqrt(v[0] * v[0] + v[1] * v[1]);
  // The azimuth is dropped only when both components are within the tolerance, while rho keeps its
  // true value: (1e-6, 0, 3) gives rho = 1e-6 and phi = 0.
  phi = (std::fabs(v[1]) > tol || std::fabs(v[0]) > tol) ? std::atan2(v[1], v[0]) : T{0};
  if (in_degrees(mode)) phi = static_cast<T>(static_cast<double>(phi) * rad_to_deg);
}

template <class T>
void from_cylindrical(T rho, T phi, T z, Vec3T<T>& v, std::string_view mode) {
  if (in_degrees(mode)) phi = static_cast<T>(static_cast<double>(phi) * deg_to_rad);
  v = {rho * std::cos(phi), rho * std::sin(phi), z};
}

template <class T>
void to_spherical(const Vec3T<T>& v, T& r, T& theta, T& phi, std::string_view mode) {
  const T tol = static_cast<T>(Tolerance_3D);
  r = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  theta = T{0};
  phi = T{0};
  // The zero vector skips the division by r and returns three zeros.
  if (r > T{0}) {
    T q = v[2] / r;
    // Rounding can push the quotient just past 1, where acos would return NaN.
    if (std::fabs(q) > T{1}) q = q > T{0} ? T{1} : T{-1};
    theta = std::acos(q);
    // The tolerance is applied to theta in radians here, not to components, so this must come
    // before the change to degrees. Near either pole phi stays 0.
    bool on_axis = std::fabs(theta) < tol || std::fabs(theta - static_cast<T>(pi)) < tol;
    if (!on_axis) phi = std::atan2(v[1], v[0]);
  }
  if (in_degrees(mode)) {
    theta = static_cast<T>(static_cast<double>(theta) * rad_to_deg);
    phi = static_cast<T>(static_cast<double>(phi) * rad_to_deg);
  }
}

template <class T>
void from_spherical(T r, T theta, T phi, Vec3T<T>& v, std::string_view mode) {
  // The angles are passed by value, so converting them in place leaves the caller's variables
  // alone.
  if (in_degrees(mode)) {
    theta = static_cast<T>(static_cast<double>(theta) * deg_to_rad);
    phi = static_cast<T>(static_cast<double>(phi) * deg_to_rad);
  }
  T st = std::sin(theta);
  v = {r * st * std::cos(phi), r * st * std::sin(phi), r * std::cos(theta)};
}

}  // namespace

void Vector_To_Cylindrical(const Vec3F& v, float& rho, float& phi, float& z,
                           std::string_view mode) {
  to_cylindrical(v, rho, phi, z, mode);
}
void Vector_To_Cylindrical_D(const Vec3& v, double& rho, double& phi, double& z,
                             std::string_view mode) {
  to_cylindrical(v, rho, phi, z, mode);
}
void Vector_From_Cylindrical(float rho, float phi, float z, Vec3F& v, std::string_view mode) {
  from_cylindrical(rho, phi, z, v, mode);
}
void Vector_From_Cylindrical_D(double rho, double phi, double z, Vec3& v,
                               std::string_view mode) {
  from_cylindrical(rho, phi, z, v, mode);
}
void Vector_To_Spherical(const Vec3F& v, float& r, float& theta, float& phi,
                         std::string_view mode) {
  to_spherical(v, r, theta, phi, mode);
}
void Vector_To_Spherical_D(const Vec3& v, double& r, double& theta, double& phi,
                           std::string_view mode) {
  to_spherical(v, r, theta, phi, mode);
}
void Vector_From_Spherical(float r, float theta, float phi, Vec3F& v, std::string_view mode) {
  from_spherical(r, theta, phi, v, mode);
}
void Vector_From_Spherical_D(double r, double theta, double phi, Vec3& v,
                             std::string_view mode) {
  from_spherical(r, theta, phi, v, mode);
}

}  // namespace orbelin::math
