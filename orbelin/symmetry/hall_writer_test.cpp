#include "orbelin/symmetry/hall_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "orbelin/symmetry/construction.h"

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

TEST(HallSymbolFromOperators, TranslationWithoutLettersIsNotIdentified) {
  // A 2-fold screw of 7/12 along c: "c" leaves 1/12 that no letter fits, so
  // the operators are not those of P 1 1 21 (" P 2c").
  Spg_Record spg;
  spg.Num_Ops = 2;
  spg.Sym_Op = {Sym_Operator{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}},
                Sym_Operator{{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, {0, 0, 7.0f / 12.0f}}};
  spg.Centre_Code = 1;
  spg.Lattice_Letter = "P";
  spg.Number = 0;
  Hall_Symbol_From_Operators(spg);
  EXPECT_EQ(spg.Hall_Symbol, " P 2c");
  EXPECT_EQ(spg.HM_Symbol, "Unknown");
  EXPECT_EQ(spg.Setting_Choice, "User-");
  EXPECT_EQ(spg.Number, 0);
}

TEST(HallSymbolFromOperators, OriginShiftsAreNotIdentified) {
  Spg_Record spg;
  Set_SpaceGroup("P 31 2c (0 0 1)", spg, {}, -1, "HAL");
  ASSERT_FALSE(Symm_Error.flag);
  spg.Number = 0;
  Hall_Symbol_From_Operators(spg);
  EXPECT_EQ(spg.HM_Symbol, "Unknown");
}

}  // namespace
}  // namespace orbelin::symmetry
