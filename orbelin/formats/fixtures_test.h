#pragma once
// Helpers shared by the formats tests: a text split into lines, the lines of
// a written file, and the operator set of a group in a comparable form.
#include <array>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "orbelin/crystal/atoms.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/formats/structure_file.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::formats::fixtures {

inline std::vector<std::string> Lines_Of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

inline std::vector<std::string> File_Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// A structure read through the front door.
struct Structure {
  crystal::Cell_Type cell;
  symmetry::Spg_Record spg;
  crystal::Atom_List atoms;
};
inline Structure Read_File(const std::string& path, std::string_view format, int phase = 1) {
  Structure s;
  Read_Structure_File(path, s.cell, s.spg, s.atoms, format, phase);
  return s;
}

// Each operator as its rotation and its translation in 24ths (0..23), the
// form of the peer fixtures.
inline std::set<std::array<int, 12>> Operator_Set(const symmetry::Spg_Record& spg) {
  std::set<std::array<int, 12>> out;
  for (int k = 0; k < spg.Multiplicity; ++k) {
    const auto& op = spg.Sym_Op[static_cast<std::size_t>(k)];
    std::array<int, 12> v{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) v[static_cast<std::size_t>(3 * i + j)] = op.Rot[i][j];
    for (int i = 0; i < 3; ++i)
      v[static_cast<std::size_t>(9 + i)] =
          ((static_cast<int>(std::lround(op.Tr[i] * 24.0f)) % 24) + 24) % 24;
    out.insert(v);
  }
  return out;
}

}  // namespace orbelin::formats::fixtures
