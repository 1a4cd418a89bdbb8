#pragma once
// What the magnetic module's tests share: fixture files, the rotation table
// of the reference fixtures, operator lists written as texts, and operator
// sets compared modulo lattice translations.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "orbelin/magnetic/magnetic_group.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/symmetry/operator_text.h"
#include "orbelin/symmetry/seitz.h"

namespace orbelin::magnetic::testing {

inline std::string Testdata(const std::string& name) { return std::string(QUORVANE_TESTDATA) + "/" + name; }

// The lines of a fixture file, comment lines ("#" first) left out.
inline std::vector<std::string> Fixture_Lines(const std::string& name) {
  std::ifstream in(Testdata(name));
  std::vector<std::string> out;
  std::string line;
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '#') out.push_back(line);
  return out;
}

// The lines of a text.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// The rotations of rotations.tsv by index.
inline const std::vector<Mat3I>& Rotation_Table() {
  static const std::vector<Mat3I> table = [] {
    std::vector<Mat3I> t;
    for (const std::string& line : Fixture_Lines("rotations.tsv")) {
      std::istringstream in(line);
      int index = 0;
      Mat3I r{};
      in >> index;
      for (auto& row : r)
        for (int& x : row) in >> x;
      if (static_cast<int>(t.size()) <= index) t.resize(static_cast<std::size_t>(index + 1));
      t[static_cast<std::size_t>(index)] = r;
    }
    return t;
  }();
  return table;
}

// An operator as rotation, translation in 24ths reduced into 0..23 and time
// reversal: the key of the set comparisons.
using Op_Key = std::tuple<Mat3I, Vec3I, int>;

inline Op_Key Key(const symmetry::Sym_Operator& op, float time_reversal) {
  Vec3I t{};
  for (int i = 0; i < 3; ++i) {
    const int v = static_cast<int>(std::lround(op.Tr[static_cast<std::size_t>(i)] * 24.0f));
    t[static_cast<std::size_t>(i)] = ((v % 24) + 24) % 24;
  }
  return {op.Rot, t, math::Nint(time_reversal)};
}

inline std::set<Op_Key> Operator_Set(const Magnetic_Space_Group_Type& g) {
  std::set<Op_Key> s;
  for (int i = 0; i < g.Multip; ++i)
    s.insert(Key(g.Symop[static_cast<std::size_t>(i)], g.MSymop[static_cast<std::size_t>(i)].phase));
  return s;
}

// A group record holding the operators "x,y,z,+1" ... as read, the moment
// rotations left zero (the reduction writes them).
inline Magnetic_Space_Group_Type Group_Of(const std::vector<std::string>& texts) {
  Magnetic_Space_Group_Type g;
  Init_Magnetic_Spg(g);
  for (const std::string& t : texts) {
    const std::size_t comma = t.rfind(',');
    symmetry::Sym_Operator op;
    symmetry::Parse_SymOp_Text(t.substr(0, comma), op);
    g.Symop.push_back(op);
    g.Symop_Symbol.push_back(t.substr(0, comma));
    g.MSymop.push_back({Mat3I{}, std::stof(t.substr(comma + 1))});
    g.MSymop_Symbol.push_back("");
  }
  g.Multip = static_cast<int>(texts.size());
  return g;
}

}  // namespace orbelin::magnetic::testing
