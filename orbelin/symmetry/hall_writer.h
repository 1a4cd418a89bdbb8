#pragma once
// Hall symbols from operators: the rotation matrices and translation letters
// of Hall's explicit-origin notation (shared with the Hall-symbol reader), and
// the derivation of a group's Hall symbol from its reduced operators, with the
// look-up of that symbol among the tabulated settings.
#include <array>
#include <string>
#include <string_view>

#include "orbelin/math/arrays.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::symmetry {

// One rotation of Hall's notation: its order, its axis symbol (x, y, z, the
// prime ', the double prime " or the body diagonal *), for the primed 2-fold
// axes the principal axis they lie perpendicular to (blank otherwise), and the
// matrix (row i = the i-th coordinate of the image).
struct Hall_Axis_Matrix {
  int order;
  char axis;
  char direction;
  Mat3I rot;
};

inline constexpr std::array<Hall_Axis_Matrix, 19> Hall_Axis_Matrices = {{
    {2, 'x', ' ', {{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}},
    {2, 'y', ' ', {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}},
    {2, 'z', ' ', {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}},
    {2, '\'', 'x', {{{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}}}},
    {2, '\'', 'y', {{{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}}},
    {2, '\'', 'z', {{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}}},
    {2, '"', 'x', {{{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}}},
    {2, '"', 'y', {{{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}}},
    {2, '"', 'z', {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}}},
    {3, 'x', ' ', {{{1, 0, 0}, {0, 0, -1}, {0, 1, -1}}}},
    {3, 'y', ' ', {{{-1, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}},
    {3, 'z', ' ', {{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}},
    {3, '*', ' ', {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}},
    {4, 'x', ' ', {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}}},
    {4, 'y', ' ', {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}},
    {4, 'z', ' ', {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}},
    {6, 'x', ' ', {{{1, 0, 0}, {0, 1, -1}, {0, 1, 0}}}},
    {6, 'y', ' ', {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 1}}}},
    {6, 'z', ' ', {{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}}},
}};

// Translation letters in search order, with their vectors in 24ths of the
// cell edges (the translation unit of seitz.h).
struct Translation_Letter {
  char letter;
  Vec3I vec;
};

inline constexpr std::array<Translation_Letter, 8> Translation_Letters = {{
    {'n', {12, 12, 12}},
    {'a', {12, 0, 0}},
    {'b', {0, 12, 0}},
    {'c', {0, 0, 12}},
    {'d', {6, 6, 6}},
    {'u', {6, 0, 0}},
    {'v', {0, 6, 0}},
    {'w', {0, 0, 6}},
}};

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

// The message of a group that no Hall symbol and no tabulated setting names.
inline constexpr std::string_view No_Hall_Symbol_Message =
    " No Hall symbol gives the operators of the group: it is named Unknown";

}  // namespace orbelin::symmetry
