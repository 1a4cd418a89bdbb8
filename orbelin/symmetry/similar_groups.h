#pragma once
// The space group that the operators of a group form when re-expressed in
// another cell: the group itself in a new setting, or, with a larger cell or
// an imposed lattice, the group that the surviving operators and the new
// centring generate (often a subgroup).
#include <optional>
#include <string_view>

#include "orbelin/math/arrays.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::symmetry {

// mat and orig give the new cell as for Setting_Change_NonConv (row i of mat
// the new axis i, or column i with a convention beginning with "IT" or
// "it").  Only the operators whose rotation stays integral with elements -1,
// 0, 1 and whose translation components are 0 or within the range of the
// crystal system are kept; new_spg is built from them by Set_SpaceGroup in
// mode "GEN" (while the group holds a pure translation that is no lattice
// translation of its letter, the last generator is left out and the group
// built again) and identified by its Hall symbol.  `lat`, when given, imposes
// its first character as the lattice letter.  spg and new_spg must be
// different records.  A singular mat sets Symm_Error and leaves new_spg
// reset.
void similar_SG(const Mat3F& mat, const Vec3F& orig, const Spg_Record& spg, Spg_Record& new_spg,
                std::string_view convention = {},
                std::optional<std::string_view> lat = std::nullopt);

}  // namespace orbelin::symmetry
