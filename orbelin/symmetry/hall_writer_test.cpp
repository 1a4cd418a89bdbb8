#include "orbelin/symmetry/hall_writer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/reference_groups_test.h"

namespace orbelin::symmetry {
namespace {

TEST(HallSymbolFromOperators, ExamplesOfEachFamily) {
  struct Case {
    const char* hm;
    const char* hall;
    int number;
  };
  const Case cases[] = {
      {"P 1", " P 1", 1},           {"P -1", "-P 1", 2},         {"P 1 2 1", " P 2y", 3},
      {"P N N N:1", " P 2 2 -1n", 48}, {"P 21 3", " P 2ac 2ab 3", 198}, {"P M -3 M", "-P 4 2 3", 221},
      {"P 6/M M M", "-P 6 2", 191}, {"P 63", " P 6c", 173},       {"P 31", " P 31", 144},
      {"P 43", " P 4cw", 78},       {"I 41/A M D", "-I 4bd 2", 141}, {"F D -3 M", "-F 4vw 2vw 3", 227},
  };
  for (const Case& c : cases) {
    Spg_Record spg;
    Set_SpaceGroup(c.hm, spg);
    ASSERT_FALSE(Symm_Error.flag) << c.hm << ": " << Symm_Error.message;
    spg.Number = 0;
    spg.HM_Symbol.clear();
    std::string text;
    Hall_Symbol_From_Operators(spg, &text);
    EXPECT_EQ(spg.Hall_Symbol, c.hall) << c.hm;
    EXPECT_EQ(spg.Number, c.number) << c.hm;
    EXPECT_EQ(text.size(), 20u);
  }
}

TEST(HallSymbolFromOperators, ScrewDigitsAndLetters) {
  struct Case {
    const char* hall;
    const char* derived;
  };
  const Case cases[] = {{"P 32", " P 32"},   {"P 61", " P 61"},   {"P 62", " P 62"},
                        {"P 64", " P 64"},   {"P 65", " P 65"},   {"P 4w", " P 4w"},
                        {"P 4c", " P 4c"},   {"P 2yb", " P 2yb"}, {"P 2ac 2ab", " P 2ac 2ab"}};
  for (const Case& c : cases) {
    Spg_Record spg;
    Set_SpaceGroup(c.hall, spg, {}, -1, "HAL");
    ASSERT_FALSE(Symm_Error.flag) << c.hall;
    Hall_Symbol_From_Operators(spg);
    EXPECT_EQ(spg.Hall_Symbol, c.derived);
  }
}

std::set<testing::Op_Key> Hall_Operators(const std::string& hall) {
  Spg_Record g;
  Set_SpaceGroup(hall, g, {}, -1, "HAL");
  EXPECT_FALSE(Symm_Error.flag) << hall << ": " << Symm_Error.message;
  return testing::Keys(g);
}

// Every setting of the table, built from its Hall symbol, its Hermann-
// Mauguin symbol and its operator list, is named by the writer: its number,
// and a Hall symbol that reads back as its operators (rhombohedral axes with
// two-folds and the settings whose symbol needs an origin shift included).
TEST(HallSymbolFromOperators, EveryTableRowRoundTrips) {
  for (const testing::Ref_Row& r : testing::Reference_Rows()) {
    Spg_Record spg;
    Set_SpaceGroup(r.hall, spg, {}, -1, "HAL");
    ASSERT_FALSE(Symm_Error.flag) << r.hall;
    spg.Number = 0;
    spg.HM_Symbol.clear();
    spg.Hall_Symbol.clear();
    Hall_Symbol_From_Operators(spg);
    EXPECT_FALSE(Symm_Error.flag) << r.hall << ": " << Symm_Error.message;
    EXPECT_EQ(spg.Number, r.number) << r.hall;
    EXPECT_EQ(Hall_Operators(spg.Hall_Symbol), r.ops) << r.hall << " written " << spg.Hall_Symbol;
  }
  // The cases the plain rules got wrong: R 3 2 :R, R 3 m :R, R -3 c :R, and
  // the settings whose Hall symbol has an origin shift.
  const std::pair<const char*, const char*> named[] = {
      {"R 3 2:R", " P 3* 2"},
      {"R 3 M:R", " P 3* -2"},
      {"R -3 C:R", "-P 3* 2n"},
      {"P 31 1 2", " P 31 2c (0 0 1)"},
      {"P 32 1 2", " P 32 2c (0 0 -1)"},
      {"P 61 2 2", " P 61 2 (0 0 -1)"},
  };
  for (const auto& [hm, hall] : named) {
    Spg_Record spg;
    Set_SpaceGroup(hm, spg);
    ASSERT_FALSE(Symm_Error.flag) << hm;
    spg.Number = 0;
    Hall_Symbol_From_Operators(spg);
    EXPECT_EQ(spg.Hall_Symbol, hall) << hm;
  }
}

// A group no setting of the table has is named by a Hall symbol of its own,
// in the record's form, that reads back as its operators: P 2 2 2 with its
// origin moved by a twelfth of a, and P m -3 m with its origin moved by
// (-1/4, 1/4, 1/4) (the inversion at (1/4, 1/4, 1/4)), whose symbol without a
// shift (" P 4b 2bc 3ab -1n") does not fit the 16 characters a Hall symbol is
// read in.
TEST(HallSymbolFromOperators, AnUntabulatedOriginGetsAShiftedSymbol) {
  struct Case {
    std::vector<std::string> gens;
    int multiplicity;
    const char* hall;
  };
  const Case cases[] = {
      {{"-x+1/6,-y,z", "x,-y,-z"}, 4, nullptr},
      {{"x,z,y", "-y,x+1/2,z"}, 48, "-P 4 2 3 (-3 3 3)"},
  };
  for (const Case& c : cases) {
    Spg_Record spg;
    Set_SpaceGroup("", spg, c.gens, static_cast<int>(c.gens.size()), "GEN");
    ASSERT_FALSE(Symm_Error.flag) << Symm_Error.message;
    EXPECT_EQ(spg.Multiplicity, c.multiplicity);
    EXPECT_EQ(spg.Number, 0);
    EXPECT_EQ(spg.HM_Symbol, "Unknown");
    EXPECT_NE(spg.Hall_Symbol.find('('), std::string::npos) << spg.Hall_Symbol;
    if (c.hall) {
      EXPECT_EQ(spg.Hall_Symbol, c.hall);
    }
    EXPECT_EQ(Hall_Operators(spg.Hall_Symbol), testing::Keys(spg)) << spg.Hall_Symbol;
  }
}

// Where no Hall symbol gives the operators (an eighth along a; a list that
// is no group) the writer names neither symbol and says so; a construction
// from generators still builds the group.
TEST(HallSymbolFromOperators, NoSymbolIsUnknownWithAMessage) {
  Spg_Record spg;
  const std::vector<std::string> gens = {"-x,-y,z", "x+1/8,y,z"};
  Set_SpaceGroup("", spg, gens, 2, "GEN");
  ASSERT_FALSE(Symm_Error.flag) << Symm_Error.message;
  EXPECT_EQ(spg.Multiplicity, 16);
  EXPECT_EQ(spg.HM_Symbol, "Unknown");
  Hall_Symbol_From_Operators(spg);
  EXPECT_TRUE(Symm_Error.flag);
  EXPECT_EQ(Symm_Error.message, No_Hall_Symbol_Message);
  EXPECT_EQ(spg.Hall_Symbol, "Unknown");

  // A 2-fold screw of 7/12 along c is no group's operator: " P 2c" would
  // name another one.
  Spg_Record list;
  list.Num_Ops = 2;
  list.Sym_Op = {Sym_Operator{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}},
                 Sym_Operator{{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, {0, 0, 7.0f / 12.0f}}};
  list.Centre_Code = 1;
  list.Lattice_Letter = "P";
  Hall_Symbol_From_Operators(list);
  EXPECT_EQ(list.Hall_Symbol, "Unknown");
  EXPECT_EQ(list.HM_Symbol, "Unknown");
  EXPECT_EQ(list.Setting_Choice, "User-");
  EXPECT_EQ(list.Number, 0);
}

// R centring carried by the generators' translations: the remainder modulo
// the centring is the smallest of all, not of the vectors taken in turn.
TEST(HallSymbolFromOperators, RCentredTranslationsReduceToTheirSmallestRemainder) {
  const std::vector<std::string> gens = {"-y+1/3,x-y+2/3,z+2/3", "-x,-y,-z", "x+2/3,y+1/3,z+1/3"};
  Spg_Record spg;
  Set_SpaceGroup("", spg, gens, 3, "GEN");
  ASSERT_FALSE(Symm_Error.flag) << Symm_Error.message;
  EXPECT_EQ(spg.Hall_Symbol, "-R 3");
  EXPECT_EQ(spg.Number, 148);
  EXPECT_EQ(spg.Multiplicity, 18);
  EXPECT_EQ(Hall_Operators(spg.Hall_Symbol), testing::Keys(spg));
}

}  // namespace
}  // namespace orbelin::symmetry
