/*
 * Checks the anomalous table against a key file and a few known rows, then the two rules that turn
 * a wavelength into a column, then the look-ups with their reports. The error state is shared and
 * successful look-ups leave it alone, so the last test clears it before the cases whose flag it
 * reads.
 */
#include "orbelin/tables/anomalous_table.h"

#include <fstream>
#include <gtest/gtest.h>

#include "orbelin/tables/element_table.h"

namespace orbelin::tables {
namespace {

TEST(AnomalousTable, KeysInOrderAndGivenRows) {
  Build_Anomalous_Table();
  // A second build must replace the rows, not append them: 98, not 196.
  Build_Anomalous_Table();
  ASSERT_EQ(Anomalous_Table.size(), 98u);
  std::ifstream in(QUORVANE_TESTDATA "/anomalous_keys.txt");
  std::string key;
  int row = 0;
  while (in >> key) {
    ASSERT_LT(row, 98);
    // Reading with >> drops the padding, so a one-letter key gets its blank back before the
    // comparison.
    EXPECT_EQ(Anomalous_Table[row].Symbol, (key + " ").substr(0, 2)) << row + 1;
    ++row;
  }
  // Also catches a key file that could not be opened, for which the loop never runs.
  EXPECT_EQ(row, 98);
  // Positions are one less than the atomic number: 25 is iron (26), 91 is uranium (92).
  const Anomalous_Row& fe = Anomalous_Table[25];
  EXPECT_EQ(fe.Dfp, (std::array<float, 5>{-1.339f, -2.095f, -1.179f, 0.301f, 0.244f}));
  EXPECT_EQ(fe.Dfpp, (std::array<float, 5>{0.764f, 0.566f, 3.204f, 0.845f, 0.545f}));
  const Anomalous_Row& u = Anomalous_Table[91];
  EXPECT_EQ(u.Dfp[0], -10.930f);
  EXPECT_EQ(u.Dfpp[4], 10.637f);
  for (int row_number : {1, 2, 98})
    for (int c = 0; c < 5; ++c) {
      EXPECT_EQ(Anomalous_Table[row_number - 1].Dfp[c], 0.0f);
      EXPECT_EQ(Anomalous_Table[row_number - 1].Dfpp[c], 0.0f);
    }
  Release_Anomalous_Table();
  Release_Anomalous_Table();
  EXPECT_TRUE(Anomalous_Table.empty());
}

TEST(AnomalousTable, ColumnRules) {
  struct Case {
    float lambda;
    int threshold, nearest;
  };
  // The rules part at 1.2: the threshold rule gives 4, but Cu lies 0.341 away and Mo 0.491, so the
  // nearest is 3.
  const Case cases[] = {{1.5406f, 3, 3}, {0.7093f, 4, 4}, {0.5594f, 5, 5}, {2.2897f, 1, 1},
                        {1.9360f, 2, 2}, {1.2f, 4, 3},    {3.0f, 1, 1},    {0.3f, 5, 5}};
  for (const Case& c : cases) {
    EXPECT_EQ(Anomalous_Column_By_Threshold(c.lambda), c.threshold) << c.lambda;
    EXPECT_EQ(Anomalous_Column_Nearest(c.lambda), c.nearest) << c.lambda;
  }
  // Halfway between Cu and Mo K-alpha1 (in double, then rounded): the earlier column.
  float mid = (1.54059f + 0.70932f) / 2.0f;
  EXPECT_EQ(Anomalous_Column_Nearest(mid), 3);
}

TEST(AnomalousTable, SpeciesWithoutTermsAreReported) {
  // Nonzero start values show that a failed look-up really writes zeros.
  float fp = 9, fpp = 9;
  Init_Err_Chemical_Tables();
  EXPECT_TRUE(Anomalous_Terms_Of_Z(26, 3, fp, fpp));
  EXPECT_EQ(fp, -1.179f);
  EXPECT_EQ(fpp, 3.204f);
  EXPECT_FALSE(Chemical_Tables_Error.flag);
  // Californium reaches the all-zero row: no silent zero terms.
  EXPECT_FALSE(Anomalous_Terms_Of_Z(98, 3, fp, fpp));
  EXPECT_EQ(fp, 0.0f);
  EXPECT_TRUE(Chemical_Tables_Error.flag);
  Init_Err_Chemical_Tables();
  // The element is fine here; only the column is out of range.
  EXPECT_FALSE(Anomalous_Terms_Of_Z(26, 6, fp, fpp));
  EXPECT_TRUE(Chemical_Tables_Error.flag);
  for (const char* s : {"Fe", "FE", "fe", " Fe", "Fe3+"}) {
    Init_Err_Chemical_Tables();
    EXPECT_TRUE(Anomalous_Terms_Of_Symbol(s, 4, fp, fpp)) << s;
    EXPECT_EQ(fp, 0.301f);
  }
  for (const char* s : {"O", "O2-"}) {
    EXPECT_TRUE(Anomalous_Terms_Of_Symbol(s, 1, fp, fpp)) << s;
    EXPECT_EQ(fp, 0.090f);
  }
  // The zero scatterer's own row: zero terms, and rightly so.
  Init_Err_Chemical_Tables();
  EXPECT_TRUE(Anomalous_Terms_Of_Symbol("ZE", 2, fp, fpp));
  EXPECT_EQ(fpp, 0.0f);
  EXPECT_FALSE(Chemical_Tables_Error.flag);
  // "D" has a row in the element table but none here, so it must be reported too.
  for (const char* s : {"D", "Cf", "XX"}) {
    Init_Err_Chemical_Tables();
    EXPECT_FALSE(Anomalous_Terms_Of_Symbol(s, 3, fp, fpp)) << s;
    EXPECT_EQ(fp, 0.0f);
    EXPECT_TRUE(Chemical_Tables_Error.flag);
  }
}

}  // namespace
}  // namespace orbelin::tables
