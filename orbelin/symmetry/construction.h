#pragma once
// Construction of a space-group record from what a user or a file gives: a
// Hermann-Mauguin symbol (with or without a setting suffix after ":"), a Hall
// symbol, a space-group number, a list of generators or a fixed list of
// operators.
#include <span>
#include <string>
#include <string_view>

#include "orbelin/symmetry/space_group.h"

namespace orbelin::symmetry {

// Builds spg from scratch.
//   space_gen   the symbol or number ("P 21/c", "P 4/n:1", "-P 2ybc", "14"),
//               or with operator lists a text whose first character may name
//               the lattice;
//   gen, ngen   optional generator or operator texts ("-x,y+1/2,-z+1/2") and
//               the number of them to use; they count as given when ngen is
//               0 or more and gen holds at least ngen texts;
//   mode        optional: "HMS", "ITC", "HAL", "GEN" or "FIX" (any case,
//               leading blanks skipped, three characters used); empty when
//               absent;
//   force_hall  with no mode, a Hermann-Mauguin symbol of the settings table
//               is built from that row's Hall symbol.
// A failure sets Symm_Error; the record then holds what the chosen branch had
// filled, without operators.
void Set_SpaceGroup(std::string_view space_gen, Spg_Record& spg,
                    std::span<const std::string> gen = {}, int ngen = -1,
                    std::string_view mode = {}, bool force_hall = false);

namespace detail {
// The same for the library's own use: the failure is returned and
// Symm_Error left as it is.
Status Set_SpaceGroup(std::string_view space_gen, Spg_Record& spg,
                      std::span<const std::string> gen = {}, int ngen = -1,
                      std::string_view mode = {}, bool force_hall = false);
}  // namespace detail

// True when the Wyckoff table has the setting of the record (found by its
// Hermann-Mauguin symbol, or by another symbol of the same group and Hall
// symbol in the settings table).
bool Wyckoff_Positions_Tabulated(const Spg_Record& spg);

}  // namespace orbelin::symmetry
