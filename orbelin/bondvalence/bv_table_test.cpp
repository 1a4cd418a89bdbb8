/*
 * Checks the built-in parameter table and the pair tables built from it against values written out
 * by hand. One group of tests reads BV_Table directly: its row codes, its counts, some rows in
 * full, and the texts its source codes index. The TableD0 group builds Table_d0 for small species
 * lists, with and without external lines, then reads the result from Table_d0 and the outcome from
 * BVS_Error. BV_Table, Table_d0 and BVS_Error are shared by the whole program, so a value or an
 * error left by one call is still there for the next, and the order of clearing, building and
 * reading matters.
 */
#include "orbelin/bondvalence/bv_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace orbelin::bondvalence {
namespace {

// The cation rows as the table's description lists them: a symbol, then the
// charges present for it.
constexpr const char* Row_Codes =
    "AC +3; AG +1 +2 +3 +9; AL +3; AM +3 +4 +5 +6; AS +2 +3 +5; AU +1 +3 +5 +9; B +3; BA +2; "
    "BE +2; BI +2 +3 +5 +9; BK +3 +4; BR +3 +5 +7; C +2 +4 +9; CA +2; CD +2; CE +3 +4 +9; "
    "CF +3 +4; CL +3 +5 +7; CM +3 +4; CO +1 +2 +3 +4 +9; CR +2 +3 +4 +5 +6 +9; CS +1; "
    "CU +1 +2 +3; DY +2 +3 +9; ER +2 +3 +9; ES +3; EU +2 +3 +9; FE +2 +3 +4 +6 +9; GA +1 +3 +9; "
    "GD +2 +3 +9; GE +4 +9; H +1; HF +3 +4 +9; HG +1 +2 +9; HO +3 +9; I +1 +3 +5 +7; "
    "IN +1 +3 +9; IR +4 +5 +9; K +1; KR +2; LA +3; LI +1; LU +3; MG +2; MN +2 +3 +4 +6 +7 +9; "
    "MO +3 +4 +5 +6 +9; N +3 +5; NA +1; NB +3 +4 +5 +9; ND +2 +3; NH +1; NI +2 +3 +4 +9; "
    "NP +3 +4 +5 +6 +7; O +2; OS +4 +5 +6 +8; P +3 +4 +5 +9; PA +4 +5; PB +2 +4 +9; "
    "PD +2 +4 +9; PM +3; PO +4; PR +3; PT +2 +3 +4 +9; PU +3 +4 +5 +6 +7; RB +1; "
    "RE +1 +3 +4 +5 +6 +7 +9; RH +3 +4 +5 +9; RU +2 +3 +4 +5 +6 +7 +9; S +2 +4 +6 +9; "
    "SB +3 +5 +9; SC +3; SE +2 +4 +6 +9; SI +4; SM +3; SN +2 +3 +4 +9; SR +2; TA +4 +5 +9; "
    "TB +3; TC +4 +7; TE +4 +6 +9; TH +4; TI +2 +3 +4 +9; TL +1 +3 +9; TM +3; "
    "U +2 +3 +4 +5 +6 +9; V +1 +2 +3 +4 +5 +9; W +5 +6 +9; XE +2 +4 +6 +8; Y +3; YB +3; ZN +2; "
    "ZR +2 +4";

// Expands Row_Codes into one code per charge: the text is cut at each semicolon, the first word of
// a group is the symbol, and every further word is joined to it. "AU +1 +3" gives "AU+1" and
// "AU+3". The blank after a semicolon does no harm, since reading by words skips it.
std::vector<std::string> Described_Codes() {
  std::vector<std::string> codes;
  std::stringstream groups(Row_Codes);
  std::string group;
  while (std::getline(groups, group, ';')) {
    std::istringstream words(group);
    std::string symbol, charge;
    words >> symbol;
    while (words >> charge) codes.push_back(symbol + charge);
  }
  return codes;
}

// Fills BV_Table before each test of this group and empties it afterwards, so that no test depends
// on what another left in the shared table. The TableD0 tests do without this fixture because
// Set_Table_d0 works from an empty BV_Table.
class Table : public ::testing::Test {
 protected:
  void SetUp() override { Set_BV_Table(); }
  void TearDown() override { Release_BV_Table(); }
};

TEST_F(Table, RowCodesInOrder) {
  ASSERT_EQ(BV_Table.size(), 246u);
  std::vector<std::string> codes;
  for (const auto& r : BV_Table) codes.emplace_back(r.code);
  EXPECT_EQ(codes, Described_Codes());
  // Each code must be strictly below the next, which also rules out duplicates. Codes have three
  // or four characters and are padded with blanks to four. A one-letter symbol comes before the
  // two-letter ones with the same first letter because '+' sorts before the capitals: "B+3 " <
  // "BA+2".
  for (std::size_t k = 1; k < codes.size(); ++k) {
    std::string a = codes[k - 1], b = codes[k];
    a.resize(4, ' ');
    b.resize(4, ' ');
    EXPECT_LT(a, b);
  }
  // Every charge in the list is a single digit, so the last character of a code is enough to pick
  // out the rows with charge 9.
  EXPECT_EQ(std::count_if(codes.begin(), codes.end(),
                          [](const std::string& c) { return c.back() == '9'; }),
            41);
}

TEST_F(Table, CountsRangesAndHistogram) {
  // Expected number of pairs with a value, one entry per anion in the order of BV_Anions. A change
  // in that order moves these numbers too.
  const int per_anion[BV_Anion_Count] = {182, 168, 142, 125, 99, 128, 78,
                                         70,  109, 68,  68,  68, 1,   4};
  int column[BV_Anion_Count] = {};
  // The keys are floats compared exactly. That works because a table value and the literal
  // expected below round to the same float when written as the same decimal.
  std::map<float, int> b0;
  std::map<int, int> refs;
  float lo = 1e9f, hi = 0.0f;
  int nines_with_oxygen = 0;
  for (const auto& r : BV_Table) {
    for (int j = 0; j < BV_Anion_Count; ++j) {
      // A d0 of 0 marks a pair without a value, and such a pair must still carry the default B0
      // and source 0. Leaving the loop here keeps these pairs out of every tally; otherwise the
      // default 0.37 would swell the B0 histogram and 0 would become the minimum d0.
      if (r.d0[j] == 0.0f) {
        EXPECT_EQ(r.ref[j], 0) << r.code;
        EXPECT_FLOAT_EQ(r.b0[j], 0.37f) << r.code;
        continue;
      }
      EXPECT_NE(r.ref[j], 0) << r.code;
      ++column[j];
      ++b0[r.b0[j]];
      ++refs[r.ref[j]];
      lo = std::min(lo, r.d0[j]);
      hi = std::max(hi, r.d0[j]);
      // Counted only for the first anion column, and only for pairs with a value, as the others
      // have already been skipped.
      if (j == 0 && r.code.back() == '9') ++nines_with_oxygen;
    }
  }
  for (int j = 0; j < BV_Anion_Count; ++j) EXPECT_EQ(column[j], per_anion[j]) << BV_Anions[j].code;
  // This minimum is the d0 of H+1 against O-2, which RowsInFull also lists.
  EXPECT_FLOAT_EQ(lo, 0.569f);
  EXPECT_FLOAT_EQ(hi, 3.18f);
  EXPECT_EQ(nines_with_oxygen, 7);
  // The three tallies count the same pairs and so have the same total: the entries of per_anion,
  // of this histogram and of per_ref each add up to 1310. Adding or removing one table value means
  // changing one entry in each of them.
  const std::map<float, int> histogram = {{0.30f, 1},  {0.34f, 2},  {0.35f, 66}, {0.37f, 1180},
                                          {0.38f, 1},  {0.40f, 56}, {0.42f, 1},  {0.49f, 1},
                                          {0.519f, 1}, {0.94f, 1}};
  EXPECT_EQ(b0, histogram);
  // Per source code; the source file gives code 2 795 values and code 32
  // none, where the description counts 794 and 1.
  const std::map<int, int> per_ref = {
      {1, 131}, {2, 795}, {4, 2},  {5, 267}, {7, 1},  {9, 1},  {10, 19}, {11, 2}, {12, 7}, {13, 1},
      {15, 6},  {16, 68}, {17, 1}, {18, 1},  {19, 3}, {20, 1}, {23, 1},  {26, 1}, {27, 2}};
  EXPECT_EQ(refs, per_ref);
}

TEST_F(Table, RowsInFull) {
  // A row below names only the anions that have a value; the loop at the end checks the rest
  // against the defaults.
  struct Value {
    const char* anion;
    float d0, b0;
    int ref;
  };
  struct Row {
    const char* code;
    std::vector<Value> values;
  };
  const std::vector<Row> rows = {
      {"FE+3",
       {{"O-2", 1.759f, 0.37f, 1},
        {"F-1", 1.679f, 0.37f, 1},
        {"CL-1", 2.09f, 0.37f, 2},
        {"S-2", 2.149f, 0.37f, 1},
        {"N-3", 1.815f, 0.37f, 10}}},
      {"CU+2",
       {{"O-2", 1.679f, 0.37f, 1},
        {"F-1", 1.594f, 0.37f, 1},
        {"CL-1", 2.00f, 0.37f, 2},
        {"BR-1", 1.99f, 0.37f, 2},
        {"I-1", 2.16f, 0.37f, 2},
        {"S-2", 2.054f, 0.37f, 1},
        {"SE-2", 2.02f, 0.37f, 2},
        {"TE-2", 2.27f, 0.37f, 2},
        {"N-3", 1.751f, 0.37f, 10},
        {"P-3", 1.97f, 0.37f, 2},
        {"AS-3", 2.08f, 0.37f, 2},
        {"H-1", 1.21f, 0.37f, 2}}},
      {"U+6",
       {{"O-2", 2.051f, 0.519f, 18},
        {"F-1", 1.98f, 0.40f, 16},
        {"CL-1", 2.42f, 0.40f, 16},
        {"N-3", 1.93f, 0.35f, 5}}},
      {"S+6",
       {{"O-2", 1.624f, 0.37f, 1},
        {"F-1", 1.56f, 0.37f, 2},
        {"CL-1", 2.03f, 0.37f, 2},
        {"N-3", 1.72f, 0.37f, 5}}},
      {"H+1", {{"O-2", 0.569f, 0.94f, 5}}},
      {"NH+1",
       {{"O-2", 2.226f, 0.37f, 19}, {"F-1", 2.129f, 0.37f, 19}, {"CL-1", 2.619f, 0.37f, 19}}},
      {"FE+9",
       {{"O-2", 1.74f, 0.38f, 15},
        {"BR-1", 2.26f, 0.37f, 2},
        {"I-1", 2.47f, 0.37f, 2},
        {"S-2", 2.16f, 0.37f, 2},
        {"SE-2", 2.28f, 0.37f, 2},
        {"TE-2", 2.53f, 0.37f, 2},
        {"N-3", 1.86f, 0.37f, 2},
        {"P-3", 2.27f, 0.37f, 2},
        {"AS-3", 2.35f, 0.37f, 2},
        {"H-1", 1.53f, 0.37f, 2}}},
      {"AC+3",
       {{"O-2", 2.24f, 0.37f, 2},
        {"F-1", 2.13f, 0.37f, 2},
        {"CL-1", 2.63f, 0.37f, 2},
        {"BR-1", 2.75f, 0.40f, 16}}},
  };
  for (const auto& row : rows) {
    // The lookup gives -1 for a missing code. The assertion has to stop the test there, because -1
    // converted to an unsigned index would read far outside BV_Table.
    const int k = BV_Table_Row_Of(row.code);
    ASSERT_GE(k, 0) << row.code;
    const BV_Table_Row& r = BV_Table[std::size_t(k)];
    for (int j = 0; j < BV_Anion_Count; ++j) {
      const auto it = std::find_if(row.values.begin(), row.values.end(),
                                   [&](const Value& v) { return BV_Anions[j].code == v.anion; });
      // An anion not named in the row is expected to have d0 0, B0 0.37 and source 0, so a surplus
      // value in the table fails as surely as a wrong one. For H+1 only O-2 is named, and all
      // other anions must be empty.
      const Value v = it != row.values.end() ? *it : Value{"", 0.0f, 0.37f, 0};
      EXPECT_FLOAT_EQ(r.d0[j], v.d0) << row.code << " " << BV_Anions[j].code;
      EXPECT_FLOAT_EQ(r.b0[j], v.b0) << row.code << " " << BV_Anions[j].code;
      EXPECT_EQ(r.ref[j], v.ref) << row.code << " " << BV_Anions[j].code;
    }
  }
  // FE has rows for other charges but none for +7, so the lookup must match the whole code and not
  // just the symbol.
  EXPECT_EQ(BV_Table_Row_Of("FE+7"), -1);
}

TEST(References, TextsAndYears) {
  EXPECT_EQ(BV_References[0], "Unknown");
  const std::map<int, const char*> cited = {{1, "1985"},  {2, "1991"},  {3, "2001"},  {4, "1995"},
                                            {6, "1984"},  {7, "1997"},  {10, "1993"}, {12, "1999"},
                                            {14, "1963"}, {15, "1975"}, {16, "1978"}, {18, "1997"},
                                            {24, "1999"}, {28, "2002"}, {30, "2004"}, {31, "2004"}};
  for (const auto& [code, year] : cited)
    EXPECT_NE(BV_References[std::size_t(code)].find(year), std::string_view::npos) << code;
  EXPECT_NE(BV_References[1].find("(empirical)"), std::string_view::npos);
  EXPECT_NE(BV_References[2].find("(extrapolated)"), std::string_view::npos);
  EXPECT_NE(BV_References[3].find("(includes second neighbours)"), std::string_view::npos);
  // Bounds the length of every text, including those the year checks above do not touch.
  for (const auto& t : BV_References) EXPECT_LE(t.size(), 80u);
}

// A second release must leave the emptied table as it is. The lookup then gives -1 even for FE+3,
// which has a row whenever the table is filled.
TEST(References, ReleaseTwice) {
  Set_BV_Table();
  Release_BV_Table();
  Release_BV_Table();
  EXPECT_TRUE(BV_Table.empty());
  EXPECT_EQ(BV_Table_Row_Of("FE+3"), -1);
}

// ---------------------------------------------------------------- Table_d0

BV_Atoms_List Species_List(const std::vector<std::string>& cations,
                           const std::vector<std::string>& anions) {
  // Cations come first and anions follow, which fixes the species numbers the tests use: with
  // cations FE+5 and MG+2 and anion O-2, the numbers are 1, 2 and 3.
  BV_Atoms_List list;
  list.species = cations;
  list.species.insert(list.species.end(), anions.begin(), anions.end());
  list.ncations = int(cations.size());
  list.nanions = int(anions.size());
  list.nspecies = list.ncations + list.nanions;
  list.radius.assign(list.species.size(), 1.0f);
  return list;
}

struct Pair {
  int i, j;  // species numbers, 1-based
  float d0, b0;
  int ref;
};

// Checks each pair in both orders, since the table must be symmetric. Species numbers start at 1
// and matrix indices at 0, so the pair (1,3) is read at (0,2) and at (2,0).
void Expect_Pairs(const std::vector<Pair>& pairs, const std::string& what) {
  for (const Pair& p : pairs) {
    for (const auto& [a, b] : {std::pair{p.i, p.j}, std::pair{p.j, p.i}}) {
      const auto i = std::size_t(a - 1), j = std::size_t(b - 1);
      EXPECT_FLOAT_EQ(Table_d0.d0(i, j), p.d0) << what << " (" << a << "," << b << ")";
      EXPECT_FLOAT_EQ(Table_d0.b0(i, j), p.b0) << what << " (" << a << "," << b << ")";
      EXPECT_EQ(Table_d0.ref(i, j), p.ref) << what << " (" << a << "," << b << ")";
    }
  }
}

TEST(TableD0, Cases) {
  using Lines = std::optional<std::vector<std::string>>;
  // One build: the species, the optional external lines, the expected message and the pairs to
  // check. Absent lines are a case of their own, because a cation without a row is an error only
  // when no lines are given.
  struct Case {
    const char* what;
    std::vector<std::string> cations, anions;
    Lines lines;
    const char* error;  // empty: none
    std::vector<Pair> pairs;
  };
  // Some neighbouring cases differ in one point. FE+3 with SE-2 is no error, as the anion is known
  // and merely has no value, while C-4 is not in BV_Anions and stops the build. FE+7 without lines
  // is an error, yet FE+5 with a line for another cation is accepted and its pair keeps d0 0. The
  // number 1e39 is refused because it exceeds the largest float, about 3.4e38.
  const std::vector<Case> cases = {
      {"FE+3 O-2",
       {"FE+3"},
       {"O-2"},
       {},
       "",
       {{1, 2, 1.759f, 0.37f, 1}, {1, 1, 0, 0.37f, 0}, {2, 2, 0, 0.37f, 0}}},
      {"no value for SE-2", {"FE+3"}, {"SE-2"}, {}, "", {{1, 2, 0.0f, 0.37f, 0}}},
      {"FE+9 has its row", {"FE+9"}, {"O-2"}, {}, "", {{1, 2, 1.74f, 0.38f, 15}}},
      {"anion outside the list",
       {"FE+3"},
       {"C-4"},
       {},
       " Anion not found on the internal list: C-4",
       {}},
      {"cation without a row",
       {"FE+7"},
       {"O-2"},
       {},
       " Cation not found on the internal list: FE+7",
       {}},
      {"line for a cation without a row",
       {"FE+5"},
       {"O-2"},
       Lines{{"Fe+5 O-2 1.76 0.37"}},
       "",
       {{1, 2, 1.76f, 0.37f, 0}}},
      {"anion first",
       {"FE+5"},
       {"O-2"},
       Lines{{"O-2 FE+5 1.76 0.37"}},
       "",
       {{1, 2, 1.76f, 0.37f, 0}}},
      {"three words take B0 0.37",
       {"FE+5"},
       {"O-2"},
       Lines{{"fe+5 o-2 1.81"}},
       "",
       {{1, 2, 1.81f, 0.37f, 0}}},
      {"an empty line is skipped",
       {"FE+5"},
       {"O-2"},
       Lines{{"", "FE+5 O-2 1.76 0.41"}},
       "",
       {{1, 2, 1.76f, 0.41f, 0}}},
      {"two words",
       {"FE+5"},
       {"O-2"},
       Lines{{"FE+5 O-2"}},
       "Cation-Anion d0 and B0 parameters must be provided",
       {}},
      {"one word",
       {"FE+5"},
       {"O-2"},
       Lines{{"FE+5"}},
       "Cation-Anion d0 and B0 parameters must be provided",
       {}},
      {"a pair no line names",
       {"FE+5", "MG+2"},
       {"O-2"},
       Lines{{"MG+2 O-2 1.70 0.37"}},
       "",
       {{1, 3, 0.0f, 0.37f, 0}, {2, 3, 1.70f, 0.37f, 0}}},
      // The lines are applied after every cation: a line replaces the value
      // of a cation that has a row too, whatever the cation order.
      {"a line replaces a row",
       {"FE+3"},
       {"O-2"},
       Lines{{"FE+3 O-2 1.80 0.40"}},
       "",
       {{1, 2, 1.80f, 0.40f, 0}}},
      {"row before a cation without one",
       {"AL+3", "FE+5"},
       {"O-2"},
       Lines{{"AL+3 O-2 1.65 0.37", "FE+5 O-2 1.76 0.37"}},
       "",
       {{1, 3, 1.65f, 0.37f, 0}, {2, 3, 1.76f, 0.37f, 0}}},
      {"row after a cation without one",
       {"CO+5", "FE+3"},
       {"O-2"},
       Lines{{"FE+3 O-2 1.77 0.36"}},
       "",
       {{2, 3, 1.77f, 0.36f, 0}, {1, 3, 0.0f, 0.37f, 0}}},
      {"unknown species",
       {"FE+5"},
       {"O-2"},
       Lines{{"FE+3 O-2 1.76 0.37"}},
       "The given Cation or Anion cannot be found in the atom list",
       {}},
      {"two anions",
       {"FE+5"},
       {"F-1", "O-2"},
       Lines{{"F-1 O-2 1.76 0.37"}},
       "A given cation is not found in the atom list",
       {}},
      // A value that is not a number stops at its line, naming line and word;
      // the lines before it stay applied.
      {"d0 not a number",
       {"FE+5", "MG+2"},
       {"O-2"},
       Lines{{"MG+2 O-2 1.70", "FE+5 O-2 x1.76 0.37"}},
       "Bond-valence line 2 (FE+5 O-2 x1.76 0.37): the d0 \"x1.76\" is not a positive number",
       {{2, 3, 1.70f, 0.37f, 0}}},
      {"B0 zero",
       {"FE+5"},
       {"O-2"},
       Lines{{"FE+5 O-2 1.76 0"}},
       "Bond-valence line 1 (FE+5 O-2 1.76 0): the B0 \"0\" is not a positive number",
       {}},
      // Positive as written, 0 in single precision (found by the fuzzer).
      {"B0 underflows",
       {"FE+5"},
       {"O-2"},
       Lines{{"FE+5 O-2 1.76 0.3-268"}},
       "Bond-valence line 1 (FE+5 O-2 1.76 0.3-268): the B0 \"0.3-268\" is not a positive number",
       {}},
      {"d0 overflows",
       {"FE+5"},
       {"O-2"},
       Lines{{"FE+5 O-2 1e39 0.37"}},
       "Bond-valence line 1 (FE+5 O-2 1e39 0.37): the d0 \"1e39\" is not a positive number",
       {}},
  };
  for (const auto& c : cases) {
    const BV_Atoms_List list = Species_List(c.cations, c.anions);
    // Clears the error of the case before; otherwise a failed case could make the next one appear
    // to fail as well.
    Init_Err_BVS();
    if (c.lines)
      Set_Table_d0(list, std::span<const std::string>(*c.lines));
    else
      Set_Table_d0(list);
    EXPECT_EQ(BVS_Error.message, c.error) << c.what;
    EXPECT_EQ(BVS_Error.flag, *c.error != '\0') << c.what;
    // The table must have the size of the current list even when the build fails: "two anions" has
    // three species and ends in an error. Stopping here on a wrong order keeps Expect_Pairs from
    // indexing outside the matrices.
    ASSERT_EQ(Table_d0.order, list.nspecies) << c.what;
    // Runs after failed builds too. In "d0 not a number" the first line has set the MG+2 pair to
    // 1.70 before the second line stops the call, and that value must remain.
    Expect_Pairs(c.pairs, c.what);
  }
  // The last case fails, and a failed build leaves BV_Table filled, so it is emptied here for the
  // tests that follow.
  Release_BV_Table();
}

TEST(TableD0, NoSpeciesKeepsTheFormerTable) {
  Init_Err_BVS();
  Set_Table_d0(Species_List({"FE+3"}, {"O-2"}));
  ASSERT_FALSE(BVS_Error.flag);
  // An empty list must be refused before Table_d0 is touched: the order stays 2 and the FE+3 O-2
  // value stays 1.759 from the build above.
  Set_Table_d0(Species_List({}, {}));
  EXPECT_EQ(BVS_Error.message, " The number of different species was zero on Table_d0");
  EXPECT_EQ(Table_d0.order, 2);
  EXPECT_FLOAT_EQ(Table_d0.d0(0, 1), 1.759f);
  // The table is released after a successful build only.
  Init_Err_BVS();
  Set_Table_d0(Species_List({"FE+3"}, {"C-4"}));
  EXPECT_FALSE(BV_Table.empty());
  // The error is not cleared between the failed build and this one, so the test also requires that
  // an earlier failure does not keep a good build from releasing BV_Table.
  Set_Table_d0(Species_List({"FE+3"}, {"O-2"}));
  EXPECT_TRUE(BV_Table.empty());
}

TEST(TableD0, ExternalLinesNeedTheirTable) {
  Init_Err_BVS();
  Set_Table_d0(Species_List({"FE+3"}, {"O-2"}));
  // Both lines name the same pair with different d0, so the value shows how many were applied: 1.8
  // after the first, 1.9 had the second been used as well.
  const std::vector<std::string> lines = {"FE+3 O-2 1.8 0.4", "FE+3 O-2 1.9 0.5"};
  // Only the first n lines are used; none for n below 1.
  Set_External_d0(Species_List({"FE+3"}, {"O-2"}), 1, lines);
  EXPECT_FLOAT_EQ(Table_d0.d0(0, 1), 1.8f);
  Set_External_d0(Species_List({"FE+3"}, {"O-2"}), 0, lines);
  EXPECT_FLOAT_EQ(Table_d0.d0(0, 1), 1.8f);
  EXPECT_FALSE(BVS_Error.flag);
  // Table_d0 was built for two species and this list has three. O-2 is now number 3, which would
  // index outside the 2 by 2 matrices, so the call must report an error.
  Set_External_d0(Species_List({"FE+3", "MG+2"}, {"O-2"}), 2, lines);
  EXPECT_TRUE(BVS_Error.flag);
  Set_External_d0(Species_List({}, {}), 2, lines);
  EXPECT_EQ(BVS_Error.message, "The given Cation or Anion cannot be found in the atom list");
}

TEST(TableD0, BondValence) {
  float s = 0, ss = 0;
  // With d equal to d0 the exponent is 0 and s is 1, which leaves ss = sd / b0, about 0.027.
  Bond_Valence(1.759f, 0.37f, 1.759f, 0.01f, s, ss);
  EXPECT_FLOAT_EQ(s, 1.0f);
  EXPECT_FLOAT_EQ(ss, 0.01f / 0.37f);
  // A longer bond has a lower valence: (1.759 - 2.1) / 0.37 is about -0.92, so s is about 0.40 and
  // ss about 0.0022.
  Bond_Valence(1.759f, 0.37f, 2.1f, 0.002f, s, ss);
  EXPECT_FLOAT_EQ(s, std::exp((1.759f - 2.1f) / 0.37f));
  EXPECT_FLOAT_EQ(ss, s * 0.002f / 0.37f);
}

}  // namespace
}  // namespace orbelin::bondvalence
