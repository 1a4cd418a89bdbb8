#pragma once
// The neighbours of the atoms of a whole cell (a structure given in P 1, or
// expanded to the cell): only whole-cell translations and the centring
// vectors of the group are applied.  The neighbours go into the cell-atom
// set, with the list of distinct bond lengths of the structure; with a
// stream, a distance listing and the neighbouring matrix (for each ordered
// pair of atoms, how many images of the second lie within dmax of the first).
#include <ostream>

#include "orbelin/crystal/atoms.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::geometry {

// Clears Geometry_Error.  An atom may have at most 3 nint(0.74048 (dmax /
// 1.1)^3) neighbours, and no more than the set's room per atom; beyond that
// Geometry_Error is "Too many connected atoms! in sub. P1_dist", the failing
// atom's count is not written, Dist_Count keeps its value and no matrix is
// listed.  Neighbour_Index holds 0-based atom positions.
void P1_dist(float dmax, const crystal::Cell_Type& cell, const symmetry::Spg_Record& group,
             crystal::Cell_Atom_Set& atoms, std::ostream* out = nullptr);

}  // namespace orbelin::geometry
