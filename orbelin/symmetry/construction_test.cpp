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
#include "orbelin/symmetry/reference_groups_test.h"
#include "orbelin/symmetry/space_group.h"
#include "orbelin/tables/settings_table.h"
#include "orbelin/tables/standard_generators.h"

namespace orbelin::symmetry {
namespace {

using testing::Keys;
using testing::Make_Key;
using testing::Ref_Row;
using Key = testing::Op_Key;

const std::vector<Ref_Row>& Reference() { return testing::Reference_Rows(); }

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
    // Every list names its setting, whatever Hall symbol its operators give.
    EXPECT_EQ(spg.Number, r.number) << r.hm << " " << spg.Hall_Symbol;
    EXPECT_NE(spg.HM_Symbol, "Unknown") << r.hm;
  }
}

// A few operators of a group, as a user gives generators: with the
// centring translations given, the inversion need not be among them, the
// products bring it.
TEST(SetSpaceGroup, EveryRowFromAFewOfItsOperators) {
  struct Case {
    std::vector<std::string> gens;
    int number, order;
    const char* lattice;
    const char* hall;
  };
  const Case cases[] = {
      {{"-x,y,z", "x+1/2,y+1/2,z", "x,y,-z+1/2", "x+1/2,-y+1/2,z+1/2"}, 63, 16, "C", "-C 2c 2"},
      {{"x,-y+1/2,z+1/2", "-x,y+1/2,-z+1/2"}, 14, 4, "P", "-P 2ybc"},
  };
  for (const Case& c : cases) {
    Spg_Record spg;
    Set_SpaceGroup("", spg, c.gens, static_cast<int>(c.gens.size()), "GEN");
    ASSERT_FALSE(Symm_Error.flag) << c.hall << ": " << Symm_Error.message;
    EXPECT_EQ(spg.Number, c.number) << c.hall;
    EXPECT_EQ(spg.Multiplicity, c.order) << c.hall;
    EXPECT_EQ(spg.Lattice_Letter, c.lattice) << c.hall;
    EXPECT_EQ(spg.Hall_Symbol, c.hall);
  }
  // Every row: its centring translations, then the operators of the list,
  // shuffled, one at a time until they generate a group of the full order,
  // which must be the group.
  std::mt19937 random(2024);
  for (const Ref_Row& r : Reference()) {
    Spg_Record group;
    Set_SpaceGroup(r.hall, group, {}, -1, "HAL");
    std::vector<std::string> texts;
    for (int l = 1; l < group.Num_Lattice; ++l) {
      Sym_Operator t;
      t.Rot = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
      t.Tr = group.Centring_Vectors[static_cast<std::size_t>(l)];
      texts.push_back(SymOp_To_Text(t));
    }
    const std::size_t first = texts.size();
    texts.insert(texts.end(), r.texts.begin(), r.texts.end());
    std::shuffle(texts.begin() + static_cast<std::ptrdiff_t>(first), texts.end(), random);
    Spg_Record spg;
    for (std::size_t k = first + 1; k <= texts.size(); ++k) {
      Set_SpaceGroup("", spg, texts, static_cast<int>(k), "GEN");
      if (spg.Multiplicity >= r.order) break;
    }
    ASSERT_FALSE(Symm_Error.flag) << r.hm << ": " << Symm_Error.message;
    Expect_Group(spg, r, "a few operators");
    if (spg.HM_Symbol != "Unknown") {
      EXPECT_EQ(spg.Number, r.number) << r.hm << " " << spg.Hall_Symbol;
    }
  }
}

// Every product of two operators of the record is one of them (modulo 1).
bool Is_Group(const Spg_Record& spg) {
  const std::set<Key> keys = Keys(spg);
  for (const Sym_Operator& a : spg.Sym_Op)
    for (const Sym_Operator& b : spg.Sym_Op) {
      Sym_Operator p;
      for (int i = 0; i < 3; ++i) {
        p.Tr[i] = a.Tr[i];
        for (int j = 0; j < 3; ++j) {
          p.Rot[i][j] = 0;
          for (int k = 0; k < 3; ++k) p.Rot[i][j] += a.Rot[i][k] * b.Rot[k][j];
          p.Tr[i] += static_cast<float>(a.Rot[i][j]) * b.Tr[j];
        }
      }
      if (keys.count(Make_Key(p)) == 0) return false;
    }
  return true;
}

