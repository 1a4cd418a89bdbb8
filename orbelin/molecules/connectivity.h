#pragma once
// The bonds of a Cartesian molecule and the Z-matrix references of its
// atoms.
//
// Two atoms are bonded when their distance lies in [dmin, dmax] (default
// 0.6 and 3.0, in the unit of the coordinates) and they are not both
// hydrogen (type exactly "H").  Every atom i from 2 on gets N1, its nearest
// bonded atom among atoms 1 to i - 1 (at a positive distance; the lower
// number among equal distances); from atom 3 on N2 and from atom 4 on N3 are
// chosen along the bonds of N1 and N2, or else the lowest free numbers.
//
// When some atom has no bonded atom before it, the atoms are renumbered
// first: in the order the bond table gives row by row from atom 1 when every
// atom then follows one it is bonded to, otherwise breadth-first along the
// bonds from atom 1 (neighbours by number).  Every per-atom array moves with
// its atom.
//
// Returns false with Molecule_Error set, the molecule untouched, when
// Coor_Type is not 'C' or when some atom cannot be reached along the bonds
// from atom 1.  Conn_Set is the caller's to set.
#include <optional>

#include "orbelin/molecules/molecule.h"

namespace orbelin::molecules {

bool Connectivity(Molecule_Type& molecule, std::optional<float> dmin = std::nullopt,
                  std::optional<float> dmax = std::nullopt);

}  // namespace orbelin::molecules
