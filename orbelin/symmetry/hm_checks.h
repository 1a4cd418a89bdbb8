#pragma once
// Lexical and syntactic tests on the parts of a Hermann-Mauguin symbol: the
// classes of a symbol character, and the rules the symbols of the three
// symmetry directions must follow.
#include <array>
#include <string_view>

#include "orbelin/math/error_state.h"

namespace orbelin::symmetry {

// A split symbol: C[d][k] is the k-th character of symmetry direction d
// (0-based), a blank where nothing is written; letters in upper case.
using HM_Directions = std::array<std::array<char, 4>, 3>;

// Texts are compared as blank-padded: "4" and "4 " are equal.
bool Is_Rotation_Symbol(std::string_view text);  // "1" .. "6"
bool Is_Digit_Text(std::string_view text);       // occurs within "0123456789"
bool Is_Plane_Symbol(std::string_view text);     // A B C D M N
bool Is_Axis_Letter(std::string_view text);      // x X y Y z Z

// Clears Symm_Error, then sets it at the first rule broken: characters
// allowed, no five-fold axis, no repeats, no rotation next to a plane, at most
// one plane, and a screw subscript below the order of its axis.
void Check_HM_Directions(const HM_Directions& c);
namespace detail {
// The same for the library's own use: the broken rule is returned and
// Symm_Error left as it is.
Status Check_HM_Directions(const HM_Directions& c);
}  // namespace detail

}  // namespace orbelin::symmetry
