#pragma once
// The orientation matrix of a molecule placed in a crystal, from its three
// orientation angles: the one place where the meaning of the angles is
// fixed.  The matrix carries a vector of the molecule's own Cartesian frame
// into the crystal's Cartesian frame (column j is the molecule's j-th axis).
//
// Polar angles (any code but 'E'): M = Rz(PHI) Ry(THE) Rz(CHI), so the
// molecule's z axis lies at THE from the crystal's z axis with azimuth PHI,
// and CHI turns the molecule about its own z axis.  Euler angles (code 'E',
// upper case only): M = Rz(alp) Rx(-bet) Rz(gam), computed as the polar form
// of (alp + 90, bet, gam - 90).
#include "orbelin/math/arrays.h"

namespace orbelin::molecules {

Mat3F Get_Orient_Matrix(char rot_code, float angle1, float angle2, float angle3);
inline Mat3F Get_Orient_Matrix(char rot_code, const Vec3F& angles) {
  return Get_Orient_Matrix(rot_code, angles[0], angles[1], angles[2]);
}

// The orientation angles, in the convention of rot_code, of the rotation
// whose polar angles are (PHI, THE, CHI): unchanged for a polar code, and
// (PHI - 90, THE, CHI + 90) for 'E', so that Get_Orient_Matrix(rot_code, ...)
// of the result is the matrix of the polar angles.
Vec3F Orient_From_Polar(char rot_code, const Vec3F& polar);

}  // namespace orbelin::molecules
