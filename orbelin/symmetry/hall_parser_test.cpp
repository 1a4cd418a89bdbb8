#include "orbelin/symmetry/hall_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "orbelin/symmetry/operator_text.h"
#include "orbelin/symmetry/reference_groups_test.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::symmetry {
namespace {

using testing::Make_Key;
using testing::Ref_Row;
using Key = testing::Op_Key;

struct Parsed {
  int crystal_system = 0, centre_code = 0, lattice_code = 0, count = 0, parts = 0;
  std::vector<Mat3I> rot = std::vector<Mat3I>(24);
  std::vector<Vec3F> tr = std::vector<Vec3F>(24);
  std::string lattice_symbol;
  Vec3F centre{};
};

Parsed Parse(const std::string& hall) {
  Parsed p;
  Operators_From_Hall(p.crystal_system, p.centre_code, p.lattice_code, p.count, p.rot, p.tr,
                      p.lattice_symbol, p.centre, p.parts, hall);
  return p;
}

// The whole group of a parse: inversion products and centring copies.
std::set<Key> Expand(const Parsed& p) {
  std::set<Key> keys;
  std::vector<std::pair<Mat3I, Vec3F>> ops;
  for (int k = 0; k < p.count; ++k) ops.emplace_back(p.rot[k], p.tr[k]);
  if (p.centre_code != 1) {
    for (int k = 0; k < p.count; ++k) {
      Mat3I m{};
      Vec3F t{};
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) m[i][j] = -p.rot[k][i][j];
        t[i] = 2.0f * p.centre[i] - p.tr[k][i];
      }
      ops.emplace_back(m, t);
    }
  }
  for (int c = 0; c < Current_Lattice.Count; ++c)
    for (const auto& [r, t] : ops) {
      Vec3F u{};
      for (int i = 0; i < 3; ++i) u[i] = t[i] + Current_Lattice.Vectors[c][i];
      keys.insert(Make_Key(r, u));
    }
  return keys;
}

TEST(OperatorsFromHall, EveryTabulatedHallSymbolGivesTheReferenceGroup) {
  const auto& rows = testing::Reference_Rows();
  ASSERT_EQ(rows.size(), 611u);
  for (const Ref_Row& r : rows) {
    const Parsed p = Parse(r.hall);
    ASSERT_FALSE(Symm_Error.flag) << r.row << " " << r.hall << ": " << Symm_Error.message;
    EXPECT_EQ(Expand(p), r.ops) << "row " << r.row << " " << r.hall;
    EXPECT_EQ(p.centre_code != 1, r.centric) << r.hall;
    EXPECT_EQ(p.count * Current_Lattice.Count * (p.centre_code != 1 ? 2 : 1), r.order) << r.hall;
  }
}

