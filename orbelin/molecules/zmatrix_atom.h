#pragma once
// The position of one atom as Z-matrix values on three reference atoms and
// back.  X is the atom, A the atom it is bonded to (distance X-A), B the atom
// of the bond angle X-A-B, C that of the torsion X-A-B-C; angles in degrees.
// Torsion sign: with A at the origin, B on +x and C in the xy plane on +y, a
// torsion of +90 puts X on +z (the IUPAC dihedral calls that -90); 0 puts X
// on the side of C.
//
// Both return false with Molecule_Error set, and their output unchanged,
// when the references define no frame: A and B at one position, or A, B, C
// on one line (for an atom off the line A-B), and for the inverse X at A.
#include "orbelin/math/arrays.h"

namespace orbelin::molecules {

// zvalues = (distance, bond angle, torsion); the torsion is taken modulo 360.
bool Atom_Zmatrix_to_Cartesian(const Vec3F& zvalues, Vec3F& x, const Vec3F& a, const Vec3F& b,
                               const Vec3F& c);
// The torsion comes out in (-180, 180]; 0 for X on the line A-B.
bool Atom_Cartesian_to_Zmatrix(Vec3F& zvalues, const Vec3F& x, const Vec3F& a, const Vec3F& b,
                               const Vec3F& c);

}  // namespace orbelin::molecules
