/*
 * Checks the scattering-factor rows against a key list, known values and an independent fit, and
 * then the look-up and the life of the table. Each test builds the table itself, which rewrites
 * the rows and so undoes changes made by an earlier test. Row numbers are 1-based, while direct
 * indexing of the table starts at 0.
 */
#include "orbelin/tables/xray_ff_table.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "orbelin/tables/element_table.h"

namespace orbelin::tables {
namespace {

// Reads one digit after the sign: "fe+3" gives 3, "o-2" gives -2 and "h" gives 0.
int charge_of(const std::string& key) {
  std::size_t p = key.find_first_of("+-");
  if (p == std::string::npos) return 0;
  int q = key[p + 1] - '0';
  return key[p] == '+' ? q : -q;
}

TEST(XrayFFTable, KeysInOrderAndFZeroNearTheElectronCount) {
  Build_Xray_FF_Table();
  ASSERT_EQ(Xray_FF_Table.size(), 214u);
  std::ifstream in(QUORVANE_TESTDATA "/xray_keys.txt");
  std::string key;
  int row = 0;
  while (std::getline(in, key)) {
    ASSERT_LT(row, 214);
    const Xray_FF_Row& r = Xray_FF_Table[row];
    EXPECT_EQ(r.Key, (key + "    ").substr(0, 4)) << row + 1;
    // Only the first 211 rows are held to the electron count; the last three (o-2, ze and d) are
    // checked for their key.
    if (row < 211) {
      // Iron has Z = 26, so "fe+3" should give 26 - 3 = 23 at s = 0.
      float electrons = static_cast<float>(r.Z - charge_of(key));
      if (key.back() != 'v') {
        EXPECT_NEAR(Xray_Form_Factor_Zero(r), electrons, 0.06f) << key;
      }
    }
    ++row;
  }
  EXPECT_EQ(row, 214);
}

TEST(XrayFFTable, PublishedValues) {
  Build_Xray_FF_Table();
  // Returns a copy, so the references bound to its result below stay valid for the rest of the
  // test; the key must exist, or the index would be -1.
  auto row = [](const char* k) { return Xray_FF_Table[Xray_FF_Row_Of(k) - 1]; };
  EXPECT_NEAR(Xray_Form_Factor_Zero(row("h")), 0.999953f, 1e-6f);
  EXPECT_NEAR(Xray_Form_Factor_Zero(row("sc+3")), 18.0002f, 1e-4f);
  EXPECT_NEAR(Xray_Form_Factor_Zero(row("fe+3")), 23.0006f, 1e-4f);
  EXPECT_NEAR(Xray_Form_Factor_Zero(row("o-2")), 9.989f, 1e-4f);
  const Xray_FF_Row& xe = row("xe");
  EXPECT_EQ(xe.Z, 54);
  float fe = 0;
  EXPECT_NEAR(Xray_Form_Factor(xe, 0.5f), 28.786f, 1e-3f);
  ASSERT_TRUE(Electron_Form_Factor(xe, 0.5f, fe));
  // 0.023934 * (54 - 28.786) / 0.25 = 2.414.
  EXPECT_NEAR(fe, 2.414f, 1e-3f);
  EXPECT_NEAR(Xray_Form_Factor(xe, 0.25f), 39.965f, 1e-3f);
  ASSERT_TRUE(Electron_Form_Factor(xe, 0.25f, fe));
  EXPECT_NEAR(fe, 5.375f, 1e-3f);
  const Xray_FF_Row& ze = row("ze");
  EXPECT_EQ(ze.Z, 1);
  EXPECT_EQ(Xray_Form_Factor(ze, 0.3f), 0.0f);
  const Xray_FF_Row& d = Xray_FF_Table[213];
  const Xray_FF_Row& h = Xray_FF_Table[0];
  EXPECT_EQ(d.a, h.a);
  EXPECT_EQ(d.b, h.b);
  EXPECT_EQ(d.c, h.c);
  EXPECT_EQ(d.Z, 1);
}

// The 211 standard rows against an independent fit of the same Hartree-Fock
// scattering factors (Waasmaier and Kirfel, 1995): wrong coefficients, a/b
// mix-ups or shifted rows show at s > 0, where f(0) alone cannot see them.
TEST(XrayFFTable, FactorsAgreeWithAnIndependentFit) {
  Build_Xray_FF_Table();
  std::ifstream in(QUORVANE_TESTDATA "/xray_ff_reference.tsv");
  ASSERT_TRUE(in);
  const float s_values[5] = {0.0f, 0.25f, 0.5f, 1.0f, 1.5f};
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    std::string key;
    ls >> key;
    int row = Xray_FF_Row_Of(key);
    ASSERT_GT(row, 0) << key;
    const Xray_FF_Row& r = Xray_FF_Table[row - 1];
    // The published Bi5+ and Ru4+ coefficients depart from the other fit
    // beyond small s (by 12 and 2 electrons at s = 1.5); they are kept as
    // published and compared at s = 0 only.
    int points = (key == "bi+5" || key == "ru+4") ? 1 : 5;
    // The allowance grows with the atom: Z = 54 gives 0.02 + 0.054 = 0.074.
    float tolerance = 0.02f + 0.001f * static_cast<float>(r.Z);
    for (int k = 0; k < 5; ++k) {
      float expected;
      ls >> expected;
      if (k < points) {
        EXPECT_NEAR(Xray_Form_Factor(r, s_values[k]), expected, tolerance)
            << key << " s = " << s_values[k];
      }
    }
    ++rows;
  }
  EXPECT_EQ(rows, 211);
}

TEST(XrayFFTable, ElectronFactorIsUndefinedAtZero) {
  Build_Xray_FF_Table();
  Init_Err_Chemical_Tables();
  // Starts at a value other than 0 to show that the failing call clears it.
  float fe = 7;
  EXPECT_FALSE(Electron_Form_Factor(Xray_FF_Table[0], 0.0f, fe));
  EXPECT_EQ(fe, 0.0f);
  EXPECT_TRUE(Chemical_Tables_Error.flag);
}

TEST(XrayFFTable, ReadersLookUp) {
  Build_Xray_FF_Table();
  struct Case {
    const char* text;
    int row;
  };
  // The sign must stand before the digit, so "Fe3+" finds nothing; a leading blank is moved to the
  // end and does no harm.
  const Case cases[] = {{"Fe+3", 54}, {"FE+3", 54}, {"fe+3", 54}, {"Fe3+", 0}, {"K+", 0},
                        {"CV", 10},   {"O-2", 212}, {"D", 214},   {"ZE", 213}, {"Ru", 91},
                        {"RU", 91},   {"ru", 91},   {" fe", 52},  {"xx", 0}};
  for (const Case& c : cases) EXPECT_EQ(Xray_FF_Row_Of(c.text), c.row) << c.text;
}

TEST(XrayFFTable, BuildRewritesAndReleaseFrees) {
  Build_Xray_FF_Table();
  // Spoils a value so that the next build has to restore it, not just find the table filled.
  Xray_FF_Table[0].c = 5;
  Build_Xray_FF_Table();
  EXPECT_EQ(Xray_FF_Table.size(), 214u);
  EXPECT_EQ(Xray_FF_Table[0].c, 0.003038f);
  Release_Xray_FF_Table();
  EXPECT_TRUE(Xray_FF_Table.empty());
  EXPECT_EQ(Xray_FF_Row_Of("h"), 0);
  Build_Xray_FF_Table();
  EXPECT_EQ(Xray_FF_Table[210].Key, "cf  ");
}

}  // namespace
}  // namespace orbelin::tables
