#pragma once
// Point groups and Laue classes: the numbered symbol lists of the settings
// table, the kind of an integer rotation, and both symbols of a built group
// decided from its operators.
#include <array>
#include <string>
#include <string_view>

#include "orbelin/math/arrays.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::symmetry {

// Laue classes 1..16 at index 0..15.
inline constexpr std::array<std::string_view, 16> Laue_Class_Names = {
    "-1", "2/m", "mmm", "4/m", "4/mmm", "-3 R", "-3m R", "-3",
    "-3m1", "-31m", "6/m", "6/mmm", "m-3", "m-3m", "m3", "m3m"};

// Point groups 1..41 at index 0..40.
inline constexpr std::array<std::string_view, 41> Point_Group_Names = {
    "1",    "-1",   "2",    "m",    "2/m",  "222",  "mm2",  "m2m",  "2mm",  "mmm",  "4",
    "-4",   "4/m",  "422",  "4mm",  "-42m", "-4m2", "4/mmm", "3",   "-3",   "32",   "3m",
    "-3m",  "312",  "31m",  "-31m", "6",    "-6",   "6/m",  "622",  "6mm",  "-62m", "-6m2",
    "6/mmm", "23",  "m-3",  "432",  "-43m", "m-3m", "m3",   "m3m"};

// Writes Laue class `number` (1..16) into text; another number leaves the
// text unchanged and sets Symm_Error.  Clears Symm_Error first.
void Laue_Class_Name(int number, std::string& text);
// Writes point group `number` (1..41) into text; as Laue_Class_Name.
void Point_Group_Name(int number, std::string& text);

// Signed order of a rotation from its determinant and trace: 1 2 3 4 6, -1
// the inversion, -2 a mirror, -3 -4 -6, 0 for anything else.
int Rotation_Matrix_Kind(const Mat3I& r);

// Laue class and point group of a group from its reduced operators (the
// first Num_Ops of Sym_Op), its centre code and its axes.  The orientation of
// the symmetry directions is decided by which operations the point group
// contains, so the order of the operators does not matter.  Both texts are
// blank when the operators fit no crystallographic point group; an empty or
// non-crystallographic list sets Symm_Error.
void Get_Laue_PG(const Spg_Record& group, std::string& laue, std::string& point_group);

// The same routines for the library's own use: they return the failure
// instead of setting Symm_Error.
namespace detail {
Status Laue_Class_Name(int number, std::string& text);
Status Point_Group_Name(int number, std::string& text);
Status Get_Laue_PG(const Spg_Record& group, std::string& laue, std::string& point_group);
}  // namespace detail

}  // namespace orbelin::symmetry
