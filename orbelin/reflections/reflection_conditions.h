#pragma once
// Systematic absences of integer reflections, the reflection conditions of a
// group found by probing the absences over fixed zones and rows of
// reciprocal space, and the two front ends that report all three blocks of
// conditions (integral, zonal, serial) on a stream or as lines of text.
#include <array>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "orbelin/math/arrays.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::reflections {

// The 58 condition texts (rows 1..58 at index 0..57), without trailing
// blanks: 1-6 integral, 7-39 zonal, 40-58 serial conditions.
struct Condition_Texts {
  bool Built = false;
  std::array<std::string, 58> Text;
};
// The state of the reflection-condition module: one instance for the program,
// reached through the names below; orbelin::Owned_State (math/module_state.h)
// gives a run or a test its own.
struct Reflection_Conditions_Module_State {
  Condition_Texts Reflection_Condition_Texts;
};
inline Reflection_Conditions_Module_State Reflection_Conditions_Module;
inline Condition_Texts& Reflection_Condition_Texts =
    Reflection_Conditions_Module.Reflection_Condition_Texts;
inline constexpr std::size_t Condition_Text_Length = 80;

void Build_Reflection_Condition_Texts();

// True when some operator of the full list (centring translations
// included) leaves h unchanged with a phase h . t that is not a whole number.
bool Is_Hkl_Absent(const Vec3I& h, const symmetry::Spg_Record& spg);

// The same test for many indices of one group: the operators that can make a
// reflection absent (those with a translation) and the centring vectors are
// picked once (the test keeps copies of them).
class Absence_Test {
 public:
  explicit Absence_Test(const symmetry::Spg_Record& spg);
  bool operator()(const Vec3I& h) const;

 private:
  std::vector<Vec3F> centring_;
  std::vector<symmetry::Sym_Operator> ops_;
};

// Each writer writes its block on out; with no stream nothing is written.
// The serial writer names no screw axis whose row absences a zonal
// condition that holds for the group already implies.
void Write_Integral_Conditions(const symmetry::Spg_Record& spg, std::ostream* out = nullptr);
void Write_Zonal_Conditions(const symmetry::Spg_Record& spg, std::ostream* out = nullptr);
void Write_Serial_Conditions(const symmetry::Spg_Record& spg, std::ostream* out = nullptr);

// The three blocks in order on out (nothing without a stream).
void Write_Extinction_Rules(const symmetry::Spg_Record& spg, std::ostream* out = nullptr);

// The lines of the three blocks, each without trailing blanks and cut to
// text_length characters, in lines[0..count-1]; the other elements are
// emptied.  When lines has fewer elements than the blocks have lines, the
// first lines.size() are returned and count is lines.size().
void Search_Extinction_Rules(const symmetry::Spg_Record& spg, int& count,
                             std::span<std::string> lines, std::size_t text_length = 132);

}  // namespace orbelin::reflections
