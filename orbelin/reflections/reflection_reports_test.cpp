/*
 * Renders the list report and the asymmetric-unit report into string streams and checks the text.
 * The list is compared character for character, so a change of width, blank line or trailing space
 * fails. The unit report is compared whole for one group and by a telling fragment for the others.
 * The error checks work on the shared Reflections_Error, which stays set until
 * Init_Err_Reflections is called.
 */
#include "orbelin/reflections/reflection_reports.h"

#include <gtest/gtest.h>

#include <sstream>

#include "orbelin/reflections/reference_settings_test_support.h"

namespace orbelin::reflections {
namespace {

using testing::Group;

TEST(ReflectionReports, ReflectionListTable) {
  Refl_Set set;
  Allocate_Refl_Set(set, 2);
  // The record holds Fobs, Fcalc, sigma, while the table prints sigma before Fcalc. Delta is 10.5
  // - 9.25 = 1.25.
  set.Ref[0] = {{1, 2, 3}, 8, 10.5f, 9.25f, 0.5f, 0.123456f};
  // 2e6 with five decimals needs 13 characters and the field has 12, so Fobs and Delta both turn
  // into asterisks.
  set.Ref[1] = {{4, -1, 0}, 4, 2e6f, 1.0f, 0.0f, 0.5f};
  std::ostringstream out;
  Report_Refl_Set(set, out, "nuclear");
  const std::string expected =
      "\n\n    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)\n    " + std::string(51, '=') +
      "\n\n   H   K   L   Mult  SinTh/Lda    |Fobs|      SFobs        |Fc|       Delta\n\n"
      "   1   2   3    8     0.12346    10.50000     0.50000     9.25000     1.25000\n"
      "   4  -1   0    4     0.50000************     0.00000     1.00000************\n"
      " \n \n => Number of Reflections:      2\n"
      " => H_max:    4    K_max:    2    L_max:    3\n"
      " => H_min:    1    K_min:   -1    L_min:    0\n \n";
  EXPECT_EQ(out.str(), expected);
}

TEST(ReflectionReports, EmptyListAndTitles) {
  Refl_Set set;
  std::ostringstream out;
  Report_Refl_Set(set, out);
  // With no reflections there is no range to show, so the six limits are printed as asterisks.
  EXPECT_EQ(
      out.str(),
      "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)\n    " + std::string(49, '=') +
          "\n\n   H   K   L   Mult  SinTh/Lda    |Fobs|      SFobs        |Fc|       Delta\n\n"
          " \n \n => Number of Reflections:      0\n"
          " => H_max: ****    K_max: ****    L_max: ****\n"
          " => H_min: ****    K_min: ****    L_min: ****\n \n");
  std::ostringstream mixed;
  // The match is case-sensitive: "Nuc" gives the X-ray title, yet the two leading blank lines
  // appear because a mode was passed.
  Report_Refl_Set(set, mixed, "Nuc");
  EXPECT_EQ(mixed.str().rfind("\n\n    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)\n", 0),
            0u);
}

std::string Asu_Text(const symmetry::Spg_Record& spg) {
  std::ostringstream out;
  Write_Reciprocal_Asym_Unit(spg, out);
  return out.str();
}

TEST(ReflectionReports, ReciprocalAsymmetricUnit) {
  const std::string p1 = Asu_Text(Group("P -1"));
  // The description has 38 characters and is padded with blanks to 110.
  EXPECT_EQ(p1, " => Reciprocal Asymmetric Unit \n    [-1   ]  " +
                    std::string("hkl: l >=0    hk0: h >=0    0k0: k >=0") +
                    std::string(110 - 38, ' ') + "\n");
  EXPECT_NE(Asu_Text(Group("P 3 1 2")).find("h0l: h >=0, l >=0"), std::string::npos);
  EXPECT_NE(Asu_Text(Group("P 3 2 1")).find("hhl: h >=0, l >=0"), std::string::npos);
  EXPECT_NE(Asu_Text(Group("P 1 1 21/b")).find("h0l: h >=0"), std::string::npos);
  EXPECT_NE(Asu_Text(Group("P 21/b 1 1")).find("0kl: l >=0"), std::string::npos);
  // Without a number the Laue class decides: unique axis b whatever it is.
  symmetry::Spg_Record spg = Group("P 1 1 21/b");
  spg.Number = 0;
  EXPECT_NE(Asu_Text(spg).find("hk0: h >=0"), std::string::npos);
  Init_Err_Reflections();
  // Number is still 0 here; with a valid number the altered class would not be what decides.
  spg.Laue_Class = "4/mm";
  EXPECT_EQ(Asu_Text(spg), "");
  EXPECT_TRUE(Reflections_Error.flag);
  EXPECT_EQ(Reflections_Error.message, " SpaceGroup Laue Wrong");
  // Success leaves the error state as it was.
  Asu_Text(Group("P m m m"));
  EXPECT_TRUE(Reflections_Error.flag);
  Init_Err_Reflections();
  EXPECT_FALSE(Reflections_Error.flag);
}

}  // namespace
}  // namespace orbelin::reflections
