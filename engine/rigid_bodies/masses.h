#pragma once
// The atomic masses of the rigid-body module, for the mass and centre of
// mass of groups that ask for them: 98 upper-case two-character symbols (a
// one-letter symbol followed by a blank), deuterium as an element of its
// own, no noble gases.
#include <array>
#include <string>
#include <string_view>

namespace engine::rigid_bodies {

struct Element_Mass {
  std::string_view Symbol;  // 2 characters
  float Mass;               // atomic mass units
};

extern const std::array<Element_Mass, 98> Element_Mass_Table;

// Upper-cases the two characters of symbol in place (cut or blank-padded to
// 2) and looks them up: 0 and the mass when found, 1 with mass unchanged when
// not.
int Element_Mass_Lookup(std::string& symbol, float& mass);

}  // namespace engine::rigid_bodies
