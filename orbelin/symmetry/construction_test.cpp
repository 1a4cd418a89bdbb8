#include "orbelin/symmetry/construction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "orbelin/symmetry/operator_text.h"
#include "orbelin/symmetry/space_group.h"
#include "orbelin/tables/settings_table.h"
#include "orbelin/tables/standard_generators.h"

namespace orbelin::symmetry {
namespace {

// An operator as a comparable key: rotation, and translation in twelfths
// modulo 1.
using Key = std::array<int, 12>;

Key Make_Key(const Sym_Operator& op) {
  Key k{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) k[3 * i + j] = op.Rot[i][j];
  for (int i = 0; i < 3; ++i)
    k[9 + i] = ((static_cast<int>(std::lround(12.0 * op.Tr[i])) % 12) + 12) % 12;
  return k;
}

std::set<Key> Keys(const Spg_Record& spg) {
  std::set<Key> keys;
  for (const Sym_Operator& op : spg.Sym_Op) keys.insert(Make_Key(op));
  return keys;
}

struct Ref_Row {
  int row = 0, number = 0, order = 0;
  std::string hm, hall;
  bool centric = false;
  char centring = 'P';
  std::vector<std::string> texts;
  std::set<Key> ops;
};

const std::vector<Ref_Row>& Reference() {
  static const std::vector<Ref_Row> rows = [] {
    std::ifstream in(std::string(QUORVANE_TESTDATA) + "/settings_ops.tsv");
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

void Expect_Group(const Spg_Record& spg, const Ref_Row& r, const std::string& how) {
  EXPECT_EQ(Keys(spg), r.ops) << how << ", row " << r.row << " " << r.hm;
  EXPECT_EQ(spg.Multiplicity, r.order) << how << ", row " << r.row;
  EXPECT_EQ(spg.Centre_Code != 1, r.centric) << how << ", row " << r.row;
  const char letter = spg.Lattice_Letter.empty() ? ' ' : spg.Lattice_Letter[0];
  EXPECT_EQ(letter, r.centring) << how << ", row " << r.row;
}

TEST(SetSpaceGroup, EveryRowFromItsHallSymbol) {
  ASSERT_EQ(Reference().size(), 611u);
  for (const Ref_Row& r : Reference()) {
    Spg_Record spg;
    Set_SpaceGroup(r.hall, spg, {}, -1, "HAL");
    ASSERT_FALSE(Symm_Error.flag) << r.hall << ": " << Symm_Error.message;
    Expect_Group(spg, r, "Hall " + r.hall);
    EXPECT_EQ(spg.Number, r.number) << r.hall;
  }
}

TEST(SetSpaceGroup, EveryRowFromItsHermannMauguinSymbol) {
  for (const Ref_Row& r : Reference()) {
    Spg_Record spg;
    Set_SpaceGroup(r.hm, spg);
    ASSERT_FALSE(Symm_Error.flag) << r.hm << ": " << Symm_Error.message;
    Expect_Group(spg, r, "HM " + r.hm);
    EXPECT_EQ(spg.Number, r.number) << r.hm;
  }
}

TEST(SetSpaceGroup, NumberBuildsTheFirstRowOfTheNumber) {
  int last = 0;
  for (const Ref_Row& r : Reference()) {
    if (r.number == last) continue;
    last = r.number;
    Spg_Record spg;
    Set_SpaceGroup(std::to_string(r.number), spg);
    ASSERT_FALSE(Symm_Error.flag) << r.number << ": " << Symm_Error.message;
    Expect_Group(spg, r, "number");
    EXPECT_EQ(spg.Number, r.number);
    EXPECT_EQ(spg.Setting_Type, "Generated from Hall symbol");
  }
}

TEST(SetSpaceGroup, EveryRowFromItsShuffledOperatorList) {
  std::mt19937 random(12345);
  for (const Ref_Row& r : Reference()) {
    std::vector<std::string> texts = r.texts;
    std::shuffle(texts.begin(), texts.end(), random);
    Spg_Record spg;
    Set_SpaceGroup("", spg, texts, static_cast<int>(texts.size()), "GEN");
    ASSERT_FALSE(Symm_Error.flag) << r.hm << ": " << Symm_Error.message;
    Expect_Group(spg, r, "operator list");
    if (spg.HM_Symbol != "Unknown") {
      EXPECT_EQ(spg.Number, r.number) << r.hm << " " << spg.Hall_Symbol;
    }
  }
}

TEST(SetSpaceGroup, EveryGroupFromItsStandardGenerators) {
  for (int n = 1; n <= 230; ++n) {
    Spg_Record spg;
    Set_SpaceGroup(std::to_string(n), spg, {}, -1, "ITC");
    ASSERT_FALSE(Symm_Error.flag) << n << ": " << Symm_Error.message;
    EXPECT_EQ(spg.Setting_Type, "Generated from explicit IT generators");
    bool found = false;
    for (const Ref_Row& r : Reference())
      if (r.number == n && Keys(spg) == r.ops && spg.Multiplicity == r.order) found = true;
    EXPECT_TRUE(found) << "group " << n;
  }
}

}  // namespace
}  // namespace orbelin::symmetry
