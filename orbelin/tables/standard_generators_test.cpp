/*
 * Tests the look-up of generators by number and by symbol, then the rows themselves and the
 * release of the neighbouring tables. generators_of serves calls that must succeed; failing calls
 * are made directly so that flag, message and output can be examined. The error state is shared by
 * all calls, so it is read before the next one. split_generators feeds both row tests, and the
 * second compares the group its pieces generate with the reference row chosen by standard_row.
 */
#include "orbelin/tables/standard_generators.h"

#include <gtest/gtest.h>

#include <string>

#include "orbelin/tables/setting_transf_table.h"
#include "orbelin/tables/settings_table.h"
#include "orbelin/tables/operators_test_support.h"
#include "orbelin/tables/wyckoff_table.h"

namespace orbelin::tables {
namespace {

const char* const error_text = " Error in the symbol or number of the space group";

// The starting text makes a call that reports success without writing anything visible in the
// comparison.
std::string generators_of(std::string_view group) {
  std::string g = "untouched";
  Standard_Group_Generators(group, g);
  EXPECT_FALSE(Spg_Tables_Error.flag) << '"' << group << '"';
  return g;
}

TEST(StandardGroupGenerators, NumbersAndSymbolsSelectTheirGroup) {
  // A literal anchor: most cases below compare two look-ups, which would also agree if both gave
  // the same wrong row.
  const std::string g14 = " -x,y+1/2,-z+1/2; -x,-y,-z";
  EXPECT_EQ(generators_of("14"), g14);
  struct Case {
    const char* group;
    const char* same_as;
  };
  const Case cases[] = {
      {"   14", "14"},
      {"14,", "14"},
      {"14 P 21/c", "14"},
      {"14/", "14"},
      {"+14", "14"},
      {"p 21/c", "14"},
      {"P 21/C", "14"},
      {"p 21/C              ", "14"},  // the 20-character text of the group builder
      {"P 2/", "10"},                  // a shorter text matches the first symbol it begins
      {"P 2", "3"},
      {"C 2 2 2", "20"},               // "C 2 2 21" cut to seven characters
      {"C 2 2 2             ", "21"},  // padded, only the whole symbol matches
      {"F M -3 M            ", "225"},
      {"230", "230"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(generators_of(c.group), generators_of(c.same_as)) << c.group;

  EXPECT_EQ(generators_of("R 3"), " x+1/3,y+2/3,z+2/3; -y,x-y,z");
  EXPECT_EQ(generators_of("F d -3 m"),
            " x+1/2,y+1/2,z; x+1/2,y,z+1/2;-x+3/4,-y+1/4,z+1/2;-x+1/4,y+1/2,-z+3/4;z,x,y;"
            "y+3/4,x+1/4,-z+1/2;-x,-y,-z");
  // The same text is given for a number out of range, so the flag alone tells the two outcomes
  // apart.
  EXPECT_EQ(generators_of("1"), " x,y,z");
}

TEST(StandardGroupGenerators, NumbersOutOfRangeGiveGroupOneAndFail) {
  // 0 and 231 lie just outside the range. "-5" is read as a signed number, so it gives group 1
  // instead of failing as an unknown symbol.
  for (const char* group : {"0", "231", "-5"}) {
    std::string g = "untouched";
    Standard_Group_Generators(group, g);
    EXPECT_TRUE(Spg_Tables_Error.flag) << group;
    EXPECT_EQ(Spg_Tables_Error.message, error_text);
    EXPECT_EQ(g, " x,y,z") << group;
  }
}

TEST(StandardGroupGenerators, UnknownSymbolsFailAndLeaveTheTextAlone) {
  // None of these begins with a number, so they fail on the symbol path: a missing inner blank, a
  // leading blank, a wrong last letter, no text, blanks alone and a letter that starts no symbol.
  for (const char* group : {"P21/c", " P 21/c", "P 21/q", "", "   ", "X"}) {
    std::string g = "untouched";
    Standard_Group_Generators(group, g);
    EXPECT_TRUE(Spg_Tables_Error.flag) << '"' << group << '"';
    EXPECT_EQ(Spg_Tables_Error.message, error_text);
    EXPECT_EQ(g, "untouched") << '"' << group << '"';
  }
}

TEST(StandardGroupGenerators, ClearsTheFlagButNotTheMessageAndCutsToTheCallersLength) {
  std::string g;
  // The failure must come first, to leave a flag to clear and a message to keep.
  Standard_Group_Generators("0", g);
  ASSERT_TRUE(Spg_Tables_Error.flag);
  Standard_Group_Generators("14", g, 10);
  EXPECT_FALSE(Spg_Tables_Error.flag);
  EXPECT_EQ(Spg_Tables_Error.message, error_text);
  // The length counts characters from the blank of column 12, not whole operators, so the cut can
  // fall inside one.
  EXPECT_EQ(g, " -x,y+1/2,");
  Standard_Group_Generators("14", g, 4);
  EXPECT_EQ(g, " -x,");
}

// The generators of row n, as the group builder splits them.
std::vector<std::string> split_generators(int n) {
  std::string g;
  Standard_Group_Generators(std::to_string(n), g);
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= g.size()) {
    std::size_t end = g.find(';', start);
    if (end == std::string::npos) end = g.size();
    out.push_back(g.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

TEST(StandardGeneratorsTable, RowsHaveTheirLayout) {
  // The rows are read directly below, without a look-up that would build them on demand.
  Build_Standard_Generators_Table();
  EXPECT_TRUE(Standard_Generators_Built);
  std::size_t longest = 0;
  for (int n = 1; n <= Standard_Generators_Rows; ++n) {
    std::string_view row = Standard_Generators_Table[n - 1];
    // Must end the test on failure: substr(10, 2) and the unsigned row.size() - 11 rely on this
    // length.
    ASSERT_GT(row.size(), 12u) << n;
    EXPECT_LE(row.size(), 120u) << n;
    EXPECT_EQ(row.substr(10, 2), ": ") << n;
    EXPECT_NE(row[0], ' ') << n;
    longest = std::max(longest, row.size() - 11);  // from the blank of column 12
    for (const std::string& gen : split_generators(n)) {
      EXPECT_LE(gen.size(), 20u) << "group " << n << " '" << gen << "'";
      std::string_view text = std::string_view(gen).substr(gen.find_first_not_of(' '));
      EXPECT_TRUE(testing::parse_op(text)) << "group " << n << " '" << gen << "'";
      // Group 1 needs the identity as its sole generator; in any other row it would add nothing.
      EXPECT_EQ(text == "x,y,z", n == 1) << n;
    }
  }
  // 11 + 103 puts the longest row at 114 characters, within the 120 allowed above.
  EXPECT_EQ(longest, 103u);
  const char* longest_symbols[] = {"P 21 21 21", "P 42/m m c", "I 41/a m d"};
  for (const char* s : longest_symbols) EXPECT_TRUE(generators_of(s).size() > 1) << s;
}

// The standard setting of group n in the settings table: origin choice 2
// where there are two, otherwise the first row of the number (unique axis b,
// cell choice 1; hexagonal axes).
int standard_row(int n) {
  // Remembers the first row but keeps searching, because a row with code "2" may follow: number 48
  // starts at row 283 with origin choice 1. Number 146 has its hexagonal row 498 first and returns
  // that. Needs the settings table built; gives 0 for an absent number.
  int first = 0;
  for (int k = 1; k <= Settings_Table_Rows; ++k) {
    if (Settings_Table[k - 1].Number != n) continue;
    if (Settings_Table[k - 1].Setting_Code == "2") return k;
    if (first == 0) first = k;
  }
  return first;
}

TEST(StandardGeneratorsTable, EveryRowGeneratesItsStandardGroup) {
  Build_Settings_Table();
  const auto reference = testing::read_reference_settings(testing::fixture("settings_ops.tsv"));
  for (int n = 1; n <= Standard_Generators_Rows; ++n) {
    std::vector<std::string> texts = split_generators(n);
    std::vector<testing::Op> gens;
    for (const std::string& t : texts) gens.push_back(testing::reduced(*testing::parse_op(t)));
    const testing::Reference_Setting& ref = reference[standard_row(n)];
    ASSERT_EQ(ref.number, n);
    // Whole groups are compared, so the choice of generators in the row does not matter.
    EXPECT_EQ(testing::closure(gens), ref.ops) << "group " << n << " against row " << ref.row;

    // Centring translations first, the inversion last and only in centric groups.
    std::string_view last = texts.back();
    last.remove_prefix(last.find_first_not_of(' '));
    EXPECT_EQ(last == "-x,-y,-z", ref.centric) << "group " << n;
    const std::array<std::array<int, 3>, 3> unit{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    int translations = 0;
    // Counting stops at the first operator with another matrix, so a translation placed later is
    // missed and the count fails. Group 1 is left out because its identity also has the unit
    // matrix.
    while (n != 1 && translations < static_cast<int>(gens.size()) && gens[translations].R == unit)
      ++translations;
    // Two translations suffice for F: (1/2,1/2,0) and (1/2,0,1/2) add up to (0,1/2,1/2) within the
    // cell.
    const int expected = ref.centring == "F" ? 2 : ref.centring == "P" ? 0 : 1;
    EXPECT_EQ(translations, expected) << "group " << n;
  }
}

TEST(TableRelease, EachReleaseFreesOnlyItsTableAndDoesNothingWhenNotAllocated) {
  // The first pair of releases clears whatever earlier tests left, so the second pair is sure to
  // meet empty tables.
  Release_Setting_Transf_Table();
  Release_Wyckoff_Table();
  Release_Setting_Transf_Table();
  Release_Wyckoff_Table();
  EXPECT_TRUE(Setting_Transf_Table.empty());
  EXPECT_TRUE(Wyckoff_Table.empty());

  Build_Setting_Transf_Table();
  Build_Wyckoff_Table();
  Build_Settings_Table();
  // Released while the other two tables are filled, so their sizes show that they were not
  // touched.
  Release_Wyckoff_Table();
  EXPECT_TRUE(Wyckoff_Table.empty());
  EXPECT_EQ(Setting_Transf_Table.size(), 230u);
  EXPECT_EQ(Settings_Table.size(), 612u);
  Release_Setting_Transf_Table();
  EXPECT_TRUE(Setting_Transf_Table.empty());
  EXPECT_EQ(Settings_Table.size(), 612u);

  // Builds again in the opposite order, to show that a released table can be refilled and that
  // neither build depends on the other.
  Build_Wyckoff_Table();
  Build_Setting_Transf_Table();
  EXPECT_EQ(Wyckoff_Table.size(), 273u);
  EXPECT_EQ(Setting_Transf_Table.size(), 230u);
}

}  // namespace
}  // namespace orbelin::tables
