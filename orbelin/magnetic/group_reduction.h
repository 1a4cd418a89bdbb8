#pragma once
// The structure of a magnetic space group recovered from the complete list
// of its operators (as a magnetic CIF gives them): the centring and
// anti-centring translations, the centre of symmetry (with or without time
// reversal) and the reduced set of operators; the list is then rebuilt from
// these pieces in a fixed order, with the action of every operator on the
// moments, and checked against the list read.
#include <span>

#include "orbelin/magnetic/magnetic_group.h"

namespace orbelin::magnetic {

// True when t is an integer vector (index 0), or when list[i] - t is one for
// some i < n (index i + 1, the first such i).  False with index 0 otherwise.
bool Translation_In_List(const Vec3F& t, std::span<const Vec3F> list, int n, int& index);

// Completes a group whose Multip operators are filled, the identity first.
// Sets Num_Lat and Latt_Trans (the null vector first), Num_ALat and
// ALatt_Trans, Num_Ops, Centred and Centre_Coord (the inversion centre of the
// positions, whether or not it carries time reversal), and rewrites the lists
// in the order: the reduced set; their products with the centre; copies of
// these by every further centring vector; copies of the set before centring
// by every anti-translation.  Each moment rotation is time reversal x
// determinant x rotation; the operator and moment texts are written from the
// rebuilt operators, so the four lists stay parallel.
// When the rebuilt operators are not the ones read (another count, or an
// operator not in the list) the list read is kept unchanged and
// Magnetic_Error is set.
void Reduce_Magnetic_Group(Magnetic_Space_Group_Type& group);

}  // namespace orbelin::magnetic
