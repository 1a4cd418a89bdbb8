#pragma once
// Orientation angles of rotation matrices and the frames built from points or
// vectors: the angles (phi, theta, chi) of M = Rz(phi) Ry(theta) Rz(chi), the
// diffractometer angles (omega, chi, phi) of M = Rz(-omega) Ry(chi) Rz(-phi),
// the orthonormal frame of three points, the rotation that carries one vector
// onto another, and the axis and angle of a rotation.
//
// Angles are returned in radians unless the mode text begins with "D" or "d".
// Failures set Geometry_Error (primitives.h), which is not cleared on entry.
#include <string_view>

#include "orbelin/math/arrays.h"

namespace orbelin::geometry {

// The angles of an orthogonal matrix.  A matrix whose M^T M departs from the
// identity by more than 5e-5 (summed over the nine elements) is rejected:
// Geometry_Error is set and the angles are not touched.  When theta is 0 or
// pi only the sum of the two z rotations is defined; all of it goes to chi,
// with its sign, so the angles always rebuild the matrix.
void Get_PhiTheChi(const Mat3F& m, float& phi, float& theta, float& chi,
                   std::string_view mode = {});
void Get_OmegaChiPhi(const Mat3F& m, float& omega, float& chi, float& phi,
                     std::string_view mode = {});

// The frame of three points (fractional, with c the crystal-to-Cartesian
// matrix): z' along c (A - O), y' normal to the plane of A, B and O, x' in
// that plane on the side of B; the angles of the frame (columns x', y', z')
// by Get_PhiTheChi, and the frame itself when asked for.  A or B at O, or the
// three points on one line, define no frame: Geometry_Error is set and the
// angles and the frame are not touched.
void Frame_Orientation_Angles(const Vec3F& a, const Vec3F& b, const Vec3F& o, const Mat3F& c,
                              float& phi, float& theta, float& chi, Mat3F* frame = nullptr,
                              std::string_view mode = {});

// The rotation that carries u onto v, about u x v (returned unnormalised in
// `axis`) by the angle between them (degrees).  Parallel vectors give the
// identity, antiparallel ones its negative, with axis and angle zero.
void Get_Rotation_Frame(const Vec3F& u, const Vec3F& v, Mat3F& r, Vec3F* axis = nullptr,
                        float* angle = nullptr);

// Angle in degrees and unnormalised axis of a rotation matrix (the axis
// (M23 - M32, M31 - M13, M12 - M21) points against the rotation axis).
void Rotation_Axis_Angle(const Mat3F& m, Vec3F& axis, float& angle);

}  // namespace orbelin::geometry
