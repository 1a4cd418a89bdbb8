#pragma once
// Helpers shared by the setting-change tests: the unit matrix and a space
// group built from its symbol.
#include <gtest/gtest.h>

#include <string>

#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::symmetry::fixtures {

inline const Mat3F unit{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

inline Spg_Record Group(const std::string& symbol) {
  Spg_Record g;
  Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(Symm_Error) << symbol;
  return g;
}

}  // namespace orbelin::symmetry::fixtures
