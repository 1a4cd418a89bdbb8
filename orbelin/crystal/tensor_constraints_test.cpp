/*
 * Checks Tensor_Site_Constraints against known patterns and against the symmetry itself: after a
 * call the tensor must be unchanged by the site's rotations, and the codes and the parameter
 * counter must fit the pattern. expect_invariant does the rotation check, with operators that
 * Site_Symmetry_Ops finds or that the test supplies. The pattern comes back through the
 * module-wide Tensor_Constraint_Pattern, which the next call overwrites, so a test reads or copies
 * it first.
 */
#include "orbelin/crystal/tensor_constraints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "orbelin/crystal/fixtures_test.h"
#include "orbelin/symmetry/operator_text.h"
#include "orbelin/symmetry/positions.h"
#include "orbelin/tables/wyckoff_table.h"

namespace orbelin::crystal {
namespace {

using fixtures::group;

// Expands the order 11, 22, 33, 12, 13, 23 into the symmetric matrix; t[3], for example, fills
// elements 12 and 21.
std::array<std::array<float, 3>, 3> full(const Tensor6& t) {
  return {{{t[0], t[3], t[4]}, {t[3], t[1], t[5]}, {t[4], t[5], t[2]}}};
}

// R T R^T = T for every operator of the site.
void expect_invariant(const Tensor6& t, const symmetry::Spg_Record& g, const std::vector<int>& ops) {
  const auto m = full(t);
  for (int op : ops) {
    // Operator numbers start at 1, positions in Sym_Op at 0.
    const Mat3I& r = g.Sym_Op[op - 1].Rot;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        float s = 0;
        for (int p = 0; p < 3; ++p)
          for (int q = 0; q < 3; ++q) s += r[i][p] * m[p][q] * r[j][q];
        EXPECT_NEAR(s, m[i][j], 1e-5) << "operator " << op << " element " << i + 1 << j + 1;
      }
  }
}

struct Site_Case {
  const char* symbol;
  Vec3F x;
  const char* pattern;
};

class TensorSiteConstraints : public ::testing::TestWithParam<Site_Case> {};

TEST_P(TensorSiteConstraints, ConstrainedTensorIsInvariantAndCodesHaveNoGaps) {
  const Site_Case& k = GetParam();
  const auto g = group(k.symbol);
  // Six different start values, so that an equality or a zero in the result comes from the
  // constraint and not from the input.
  Tensor6 t{0.031f, 0.027f, 0.019f, 0.0041f, -0.0023f, 0.0057f};
  std::array<int, 6> codes{};
  std::array<float, 6> mult{1, 1, 1, 1, 1, 1};
  // A start of 10 shows that numbering continues from the caller's counter: the first new code is
  // 11.
  int count = 10;
  Tensor_Site_Constraints(k.x, t, g, count, codes, mult);
  EXPECT_EQ(Tensor_Constraint_Pattern, k.pattern);
  int n = 0;
  std::vector<int> ops;
  std::vector<Vec3F> shifts;
  symmetry::Site_Symmetry_Ops(k.x, g, n, ops, shifts);
  expect_invariant(t, g, ops);
  // One new parameter per independent component, numbered without gaps.
  int independent = 0;
  for (int c = 0; c < 6; ++c) {
    const char letter = Tensor_Constraint_Pattern[c];
    // The component that is followed may come later in the order. With "abcbff" component 13 has
    // the letter f, index 5, so the codes are 11, 12, 13, 12, 14, 14 and the counter ends at 14.
    if (letter == 'a' + c) EXPECT_EQ(codes[c], 11 + independent++) << c;
    else if (letter == '0') EXPECT_EQ(codes[c], 0) << c;
    else EXPECT_EQ(codes[c], codes[letter - 'a']) << c;
  }
  EXPECT_EQ(count, 10 + independent);
}

// The two P 3 2 1 entries show that the pattern belongs to the site and not to the group:
// component 12 follows 22 at (0.3, 0, 0) but 11 at (0, 0.3, 0).
INSTANTIATE_TEST_SUITE_P(
    Sites, TensorSiteConstraints,
    ::testing::Values(Site_Case{"P 1", {0.1f, 0.2f, 0.3f}, "abcdef"},
                      Site_Case{"P 2/m", {0, 0, 0}, "abc0e0"},
                      Site_Case{"P m m 2", {0, 0, 0.3f}, "abc000"},
                      Site_Case{"P 4/m m m", {0, 0, 0}, "aac000"},
                      Site_Case{"P 4 2 2", {0.3f, 0.3f, 0}, "aacdee"},
                      Site_Case{"P 6/m m m", {0, 0, 0}, "aaca00"},
                      Site_Case{"P -3 m 1", {0, 0, 0}, "aaca00"},
                      Site_Case{"R -3 m", {0, 0, 0}, "aaca00"},
                      Site_Case{"P 3 2 1", {0.3f, 0, 0}, "abcbff"},
                      Site_Case{"P 3 2 1", {0, 0.3f, 0}, "abcaee"},
                      Site_Case{"P 3 1 m", {0.3f, 0, 0.1f}, "abcbe0"},
                      Site_Case{"P 3 1 m", {0, 0.3f, 0.1f}, "abca0f"},
                      Site_Case{"P 6/m m m", {0.5f, 0, 0}, "abcb00"},
                      Site_Case{"P 6/m m m", {0, 0.5f, 0}, "abca00"},
                      Site_Case{"P 21 3", {0.2f, 0.2f, 0.2f}, "aaaddd"},
                      Site_Case{"F m -3 m", {0, 0, 0}, "aaa000"}));

// The constraints of a site do not depend on the cell its position is given
// in: every Wyckoff position of the table, its representative moved by whole
// cells (-2..2 along each axis), gets the constraints of the position in the
// cell (at (1/2,1,0) in R -3:R half of the site's operators were missed).
TEST(TensorSiteConstraintsShifts, WholeCellShiftsOfEveryWyckoffPositionChangeNothing) {
  // The loop below reads Wyckoff_Table, so the table has to be built first.
  tables::Build_Wyckoff_Table();
  // The fixed seed gives the same shifts on every run, so a failure can be repeated.
  std::mt19937 random(26);
  std::uniform_int_distribution<int> cells(-2, 2);
  // Unequal coordinates without simple fractions keep the free directions of a position from
  // landing on a site of higher symmetry by chance.
  const Vec3F general{0.1372f, 0.2913f, 0.4261f};
  // The defaults are the entry values of a call; a fresh Result for each call keeps one constraint
  // from feeding the next.
  struct Result {
    Tensor6 values{0.031f, 0.027f, 0.019f, 0.0041f, -0.0023f, 0.0057f};
    std::array<int, 6> codes{};
    std::array<float, 6> mult{1, 1, 1, 1, 1, 1};
    int count = 0;
    std::string pattern;
  };
  auto constrain = [](const Vec3F& x, const symmetry::Spg_Record& g) {
    Result r;
    Tensor_Site_Constraints(x, r.values, g, r.count, r.codes, r.mult);
    r.pattern = Tensor_Constraint_Pattern;
    return r;
  };
  int checked = 0;
  for (const tables::Wyckoff_Type& w : tables::Wyckoff_Table) {
    const auto g = group(std::string(w.HM_Symbol).c_str());
    for (int i = 0; i < w.Num_Special; ++i) {
      symmetry::Sym_Operator p;
      // The position text is read as an operator, whose matrix and translation are then applied to
      // the general point: a row 1 0 0 with translation 1/2 gives 0.5 + 0.1372 = 0.6372.
      symmetry::Parse_SymOp_Text(w.Special_Pos[static_cast<std::size_t>(i)], p, false);
      Vec3F x = p.Tr;
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) x[a] += static_cast<float>(p.Rot[a][b]) * general[b];
      const Result in_cell = constrain(x, g);
      for (int k = 0; k < 3; ++k) {
        const Vec3F s{static_cast<float>(cells(random)), static_cast<float>(cells(random)),
                      static_cast<float>(cells(random))};
        const Result shifted = constrain({x[0] + s[0], x[1] + s[1], x[2] + s[2]}, g);
        const std::string what = std::string(w.HM_Symbol) + " " +
                                 std::string(w.Special_Pos[static_cast<std::size_t>(i)]);
        EXPECT_EQ(shifted.pattern, in_cell.pattern) << what;
        EXPECT_EQ(shifted.codes, in_cell.codes) << what;
        EXPECT_EQ(shifted.mult, in_cell.mult) << what;
        // Codes and multipliers must agree exactly, while the values get a small tolerance.
        for (int c = 0; c < 6; ++c)
          EXPECT_NEAR(shifted.values[c], in_cell.values[c], 1e-6f) << what;
        ++checked;
      }
    }
  }
  // Guards against a table that is empty or cut short, with which the loop would pass without
  // testing much. Three shifts are counted per position, so at least 1667 positions are needed.
  EXPECT_GT(checked, 5000);
  // The site of the fault: (1/2, 1, 0) in R -3:R and R -3 m:R.
  for (const auto& [symbol, order] : {std::pair{"R -3:R", 2}, std::pair{"R -3 m:R", 4}}) {
    int n = 0;
    std::vector<int> ops;
    std::vector<Vec3F> shifts;
    symmetry::Site_Symmetry_Ops({0.5f, 1.0f, 0.0f}, group(symbol), n, ops, shifts);
    EXPECT_EQ(n, order) << symbol;
  }
}