TEST(OperatorsFromHall, SimpleSymbols) {
  Parsed p = Parse("-P 1");
  EXPECT_EQ(p.count, 1);
  EXPECT_EQ(p.centre_code, 2);
  EXPECT_EQ(p.lattice_code, 1);
  p = Parse("p 2yb");
  EXPECT_EQ(p.count, 2);
  EXPECT_EQ(p.centre_code, 1);
  EXPECT_EQ(p.lattice_symbol, "mP");
  EXPECT_EQ(Make_Key(p.rot[1], p.tr[1]), Make_Key({{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}, {0, 0.5f, 0}));
  // The default axis of a 2-fold after a 3-fold is a-b; the double prime a+b.
  p = Parse("P 3 2");
  EXPECT_EQ(p.count, 6);
  EXPECT_EQ(Expand(p).count(Make_Key({{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}}, {0, 0, 0})), 1u);
  p = Parse("P 3 2\"");
  EXPECT_EQ(Expand(p).count(Make_Key({{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}}, {0, 0, 0})), 1u);
}

TEST(OperatorsFromHall, CentreWrittenAsMinusOne) {
  // "-1n" is the centre only, at (1/4,1/4,1/4).
  Parsed p = Parse("P 2 2 -1n");
  EXPECT_EQ(p.centre_code, 0);
  EXPECT_EQ(p.count, 4);
  EXPECT_FLOAT_EQ(p.centre[0], 0.25f);
  p = Parse("F 4d 2 3 -1d");
  EXPECT_EQ(p.count, 24);
  EXPECT_EQ(p.centre_code, 0);
  EXPECT_FLOAT_EQ(p.centre[2], 0.125f);
  // A bare "-1" is the centre at the origin, not a further matrix symbol:
  // P 2 2 -1 is P m m m, order 8, not 16 operators.
  p = Parse("P 2 2 -1");
  EXPECT_EQ(p.centre_code, 2);
  EXPECT_EQ(p.count, 4);
  EXPECT_EQ(Expand(p), Expand(Parse("-P 2 2")));
}

TEST(OperatorsFromHall, OriginShiftMovesTheCentreToo) {
  // "-P 2 (0 0 1)": the shifted origin puts the centre at (0,0,1/12).
  Parsed p = Parse("-P 2 (0 0 1)");
  EXPECT_EQ(p.centre_code, 0);
  EXPECT_NEAR(p.centre[2], 1.0f / 12.0f, 1e-6f);
  std::set<Key> shifted = Expand(p);
  // x -> -x,-y,-z+1/6 is the inversion through (0,0,1/12).
  EXPECT_EQ(shifted.count(Make_Key({{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, {0, 0, 1.0f / 6.0f})), 1u);
  // The centre of "-1n" followed by a shift is shifted as well: in
  // P 2x -1n (0 0 3) the inversion is -x+1/2,-y+1/2,-z (centre (1/4,1/4,0)),
  // and the 2-fold along x becomes x,-y,-z+1/2.
  p = Parse("P 2x -1n (0 0 3)");
  EXPECT_EQ(p.centre_code, 0);
  const auto with_centre = Expand(p);
  EXPECT_EQ(with_centre.count(Make_Key({{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, {0.5f, 0.5f, 0})), 1u);
  EXPECT_EQ(with_centre.count(Make_Key({{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, {0, 0, 0.5f})), 1u);
  EXPECT_EQ(with_centre.size(), 4u);
  // A screw along the shift is not changed by it.
  p = Parse("P 61 2 (0 0 -1)");
  EXPECT_EQ(p.count, 12);
  const auto all = Expand(p);
  EXPECT_EQ(all.count(Make_Key({{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}}, {0, 0, 1.0f / 6.0f})), 1u);
  EXPECT_EQ(all.count(Make_Key({{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}}, {0, 0, 5.0f / 6.0f})), 1u);
  // Shift components of two digits are whole numbers of twelfths: (10 0 11)
  // is the shift (-2 0 -1).
  EXPECT_EQ(Expand(Parse("P 2 (10 0 11)")), Expand(Parse("P 2 (-2 0 -1)")));
  EXPECT_EQ(Expand(Parse("-P 2 2 (-10 1 0)")), Expand(Parse("-P 2 2 (2 1 0)")));
  EXPECT_NE(Expand(Parse("P 2 (10 0 0)")), Expand(Parse("P 2 (1 0 0)")));
}

TEST(OperatorsFromHall, Failures) {
  struct Case {
    const char* symbol;
    const char* message;
  };
  const Case cases[] = {
      {"Q 2", " IBRAVL is Equal Zero"},
      {"P 5", " Wrong Hall symbol: P 5"},
      {"P 2  2", " Wrong Hall symbol: P 2  2"},
      {"P 21", " Wrong Hall symbol: P 21"},
      {"P 4'", " Wrong Hall symbol: P 4'"},
      {"P 2q", " Wrong Hall symbol: P 2q"},
  };
  for (const Case& c : cases) {
    Parse(c.symbol);
    EXPECT_TRUE(Symm_Error.flag) << c.symbol;
    EXPECT_EQ(Symm_Error.message, c.message);
  }
  // Only the first 16 characters are read.
  Parsed p = Parse("P 2 2 -1ab      xyz");
  EXPECT_FALSE(Symm_Error.flag);
  EXPECT_EQ(p.count, 4);
}

}  // namespace
}  // namespace orbelin::symmetry
