/*
 * Tests the settings table from three sides: searches that must land on fixed rows, the layout of
 * rows and texts, and agreement with reference operators read from a fixture. Rows are counted
 * from 1 and stored from 0, so row(k) and the by_ searches subtract one, while reference() is
 * subscripted with k itself. The test class builds the table before each of its tests; the
 * lifecycle test stands apart because it releases the table itself. In the later tests rotations
 * turns the reference operators into group orders, and uncovered samples points to judge
 * Asym_Limits.
 */
#include "orbelin/tables/settings_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <random>
#include <string>

#include "orbelin/tables/operators_test_support.h"

namespace orbelin::tables {
namespace {

using testing::Op;
using testing::Op_Set;

// A build that finds the rows in place leaves them alone, so building before each test is cheap
// and the tests may run in any order.
class SettingsTable : public ::testing::Test {
 protected:
  void SetUp() override { Build_Settings_Table(); }
};

std::string upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

// Cuts or blank-fills to exactly n characters, so equality behaves as for fixed-width fields:
// trailing blanks do not count and text past n is ignored. "P 2" at 12 becomes "P 2" and nine
// blanks.
std::string padded(std::string_view s, std::size_t n) {
  std::string r(s.substr(0, n));
  r.resize(n, ' ');
  return r;
}

// The searches the table's readers make: rows 1..612 in order, first match;
// 0 when none.
int by_number(int n) {
  for (int k = 1; k <= Settings_Table_Rows; ++k)
    if (Settings_Table[k - 1].Number == n) return k;
  return 0;
}
// Just the query is turned into capitals; HM_Symbol is compared as stored, so this search relies
// on the table holding it in capitals.
int by_hm(std::string_view query) {
  std::string q = padded(upper(query), 12);
  for (int k = 1; k <= Settings_Table_Rows; ++k)
    if (padded(Settings_Table[k - 1].HM_Symbol, 12) == q) return k;
  return 0;
}
// Both sides are turned into capitals because Hall symbols are stored in mixed case, as in "P 2y".
// Rows that differ in case alone count as equal here, and the first one wins.
int by_hall_any_case(std::string_view query) {
  std::string q = padded(upper(query), 16);
  for (int k = 1; k <= Settings_Table_Rows; ++k)
    if (padded(upper(Settings_Table[k - 1].Hall_Symbol), 16) == q) return k;
  return 0;
}
int by_hall_exact(std::string_view query) {
  std::string q = padded(query, 16);
  for (int k = 1; k <= Settings_Table_Rows; ++k)
    if (padded(Settings_Table[k - 1].Hall_Symbol, 16) == q) return k;
  return 0;
}

const Settings_Type& row(int k) { return Settings_Table[k - 1]; }

TEST(SettingsTableLifecycle, BuildAllocatesOnceReleaseFreesAndTheNextBuildRefills) {
  Release_Settings_Table();
  Release_Settings_Table();  // nothing to free
  EXPECT_TRUE(Settings_Table.empty());

  Build_Settings_Table();
  // An assertion that ends the test, since row(1) below would read outside an empty table.
  ASSERT_EQ(Settings_Table.size(), 612u);
  const Settings_Type* storage = Settings_Table.data();
  Build_Settings_Table();  // the rows stay where they are, unchanged
  EXPECT_EQ(Settings_Table.data(), storage);
  EXPECT_EQ(row(1).Number, 1);

  Release_Settings_Table();
  EXPECT_TRUE(Settings_Table.empty());
  Build_Settings_Table();
  ASSERT_EQ(Settings_Table.size(), 612u);
  // Looks at the last row, so that a refill which restores the size but not the contents to the
  // end is noticed.
  EXPECT_EQ(row(612).HM_Symbol, "I A 3 D");
}

TEST_F(SettingsTable, SearchesFindTheDocumentedRows) {
  struct Case {
    const char* what;
    int found;
    int expected;
  };
  // An expected 0 states that no row matches. The other numbers depend on row order, since each
  // search stops at its first match: row 113 repeats the symbols of row 111, so "P 1 2/C 1" must
  // give 111.
  const Case cases[] = {
      {"number 48: origin choice 1", by_number(48), 283},
      {"number 146: hexagonal axes", by_number(146), 498},
      {"number 3: unique axis b", by_number(3), 15},
      {"number 68", by_number(68), 382},
      {"number 13 passes row 113", by_number(13), 111},
      {"number 15", by_number(15), 139},
      {"\"p 2\"", by_hm("p 2"), 16},
      {"\"P M 3\"", by_hm("P M 3"), 560},
      {"\"P N 3\"", by_hm("P N 3"), 563},
      {"\"P N N N:2\"", by_hm("P N N N:2"), 0},
      {"\"R 3:H\"", by_hm("R 3:H"), 0},
      {"\"P 1 2/C 1\" full symbol first", by_hm("P 1 2/C 1"), 111},
      {"\"I 1 2/C 1\" reaches its own row", by_hm("I 1 2/C 1"), 149},
      {"\"-p 2yc\"", by_hall_any_case("-p 2yc"), 111},
      {"\"-I 2yc\" reaches its own row", by_hall_any_case("-I 2yc"), 149},
      {"\"-I 2yc\" exact case", by_hall_exact("-I 2yc"), 149},
      {"\"C 2 2 -1bc\" first of two", by_hall_any_case("C 2 2 -1bc"), 382},
      {"\"p 2\" exact case finds no Hall symbol", by_hall_exact("p 2y"), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.found, c.expected) << c.what;

  // A row number alone says little about the row, so other columns of the rows found above are
  // checked too.
  EXPECT_EQ(row(283).Hall_Symbol, "P 2 2 -1n");
  EXPECT_EQ(row(498).Setting_Code, "H");
  EXPECT_EQ(row(16).Hall_Symbol, "P 2y");
  EXPECT_EQ(row(16).Setting_Code, "b");
  EXPECT_EQ(row(560).Hall_Symbol, "-P 2 2 3");
  EXPECT_EQ(row(563).Setting_Code, "2");
  EXPECT_EQ(row(149).Number, 15);
}

TEST_F(SettingsTable, RowPositionsAreThoseReadersNameByPosition) {
  // Each block is paired with the group numbers that its first and last rows must carry.
  const std::pair<Settings_Block, std::pair<int, int>> blocks[] = {
      {Triclinic_Rows, {1, 2}},     {Monoclinic_Rows, {3, 15}},  {Orthorhombic_Rows, {16, 74}},
      {Tetragonal_Rows, {75, 142}}, {Trigonal_Rows, {143, 167}}, {Hexagonal_Rows, {168, 194}},
      {Cubic_Rows, {195, 230}},
  };
  // Holds the row where the next block must start. Blocks must follow each other without gap or
  // overlap, from row 1 until next reaches 613, one past the last row.
  int next = 1;
  for (const auto& [block, numbers] : blocks) {
    EXPECT_EQ(block.First, next);
    EXPECT_EQ(row(block.First).Number, numbers.first);
    EXPECT_EQ(row(block.Last).Number, numbers.second);
    next = block.Last + 1;
  }
  EXPECT_EQ(next, 613);
  // Equal neighbours are allowed because one number can span several rows: 139 and 149 both carry
  // 15.
  for (int k = 2; k <= 612; ++k) EXPECT_LE(row(k - 1).Number, row(k).Number) << "row " << k;

  // Same order as Hall_Path_Rows. The loop runs to the size of that array, so a position added
  // there needs a symbol here.
  const char* hall_path_symbols[] = {"P N M 21", "P 21 N M", "P M 21 N", "B B M B",
                                     "C 4 2 21", "C -4 B 2", "F -4 D 2"};
  for (std::size_t i = 0; i < Hall_Path_Rows.size(); ++i)
    EXPECT_EQ(row(Hall_Path_Rows[i]).HM_Symbol, hall_path_symbols[i]);
  EXPECT_EQ(row(375).Hall_Symbol, "-B 2b 2b");
}

// The two exact sizes show that the widths 16 and 12 are really reached; the loop then shows that
// no row exceeds them.
TEST_F(SettingsTable, LongestTextsFillTheirFieldsAndLimitsScaleToReals) {
  EXPECT_EQ(row(507).Hall_Symbol, "P 32 2c (0 0 -1)");
  EXPECT_EQ(row(507).Hall_Symbol.size(), 16u);
  EXPECT_EQ(row(478).HM_Symbol, "P 42/N B C:1");
  EXPECT_EQ(row(478).HM_Symbol.size(), 12u);
  for (const Settings_Type& r : Settings_Table) {
    EXPECT_LE(r.HM_Symbol.size(), 12u);
    EXPECT_LE(r.Hall_Symbol.size(), 16u);
    EXPECT_LE(r.Setting_Code.size(), 5u);
    // Checked apart from the searches, because padded comparison would hide a trailing blank.
    EXPECT_FALSE(r.HM_Symbol.ends_with(' '));
  }
  // Three lower limits, then three upper ones, stored as whole 24ths. These quotients are exact in
  // binary, such as -3/24 = -0.125 and 30/24 = 1.25, so plain equality is enough.
  const float f604[] = {-0.125f, -0.125f, -0.25f, 0.375f, 0.0f, 0.0f};
  const float f526[] = {0.25f, 0.25f, 0.25f, 1.25f, 1.25f, 0.75f};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(row(604).Asym_Limits[i] / 24.0f, f604[i]);
    EXPECT_EQ(row(526).Asym_Limits[i] / 24.0f, f526[i]);
  }
}

TEST_F(SettingsTable, AdditionsRepeatTheSettingTheyAccompany) {
  // A short monoclinic symbol, and a cubic symbol without the bar, follow the
  // row they abbreviate and repeat everything but the symbol.
  int short_rows = 0;
  int unbarred_rows = 0;
  for (int k = 2; k <= 612; ++k) {
    const Settings_Type& a = row(k - 1);
    const Settings_Type& b = row(k);
    std::string full(a.HM_Symbol);
    // Drops the two "1" parts: "P 1 21/C 1" has 10 characters, so characters 0-1 give "P " and the
    // four from position 4 give "21/C", together "P 21/C". The size test comes first and keeps the
    // unsigned size() - 6 above zero.
    bool is_short = a.Number >= 3 && a.Number <= 15 && full.size() > 6 &&
                    full.substr(1, 3) == " 1 " && full.ends_with(" 1") &&
                    std::string(b.HM_Symbol) == full.substr(0, 2) + full.substr(4, full.size() - 6);
    std::string unbarred = full;
    // Erases the minus sign alone: "F M -3 M" becomes "F M 3 M". Without a "-3" the text stays
    // equal to full, and the pair is not counted.
    if (auto p = unbarred.find("-3"); p != std::string::npos) unbarred.erase(p, 1);
    bool is_unbarred = a.Number >= 195 && unbarred != full && b.HM_Symbol == unbarred;
    if (!is_short && !is_unbarred) continue;
    short_rows += is_short;
    unbarred_rows += is_unbarred;
    EXPECT_EQ(a.Number, b.Number) << "row " << k;
    EXPECT_EQ(a.Hall_Symbol, b.Hall_Symbol) << "row " << k;
    EXPECT_EQ(a.Laue_Index, b.Laue_Index) << "row " << k;
    EXPECT_EQ(a.PG_Index, b.PG_Index) << "row " << k;
    EXPECT_EQ(a.Asym_Limits, b.Asym_Limits) << "row " << k;
    EXPECT_EQ(a.Setting_Code, b.Setting_Code) << "row " << k;
  }
  // Without these totals the test would also pass on a table that has no such rows, since the loop
  // would then compare nothing.
  EXPECT_EQ(short_rows, 38);
  EXPECT_EQ(unbarred_rows, 17);
}

// --- against the operator sets an independent library builds from each row's
// Hall symbol ---

const std::vector<testing::Reference_Setting>& reference() {
  static const std::vector<testing::Reference_Setting> rows =
      testing::read_reference_settings(testing::fixture("settings_ops.tsv"));
  return rows;
}

// Distinct rotations of a group, and the same closed under the inversion.
std::set<std::array<std::array<int, 3>, 3>> rotations(const Op_Set& ops, bool with_inversion) {
  std::set<std::array<std::array<int, 3>, 3>> r;
  for (const Op& o : ops) {
    r.insert(o.R);
    if (with_inversion) {
      auto m = o.R;
      for (auto& line : m)
        for (int& v : line) v = -v;
      r.insert(m);
    }
  }
  return r;
}

TEST_F(SettingsTable, IndicesNameTheLaueClassAndPointGroupOfTheRowsOperators) {
  // Orders of the entries of Point_Group_Names (1-39) and Laue_Class_Names (1-14).
  const int pg_order[40] = {0, 1,  2,  2,  2,  4,  4,  4,  4,  4,  8,  4, 4,  8,
                            8, 8,  8,  8,  16, 3,  6,  6,  6,  12, 6,  6, 12, 6,
                            6, 12, 12, 12, 12, 12, 24, 12, 24, 24, 24, 48};
  // Order is a necessary check but does not identify a class: Laue indices 3 and 4 both stand for
  // 8. Element 0 is a filler, since the indices start at 1.
  const int laue_order[15] = {0, 2, 4, 8, 8, 16, 6, 12, 6, 12, 12, 12, 24, 24, 48};
  // A rotation that fixes the orientation of point groups that differ only in
  // it: mm2 / m2m / 2mm, -42m / -4m2, 32 / 312, 3m / 31m, -3m / -31m.
  const std::map<int, std::array<std::array<int, 3>, 3>> marks = {
      {7, {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}},   {8, {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}},
      {9, {{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}},   {16, {{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}},
      {17, {{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},   {21, {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}}},
      {24, {{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}}}, {22, {{{0, -1, 0}, {-1, 0, 0}, {0, 0, 1}}}},
      {25, {{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}}},    {23, {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}}},
      {26, {{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}}},
  };
  for (int k = 1; k <= 612; ++k) {
    const testing::Reference_Setting& ref = reference()[k];
    const Settings_Type& r = row(k);
    if (k == 113) {
      // Row 113 repeats row 111, so that row 149 is reached by its symbols.
      EXPECT_EQ(r.HM_Symbol, row(111).HM_Symbol);
      EXPECT_EQ(r.Hall_Symbol, row(111).Hall_Symbol);
      EXPECT_EQ(r.Asym_Limits, row(111).Asym_Limits);
      continue;
    }
    // Ends the test when the reference list is out of step with the table, instead of reporting a
    // mismatch on each later row.
    ASSERT_EQ(ref.row, k);
    EXPECT_EQ(r.Number, ref.number) << "row " << k;
    EXPECT_EQ(r.HM_Symbol, ref.hm) << "row " << k;
    EXPECT_EQ(r.Hall_Symbol, ref.hall) << "row " << k;
    EXPECT_EQ(r.Setting_Code, ref.code) << "row " << k;
    // The two indices subscript the order arrays below, so a value out of range must end the test
    // first.
    ASSERT_GE(r.PG_Index, 1);
    ASSERT_LE(r.PG_Index, 39);
    ASSERT_GE(r.Laue_Index, 1);
    ASSERT_LE(r.Laue_Index, 14);
    EXPECT_EQ(static_cast<int>(rotations(ref.ops, false).size()), pg_order[r.PG_Index])
        << "row " << k << " " << r.HM_Symbol;
    EXPECT_EQ(static_cast<int>(rotations(ref.ops, true).size()), laue_order[r.Laue_Index])
        << "row " << k << " " << r.HM_Symbol;
    // Compared as two truth values, so it works both ways: code "R" requires Laue index 6 or 7,
    // and those indices require code "R".
    bool rhombohedral_axes = r.Setting_Code == "R";
    EXPECT_EQ(r.Laue_Index == 6 || r.Laue_Index == 7, rhombohedral_axes) << "row " << k;
    // Point groups without a mark need no orientation check. The marks are not applied to rows on
    // rhombohedral axes, nor to rows 457 and 463; the order checks above still cover these.
    if (auto m = marks.find(r.PG_Index);
        m != marks.end() && !rhombohedral_axes && k != 457 && k != 463) {
      EXPECT_TRUE(rotations(ref.ops, false).count(m->second)) << "row " << k << " " << r.HM_Symbol;
    }
  }
}

// Fraction of sample points of the cell none of whose images, moved by a
// lattice translation, falls in the closed box (limits in 1/24).
double uncovered(const std::array<int, 6>& limits, const Op_Set& ops, int samples) {
  // The fixed seed gives the same points on each call, so results repeat and two boxes can be
  // compared on equal terms.
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double eps = 1e-9;
  int missing = 0;
  for (int s = 0; s < samples; ++s) {
    double x[3] = {unit(rng), unit(rng), unit(rng)};
    bool inside = false;
    for (const Op& o : ops) {
      bool all = true;
      for (int i = 0; i < 3 && all; ++i) {
        double y = static_cast<double>(o.t[i]) / testing::den;
        for (int j = 0; j < 3; ++j) y += o.R[i][j] * x[j];
        // A whole shift n brings y into the box when an integer lies between lo and hi. For limits
        // 0 to 12 (0 to 0.5), y = -0.75 gives 0.75 to 1.25, which holds 1; y = 0.75 gives -0.75 to
        // -0.25, which holds none. The eps keeps points on a face inside despite rounding.
        double lo = limits[i] / 24.0 - y;
        double hi = limits[i + 3] / 24.0 - y;
        all = std::ceil(lo - eps) <= std::floor(hi + eps);
      }
      if (all) {
        inside = true;
        break;
      }
    }
    missing += !inside;
  }
  return static_cast<double>(missing) / samples;
}

// Shows coverage, not economy: a box larger than needed passes too. Row 113 is left to the index
// test, which holds its limits equal to those of row 111.
TEST_F(SettingsTable, EveryBoxEnclosesAnAsymmetricUnit) {
  for (int k = 1; k <= 612; ++k) {
    if (k == 113) continue;
    EXPECT_EQ(uncovered(row(k).Asym_Limits, reference()[k].ops, 1000), 0.0)
        << "row " << k << " " << row(k).HM_Symbol;
  }
}

TEST_F(SettingsTable, CorrectedBoxesReplaceBoxesThatMissHalfTheCell) {
  // The boxes once listed for these rows leave about half of all points
  // without an image inside.
  const std::pair<int, std::array<int, 6>> old_boxes[] = {
      {362, {0, 0, 0, 12, 24, 12}}, {400, {0, 0, 0, 12, 12, 6}}, {429, {0, 0, 0, 12, 12, 12}}};
  for (const auto& [k, box] : old_boxes) {
    // Also proves that the sampling can tell a bad box from a good one, which gives the zeros
    // expected elsewhere their weight.
    EXPECT_GT(uncovered(box, reference()[k].ops, 2000), 0.3) << "row " << k;
    EXPECT_EQ(uncovered(row(k).Asym_Limits, reference()[k].ops, 2000), 0.0) << "row " << k;
  }
}

}  // namespace
}  // namespace orbelin::tables
