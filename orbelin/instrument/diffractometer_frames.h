#pragma once
// Conventions of the single-crystal diffractometer geometry (Busing & Levy,
// Acta Cryst. 22 (1967) 457) and the small conversions the setting-angle,
// azimuth, orientation-matrix and area-detector operations are built from.
//
// Laboratory frame: x horizontal, y along the incident beam (k_i = (0, 1, 0)
// / lambda), z vertical upwards.  The phi-axis frame is fixed to the crystal
// and coincides with the laboratory frame when every angle is 0; a
// reflection h has the phi-axis vector z1 = UB h, the chi-axis vector
// z3 = X(chi) Phi(phi) z1 and the laboratory vector z4 = Omega(omega) z3.  A
// detector at horizontal angle gamma and elevation nu receives
// z4(gamma, nu) = (sin g cos n, cos g cos n - 1, sin n) / lambda, so that
// cos 2theta = cos g cos n.
//
// Rotation matrices (c = cos a, s = sin a, rows):
//   Phi(a) = Omega(a)  about z: (c, s, 0), (-s, c, 0), (0, 0, 1)
//   X(a)               about y: (c, 0, s), (0, 1, 0), (-s, 0, c)
//   Psi(a)             about x: (1, 0, 0), (0, c, -s), (0, s, c)
// Phi(a) v turns v by -a about z.
//
// Single precision throughout; angles in degrees; reciprocal vectors in
// 1/Angstrom without a factor 2 pi; matrices m[row][col].  Operations report
// through an integer code (0 success) and touch no error state.
#include <array>

#include "orbelin/crystal/cell.h"
#include "orbelin/math/arrays.h"

namespace orbelin::instrument {

Mat3F Phi_Rotation_Matrix(float angle);
Mat3F Chi_Rotation_Matrix(float angle);
Mat3F Psi_Rotation_Matrix(float angle);

Vec3F Apply_Phi(const Vec3F& v, float angle);                 // Phi(a) v
Vec3F Unapply_Phi(const Vec3F& v, float angle);               // Phi(a)^T v
Vec3F Apply_Chi_Phi(const Vec3F& v, float chi, float phi);    // z1 -> z3
Vec3F Unapply_Chi_Phi(const Vec3F& v, float chi, float phi);  // z3 -> z1
Vec3F Z4_From_Z1(const Vec3F& z1, float omega, float chi, float phi);
Vec3F Z1_From_Z4(const Vec3F& z4, float omega, float chi, float phi);

// z4(gamma, nu).
Vec3F Z4_From_Detector_Angles(float wave, float gamma, float nu);
// Omega(omega)^T z4(gamma, nu): the phi-axis vector of a normal-beam
// instrument without chi and phi circles.
Vec3F Z1_From_Normal_Beam(float wave, float gamma, float omega, float nu);
Vec3F Z1_From_Detector_Angles(float wave, float chi, float phi, float gamma, float omega, float nu);
Vec3F Z1_From_Gamma_Omega(float wave, float gamma, float omega, float chi, float phi);
// The phi-axis vector of the four-circle setting (2theta, omega, chi, phi).
Vec3F Z1_From_Four_Circle(float wave, float two_theta, float omega, float chi, float phi);

// Loop reduction into [-180, 180].
float Reduce_Angle_180(float angle);
// a - 360 trunc((a + 180 s) / 360), s the sign of a: into [-180, 180], with
// exactly 180 becoming -180 and -180 becoming 180.
float Truncate_Angle_180(float angle);

// v / |v| and code 0; |v|^2 <= 0 leaves v and gives -1.
void Normalize_Vector3(Vec3F& v, int& code);

// The right-handed orthonormal triad of a and b (Busing & Levy's T): columns
// a/|a|, the unit vector in the plane of a and b perpendicular to a, and
// (a x b)/|a x b|.  a is normalised in place and b receives the second
// column.  Code -1 when a is zero or b parallel to it; t is then not written
// (and b receives the zero vector when parallel).
void Orthonormal_Triad(Vec3F& a, Vec3F& b, Mat3F& t, int& code);

// The chi and phi that bring v into the bisecting position: phi =
// atan2(y, x), chi = atan2(z, sqrt(x^2 + y^2)); a vector without horizontal
// part has phi 0 and chi +90 (z >= 0) or -90.
void Chi_Phi_Of_Vector(const Vec3F& v, float& chi, float& phi);

// d = 1/|z| and theta = asin(lambda |z| / 2).  |z| <= 1e-4: code 1, d and
// theta 0; beyond the sphere of reflection: code 2, theta 0, d returned.
void D_Theta_From_Vector(float wave, const Vec3F& z, float& d, float& theta, int& code);

// The d-spacing and Bragg angle of h in the cell (a, b, c, alpha, beta,
// gamma).  A flat metric (determinant exactly 0): code -1, d = theta = 0;
// 1/d^2 <= 0: code 1, theta 0 and d the value of 1/d^2; beyond the sphere:
// code 2, theta 0, d returned.
void D_Theta_From_Hkl(float wave, const Vec3F& h, const std::array<float, 6>& cell, float& d,
                      float& theta, int& code);

// The Busing-Levy B of the cell: rows (a*, b* cos gamma*, c* cos beta*),
// (0, b* sin gamma*, -c* sin beta* cos alpha), (0, 0, 1/c).
Mat3F B_Matrix_From_Cell(const crystal::Cell_Type& cell);

}  // namespace orbelin::instrument