TEST(TensorSiteConstraintsSigns, ThreefoldAxisAlongOneMinusOneOne) {
  // A 3-fold axis along [1 -1 1]: t13 = -t12 and t23 = t12.
  symmetry::Spg_Record g;
  symmetry::Sym_Operator id, r3, r3b;
  id.Rot = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  // This rotation maps (1, -1, 1) onto itself, which makes that direction its axis.
  r3.Rot = {{{0, 0, 1}, {-1, 0, 0}, {0, -1, 0}}};
  // The second rotation of the axis is the square of the first; the += needs r3b.Rot to start at
  // zero.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r3b.Rot[i][j] += r3.Rot[i][k] * r3.Rot[k][j];
  g.Sym_Op = {id, r3, r3b};
  g.Multiplicity = g.Num_Ops = 3;
  Tensor6 t{0.02f, 0.03f, 0.04f, 0.005f, 0.006f, 0.007f};
  std::array<int, 6> codes{};
  std::array<float, 6> mult{1, 1, 1, 1, 1, 1};
  int count = 0;
  const std::vector<int> ops{1, 2, 3};
  // Passing the operator list avoids the search from the position, so the hand-made group needs no
  // more than its operators and their number.
  Tensor_Site_Constraints({0, 0, 0}, t, g, count, codes, mult, ops);
  EXPECT_EQ(Tensor_Constraint_Pattern, "aaaddd");
  EXPECT_EQ(mult, (std::array<float, 6>{1, 1, 1, 1, -1, 1}));
  EXPECT_EQ(t[4], -t[3]);
  EXPECT_EQ(codes, (std::array<int, 6>{1, 1, 1, 2, 2, 2}));
  expect_invariant(t, g, ops);
}

