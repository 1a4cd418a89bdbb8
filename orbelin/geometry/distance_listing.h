#pragma once
// Listings of the interatomic distances of a structure under the full
// symmetry of its space group: List_Distances_Angles fills the caller's
// neighbour table and, given a stream, lists every distance up to dmax with
// the image, its translation and operator, and the angles between pairs of
// neighbours up to dangl; List_Distances only lists the distances.
//
// Both apply the reduced operators of the group (and, in a centrosymmetric
// group, the same combined with the inversion centre), whole-cell
// translations and the centring vectors; neighbour-search.h says which images
// are found and in what order.
#include <ostream>

#include "orbelin/crystal/atoms.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/geometry/neighbour_table.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::geometry {

// Clears Geometry_Error and allocates the table for the atoms and the general
// multiplicity; its rows receive atom, distance and translation (operator
// and sigma stay 0).  More neighbours around one atom than Max_Neighbours
// set Geometry_Error " => Too many distances around atom: " and the label,
// and stop: that atom's row stays empty and later atoms are not searched.
// The angle section is written when dangl > 0.001.
void List_Distances_Angles(float dmax, float dangl, const crystal::Cell_Type& cell,
                           const symmetry::Spg_Record& group, const crystal::Atom_List& atoms,
                           Neighbour_Table& table, std::ostream* out = nullptr);

// Lists every distance up to dmax around every atom; keeps nothing, no limit.
void List_Distances(std::ostream& out, float dmax, const crystal::Cell_Type& cell,
                    const symmetry::Spg_Record& group, const crystal::Atom_List& atoms);

}  // namespace orbelin::geometry
