#pragma once
// The readable report of a space group that every listing of the suite
// carries, and its section of special Wyckoff positions.
#include <iostream>
#include <optional>
#include <ostream>
#include <span>
#include <string_view>

#include "orbelin/symmetry/space_group.h"

namespace orbelin::symmetry {

// Writes the report of spg to out.  When `full` holds a value (true or
// false) the full form is written: the centring vectors, every operator
// with its symmetry-element symbol and the Wyckoff section; otherwise the
// short form lists the reduced operators only.  Counts beyond the record's
// capacities are clamped to what the record holds.
void Report_SpaceGroup(const Spg_Record& spg, std::ostream& out = std::cout,
                       std::optional<bool> full = std::nullopt);

// Parts of the full report: the fields of the group from its number to its
// asymmetric unit and centre; the centring vectors (" => Centring vectors:"
// and the vectors two to a line of 100 characters) and the list of every
// operator with its symmetry-element symbol from column 50.
void Write_Space_Group_Fields(const Spg_Record& spg, std::ostream& out);
void Write_Centring_Vector_Lines(const Spg_Record& spg, std::ostream& out);
void Write_Operator_Symbol_Lines(const Spg_Record& spg, std::ostream& out);

// The Wyckoff section for the first num_orbits orbits, under the title of
// `symbol`: without sorting the last orbit first with the letter of its
// position, with sorting in order of the number of position texts, largest
// first.
void Write_Wyckoff_Positions(int num_orbits, std::span<const Wyckoff_Position> orbits,
                             std::string_view symbol, std::ostream& out = std::cout,
                             bool sorted = false);

}  // namespace orbelin::symmetry
