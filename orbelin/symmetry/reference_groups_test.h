#pragma once
// Test support: operators as comparable keys, and the reference operator sets
// of every settings-table row (settings_ops.tsv of the tables' fixtures,
// built from the Hall symbols by an independent library).
#include <array>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "orbelin/symmetry/operator_text.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::symmetry::testing {

// The reference operator sets, shared with the tables' tests.
inline std::string Reference_Settings_File() {
  return std::string(QUORVANE_TESTDATA) + "/../../tables/testdata/settings_ops.tsv";
}

// Rotation, and translation in 24ths modulo 1.
using Op_Key = std::array<int, 12>;

inline Op_Key Make_Key(const Mat3I& r, const Vec3F& t) {
  Op_Key k{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) k[3 * i + j] = r[i][j];
  for (int i = 0; i < 3; ++i)
    k[9 + i] = ((static_cast<int>(std::lround(24.0 * t[i])) % 24) + 24) % 24;
  return k;
}

inline Op_Key Make_Key(const Sym_Operator& op) { return Make_Key(op.Rot, op.Tr); }

inline std::set<Op_Key> Keys(const Spg_Record& spg) {
  std::set<Op_Key> keys;
  for (const Sym_Operator& op : spg.Sym_Op) keys.insert(Make_Key(op));
  return keys;
}

struct Ref_Row {
  int row = 0, number = 0, order = 0;
  std::string hm, hall;
  bool centric = false;
  char centring = 'P';
  std::vector<std::string> texts;
  std::set<Op_Key> ops;
};

// Every row with a Hall symbol (row 113 has none in the fixture).
inline const std::vector<Ref_Row>& Reference_Rows() {
  static const std::vector<Ref_Row> rows = [] {
    std::ifstream in(Reference_Settings_File());
    std::vector<Ref_Row> out;
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::vector<std::string> f;
      std::stringstream ss(line);
      std::string field;
      while (std::getline(ss, field, '\t')) f.push_back(field);
      if (f.size() < 9 || f[3].empty()) continue;
      Ref_Row r;
      r.row = std::stoi(f[0]);
      r.number = std::stoi(f[1]);
      r.hm = f[2];
      r.hall = f[3];
      r.order = std::stoi(f[5]);
      r.centric = f[6] == "1";
      r.centring = f[7][0];
      std::stringstream os(f[8]);
      std::string text;
      while (std::getline(os, text, ';')) {
        Sym_Operator op;
        Parse_SymOp_Text(text, op);
        r.ops.insert(Make_Key(op));
        r.texts.push_back(text);
      }
      out.push_back(r);
    }
    return out;
  }();
  return rows;
}

}  // namespace orbelin::symmetry::testing
