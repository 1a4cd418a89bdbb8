#pragma once
// Hall symbols from operators: the derivation of a group's Hall symbol from
// its reduced operators, with the look-up of that symbol among the tabulated
// settings.  The notation's matrices and letters are those of hall_notation.h.
#include <array>
#include <string>
#include <string_view>

#include "orbelin/math/arrays.h"
#include "orbelin/symmetry/hall_notation.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::symmetry {

// Derives the Hall symbol of the record's group from its reduced operators,
// lattice and centre, stores it in the record and, when a tabulated setting
// has that group, copies the setting's number, symbols, Laue class, point
// group, setting code and asymmetric unit; otherwise the record is named
// "Unknown" / "User-".  The symbol is read back: only one that gives the
// group's operators is written.  A symbol needs an origin shift when the
// group's origin is not the one its generators' letters describe; where no
// Hall symbol gives the operators and no tabulated setting has them, the
// Hall symbol too is "Unknown" and Symm_Error says so.  More than four Hall
// generators for a group that is not tabulated set Symm_Error
// (" Error in generators") and leave the record unchanged.  When hall is
// given it receives the 20-character text.
void Hall_Symbol_From_Operators(Spg_Record& spg, std::string* hall = nullptr);

namespace detail {
// The same for the library's own use: the failure is returned and Symm_Error
// left as it is; `tabulated`, when given, says whether a tabulated setting
// named the group.
Status Hall_Symbol_From_Operators(Spg_Record& spg, std::string* hall = nullptr,
                                  bool* tabulated = nullptr);
}  // namespace detail

// The message of a group that no Hall symbol and no tabulated setting names.
inline constexpr std::string_view No_Hall_Symbol_Message =
    " No Hall symbol gives the operators of the group: it is named Unknown";

}  // namespace orbelin::symmetry
