/*
 * Checks the life cycle of the setting-transformation table, the layout of its texts, its
 * Schoenflies labels and the algebra of its transformations. The last test joins three sources:
 * standard_row picks a row of Settings_Table for each group, the same row number selects the
 * reference operators, and parse_op turns the texts into integer matrices. The matrix helpers keep
 * that work in integers, so divisibility can be tested exactly.
 */
#include "orbelin/tables/setting_transf_table.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "orbelin/tables/settings_table.h"
#include "orbelin/tables/standard_generators.h"
#include "orbelin/tables/operators_test_support.h"

namespace orbelin::tables {
namespace {

using Mat = std::array<std::array<int, 3>, 3>;

// Rebuilds the table before each TEST_F, which also restores rows that another test changed. The
// life-cycle test has its own suite name because GoogleTest does not allow TEST and TEST_F in one
// suite.
class SettingTransfTable : public ::testing::Test {
 protected:
  void SetUp() override { Build_Setting_Transf_Table(); }
};

// Takes a group number from 1 to 230 and needs a built table, since the index is not checked.
const Setting_Transf_Type& row(int n) { return Setting_Transf_Table[n - 1]; }

TEST(SettingTransfTableLifecycle, BuildAllocatesOnceAndReleaseLetsTheNextBuildAllocateAgain) {
  Release_Setting_Transf_Table();
  EXPECT_TRUE(Setting_Transf_Table.empty());
  Build_Setting_Transf_Table();
  ASSERT_EQ(Setting_Transf_Table.size(), 230u);
  // An equal address after the second build shows that the storage was reused, and the overwritten
  // label shows that the rows were still rewritten.
  const Setting_Transf_Type* storage = Setting_Transf_Table.data();
  Setting_Transf_Table[0].Label = "X";
  Build_Setting_Transf_Table();
  EXPECT_EQ(Setting_Transf_Table.data(), storage);
  EXPECT_EQ(row(1).Label, "C1_1");
  Release_Setting_Transf_Table();
  EXPECT_TRUE(Setting_Transf_Table.empty());
  Build_Setting_Transf_Table();
  ASSERT_EQ(Setting_Transf_Table.size(), 230u);
  EXPECT_EQ(row(230).Label, "O10_h");
}

TEST_F(SettingTransfTable, FieldsHoldTheirTextsInPlace) {
  EXPECT_EQ(row(1).ML_Transf, "x,y,z");
  EXPECT_EQ(row(1).KO_Transf, " x,y,z");
  EXPECT_EQ(row(1).BC_Transf, " x,y,z");
  EXPECT_EQ(row(1).ZA_Transf, " x,y,z");
  EXPECT_EQ(row(70).BC_Transf, " x+y+z-15/8,-x-y+z+5/8,x-y-z+5/8");
  EXPECT_EQ(row(70).BC_Transf.size(), 32u);
  EXPECT_EQ(row(38).KO_Transf, " -z,y,x");
  EXPECT_EQ(row(38).ML_Transf, "-z,y,x");
  EXPECT_EQ(row(57).KO_Transf, " -z,-y-1/4,-x");
  EXPECT_EQ(row(146).KO_Transf, "-2x+y,-x-y,z");
  EXPECT_EQ(row(146).ZA_Transf, " y,-x+y,3z");
  EXPECT_EQ(row(146).BC_Transf, " x+z,-x+y+z,-y+z");
  EXPECT_EQ(row(26).KO_Transf, " y,x,z");
  EXPECT_EQ(row(63).KO_Transf, " y,x,z");
  EXPECT_EQ(row(88).BC_Transf, " y+z-13/8,x+z-7/8,x+y-3/4");
  EXPECT_EQ(row(142).KO_Transf, " x,y-1/4,z-9/8");

  for (int n = 1; n <= 230; ++n) {
    const Setting_Transf_Type& r = row(n);
    EXPECT_LE(r.ML_Transf.size(), 17u);
    EXPECT_LE(r.KO_Transf.size(), 18u);
    EXPECT_LE(r.BC_Transf.size(), 32u);
    EXPECT_LE(r.ZA_Transf.size(), 18u);
    EXPECT_NE(r.ML_Transf[0], ' ') << n;
    const bool blank_before_minus = (n >= 38 && n <= 41) || n == 57;
    // ML_Transf is left out because its texts start without the blank.
    for (std::string_view t : {r.KO_Transf, r.BC_Transf, r.ZA_Transf}) {
      // Asserted because the next checks read the first two characters.
      ASSERT_GE(t.size(), 2u);
      EXPECT_TRUE(t[0] == '-' || (t[0] == ' ' && t[1] != ' ')) << n << " '" << t << "'";
      if (t[0] == ' ' && t[1] == '-') {
        EXPECT_TRUE(blank_before_minus && t == r.KO_Transf) << n << " " << t;
      }
    }
  }
}

TEST_F(SettingTransfTable, LabelsAreTheSchoenfliesSymbolsOfTheGroups) {
  const std::pair<int, const char*> examples[] = {
      {1, "C1_1"},    {2, "C1_i"},    {5, "C3_2"},   {6, "C1_s"},     {10, "C1_2h"},
      {46, "C22_2v"}, {74, "D28_2h"}, {82, "S2_4"},  {122, "D12_2d"}, {130, "D8_4h"},
      {148, "C2_3i"}, {190, "D4_3h"}, {195, "T1"},   {206, "T7_h"},   {214, "O8"},
      {220, "T6_d"},  {230, "O10_h"}, {174, "C1_3h"}};
  for (const auto& [n, label] : examples) EXPECT_EQ(row(n).Label, label) << n;
  // Group 123 must give "D1_4h" and group 142 "D20_4h".
  for (int n = 123; n <= 142; ++n) EXPECT_EQ(row(n).Label, "D" + std::to_string(n - 122) + "_4h");

  // Within one point group the indices count 1, 2, 3 ... with the number.
  const std::set<std::string> subscripts{"1",  "i",  "s",  "2",  "3",  "4",  "6",  "2h", "3h", "4h",
                                         "6h", "2v", "3v", "4v", "6v", "2d", "3d", "3i", "d",  "h"};
  std::map<std::string, int> last_index;
  for (int n = 1; n <= 230; ++n) {
    std::string label(row(n).Label);
    EXPECT_LE(label.size(), 6u);
    ASSERT_FALSE(label.empty());
    ASSERT_NE(std::string("CDSTO").find(label[0]), std::string::npos) << label;
    // The search starts after the letter. In "O10_h" it stops at position 3, which leaves the
    // index 10 and the subscript "_h".
    std::size_t digits_end = label.find_first_not_of("0123456789", 1);
    // Labels such as "T1" and "O8" have no subscript, so the digits run to the end and the
    // subscript is empty.
    if (digits_end == std::string::npos) digits_end = label.size();
    ASSERT_GT(digits_end, 1u) << label;
    std::string subscript = label.substr(digits_end);
    if (!subscript.empty()) {
      ASSERT_EQ(subscript[0], '_') << label;
      EXPECT_TRUE(subscripts.count(subscript.substr(1))) << label;
    }
    // Letter and subscript without the index identify the point group, so "O10_h" counts under
    // "O_h".
    std::string point_group = label.substr(0, 1) + subscript;
    // A new map entry starts at 0, so the first label of a point group must have index 1 and each
    // later one the next number.
    EXPECT_EQ(std::stoi(label.substr(1, digits_end - 1)), ++last_index[point_group])
        << n << " " << label;
  }
  EXPECT_EQ(last_index.size(), 32u);  // the 32 crystallographic point groups
}

// The transposed cofactors, so that m times the result is det(m) times the identity. The cyclic
// indices already give each cofactor its sign, so no alternating factor is needed.
Mat adjugate(const Mat& m) {
  Mat a{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      int r1 = (j + 1) % 3, r2 = (j + 2) % 3, c1 = (i + 1) % 3, c2 = (i + 2) % 3;
      a[i][j] = m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1];
    }
  return a;
}

Mat product(const Mat& a, const Mat& b) {
  Mat c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

// Returns the 1-based row of group n whose code is "2", else the first row of that number, else 0.
// Settings_Table must be built, because the scan reads all its rows.
int standard_row(int n) {
  int first = 0;
  for (int k = 1; k <= Settings_Table_Rows; ++k) {
    if (Settings_Table[k - 1].Number != n) continue;
    if (Settings_Table[k - 1].Setting_Code == "2") return k;
    if (first == 0) first = k;
  }
  return first;
}

TEST_F(SettingTransfTable, TransformationsCarryEveryGroupToAnIntegralSetting) {
  Build_Settings_Table();
  const auto reference = testing::read_reference_settings(testing::fixture("settings_ops.tsv"));
  const std::set<int> rhombohedral{146, 148, 155, 160, 161, 166, 167};
  const std::set<int> ko_swapped{26, 30, 62, 63, 64};
  for (int n = 1; n <= 230; ++n) {
    const testing::Reference_Setting& ref = reference[standard_row(n)];
    // Catches a group without a row and an unread reference file too: both lead to a default entry
    // with number 0.
    ASSERT_EQ(ref.number, n);
    const std::string_view texts[] = {row(n).ML_Transf, row(n).KO_Transf, row(n).BC_Transf,
                                      row(n).ZA_Transf};
    const int centring_points = ref.centring == "P"   ? 1
                                : ref.centring == "F" ? 4
                                : ref.centring == "R" ? 3
                                                      : 2;
    // The order follows texts: ML, KO, BC, ZA. A swap of two axes such as " y,x,z" has determinant
    // -1. For group 146, "-2x+y,-x-y,z" gives (-2)(-1) - (1)(-1) = 3.
    const int expected_det[] = {
        1,
        rhombohedral.count(n) ? 3
        : ko_swapped.count(n) ? -1
                              : 1,
        centring_points,
        rhombohedral.count(n) ? 3 : 1,
    };
    for (int f = 0; f < 4; ++f) {
      std::optional<testing::Op> t = testing::parse_op(texts[f]);
      ASSERT_TRUE(t) << n << " '" << texts[f] << "'";
      const Mat& M = t->R;
      const int d = testing::det(M);
      EXPECT_EQ(d, expected_det[f]) << "group " << n << " field " << f << " " << texts[f];
      // The determinant is the divisor of the remainder test below, so zero has to be skipped.
      if (d == 0) continue;
      const Mat adj = adjugate(M);  // M^-1 = adj / d
      for (const testing::Op& op : ref.ops) {
        // This is d times M R M^-1, so the transformed rotation is integral exactly when d divides
        // each entry. For d = 1 or -1 that holds for any integer matrix; the test can fail for
        // larger determinants.
        const Mat conj = product(product(M, op.R), adj);
        bool integral = true;
        for (const auto& line : conj)
          for (int v : line) integral &= v % d == 0;
        EXPECT_TRUE(integral) << "group " << n << " field " << f << " " << texts[f];
        // The BC setting has a primitive cell: centring translations become
        // lattice translations.
        if (f == 2 && op.R == Mat{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}) {
          // M alone suffices because an origin shift leaves a pure translation unchanged. In group
          // 70 the translation (0, 12, 12) becomes (24, 0, -24), whose entries are whole multiples
          // of 24.
          for (int i = 0; i < 3; ++i) {
            long v = 0;
            for (int j = 0; j < 3; ++j) v += M[i][j] * op.t[j];
            EXPECT_EQ(v % testing::den, 0) << "group " << n << " BC " << texts[f];
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace orbelin::tables
