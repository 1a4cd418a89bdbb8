#pragma once
// The geometry module's building blocks: its error state, distances between
// two points, torsion angles, the angle between two vectors, reductions of
// angles and coordinates into a standard interval, rotation matrices about the
// Cartesian axes, from Euler angles and from three successive axis rotations,
// and the list of named points.
//
// Reals are single precision.  Matrices are m[row][col] and multiply column
// vectors from the left.  A mode text counts by its first character only:
// "D" or "d" means degrees, anything else (or none) radians.
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orbelin/crystal/cell.h"
#include "orbelin/math/arrays.h"
#include "orbelin/math/error_state.h"

namespace orbelin::geometry {

// The state of the geometry module: one instance for the program, reached
// through the names below; orbelin::Owned_State (math/module_state.h) gives a
// run or a test its own.
struct Geometry_Module_State {
  // Error state of the geometry module (distance searches, orientation angles,
  // setting changes).
  Error_State Geometry_Error;
};
inline Geometry_Module_State Geometry_Module;
inline Error_State& Geometry_Error = Geometry_Module.Geometry_Error;
void Reset_Geometry_Error();

// |Cr_Orth_cel (x1 - x0)| in angstrom for two fractional points; with
// `difference`, the Cartesian difference vector is returned there too.
float Distance_Primitive(const Vec3F& x0, const Vec3F& x1, const crystal::Cell_Type& cell,
                         Vec3F* difference = nullptr);

// |q - p|.  Mode "S"/"s": both points are spherical (r, theta, phi in
// degrees) and are turned into Cartesian form first; "C"/"c" or none:
// Cartesian; any other letter gives 0.  With `difference`, the Cartesian
// difference q - p (zero for another letter) is returned there too.
float Vector_Value_SMode(const Vec3F& p, const Vec3F& q, std::string_view mode = {},
                         Vec3F* difference = nullptr);

// Torsion angle in degrees of four Cartesian points (bond vectors p2 - p1,
// p3 - p2, p4 - p3), with the sign opposite to the usual dihedral convention:
// p1 (1,0,0), p2 (0,0,0), p3 (0,0,1), p4 (0,1,1) gives -90.  0 when one of
// the two plane normals is shorter than 1e-5.
float Vector_Angle_Cart(const Vec3F& p1, const Vec3F& p2, const Vec3F& p3, const Vec3F& p4);
// The same from the three bond vectors.
float Torsion_Angle_Vectors(const Vec3F& b1, const Vec3F& b2, const Vec3F& b3);

// Angle in degrees between two vectors of equal length n, through the
// metric g (n x n) when given; 0 when either length is below 1e-5.
float Vector_Pair_Angle_I(std::span<const int> u, std::span<const int> v,
                          const Matrix<float>* g = nullptr);
float Vector_Pair_Angle_R(std::span<const float> u, std::span<const float> v,
                          const Matrix<float>* g = nullptr);

// The three angles in degrees of the triangle of a centre x0 and two
// neighbours xu, xv (fractional; Cartesian through the cell's
// Cr_Orth_cel), in double precision from the vectors as
// atan2(|a x b|, a . b): {u-x0-v at the centre, x0-v-u at v, x0-u-v at u}.
// Exactly linear triples give 180 and 0 (the law of cosines in single
// precision gives 179.95..179.97 there).
std::array<double, 3> Triangle_Angles_Deg(const Mat3F& cr_orth, const Vec3F& x0, const Vec3F& xu,
                                          const Vec3F& xv);

// An angle in radians reduced into (-pi, pi] (for x >= -6 pi).
float Reduce_Angle_Rad(float x);
std::vector<float> Reduce_Angles_Rad(std::span<const float> x);
// (x + 10) minus its integer part: [0, 1) for x > -10.
float Reduce_Into_Cell(float x);
std::vector<float> Reduce_Into_Cell_Array(std::span<const float> x);

// Right-handed rotations about x, y and z.
Mat3F Rotation_Matrix_X(float angle, std::string_view mode = {});
Mat3F Rotation_Matrix_Y(float angle, std::string_view mode = {});
Mat3F Rotation_Matrix_Z(float angle, std::string_view mode = {});
// Rz(alpha) Ry(beta) Rz(gamma).
Mat3F Euler_Rotation_Matrix(float alpha, float beta, float gamma, std::string_view mode = {});
// Rx(a1) Ry(a2) Rz(a3), angles always in degrees.
Mat3F Rotation_Matrix_XYZ(float a1, float a2, float a3);

// A list of named points, owned by its caller.  The three per-point arrays
// are sized by Allocate_Point_List; Point_Count of them are in use.
struct Point_List {
  int Point_Count = 0;
  std::vector<std::string> Point_Name;
  std::vector<int> Point_Tag;
  std::vector<Vec3F> Point_Pos;
};

// Status 1 and nothing changed when n < 1.  Otherwise every array not yet
// allocated (empty) is sized for n points (one already allocated keeps its
// size), then every name is blank, every tag and position zero and the count
// 0.  Status 0 on success, -1 when an allocation failed (the arrays that
// failed stay empty).
int Allocate_Point_List(int n, Point_List& list);
// Releases the three arrays; the count is not changed.
void Deallocate_Point_List(Point_List& list);

}  // namespace orbelin::geometry
