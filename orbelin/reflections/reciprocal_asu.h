#pragma once
// The reciprocal asymmetric unit: one representative of every set of
// equivalent reflections (Friedel mates counted as equivalent), by Laue
// class.  Each class test brings h to a fixed sign convention (h or -h) and
// returns it when it lies in the asymmetric unit, 0 0 0 otherwise (and for
// 0 0 0 itself).
#include <string_view>

#include "orbelin/math/arrays.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::reflections {

// The representative of h: the image under the first reduced operator, in
// list order, that the asymmetric-unit test accepts.
Vec3I Hkl_To_Asym_Unit(const Vec3I& h, const symmetry::Spg_Record& spg);

// The class test chosen by the group number (1..230) or else by the Laue
// class of the group.
Vec3I Hkl_Asym_Unit_Test(const Vec3I& h, const symmetry::Spg_Record& spg);

// The same test with its choice made once, for searches that test many
// reflections of one group: the rule of the group, then the test of h.
struct Asym_Unit_Rule {
  int kind = 0;
  char axis = 'b';
};
Asym_Unit_Rule Asym_Unit_Rule_Of(const symmetry::Spg_Record& spg);
Vec3I Asym_Unit_Test(const Vec3I& h, const Asym_Unit_Rule& rule, const symmetry::Spg_Record& spg);

Vec3I Asu_Test_Triclinic(const Vec3I& h);
// axis "a", "b" or "c" (case and leading blanks ignored); blank means "b".
Vec3I Asu_Test_Monoclinic(const Vec3I& h, std::string_view axis = {});
Vec3I Asu_Test_Orthorhombic(const Vec3I& h);
Vec3I Asu_Test_Tetragonal(const Vec3I& h, std::string_view laue);  // "4/m", "4/mmm"
Vec3I Asu_Test_Trigonal(const Vec3I& h, std::string_view laue);    // "-3", "-3m", "-31m"
Vec3I Asu_Test_Hexagonal(const Vec3I& h, std::string_view laue);   // "6/m", "6/mmm"
Vec3I Asu_Test_Cubic(const Vec3I& h, std::string_view laue);       // "m-3", "m-3m"

// Groups on rhombohedral axes (Laue class "-3 R" or "-3m R"): h or -h, the
// one whose first non-zero index is positive, passes when it is the greatest
// member (comparing h, then k, then l) of its set of equivalents under the
// point operations and the inversion.
Vec3I Asu_Test_Orbit(const Vec3I& h, const symmetry::Spg_Record& spg);
bool Rhombohedral_Axes(const symmetry::Spg_Record& spg);

// True for the trigonal groups of Laue class -31m by their standard number:
// 149, 151, 153, 157, 159, 162 and 163.
bool Trigonal_31m_Group(int number);

// Unique axis of a monoclinic group from its setting code: 'a', 'b' or 'c',
// 'b' when the code names none.
char Monoclinic_Unique_Axis(const symmetry::Spg_Record& spg);

}  // namespace orbelin::reflections
