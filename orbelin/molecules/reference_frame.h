#pragma once
// The reference atoms of a molecule and its standard orientation.
//
// Fix_Reference brings three chosen atoms to the front of the atom list:
// the origin atom to position 1, the X-axis atom to 2 and the XY-plane atom
// to 3.  Every per-atom array moves with its atom; with Conn_Set, every
// reference in Conn is renumbered to keep naming the same atom.
//
// Fix_Orient_Cartesian moves the molecule as a rigid body (a translation and
// a proper rotation, its triples taken as Cartesian whatever Coor_Type says)
// so that the origin atom sits at (0, 0, 0), the X-axis atom on +x and the
// XY-plane atom in the xy plane with y > 0.  A molecule of two atoms gets its
// first atom at the origin and the second on +x, one atom goes to the origin.
// The frame matrix returned has the new axes in its columns, expressed in
// the previous frame.
//
// Both clear Molecule_Error on entry (a failure sets it); the output, when
// given, is emptied first and receives the result, otherwise the molecule is
// replaced; a failure leaves the molecule as it was.  Atom numbers count
// from 1.
#include "orbelin/math/arrays.h"
#include "orbelin/molecules/molecule.h"

namespace orbelin::molecules {

bool Fix_Reference(Molecule_Type& molecule, Molecule_Type* output = nullptr, int origin = 1,
                   int x_axis = 2, int xy_plane = 3);

bool Fix_Orient_Cartesian(Molecule_Type& molecule, Molecule_Type* output = nullptr, int origin = 1,
                          int x_axis = 2, int xy_plane = 3, Mat3F* frame = nullptr);

}  // namespace orbelin::molecules
