#pragma once
// Small helpers shared by the crystal tests: a space group built from its
// symbol, and a written report split into lines.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "orbelin/symmetry/construction.h"

namespace orbelin::crystal::fixtures {

inline symmetry::Spg_Record group(const char* symbol) {
  symmetry::Spg_Record g;
  symmetry::Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(symmetry::Symm_Error.flag) << symbol << ": " << symmetry::Symm_Error.message;
  return g;
}

inline std::vector<std::string> lines_of(const std::string& s) {
  std::vector<std::string> lines;
  std::istringstream in(s);
  std::string l;
  while (std::getline(in, l)) lines.push_back(l);
  return lines;
}

}  // namespace orbelin::crystal::fixtures