TEST(TensorSiteConstraintsCodes, EntryMultipliersAndDebugOutput) {
  const auto g = group("P 4/m m m");
  Tensor6 t{0.01f, 0.02f, 0.03f, 0.001f, 0.002f, 0.003f};
  std::array<int, 6> codes{0, 0, 0, 0, 0, 0};
  // The entry multipliers lie on both sides of the 0.01 limit for components that symmetry leaves
  // free: 0.5 for component 1 and 0.005 for component 3.
  std::array<float, 6> mult{0.5f, 1, 0.005f, 1, 1, 1};
  int count = 3;
  std::ostringstream out;
  Tensor_Site_Constraints({0, 0, 0}, t, g, count, codes, mult, {}, &out);
  // Component 1 (entry multiplier 0.5) gets a code, component 3 (0.005) none.
  EXPECT_EQ(codes, (std::array<int, 6>{4, 4, 0, 0, 0, 0}));
  EXPECT_EQ(count, 4);
  // Component 3 keeps its value although it gets no code; component 2 takes the value of component
  // 1.
  EXPECT_EQ(t, (Tensor6{0.01f, 0.01f, 0.03f, 0, 0, 0}));
  std::istringstream in(out.str());
  std::string l1, l2, l3, l4;
  std::getline(in, l1);
  std::getline(in, l2);
  std::getline(in, l3);
  std::getline(in, l4);
  EXPECT_EQ(l1, "     Codes on TensVal       :      4    4    0    0    0    0");
  // The free components are listed with multiplier 1 whatever they had on entry, here 0.5 and
  // 0.005.
  EXPECT_EQ(l2, "     Codes and multipliers:  a a c 0 0 0   1.000  1.000  1.000  0.000  0.000  0.000");
  EXPECT_EQ(l3, "     Tensor_TOT matrix:  ");
  // Of the line after the matrix heading, the 22 leading blanks and the total length are checked,
  // not the numbers.
  EXPECT_EQ(l4.substr(0, 22), std::string(22, ' '));
  EXPECT_EQ(l4.size(), 58u);
}

}  // namespace
}  // namespace orbelin::crystal
