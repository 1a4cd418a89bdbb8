/*
 * Checks the Wyckoff table by building and releasing it, looking rows up by symbol, and testing
 * the geometry of the listed positions. All tests share the one module-wide table, so they build
 * it before reading, and the lifecycle test leaves it built. The look-up gives 1-based row
 * numbers, which the row helper turns into places in the table. The later tests compare keys with
 * the settings table and orbit sizes with fixture files, so that the table is not judged by its
 * own data alone.
 */
#include "orbelin/tables/wyckoff_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "orbelin/tables/settings_table.h"
#include "orbelin/tables/standard_generators.h"
#include "orbelin/tables/operators_test_support.h"

namespace orbelin::tables {
namespace {

class WyckoffTable : public ::testing::Test {
 protected:
  // A build does nothing when the rows are available, so it can run before each test whatever ran
  // earlier.
  void SetUp() override { Build_Wyckoff_Table(); }
};

// k must be 1..273: the look-up's answer 0 for no row would index before the first element.
const Wyckoff_Type& row(int k) { return Wyckoff_Table[k - 1]; }

TEST(WyckoffTableLifecycle, BuildAllocatesOnceAndReleaseLetsTheNextBuildAllocateAgain) {
  Release_Wyckoff_Table();
  EXPECT_EQ(Wyckoff_Row_Of("P -1"), 0);  // nothing to search
  Build_Wyckoff_Table();
  ASSERT_EQ(Wyckoff_Table.size(), 273u);
  const Wyckoff_Type* storage = Wyckoff_Table.data();
  Build_Wyckoff_Table();
  EXPECT_EQ(Wyckoff_Table.data(), storage);
  EXPECT_EQ(row(2).Num_Special, 8);
  Release_Wyckoff_Table();
  EXPECT_TRUE(Wyckoff_Table.empty());
  Build_Wyckoff_Table();
  ASSERT_EQ(Wyckoff_Table.size(), 273u);
  EXPECT_EQ(row(273).HM_Symbol, "I A -3 D");
}

TEST_F(WyckoffTable, DocumentedRowsHoldTheirPositions) {
  const Wyckoff_Type& p1 = row(Wyckoff_Row_Of("P 1"));
  EXPECT_EQ(p1.Num_Special, 0);
  for (std::string_view t : p1.Special_Pos) EXPECT_TRUE(t.empty());

  const Wyckoff_Type& pmmm = row(Wyckoff_Row_Of("P M M M"));
  EXPECT_EQ(pmmm.Num_Special, 26);
  // Index 25 is letter 'a' + 25 = 'z', the last one a row can hold.
  EXPECT_EQ(pmmm.Special_Pos[25], "x,y,1/2");

  // The suffix is part of the key: the two origins of one group, and below them the two axis
  // systems of R 3, are separate rows with different first positions.
  EXPECT_EQ(row(Wyckoff_Row_Of("P N N N:1")).Special_Pos[0], "0,0,0");
  EXPECT_EQ(row(Wyckoff_Row_Of("P N N N")).Special_Pos[0], "1/4,1/4,1/4");
  EXPECT_EQ(row(Wyckoff_Row_Of("R 3")).Special_Pos[0], "0,0,z");
  EXPECT_EQ(row(Wyckoff_Row_Of("R 3:R")).Special_Pos[0], "x,x,x");
  EXPECT_EQ(row(Wyckoff_Row_Of("F D -3 C")).Special_Pos[6], "1/4,y,-y");
}

TEST_F(WyckoffTable, LookUpBySymbol) {
  struct Case {
    const char* symbol;
    const char* key;  // nullptr: no row
  };
  // The key "P 42/N B C:1" fills the 12 compared characters, so the text after it in the second
  // case is cut off before the comparison.
  const Case cases[] = {
      {"P 42/N B C:1", "P 42/N B C:1"},  // a key of all 12 characters
      {"P 42/N B C:1 and more", "P 42/N B C:1"},
      {"P 21/C              ", "P 21/C"},
      {"P 21/c", nullptr},  // case counts
      {"P21/C", nullptr},   // so do the blanks
      {"", nullptr},
      {"    ", nullptr},
      {"P 1 21/C 1", "P 21/C"},  // full unique-axis-b symbols find the short key
      {"A 1 2/M 1", "A 2/M"},
      {"I 1 21/A 1", nullptr},  // no such setting
      {"P 1 1 21/M", nullptr},  // unique axis c has no row
      {"P 21/M 1 1", nullptr},
      {"P 2 21 2", nullptr},  // other orthorhombic axis settings have no row
  };
  for (const Case& c : cases) {
    int k = Wyckoff_Row_Of(c.symbol);
    if (c.key == nullptr) {
      EXPECT_EQ(k, 0) << '"' << c.symbol << '"';
    } else {
      // Stops here on 0, since row(k) needs a real row number.
      ASSERT_GT(k, 0) << '"' << c.symbol << '"';
      EXPECT_EQ(row(k).HM_Symbol, c.key) << '"' << c.symbol << '"';
    }
  }
}

TEST_F(WyckoffTable, EverySettingWithARowFindsItUnderTheSymbolItIsBuiltWith) {
  // A group built by number, or by the Hall symbol of a unique-axis-b
  // setting, carries the full symbol of the first settings row it matches.
  Build_Settings_Table();
  std::set<int> numbers_found;
  std::set<int> rows_reached;
  for (const Settings_Type& s : Settings_Table) {
    int k = Wyckoff_Row_Of(s.HM_Symbol);
    if (k > 0) {
      numbers_found.insert(s.Number);
      rows_reached.insert(k);
    }
  }
  EXPECT_EQ(numbers_found.size(), 230u);
  EXPECT_EQ(rows_reached.size(), 273u);
  for (int n = 1; n <= 230; ++n) {
    for (const Settings_Type& s : Settings_Table) {
      if (s.Number != n) continue;
      EXPECT_GT(Wyckoff_Row_Of(s.HM_Symbol), 0)
          << "first row of number " << n << ": " << s.HM_Symbol;
      // Stops after the first settings row of the number, the one whose symbol a group built by
      // number carries.
      break;
    }
  }
  // The reverse direction: a key that no setting spells in exactly this way would be caught here.
  for (const Wyckoff_Type& w : Wyckoff_Table) {
    bool is_setting = false;
    for (const Settings_Type& s : Settings_Table) is_setting |= s.HM_Symbol == w.HM_Symbol;
    EXPECT_TRUE(is_setting) << w.HM_Symbol;
  }
}

TEST_F(WyckoffTable, RowsKeepTheirInvariants) {
  std::set<std::string_view> keys;
  for (const Wyckoff_Type& w : Wyckoff_Table) {
    EXPECT_TRUE(keys.insert(w.HM_Symbol).second) << w.HM_Symbol;
    EXPECT_LE(w.HM_Symbol.size(), 12u);
    ASSERT_EQ(w.Special_Pos.size(), 26u);
    ASSERT_GE(w.Num_Special, 0);
    ASSERT_LE(w.Num_Special, 26);
    for (int i = 0; i < 26; ++i) {
      std::string_view t = w.Special_Pos[i];
      // One comparison covers both sides: texts before Num_Special are filled and those from it on
      // are empty.
      EXPECT_EQ(t.empty(), i >= w.Num_Special) << w.HM_Symbol << " " << i;
      if (t.empty()) continue;
      EXPECT_LE(t.size(), 12u) << w.HM_Symbol << " " << t;
      EXPECT_EQ(t.find_first_not_of("xyz0123456789/+-,"), std::string_view::npos) << t;
      std::optional<testing::Op> o = testing::parse_op(t);
      ASSERT_TRUE(o) << w.HM_Symbol << " " << t;
      // x anywhere, y only in the second or third component, z only in the third.
      EXPECT_EQ(o->R[0][1], 0) << t;
      EXPECT_EQ(o->R[0][2], 0) << t;
      EXPECT_EQ(o->R[1][2], 0) << t;
      for (long v : o->t) EXPECT_TRUE(v >= 0 && v < testing::den) << w.HM_Symbol << " " << t;
    }
  }
  EXPECT_EQ(keys.size(), 273u);
}

// Number of distinct images, modulo lattice translations, of a point.
int orbit_size(const testing::Op_Set& ops, const std::array<double, 3>& x) {
  std::vector<std::array<double, 3>> images;
  for (const testing::Op& o : ops) {
    std::array<double, 3> y{};
    for (int i = 0; i < 3; ++i) {
      y[i] = static_cast<double>(o.t[i]) / testing::den;
      for (int j = 0; j < 3; ++j) y[i] += o.R[i][j] * x[j];
      // Brings the coordinate into 0 up to 1; floor makes -0.25 into 0.75.
      y[i] -= std::floor(y[i]);
    }
    bool known = false;
    for (const auto& z : images) {
      bool same = true;
      for (int i = 0; i < 3; ++i) {
        double d = std::fabs(y[i] - z[i]);
        // Measures the distance around the cell, so 0.9999999 and 0.0 differ by 1e-7 and count as
        // the same.
        same &= std::min(d, 1.0 - d) < 1e-6;
      }
      known |= same;
    }
    if (!known) images.push_back(y);
  }
  return static_cast<int>(images.size());
}

TEST_F(WyckoffTable, MultiplicitiesAreTheOrbitSizesOfAGeneralPointOfEachPosition) {
  Build_Settings_Table();
  const auto reference = testing::read_reference_settings(testing::fixture("settings_ops.tsv"));
  // Multiplicity of every listed position, as an independent library gives it.
  std::map<std::pair<std::string, std::string>, int> expected;
  std::ifstream in(testing::fixture("wyckoff_multiplicities.tsv"));
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> c = testing::split(line, '\t');
    ASSERT_EQ(c.size(), 4u) << line;
    expected[{c[0], c[3]}] = std::stoi(c[2]);
  }
  // Unrelated values for the free x, y and z, so that no symmetry beyond the position's own merges
  // images.
  const std::array<double, 3> general{0.1372, 0.2913, 0.4261};
  int checked = 0;
  for (const Wyckoff_Type& w : Wyckoff_Table) {
    int k = 0;
    for (int r = 1; r <= Settings_Table_Rows && k == 0; ++r)
      if (Settings_Table[r - 1].HM_Symbol == w.HM_Symbol) k = r;
    ASSERT_GT(k, 0) << w.HM_Symbol;
    const testing::Op_Set& ops = reference[k].ops;
    int previous = 0;
    for (int i = 0; i < w.Num_Special; ++i) {
      testing::Op p = *testing::parse_op(w.Special_Pos[i]);
      std::array<double, 3> x{};
      for (int a = 0; a < 3; ++a) {
        // "x,2x,1/4" becomes (0.1372, 0.2744, 0.25).
        x[a] = static_cast<double>(p.t[a]) / testing::den;
        for (int b = 0; b < 3; ++b) x[a] += p.R[a][b] * general[b];
      }
      int m = orbit_size(ops, x);
      std::string text(w.Special_Pos[i]);
      // A special position lies on a symmetry element, so it has fewer images than there are
      // operators.
      EXPECT_LT(m, static_cast<int>(ops.size()))
          << w.HM_Symbol << " " << text << " is no special position";
      // A pair missing from the file yields 0 here and fails the comparison, as m is at least 1
      // when there are operators.
      const int listed = expected[std::make_pair(std::string(w.HM_Symbol), text)];
      EXPECT_EQ(m, listed) << w.HM_Symbol << " " << text;
      EXPECT_GE(m, previous) << w.HM_Symbol << " letter " << static_cast<char>('a' + i);
      previous = m;
      ++checked;
    }
  }
  // The total catches positions lost from the table, which the loop itself would not notice.
  EXPECT_EQ(checked, 1783);
}

}  // namespace
}  // namespace orbelin::tables
