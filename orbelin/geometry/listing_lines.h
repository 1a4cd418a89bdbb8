#pragma once
// Pieces of text shared by the distance listings: fixed-width texts, the
// operators searched by the listings, the note on the operators combined
// with the inversion centre and the header written before each atom.
#include <ostream>
#include <string>
#include <string_view>

#include "orbelin/math/arrays.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::geometry::listing {

// The text cut or blank-padded on the right to n characters.
std::string Fixed(std::string_view text, std::size_t n);

// The operators the listings apply before the centring vectors: the reduced
// operators, followed by the same combined with the inversion centre in a
// centrosymmetric group (at the origin or not).
int Listing_Operator_Count(const symmetry::Spg_Record& group);

// The operators numbered reduced count + 1 .. operator count, two to a line of
// 80 characters (odd numbers in columns 1-34, even ones from column 36), each
// as " => SYMM(nn): symbol", under the title " => Symmetry operators combined
// with inversion centre:" (after an empty line when blank_before), and one
// blank line of 80 characters after them when they fill fewer than 12 lines.
// Nothing for a group without them.
void Write_Inversion_Note(std::ostream& out, const symmetry::Spg_Record& group, bool blank_before);

// The block written before the neighbours of one atom: the dash lines around
// "    Distances less than" dmax "  to atom: " label x0, then the heading.
void Write_Atom_Header(std::ostream& out, float dmax, std::string_view label, const Vec3F& x0,
                       std::string_view heading);

// The block before the angles around one atom: dash lines around
// "   -  Angles around atom: " label x0.
void Write_Angle_Header(std::ostream& out, std::string_view label, const Vec3F& x0);

// One neighbour of the distance and angle listing: the atom numbers (1-based)
// and the operator number, the two names, the distance, the image, the
// translation as fractions and, from column 85, the operator.
void Write_Neighbour_Line(std::ostream& out, int i, int k, int op, std::string_view name_i,
                          std::string_view name_k, float d, const Vec3F& pos, const Vec3F& t,
                          std::string_view symbol);

}  // namespace orbelin::geometry::listing
