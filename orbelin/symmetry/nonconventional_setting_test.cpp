#include "orbelin/symmetry/nonconventional_setting.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>

#include "orbelin/symmetry/group_fixtures_test.h"

namespace orbelin::symmetry {
namespace {

using fixtures::Group;
using fixtures::unit;

// The operators form a group modulo 1 (rotations compared to 1e-4,
// translations in 24ths).
bool Closed(const SpgN_Record& g) {
  using Key = std::array<long, 12>;
  auto key = [](const Mat3F& r, const Vec3F& t) {
    Key k{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) k[3 * i + j] = std::lround(1e4 * r[i][j]);
    for (int i = 0; i < 3; ++i) k[9 + i] = ((std::lround(24.0 * t[i]) % 24) + 24) % 24;
    return k;
  };
  std::set<Key> keys;
  for (const Sym_Operator_R& op : g.Sym_Op) keys.insert(key(op.Rot, op.Tr));
  if (static_cast<int>(keys.size()) != g.Multiplicity) return false;
  for (const Sym_Operator_R& a : g.Sym_Op)
    for (const Sym_Operator_R& b : g.Sym_Op) {
      Mat3F r{};
      Vec3F t{};
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
          for (int k = 0; k < 3; ++k) r[i][j] += a.Rot[i][k] * b.Rot[k][j];
        t[i] = a.Rot[i][0] * b.Tr[0] + a.Rot[i][1] * b.Tr[1] + a.Rot[i][2] * b.Tr[2] + a.Tr[i];
      }
      if (!keys.count(key(r, t))) return false;
    }
  return true;
}

TEST(SettingChangeNonConv, UnitMatrixKeepsTheGroup) {
  SpgN_Record out;
  Setting_Change_NonConv(unit, Vec3F{}, Group("P 21/c"), out);
  ASSERT_FALSE(Symm_Error) << Symm_Error.message;
  EXPECT_EQ(out.HM_Symbol, "P21/c");
  EXPECT_EQ(out.Hall_Symbol, "From:-P 2ybc");
  EXPECT_EQ(out.Setting_Type, "a'=a, b'=b, c'=c  -> Origin: (0,0,0) det:    1.0");
  EXPECT_EQ(out.Lattice_Letter, "P");
  EXPECT_EQ(out.Lattice_Symbol, "mP");
  EXPECT_EQ(out.Multiplicity, 4);
  EXPECT_EQ(out.Centre_Code, 2);
  EXPECT_EQ(out.Centrosymmetry, "Centric, -1 at (0,0,0)");
  EXPECT_EQ(out.Sym_Op_Text[1], "-x,y+1/2,-z+1/2");
  EXPECT_TRUE(Closed(out));
}

TEST(SettingChangeNonConv, SupercellsMultiplyTheCentringByTheDeterminant) {
  struct Case {
    std::string symbol;
    Mat3F m;
    int lattice;
    std::string letter;
  };
  const Case cases[] = {
      {"P 21/c", {{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 2, "Z"},
      {"P 21/c", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 3}}}, 3, "Z"},
      {"C 2/c", {{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 4, "Z"},
      {"F m m m", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 2}}}, 8, "Z"},
      {"P m m m", {{{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}}, 2, "C"},
      // Negative determinants: the lattice search is skipped, the columns of
      // P^-1 still give every centring translation.
      {"P 21/c", {{{-2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 2, "Z"},
      {"P m m m", {{{1, 1, 0}, {1, -1, 0}, {0, 0, 1}}}, 2, "C"},
      {"I m m m", {{{1, 0, 0}, {0, 1, 0}, {0, 0, -3}}}, 6, "Z"},
      {"P 4/m m m", {{{1, 1, 0}, {-1, 1, 0}, {0, 0, 2}}}, 4, "Z"},
      // The primitive cell of an I group.
      {"I m m m", {{{-0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {0.5f, 0.5f, -0.5f}}}, 1, "P"},
  };
  for (const Case& c : cases) {
    const Spg_Record in = Group(c.symbol);
    SpgN_Record out;
    Setting_Change_NonConv(c.m, Vec3F{}, in, out);
    ASSERT_FALSE(Symm_Error) << c.symbol << ": " << Symm_Error.message;
    EXPECT_EQ(out.Num_Lattice, c.lattice) << c.symbol;
    EXPECT_EQ(out.Lattice_Letter, c.letter) << c.symbol;
    EXPECT_EQ(out.Multiplicity, in.Multiplicity / in.Num_Lattice * c.lattice) << c.symbol;
    EXPECT_TRUE(Closed(out)) << c.symbol;
  }
  SpgN_Record out;
  Setting_Change_NonConv(Mat3F{{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, Vec3F{}, Group("P 21/c"), out);
  EXPECT_EQ(out.Centring_Info, "Z: { 000;  Unconventional Z-centering vectors  }+");
  EXPECT_EQ(out.Setting_Type, "a'=2a, b'=b, c'=c  -> Origin: (0,0,0) det:    2.0");
  EXPECT_EQ(out.HM_Symbol, "From:P 21/c");
}

TEST(SettingChangeNonConv, ConventionFlagOriginAndCentre) {
  const Mat3F m{{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}};
  SpgN_Record rows, cols;
  Setting_Change_NonConv(m, Vec3F{}, Group("P 21/c"), rows);
  Setting_Change_NonConv(m, Vec3F{}, Group("P 21/c"), cols, "it");
  // Rows: a' = b, so the screw axis along b lies along a'; columns: c' = b.
  EXPECT_EQ(rows.Sym_Op_Text[1], "x+1/2,-y+1/2,-z");
  EXPECT_EQ(cols.Sym_Op_Text[1], "-x+1/2,-y,z+1/2");
  SpgN_Record other;
  Setting_Change_NonConv(m, Vec3F{}, Group("P 21/c"), other, "It");
  EXPECT_EQ(other.Sym_Op_Text, rows.Sym_Op_Text);

  // An origin shift moves the inversion off the origin: the centres at 0
  // and 1/2 of the old cell lie at 3/4 and 1/4 of the new one.
  SpgN_Record shifted;
  Setting_Change_NonConv(unit, Vec3F{0.25f, 0, 0}, Group("P -1"), shifted);
  EXPECT_EQ(shifted.Centre_Code, 0);
  EXPECT_EQ(shifted.Centrosymmetry, "Centric, -1 at (1/4,0,0)");
  EXPECT_EQ(shifted.HM_Symbol, "P-1");
  EXPECT_TRUE(Closed(shifted));
  SpgN_Record acentric;
  Setting_Change_NonConv(unit, Vec3F{}, Group("P 21 21 21"), acentric);
  EXPECT_EQ(acentric.Centrosymmetry, "Acentric");
  EXPECT_EQ(acentric.Multiplicity, 4);
}

TEST(SettingChangeNonConv, Failures) {
  SpgN_Record out;
  out.Number = 9;
  Setting_Change_NonConv(Mat3F{{{1, 0, 0}, {1, 0, 0}, {0, 0, 1}}}, Vec3F{}, Group("P 21/c"), out);
  EXPECT_TRUE(Symm_Error);
  EXPECT_EQ(Symm_Error.message, "Inversion Matrix Failed on: Setting_Change_NonConv");
  EXPECT_EQ(out.Number, 0);
  EXPECT_TRUE(out.Sym_Op.empty());
  // a' = a/2 is no translation of the group.
  Setting_Change_NonConv(Mat3F{{{0.5f, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, Vec3F{}, Group("P 21/c"),
                         out);
  EXPECT_TRUE(Symm_Error);
  EXPECT_TRUE(out.Sym_Op.empty());
  // More centring translations than a lattice holds.
  Setting_Change_NonConv(Mat3F{{{8, 0, 0}, {0, 5, 0}, {0, 0, 5}}}, Vec3F{}, Group("P 1"), out);
  EXPECT_TRUE(Symm_Error);
  EXPECT_TRUE(out.Sym_Op.empty());
}

}  // namespace
}  // namespace orbelin::symmetry
