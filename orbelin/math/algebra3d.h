#pragma once
// Three-dimensional vector algebra: products of 3-vectors, determinants and
// inverses of 3 x 3 matrices, axis rotations, coordinate conversions, the plane
// through three points and the Jacobi eigen-decomposition of a symmetric
// matrix.  The module keeps its own zero tolerance and error state, apart from
// Global_Tolerance and Math_Error; the small linear systems and polyhedra
// (small_systems.h) share both.
//
// Matrices are m[row][col].  Families carry the scalar kind in their suffix:
// _I int, _R float, _D double, _C std::complex<float>, _Z std::complex<double>.
#include <string_view>

#include "orbelin/math/arrays.h"
#include "orbelin/math/error_state.h"

namespace orbelin::math {

// The state of the 3-D algebra module: one instance for the program, reached
// through the names below; orbelin::Owned_State (math/module_state.h) gives a
// run or a test its own.
struct Math3D_Module_State {
  // Zero tolerance of the coordinate conversions and the small linear systems.
  float Tolerance_3D = 1.0e-5f;
  // Error state of the three-dimensional module.
  Error_State Math3D_Error;
};
inline Math3D_Module_State Math3D_Module;
inline float& Tolerance_3D = Math3D_Module.Tolerance_3D;
inline Error_State& Math3D_Error = Math3D_Module.Math3D_Error;

void Set_Tolerance_3D(float value);
void Set_Default_Tolerance_3D();
void Init_Err_Math3D();

using Vec3C = Vec3T<Complex>;
using Vec3Z = Vec3T<ComplexDp>;
using Mat3C = Mat3T<Complex>;
using Mat3Z = Mat3T<ComplexDp>;

// u x v; the complex members multiply without conjugation.
Vec3I Vector_Cross_I(const Vec3I& u, const Vec3I& v);
Vec3F Vector_Cross_R(const Vec3F& u, const Vec3F& v);
Vec3 Vector_Cross_D(const Vec3& u, const Vec3& v);
Vec3C Vector_Cross_C(const Vec3C& u, const Vec3C& v);
Vec3Z Vector_Cross_Z(const Vec3Z& u, const Vec3Z& v);

// The matrix M with M w = w x v.
Mat3I Cross_Matrix_I(const Vec3I& v);
Mat3F Cross_Matrix_R(const Vec3F& v);
Mat3 Cross_Matrix_D(const Vec3& v);
Mat3C Cross_Matrix_C(const Vec3C& v);
Mat3Z Cross_Matrix_Z(const Vec3Z& v);

// T[i][j] = u[i] v[j], without conjugation.
Mat3I Tensor_Product_I(const Vec3I& u, const Vec3I& v);
Mat3F Tensor_Product_R(const Vec3F& u, const Vec3F& v);
Mat3 Tensor_Product_D(const Vec3& u, const Vec3& v);
Mat3C Tensor_Product_C(const Vec3C& u, const Vec3C& v);
Mat3Z Tensor_Product_Z(const Vec3Z& u, const Vec3Z& v);

// a . (b x c)
int Triple_Product_I(const Vec3I& a, const Vec3I& b, const Vec3I& c);
float Triple_Product_R(const Vec3F& a, const Vec3F& b, const Vec3F& c);

// a b, m v and m^T.  Each element of a product is the sum of its three terms
// taken in index order.
Mat3I Matrix_Product_I(const Mat3I& a, const Mat3I& b);
Mat3F Matrix_Product_R(const Mat3F& a, const Mat3F& b);
Vec3F Matrix_Vector_R(const Mat3F& m, const Vec3F& v);
Mat3F Transpose_R(const Mat3F& m);

int Det3_I(const Mat3I& a);
// Expanded along the first column.
float Det3_R(const Mat3F& a);

// Adjugate over determinant; the zero matrix when |det| is not above the
// smallest normal value of the kind.  No message.
Mat3F Inverse3_Adjugate(const Mat3F& a);
Mat3 Inverse3_Adjugate_D(const Mat3& a);

// Right-handed rotations of v by an angle in degrees about x, y or z.
Vec3F Rotate_Vector_X(const Vec3F& v, float angle);
Vec3F Rotate_Vector_Y(const Vec3F& v, float angle);
Vec3F Rotate_Vector_Z(const Vec3F& v, float angle);

// |M v|
float Length_Transformed(const Mat3F& m, const Vec3F& v);

// b := inverse of a, ifail := 0.  When |det| < 1e-20: b := the undivided
// adjugate, ifail := 1 and Math3D_Error set.  Clears Math3D_Error on entry.
void Invert_Matrix3(const Mat3F& a, Mat3F& b, int& ifail);

// Eigenvalues e and eigenvectors in the columns of v (column i for e[i]) of a
// symmetric matrix, by cyclic Jacobi sweeps; only the diagonal and upper
// triangle of a are read; e is not ordered.  Sets Math3D_Error when 50 sweeps
// do not converge.
void Diagonalize_Sym3(const Mat3F& a, Vec3F& e, Mat3F& v);

// The plane a x + b y + c z + d = 0 through three points, (a, b, c) =
// (p2 - p1) x (p3 - p1), not normalised.
void Plane_Through_Points(const Vec3F& p1, const Vec3F& p2, const Vec3F& p3, float& a,
                          float& b, float& c, float& d);

// Coordinate conversions.  Angles are in radians unless mode begins with "D"
// or "d" (an empty mode stands for an absent one).
void Vector_To_Cylindrical(const Vec3F& v, float& rho, float& phi, float& z,
                           std::string_view mode = {});
void Vector_To_Cylindrical_D(const Vec3& v, double& rho, double& phi, double& z,
                             std::string_view mode = {});
void Vector_From_Cylindrical(float rho, float phi, float z, Vec3F& v,
                             std::string_view mode = {});
void Vector_From_Cylindrical_D(double rho, double phi, double z, Vec3& v,
                               std::string_view mode = {});
// theta from the third axis, phi the azimuth in the plane of the first two.
void Vector_To_Spherical(const Vec3F& v, float& r, float& theta, float& phi,
                         std::string_view mode = {});
void Vector_To_Spherical_D(const Vec3& v, double& r, double& theta, double& phi,
                           std::string_view mode = {});
void Vector_From_Spherical(float r, float theta, float phi, Vec3F& v,
                           std::string_view mode = {});
void Vector_From_Spherical_D(double r, double theta, double phi, Vec3& v,
                             std::string_view mode = {});

}  // namespace orbelin::math
