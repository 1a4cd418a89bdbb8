/*
 * Checks the built form-factor arrays against key files and given values, then the look-up, the
 * evaluation and repeated builds. The tests share the module's global arrays, so each one builds
 * before it reads. The key test also checks the alignment between arrays on which the row
 * arithmetic of the look-up rests.
 */
#include "orbelin/tables/magnetic_ff_table.h"

#include <fstream>
#include <gtest/gtest.h>
#include <vector>

namespace orbelin::tables {
namespace {

// Reading with >> drops trailing blanks, so each key is padded again to four characters: "MV3"
// becomes "MV3 ". A file that does not open gives an empty list, which the size assertions of the
// caller report.
std::vector<std::string> keys(const char* file) {
  std::ifstream in(std::string(QUORVANE_TESTDATA "/") + file);
  std::vector<std::string> out;
  std::string k;
  while (in >> k) out.push_back((k + "    ").substr(0, 4));
  return out;
}

TEST(MagneticFFTable, KeysOfEveryArrayInOrder) {
  Build_Magnetic_FF_Table();
  auto j0 = keys("j0_keys.txt"), j2 = keys("j2_keys.txt"), j6 = keys("j6_keys.txt");
  // The sizes are asserted, not just expected, because the loops below index up to them.
  ASSERT_EQ(J0_Form_Table.size(), 117u);
  ASSERT_EQ(J2_Form_Table.size(), 96u);
  ASSERT_EQ(J4_Form_Table.size(), 96u);
  ASSERT_EQ(J6_Form_Table.size(), 38u);
  ASSERT_EQ(j0.size(), 117u);
  ASSERT_EQ(j2.size(), 96u);
  ASSERT_EQ(j6.size(), 38u);
  for (int i = 0; i < 117; ++i) EXPECT_EQ(J0_Form_Table[i].Key, j0[i]) << i + 1;
  for (int i = 0; i < 96; ++i) {
    EXPECT_EQ(J2_Form_Table[i].Key, j2[i]) << i + 1;
    EXPECT_EQ(J4_Form_Table[i].Key, j2[i]) << i + 1;
  }
  for (int i = 0; i < 38; ++i) EXPECT_EQ(J6_Form_Table[i].Key, j6[i]) << i + 1;
  // Alignment: J2/J4 row i is the J0 ion without its prefix; J6 row k is J0 row k + 57.
  for (int i = 0; i < 95; ++i) EXPECT_EQ(J0_Form_Table[i].Key.substr(1), J2_Form_Table[i].Key.substr(0, 3));
  // At k = 0 this compares position 57, row 58, with the first J6 row: "MCE2" without its prefix
  // against the first three characters of the J6 key.
  for (int k = 0; k < 38; ++k) EXPECT_EQ(J0_Form_Table[k + 57].Key.substr(1), J6_Form_Table[k].Key.substr(0, 3));
}

TEST(MagneticFFTable, GivenRows) {
  Build_Magnetic_FF_Table();
  const Magnetic_FF_Row& mn5 = J0_Form_Table[116];
  EXPECT_EQ(mn5.Key, "MMN5");
  EXPECT_EQ(mn5.C, -1.78834f);
  EXPECT_EQ(J2_Form_Table[95].Key, "MN5 ");
  EXPECT_EQ(J4_Form_Table[95].D, -0.04334f);
  const Magnetic_FF_Row &o1 = J0_Form_Table[96], &jo1 = J0_Form_Table[115];
  EXPECT_EQ(o1.Key, "MO1 ");
  EXPECT_EQ(jo1.Key, "JO1 ");
  EXPECT_EQ(o1.A, jo1.A);
  EXPECT_EQ(o1.D, -0.00460676f);
  // These are positions, so the rows are 36 and 37.
  for (int r : {35, 36}) {  // NI3 and NI4 share their <j2> values
    const Magnetic_FF_Row& n = J2_Form_Table[r];
    EXPECT_EQ(n.A, 1.1612f);
    EXPECT_EQ(n.a, 7.7f);
    EXPECT_EQ(n.D, 0.0025f);
  }
}

TEST(MagneticFFTable, ReadersLookUp) {
  Build_Magnetic_FF_Table();
  struct Case {
    const char* key;
    int row, j2, j6;
  };
  // The expected numbers are 1-based rows. "MV3" is found through padding, while "MV3x" and "mfe3"
  // fail on an exact comparison. For "MHO3" the J6 row is 72 - 57 = 15.
  const Case cases[] = {{"JHO2", 108, 0, 0}, {"MO1 ", 97, 0, 0},  {"MMO1", 49, 49, 0},
                        {"MV3 ", 11, 11, 0}, {"MV3", 11, 11, 0},  {"MV3x", 0, 0, 0},
                        {"mfe3", 0, 0, 0},   {"MCE2", 58, 58, 1}, {"MAM7", 95, 95, 38},
                        {"MPD1", 57, 57, 0}, {"MHO3", 72, 72, 15}, {"MMN5", 117, 0, 0},
                        {"MPR3", 96, 0, 0},  {"JO1 ", 116, 0, 0}};
  for (const Case& c : cases) {
    int r = Magnetic_FF_Row_Of(c.key);
    EXPECT_EQ(r, c.row) << c.key;
    EXPECT_EQ(J2_J4_Row_Of(r), c.j2) << c.key;
    EXPECT_EQ(J6_Row_Of(r), c.j6) << c.key;
  }
  const Magnetic_FF_Row& fe3 = J0_Form_Table[25];
  EXPECT_FLOAT_EQ(J0_Value(fe3, 0.0f), fe3.A + fe3.B + fe3.C + fe3.D);
  EXPECT_EQ(Jl_Value(J2_Form_Table[25], 0.0f), 0.0f);
  // <j0>(0) of the standard ions is 1 to the precision of the coefficients.
  for (int i = 0; i < 95; ++i) EXPECT_NEAR(J0_Value(J0_Form_Table[i], 0.0f), 1.0f, 0.01f) << i + 1;
}

TEST(MagneticFFTable, BuildAllocatesWhatIsMissingAndRewritesEveryRow) {
  Release_Magnetic_FF_Table();
  // A second release must be harmless on arrays that are already empty.
  Release_Magnetic_FF_Table();
  Build_Magnetic_FF_Table();
  // One array is emptied and another keeps its size with a changed value, so the next build has to
  // handle both states at once.
  J2_Form_Table.clear();
  J0_Form_Table[0].A = 42;
  Build_Magnetic_FF_Table();
  EXPECT_EQ(J2_Form_Table.size(), 96u);
  EXPECT_EQ(J0_Form_Table[0].A, 0.2512f);
}

}  // namespace
}  // namespace orbelin::tables