// Symbols and generators whose centre of symmetry does not map the other
// operators onto themselves, or whose rotations do not map the lattice onto
// itself: their products bring further translations, which stand among the
// operators as the translations any generators bring.
TEST(SetSpaceGroup, OperatorsThatBringTranslations) {
  struct Case {
    const char* symbol;
    std::vector<std::string> gens;  // empty: the symbol is a Hall (or HM) symbol
    int order;
    const char* mode = "HAL";
  };
  const Case cases[] = {
      {"-P 4w", {}, 16},
      {"B 2b -1u", {}, 16},
      {"A 2 2ac -1u", {}, 32},
      {"", {"-y,x,z+1/4", "-x,-y,-z"}, 16},
      {"", {"-x+1/2,-y,z", "-x+1/4,-y,-z"}, 8},
      {"C 3", {}, 12},
      {"B 4", {}, 16},
      {"", {"x+1/2,y+1/2,z", "z,y,x"}, 8},
      {"", {"x+1/2,y+1/2,z", "-y,x-y,z"}, 12},
      // Hermann-Mauguin symbols outside the table are completed the same way.
      {"C 3", {}, 12, "HMS"},
      {"B 4", {}, 16, "HMS"},
      {"P 21 2", {}, 8, "HMS"},  // two directions: the operators read are no group
  };
  for (const Case& c : cases) {
    Spg_Record spg;
    if (c.gens.empty())
      Set_SpaceGroup(c.symbol, spg, {}, -1, c.mode);
    else Set_SpaceGroup("", spg, c.gens, static_cast<int>(c.gens.size()), "GEN");
    const std::string name = c.gens.empty() ? c.symbol : c.gens[0];
    ASSERT_FALSE(Symm_Error.flag) << name << ": " << Symm_Error.message;
    EXPECT_EQ(spg.Multiplicity, c.order) << name;
    EXPECT_EQ(Keys(spg).size(), static_cast<std::size_t>(c.order)) << name;
    EXPECT_TRUE(Is_Group(spg)) << name;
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

namespace orbelin::symmetry {
namespace {

TEST(SetSpaceGroup, HermannMauguinSymbolWithoutMode) {
  Spg_Record spg;
  Set_SpaceGroup("P 21/c", spg);
  ASSERT_FALSE(Symm_Error.flag) << Symm_Error.message;
  EXPECT_EQ(spg.Number, 14);
  EXPECT_EQ(spg.Multiplicity, 4);
  EXPECT_EQ(spg.Centre_Code, 2);
  EXPECT_EQ(spg.Num_Gen, 1);
  EXPECT_EQ(spg.HM_Symbol, "P 21/c");
  EXPECT_EQ(spg.Setting_Type, "IT (Generated from Hermann-Mauguin symbol)");
  EXPECT_EQ(spg.Crystal_System, "Monoclinic");
  EXPECT_EQ(spg.Sym_Op_Text[1], "-x,y+1/2,-z+1/2");
  EXPECT_EQ(spg.Sym_Op_Text[2], "-x,-y,-z");
  EXPECT_EQ(spg.Num_Wyckoff, 4);
}

TEST(SetSpaceGroup, SettingSuffixAndHallPathRows) {
  Spg_Record spg;
  Set_SpaceGroup("P 4/n:1", spg);
  ASSERT_FALSE(Symm_Error.flag) << Symm_Error.message;
  EXPECT_EQ(spg.Setting_Type, "Generated from Hall symbol");
  EXPECT_EQ(spg.Centre_Code, 0);
  EXPECT_EQ(spg.HM_Symbol, "P 4/n:1");
  const std::string tail = "  Gen(-1):" + spg.Sym_Op_Text[static_cast<std::size_t>(spg.Num_Ops)];
  EXPECT_EQ(spg.Centrosymmetry, "Centric (-1 not at origin)" + tail);

  for (const char* symbol : {"P N M 21", "P 21 N M", "P M 21 N", "B B M B", "C 4 2 21", "C -4 B 2",
                             "F -4 D 2"}) {
    Set_SpaceGroup(symbol, spg);
    ASSERT_FALSE(Symm_Error.flag) << symbol << ": " << Symm_Error.message;
    EXPECT_EQ(spg.Setting_Type, "Generated from Hall symbol") << symbol;
    EXPECT_FALSE(spg.Read_As_Hall) << symbol;  // built from the row's Hall symbol
  }
  Set_SpaceGroup("-P 2ybc", spg);
  EXPECT_EQ(spg.Setting_Type, "Generated from Hall symbol");
  EXPECT_EQ(spg.Number, 14);
  // A text that is no Hermann-Mauguin symbol was read as a Hall symbol,
  // tabulated or not; asked for as one, or a number, it was not.
  EXPECT_TRUE(spg.Read_As_Hall);
  Set_SpaceGroup("P 2 1", spg);
  EXPECT_TRUE(spg.Read_As_Hall);
  EXPECT_EQ(spg.HM_Symbol, "P 1 1 2");
  Set_SpaceGroup("-P 2ybc", spg, {}, -1, "HAL");
  EXPECT_FALSE(spg.Read_As_Hall);
  Set_SpaceGroup("14", spg);
  EXPECT_FALSE(spg.Read_As_Hall);
}

// Hexagonal axes and origin choice 2 have no suffix in the table; the usual
// suffixes ":H" and ":2" name the same rows.
TEST(SetSpaceGroup, SuffixesOfTheUnsuffixedSettings) {
  struct Case {
    const char* with_suffix;
    const char* bare;
  };
  for (const Case& c : {Case{"R -3 c:H", "R -3 c"}, Case{"r 3:h", "R 3"}, Case{"P n n n:2", "P n n n"},
                        Case{"P 4/n:2", "P 4/n"}, Case{"F d -3 m:2", "F d -3 m"}}) {
    Spg_Record a, b;
    Set_SpaceGroup(c.with_suffix, a);
    ASSERT_FALSE(Symm_Error.flag) << c.with_suffix << ": " << Symm_Error.message;
    Set_SpaceGroup(c.bare, b);
    ASSERT_FALSE(Symm_Error.flag) << c.bare << ": " << Symm_Error.message;
    EXPECT_EQ(a.Number, b.Number) << c.with_suffix;
    EXPECT_EQ(a.Hall_Symbol, b.Hall_Symbol) << c.with_suffix;
    EXPECT_EQ(a.Multiplicity, b.Multiplicity) << c.with_suffix;
  }
  Spg_Record spg;
  Set_SpaceGroup("P 4/n:3", spg);
  EXPECT_TRUE(Symm_Error.flag);
}

// One normalisation of Hermann-Mauguin symbols before any look-up: blanks
// (also before a suffix), case, and the whole symbol; the operators are
// always those of the row found (built from its Hall symbol where the
// suffix or the row asks for it), and a suffix the table lacks is refused.
TEST(SetSpaceGroup, HermannMauguinSymbolsAsCifFilesWriteThem) {
  struct Case {
    const char* symbol;
    const char* mode;
    const char* row;  // the table symbol whose operators are expected
  };
  const Case cases[] = {
      {"P n n n :1", "HMS", "P N N N:1"},
      {"R 3 :R", "HMS", "R 3:R"},
      {"R 3 :R", "", "R 3:R"},
      {"R -3 m :R", "", "R -3 M:R"},
      {"R 3 2 :R", "", "R 3 2:R"},
      {"F d -3 m :1", "", "F D -3 M:1"},
      {"P n -3 n :1", "", "P N -3 N:1"},
      {"P 4/n m m :1", "", "P 4/N M M:1"},
      {"I 41/a m d :2", "", "I 41/A M D"},
      {"P 42/n b c :2", "", "P 42/N B C"},
      {"  p  4/n   m m:1 ", "HMS", "P 4/N M M:1"},
      {"R -3 c :H", "HMS", "R -3 C"},
      {"P n m 21", "HMS", "P N M 21"},
      {"P 21 n m", "HMS", "P 21 N M"},
      {"P m 21 n", "HMS", "P M 21 N"},
  };
  for (const Case& c : cases) {
    const auto it = std::find_if(Reference().begin(), Reference().end(),
                                 [&](const Ref_Row& r) { return r.hm == c.row; });
    ASSERT_NE(it, Reference().end()) << c.row;
    Spg_Record spg;
    Set_SpaceGroup(c.symbol, spg, {}, -1, c.mode);
    ASSERT_FALSE(Symm_Error.flag) << c.symbol << ": " << Symm_Error.message;
    Expect_Group(spg, *it, std::string(c.symbol) + " " + c.mode);
    EXPECT_EQ(spg.Number, it->number) << c.symbol;
    // The record's Hall symbol is the one its operators come from.
    Spg_Record by_hall;
    Set_SpaceGroup(spg.Hall_Symbol, by_hall, {}, -1, "HAL");
    EXPECT_EQ(Keys(by_hall), it->ops) << c.symbol << " " << spg.Hall_Symbol;
  }
  for (const char* symbol : {"P 21/c :1", "P m m m:2", "P 4 :H", "R 3:Q", "P 4/n:3"})
    for (const char* mode : {"", "HMS"}) {
      Spg_Record spg;
      Set_SpaceGroup(symbol, spg, {}, -1, mode);
      EXPECT_TRUE(Symm_Error.flag) << symbol;
      EXPECT_EQ(Symm_Error.message, std::string(" Setting not in the table of settings: ") + symbol)
          << symbol << " " << mode;
      EXPECT_TRUE(spg.Sym_Op.empty()) << symbol;
    }
}

// A Hall symbol spelled otherwise than in the table, as independent programs
// write them, names its setting by its operators, Wyckoff positions and all.
TEST(SetSpaceGroup, HallSymbolsSpelledOtherwiseFindTheirSetting) {
  struct Case {
    const char* hall;
    const char* row;
    int wyckoff;
  };
  for (const Case& c : {Case{"-C 2ac 2", "C M C A", 6}, Case{"-F 4a 2 3", "F M -3 C", 9},
                        Case{"P 31 2 (0 0 4)", "P 31 1 2", 2}}) {
    const auto it = std::find_if(Reference().begin(), Reference().end(),
                                 [&](const Ref_Row& r) { return r.hm == c.row; });
    ASSERT_NE(it, Reference().end()) << c.row;
    Spg_Record spg;
    Set_SpaceGroup(c.hall, spg, {}, -1, "HAL");
    ASSERT_FALSE(Symm_Error.flag) << c.hall << ": " << Symm_Error.message;
    Expect_Group(spg, *it, c.hall);
    EXPECT_EQ(spg.Number, it->number) << c.hall;
    EXPECT_EQ(spg.Num_Wyckoff, c.wyckoff) << c.hall;
  }
}

// A setting that the Wyckoff table does not have is marked so: its zero
// positions say nothing about special positions.
TEST(SetSpaceGroup, SettingsWithoutWyckoffRowsAreMarked) {
  for (const char* symbol : {"P 1 1 2", "C 2/c 1 1", "P n c m", "P 1"}) {
    Spg_Record spg;
    Set_SpaceGroup(symbol, spg);
    ASSERT_FALSE(Symm_Error.flag) << symbol;
    EXPECT_EQ(spg.Num_Wyckoff, 0) << symbol;
    EXPECT_EQ(spg.Wyckoff_Tabulated, std::string(symbol) == "P 1") << symbol;
  }
  Spg_Record spg;
  Set_SpaceGroup("P 2/m", spg);
  EXPECT_TRUE(spg.Wyckoff_Tabulated);
  EXPECT_EQ(spg.Num_Wyckoff, 14);
}

TEST(SetSpaceGroup, SymbolsOfRow149AreReachable) {
  for (const char* symbol : {"I 1 2/C 1", "-I 2yc"}) {
    Spg_Record spg;
    Set_SpaceGroup(symbol, spg);
    ASSERT_FALSE(Symm_Error.flag) << symbol;
    EXPECT_EQ(spg.Number, 15) << symbol;
    EXPECT_EQ(spg.Setting_Choice, "-b3") << symbol;
  }
}

TEST(SetSpaceGroup, CentringCopiesFollowTheReducedOperators) {
  Spg_Record spg;
  Set_SpaceGroup("C 2/c", spg);
  ASSERT_EQ(spg.Multiplicity, 8);
  for (int k = 0; k < 4; ++k) {
    const Sym_Operator& a = spg.Sym_Op[k];
    const Sym_Operator& b = spg.Sym_Op[k + 4];
    EXPECT_EQ(a.Rot, b.Rot);
    for (int i = 0; i < 3; ++i) {
      const float expected = std::fmod(a.Tr[i] + (i < 2 ? 0.5f : 0.0f), 1.0f);
      EXPECT_NEAR(b.Tr[i], expected, 1e-6f);
      EXPECT_GE(b.Tr[i], 0.0f);
      EXPECT_LT(b.Tr[i], 1.0f);
    }
  }
}

TEST(SetSpaceGroup, FixedOperatorList) {
  const std::vector<std::string> ops{"x,y,z", "-x,-y,-z", "x+1/2,y+1/2,z"};
  Spg_Record spg;
  Set_SpaceGroup("P", spg, ops, 3, "FIX");
  ASSERT_FALSE(Symm_Error.flag) << Symm_Error.message;
  EXPECT_EQ(spg.Lattice_Letter, "C");
  EXPECT_EQ(spg.Centre_Code, 2);
  EXPECT_EQ(spg.Multiplicity, 3);
  EXPECT_EQ(spg.HM_Symbol, "unknown");
  EXPECT_EQ(spg.Setting_Choice, "Fixed");
  // An inversion off the origin: the text after "Gen(-1):" is that of the
  // given operator, not of an operator past the end of the list.
  const std::vector<std::string> off{"x,y,z", "-x+1/2,-y,-z"};
  Set_SpaceGroup("P", spg, off, 2, "FIX");
  ASSERT_FALSE(Symm_Error.flag) << Symm_Error.message;
  EXPECT_EQ(spg.Centre_Code, 0);
  EXPECT_EQ(spg.Centrosymmetry, "Centric (-1 not at origin)  Gen(-1):-x+1/2,-y,-z");
}

// The record's operator texts are those of the general writer: for every
// tabulated group, and for operators of every row pattern with every
// translation of whole 24ths (given as a fixed list, which keeps them as
// they are).
TEST(SetSpaceGroup, OperatorTextsAreThoseOfTheWriter) {
  Spg_Record spg;
  auto expect_texts = [&spg](const std::string& how) {
    ASSERT_EQ(spg.Sym_Op_Text.size(), spg.Sym_Op.size()) << how;
    for (std::size_t k = 0; k < spg.Sym_Op.size(); ++k)
      EXPECT_EQ(spg.Sym_Op_Text[k], SymOp_To_Text(spg.Sym_Op[k]).substr(0, 50)) << how << ", operator " << k;
  };
  for (const Ref_Row& r : Reference()) {
    Set_SpaceGroup(r.hall, spg, {}, -1, "HAL");
    expect_texts("Hall " + r.hall);
  }
  const std::vector<std::string> patterns{"x-y+T,x,z+T", "-y,x-y+T,z+T", "-x+y+T,-x+T,-z",
                                          "y+T,z,x+T",   "-z+T,-x+T,-y+T", "x-y,-y+T,-z"};
  for (int t = 1; t < 24; ++t) {
    const std::string shift = "+" + std::to_string(t) + "/24";
    std::vector<std::string> ops{"x,y,z"};
    for (std::string p : patterns) {
      for (std::size_t at = p.find('T'); at != std::string::npos; at = p.find('T')) p.replace(at - 1, 2, shift);
      ops.push_back(p);
    }
    Set_SpaceGroup("P", spg, ops, static_cast<int>(ops.size()), "FIX");
    ASSERT_EQ(spg.Multiplicity, static_cast<int>(ops.size())) << shift << ": " << Symm_Error.message;
    expect_texts("translation " + shift);
  }
}

TEST(SetSpaceGroup, GeneratorsNameTheirGroup) {
  const std::vector<std::string> gens{"-x,y+1/2,-z+1/2", "-x,-y,-z"};
  Spg_Record spg;
  Set_SpaceGroup("", spg, gens, 2, "GEN");
  ASSERT_FALSE(Symm_Error.flag) << Symm_Error.message;
  EXPECT_EQ(spg.Number, 14);
  EXPECT_EQ(spg.Hall_Symbol, "-P 2ybc");
  EXPECT_EQ(spg.Setting_Type, "Non-Conventional (user-given operators)");
  EXPECT_EQ(spg.Multiplicity, 4);
  // Without a mode, operators that name no symbol take the generator path.
  Set_SpaceGroup("", spg, gens, 2);
  EXPECT_EQ(spg.Number, 14);
  // A non-standard origin is not a tabulated setting.
  const std::vector<std::string> shifted{"-x+1/2,y,-z", "x,y+1/2,z+1/2"};
  Set_SpaceGroup("", spg, shifted, 2, "GEN");
  ASSERT_FALSE(Symm_Error.flag) << Symm_Error.message;
  EXPECT_EQ(spg.HM_Symbol, "Unknown");
  EXPECT_EQ(spg.Setting_Choice, "User-");
  // The symbol of a long list is cut to the record's 90 characters.
  Spg_Record fm3m;
  Set_SpaceGroup("F m -3 m", fm3m);
  Set_SpaceGroup("", spg, fm3m.Sym_Op_Text, fm3m.Multiplicity, "GEN");
  ASSERT_FALSE(Symm_Error.flag) << Symm_Error.message;
  EXPECT_EQ(spg.Gen_Symbol.size(), 90u);
  EXPECT_EQ(spg.Gen_Symbol.substr(0, 3), "-F ");
}

TEST(SetSpaceGroup, Failures) {
  struct Case {
    const char* symbol;
    const char* mode;
    const char* message;
  };
  const Case cases[] = {
      {"231", "", " Number of Space Group out of limits"},
      {"0", "", " Number of Space Group out of limits"},
      {"P 1", "xyz", " Problems in SpaceGroup"},
      {"", "GEN", " Generators should be provided in GEN calling Set_SpaceGroup"},
      {"", "FIX", " Generators should be provided if FIX option is Used"},
      {"Q 99", "ITC", " Problems in SpaceGroup: Q 99 => the HM symbol or the number is incorrect"},
      {"P 5", "", " Wrong Hall symbol: P 5"},
      // An origin shift of many digits (it overflowed the digit loop).
      {"C(2222222222222222(2\xa0 ", "", " Wrong Hall symbol: C(2222222222222222(2"},
      // Axes of two systems in one symbol generate no finite group.
      {"P 3 4x", "HAL", " Dimension of Table exceeded (II)"},
  };
  for (const Case& c : cases) {
    Spg_Record spg;
    Set_SpaceGroup(c.symbol, spg, {}, -1, c.mode);
    EXPECT_TRUE(Symm_Error.flag) << c.symbol;
    EXPECT_EQ(Symm_Error.message, c.message) << c.symbol;
    EXPECT_EQ(spg.Multiplicity, 0);
    EXPECT_TRUE(spg.Sym_Op.empty());
  }
}

// Operator lists that once overflowed integers: a rotation of no finite
// order in generator mode, huge translations with and without a mode, a huge
// coefficient in a fixed list (each refused with the operator named), and
// generators of an infinite group (refused as the table's overflow).
TEST(SetSpaceGroup, OperatorsNoCrystalHasAreRefused) {
  struct Case {
    std::vector<std::string> ops;
    const char* mode;
    const char* message;
  };
  const Case cases[] = {
      {{"x,y-1xzx,y,-22,z"},
       "GEN",
       "The matrix corresponding to a generator has no finite order up to 6: x,y-1xzx,y,-22,z"},
      {{"x,-y+3024339901,z", "x,-y+3024133922,z"},
       "",
       " Translation out of range in operator: x,-y+3024339901,z"},
      {{"x1111111111111111,y,z"},
       "FIX",
       " Translation out of range in operator: x1111111111111111,y,z"},
      {{"x,y,z", "-x,-y,z+1/5"}, "GEN", " Translations must be multiples of 1/24: -x,-y,z+1/5"},
      // Two reflections of finite order whose product has none: the
      // closure's matrices grew until they overflowed an int.
      {{"y,x,z", "-x,99x+y,z"}, "GEN", " Dimension of Table exceeded (II):    11"},
      {{"y,x,z", "-x,9x+y,z"}, "", " Dimension of Table exceeded (II):    19"},
  };
  for (const Case& c : cases) {
    Spg_Record spg;
    Set_SpaceGroup("", spg, c.ops, static_cast<int>(c.ops.size()), c.mode);
    EXPECT_TRUE(Symm_Error.flag) << c.ops[0];
    EXPECT_EQ(Symm_Error.message, c.message) << c.ops[0];
    EXPECT_TRUE(spg.Sym_Op.empty()) << c.ops[0];
  }
}

TEST(SetSpaceGroup, CapacitiesAreChecked) {
  // More operator texts than the work arrays hold.
  std::vector<std::string> many(385, "x,y,z");
  Spg_Record spg;
  Set_SpaceGroup("", spg, many, 385, "GEN");
  EXPECT_TRUE(Symm_Error.flag);
  EXPECT_EQ(Symm_Error.message, " Too many operators: at most 384 can be given");
  // Translations of 1/12 along the three axes close into 1727 centring
  // vectors, more than a lattice holds.
  const std::vector<std::string> fine{"x+1/12,y,z", "x,y+1/12,z", "x,y,z+1/12"};
  Set_SpaceGroup("", spg, fine, 3, "GEN");
  EXPECT_TRUE(Symm_Error.flag);
  EXPECT_EQ(Symm_Error.message, " Too many centring vectors in the operator list");
  EXPECT_TRUE(spg.Sym_Op.empty());
}

TEST(SetSpaceGroup, HexagonalAxes) {
  Spg_Record spg;
  Set_SpaceGroup("P 6", spg);
  EXPECT_TRUE(spg.Hexagonal_Axes);
  EXPECT_TRUE(Current_Hexagonal);
  Set_SpaceGroup("P 4", spg);
  EXPECT_FALSE(spg.Hexagonal_Axes);
  EXPECT_FALSE(Current_Hexagonal);
}

TEST(SetSpaceGroup, ASymbolIsComparedWholeNotInItsFirstTwelveCharacters) {
  // "P 21/C      Q" is no symbol of the table (its first 12 characters would
  // be "P 21/C"): it is taken for a Hall symbol, which it is not, and no
  // operator is built.
  Spg_Record spg;
  Set_SpaceGroup("P 21/C      Q", spg);
  EXPECT_TRUE(Symm_Error.flag);
  EXPECT_EQ(Symm_Error.message, " Wrong Hall symbol: P 21/C      Q");
  EXPECT_EQ(spg.Number, 0);
  EXPECT_TRUE(spg.Sym_Op.empty());
}

TEST(SetSpaceGroup, WyckoffPositionsOfMonoclinicGroupsByNumberAndHall) {
  Spg_Record spg;
  Set_SpaceGroup("14", spg);
  EXPECT_EQ(spg.Num_Wyckoff, 4);
  Set_SpaceGroup("-C 2yc", spg);
  EXPECT_EQ(spg.Number, 15);
  EXPECT_EQ(spg.Num_Wyckoff, 5);
  // A group outside the tables has none.
  Set_SpaceGroup("P 2x 2yb", spg, {}, -1, "HAL");
  ASSERT_FALSE(Symm_Error.flag) << Symm_Error.message;
  EXPECT_EQ(spg.Num_Wyckoff, 0);
}

TEST(SetSpaceGroup, EverySymbolOfASettingFindsItsWyckoffPositions) {
  // Settings written under another symbol of the table, the old cubic
  // spellings and the other glide name of C c c a:1, are the same setting as
  // the row their Hall symbol reaches first.
  struct Case {
    const char* symbol;
    int positions;
  };
  const Case cases[] = {{"P M 3", 11}, {"F D 3 M", 8}, {"I A 3 D", 7}, {"C C C B:1", 8}};
  Spg_Record spg;
  for (const Case& c : cases) {
    Set_SpaceGroup(c.symbol, spg);
    ASSERT_FALSE(Symm_Error.flag) << c.symbol << ": " << Symm_Error.message;
    EXPECT_EQ(spg.Num_Wyckoff, c.positions) << c.symbol;
    EXPECT_GT(spg.Wyckoff[0].Multiplicity, 0) << c.symbol;
  }
  // Whichever symbol builds a row, it finds the positions its Hall symbol finds.
  for (const Ref_Row& r : Reference()) {
    Spg_Record by_hall;
    Set_SpaceGroup(r.hall, by_hall, {}, -1, "HAL");
    Set_SpaceGroup(r.hm, spg);
    ASSERT_FALSE(Symm_Error.flag) << r.hm;
    EXPECT_EQ(spg.Num_Wyckoff, by_hall.Num_Wyckoff) << "row " << r.row << " " << r.hm;
  }
}

// A full Hermann-Mauguin symbol, as CIFs write it, builds the group of its
// short symbol and is named by it; the full monoclinic symbols are the
// table's own, and a symbol that names no group still fails.
TEST(SetSpaceGroup, AFullSymbolBuildsTheGroupOfItsShortSymbol) {
  struct Case {
    const char* full;
    const char* short_symbol;
  };
  const Case cases[] = {{"P 4/m 2/m 2/m", "P 4/m m m"},     {"P 21/b 21/n 21/m", "P b n m"},
                        {"F 4/m -3 2/m", "F m -3 m"},       {"P 63/m 2/m 2/c", "P 63/m m c"},
                        {"p 21/n 21/m 21/a", "P n m a"},    {"I 41/a 2/m 2/d", "I 41/a m d"},
                        {"F 41/d -3 2/m", "F d -3 m"},      {"R -3 2/m", "R -3 m"},
                        {"P -3 1 2/c", "P -3 1 c"},         {"P 4/n 2/b 2/m:1", "P 4/n b m:1"},
                        {"P 2/m -3", "P m -3"},             {"C 2/m 2/c 21/m", "C m c m"},
                        {"P 1 21/c 1", "P 1 21/c 1"}};
  for (const Case& c : cases) {
    Spg_Record full, brief;
    Set_SpaceGroup(c.short_symbol, brief);
    ASSERT_FALSE(Symm_Error.flag) << c.short_symbol << ": " << Symm_Error.message;
    Set_SpaceGroup(c.full, full);
    ASSERT_FALSE(Symm_Error.flag) << c.full << ": " << Symm_Error.message;
    EXPECT_EQ(full.HM_Symbol, brief.HM_Symbol) << c.full;
    EXPECT_EQ(full.Number, brief.Number) << c.full;
    EXPECT_EQ(full.Hall_Symbol, brief.Hall_Symbol) << c.full;
    EXPECT_EQ(full.Multiplicity, brief.Multiplicity) << c.full;
    EXPECT_EQ(full.Sym_Op_Text, brief.Sym_Op_Text) << c.full;
  }
  Spg_Record none;
  Set_SpaceGroup("P 4/m 2/q 2/m", none);
  EXPECT_TRUE(Symm_Error.flag);
  EXPECT_EQ(none.Multiplicity, 0);
}

// A full symbol whose axes do not fit the group of its short symbol is
// refused, naming the symbol and the axis, and leaves no group: the axes
// are 21 where it says 2 and 2 where it says 21 (P n m a, P m m m, P m n a
// as P n m b), or of another order.
TEST(SetSpaceGroup, AFullSymbolWhoseAxesDoNotFitItsGroupIsRefused) {
  struct Case {
    const char* full;
    const char* said;  // the group and the first axis that does not fit
  };
  const Case cases[] = {
      {"P 2/n 2/m 2/a", "its group P n m a (62): its axis along [100] is 21, not 2"},
      {"P 21/m 21/m 21/m", "its group P m m m (47): its axis along [100] is 2, not 21"},
      {"P 21/n 21/m 21/b", "its group P n m b (53): its axis along [100] is 2, not 21"},
      {"p 21/n 21/m 2/a", "its group P n m a (62): its axis along [001] is 21, not 2"},
      {"P 4/m 21/m 2/m", "its group P 4/m m m (123): its axis along [100] is 2, not 21"},
      {"F 4/d -3 2/m", "its group F d -3 m (227): its axis along [001] is 41 and 43, not 4"},
      {"P 63/m 3/m 2/c", "its group P 63/m m c (194): it has no axis 3 along [100]"},
      {"P 4/n 2/b 21/m:1", "its group P 4/n b m:1 (125): its axis along [1-10] is 2, not 21"},
  };
  for (const Case& c : cases) {
    Spg_Record g;
    Set_SpaceGroup("P 1", g);
    Set_SpaceGroup(c.full, g);
    EXPECT_TRUE(Symm_Error.flag) << c.full;
    EXPECT_EQ(Symm_Error.message, std::string(" The full symbol \"") + c.full +
                                      "\" does not fit " + c.said);
    EXPECT_EQ(g.Multiplicity, 0) << c.full;
    EXPECT_TRUE(g.Sym_Op.empty()) << c.full;
    // The same refusal when the symbol is named a Hermann-Mauguin symbol.
    Set_SpaceGroup(c.full, g, {}, -1, "HMS");
    EXPECT_TRUE(Symm_Error.flag) << c.full;
  }
}

// A symbol of more directions than a Hermann-Mauguin symbol has (three),
// one of them written in full, is no symbol: it is refused, and the reading
// of its axes' directions stays within the three.
TEST(SetSpaceGroup, ASymbolOfMoreThanThreeDirectionsIsRefused) {
  for (const char* symbol : {"P 2/m 2/m 2/m 2/m", "I m a m am2'/", "P 4/m 2/m 2/m 2/m"}) {
    Spg_Record g;
    Set_SpaceGroup(symbol, g);
    EXPECT_TRUE(Symm_Error.flag) << symbol;
    EXPECT_EQ(g.Multiplicity, 0) << symbol;
  }
}

// Every centrosymmetric setting of the table written in full: the short
// symbol's planes each under an axis (2 or 21; the first direction of a
// cubic symbol also 4, 41, 42 or 43).  At least one spelling builds the
// setting's group, and exactly one for a primitive orthorhombic setting,
// whose axes are all of one kind in each direction.
TEST(SetSpaceGroup, EverySettingHasAFullSymbolThatFitsItsGroup) {
  tables::Build_Settings_Table();
  int checked = 0;
  for (const auto& row : tables::Settings_Table) {
    std::vector<std::string> parts;
    std::istringstream w{std::string(row.HM_Symbol.substr(0, row.HM_Symbol.find(':')))};
    for (std::string p; w >> p;) parts.push_back(p);
    const std::string suffix(row.HM_Symbol.find(':') == std::string_view::npos ? std::string_view()
                                                                                 : row.HM_Symbol.substr(row.HM_Symbol.find(':')));
    if (parts.size() < 3 || std::count(parts.begin(), parts.end(), "1") >= 2) continue;
    const bool cubic = parts.size() >= 3 && (parts[2] == "3" || parts[2] == "-3");
    const bool principal = !cubic && (parts[1][0] == '4' || parts[1][0] == '6');
    // The axes each position may take.
    std::vector<std::vector<std::string>> axes(parts.size());
    bool any = false;
    for (std::size_t k = 1; k < parts.size(); ++k) {
      const bool plane = parts[k].size() == 1 && std::string_view("MABCNDE").find(parts[k][0]) != std::string_view::npos;
      if (!plane || (k == 1 && principal)) continue;
      axes[k] = {"2", "21"};
      if (cubic && k == 1) axes[k] = {"2", "21", "4", "41", "42", "43"};
      any = true;
    }
    if (!any) continue;
    Spg_Record brief;
    Set_SpaceGroup(row.HM_Symbol, brief);
    ASSERT_FALSE(Symm_Error.flag) << row.HM_Symbol;
    if (brief.Centre_Code == 1) continue;
    int fits = 0;
    std::vector<std::size_t> pick(parts.size(), 0);
    for (bool more = true; more;) {
      std::string full = parts[0];
      for (std::size_t k = 1; k < parts.size(); ++k)
        full += " " + (axes[k].empty() ? parts[k] : axes[k][pick[k]] + "/" + parts[k]);
      full += suffix;
      Spg_Record g;
      Set_SpaceGroup(full, g);
      if (!Symm_Error.flag) {
        EXPECT_EQ(g.Hall_Symbol, brief.Hall_Symbol) << full;
        ++fits;
      }
      more = false;
      for (std::size_t k = 1; k < parts.size() && !more; ++k) {
        if (axes[k].empty()) continue;
        if (++pick[k] < axes[k].size()) {
          more = true;
        } else {
          pick[k] = 0;
        }
      }
    }
    EXPECT_GE(fits, 1) << row.HM_Symbol;
    const bool orthorhombic = parts.size() == 4 && !principal && !cubic &&
                              parts[1].find_first_of("346") == std::string::npos;
    if (parts[0] == "P" && orthorhombic) {
      EXPECT_EQ(fits, 1) << row.HM_Symbol;
    }
    ++checked;
  }
  EXPECT_GT(checked, 100);
}

}  // namespace
}  // namespace orbelin::symmetry
