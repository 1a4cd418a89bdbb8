#pragma once
// The orbit of a special position under the operators of a group, one text
// per position distinct modulo the centring translations.
#include <span>
#include <string>
#include <string_view>

#include "orbelin/symmetry/space_group.h"

namespace orbelin::symmetry {

// Texts of the position ("x,1/4,z") and of its distinct images under the
// operators without centring translation of the group; count receives their
// number.  The position text itself comes first.  When texts has no room
// for another distinct image, Symm_Error is set and the texts found so far
// are kept.
void Position_Orbit_Texts(const Spg_Record& spg, std::string_view position, int& count,
                          std::span<std::string> texts);

}  // namespace orbelin::symmetry
