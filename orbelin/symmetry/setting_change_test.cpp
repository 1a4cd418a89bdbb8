/*
 * Runs setting changes on built space groups and checks the resulting records, inverse operators
 * and cell texts. Most cases build a record with Set_SpaceGroup, change it in place with
 * Setting_Change_Conv and compare operators as key sets, so the order of operators does not matter
 * there. Expect_Consistent then tests the changed record against itself, which catches texts,
 * counts or a centre that no longer fit the operators. Success and failure are read from the
 * shared Symm_Error, which the next change or inversion clears, so it has to be checked before
 * another such call.
 */
#include "orbelin/symmetry/setting_change.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/operator_text.h"
#include "orbelin/symmetry/reference_groups_test.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::symmetry {
namespace {

using testing::Keys;
using testing::Make_Key;
using Key = testing::Op_Key;

// Centring vectors as whole 24ths, so that rounding and order do not affect a comparison: 1/3
// becomes 8, and a component that rounds to 1 becomes 24 % 24 = 0.
std::set<std::array<int, 3>> Centrings(const Spg_Record& spg) {
  std::set<std::array<int, 3>> s;
  for (const Vec3F& v : spg.Centring_Vectors)
    s.insert({static_cast<int>(std::lround(24.0 * v[0])) % 24,
              static_cast<int>(std::lround(24.0 * v[1])) % 24,
              static_cast<int>(std::lround(24.0 * v[2])) % 24});
  return s;
}

// The record keeps its invariants: every operator text matches its operator,
// the operators form a group modulo 1, the first Multiplicity / Num_Lattice
// carry no centring translation and the centring copies follow.
void Expect_Consistent(const Spg_Record& g, const std::string& what) {
  // The counts come first because the loops below index the operators and texts with them. A
  // failed ASSERT leaves this helper only; the calling test goes on.
  ASSERT_EQ(g.Multiplicity, static_cast<int>(g.Sym_Op.size())) << what;
  ASSERT_EQ(g.Num_Lattice, static_cast<int>(g.Centring_Vectors.size())) << what;
  ASSERT_EQ(g.Multiplicity % g.Num_Lattice, 0) << what;
  for (int i = 0; i < g.Multiplicity; ++i)
    EXPECT_EQ(g.Sym_Op_Text[static_cast<std::size_t>(i)],
              SymOp_To_Text(g.Sym_Op[static_cast<std::size_t>(i)]))
        << what;
  const std::set<Key> keys = Keys(g);
  // Operators equal modulo 1 share a key, so a repeated one makes the set smaller than
  // Multiplicity.
  EXPECT_EQ(static_cast<int>(keys.size()), g.Multiplicity) << what;
  for (const Sym_Operator& a : g.Sym_Op)
    for (const Sym_Operator& b : g.Sym_Op) {
      Sym_Operator c;
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
          c.Rot[i][j] =
              a.Rot[i][0] * b.Rot[0][j] + a.Rot[i][1] * b.Rot[1][j] + a.Rot[i][2] * b.Rot[2][j];
        // The product applies b first, then a: rotation Ra Rb, translation Ra tb + ta. A twofold
        // screw with translation 1/2 along its axis, applied twice, gives the identity with
        // translation 1, which must count as the identity.
        c.Tr[i] = a.Rot[i][0] * b.Tr[0] + a.Rot[i][1] * b.Tr[1] + a.Rot[i][2] * b.Tr[2] + a.Tr[i];
      }
      if (!keys.count(Make_Key(c))) {
        ADD_FAILURE() << what << ": product of " << SymOp_To_Text(a) << " and " << SymOp_To_Text(b)
                      << " is not in the group";
        // One missing product is enough; a group of 192 operators has 36864 pairs to report
        // otherwise.
        return;
      }
    }
  const int nrep = g.Multiplicity / g.Num_Lattice;
  for (int l = 0; l < g.Num_Lattice; ++l)
    for (int k = 0; k < nrep; ++k) {
      const Sym_Operator& base = g.Sym_Op[static_cast<std::size_t>(k)];
      // Operators lie in blocks of nrep, one block per centring vector: with Multiplicity 16 and
      // Num_Lattice 2, operator 8 repeats the rotation of operator 0.
      const Sym_Operator& copy = g.Sym_Op[static_cast<std::size_t>(l * nrep + k)];
      EXPECT_EQ(base.Rot, copy.Rot) << what;
    }
  if (g.Centre_Code != 1) {
    // Code 1 means no centre. Otherwise the inversion stands right after the first Num_Ops
    // operators, and a centre at c gives it the translation 2c, as -1 maps x to 2c - x.
    const Sym_Operator& inv = g.Sym_Op[static_cast<std::size_t>(g.Num_Ops)];
    EXPECT_EQ(inv.Rot, (Mat3I{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}})) << what;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(inv.Tr[i], 2.0f * g.Centre_Coord[i], 1e-5f) << what;
  }
}

const std::array<std::string, 4> conventions = {"ML", "KO", "BC", "ZA"};

// The seven space groups with an R lattice.
bool Rhombohedral(int n) {
  return n == 146 || n == 148 || n == 155 || n == 160 || n == 161 || n == 166 || n == 167;
}

TEST(SettingChangeConv, RoundTripOfEveryConventionForAllGroups) {
  for (int n = 1; n <= 230; ++n) {
    Spg_Record it;
    Set_SpaceGroup(std::to_string(n), it, {}, -1, "ITC");
    ASSERT_FALSE(Symm_Error) << n << ": " << Symm_Error.message;
    for (const std::string& x : conventions) {
      const std::string what = std::to_string(n) + " " + x;
      // Each convention starts from a fresh copy, so an error in one round trip cannot carry into
      // the next.
      Spg_Record g = it;
      std::string t1, t2;
      Setting_Change_Conv("IT", x, g, t1, t2);
      if ((x == "KO" || x == "ZA") && Rhombohedral(n)) {
        // These cells have edges that are not translations of the R lattice.
        EXPECT_TRUE(Symm_Error) << what;
        // A refused change must leave the operators and the setting text as they were.
        EXPECT_EQ(Keys(g), Keys(it)) << what;
        EXPECT_EQ(g.Setting_Type, it.Setting_Type) << what;
        continue;
      }
      ASSERT_FALSE(Symm_Error) << what << ": " << Symm_Error.message;
      EXPECT_EQ(g.Setting_Type, "Changed from IT to " + x);
      Expect_Consistent(g, what);
      // The point group is kept; the lattice grows or shrinks with the cell.
      EXPECT_EQ(g.Multiplicity / g.Num_Lattice, it.Multiplicity / it.Num_Lattice) << what;
      if (x == "BC") {
        EXPECT_EQ(g.Num_Lattice, 1) << what;  // a primitive cell
      }
      Setting_Change_Conv(x, "IT", g, t1, t2);
      ASSERT_FALSE(Symm_Error) << what << ": " << Symm_Error.message;
      EXPECT_EQ(Keys(g), Keys(it)) << what;
      EXPECT_EQ(Centrings(g), Centrings(it)) << what;
      EXPECT_EQ(g.Lattice_Letter, it.Lattice_Letter) << what;
      EXPECT_EQ(g.Centre_Code, it.Centre_Code) << what;
      Expect_Consistent(g, what + " back");
    }
  }
}

// The same target is reached in two steps (`direct`) and in one (`through`). The codes are given
// in small letters here, yet the setting text shows capitals and names only the last change.
TEST(SettingChangeConv, BetweenTwoConventionsGoesThroughTheStandard) {
  for (int n : {14, 63, 70, 88, 142, 227}) {
    Spg_Record it;
    Set_SpaceGroup(std::to_string(n), it, {}, -1, "ITC");
    std::string t1, t2;
    Spg_Record direct = it, through = it;
    Setting_Change_Conv("it", "ml", direct, t1, t2);
    Setting_Change_Conv("ml", "bc", direct, t1, t2);
    ASSERT_FALSE(Symm_Error) << n << Symm_Error.message;
    EXPECT_EQ(direct.Setting_Type, "Changed from ML to BC");
    Setting_Change_Conv("IT", "BC", through, t1, t2);
    EXPECT_EQ(Keys(direct), Keys(through)) << n;
  }
}

TEST(SettingChangeConv, CentredGroupToPrimitiveCellAndBack) {
  Spg_Record g;
  Set_SpaceGroup("C m c m", g);
  ASSERT_EQ(g.Number, 63);
  ASSERT_EQ(g.Num_Lattice, 2);
  std::string t1, t2;
  Setting_Change_Conv("IT", "BC", g, t1, t2);
  ASSERT_FALSE(Symm_Error) << Symm_Error.message;
  EXPECT_EQ(t1, " x-y,x+y,z");
  // The inverse of x' = x-y, y' = x+y: adding the two gives x = (x'+y')/2, subtracting gives y =
  // (y'-x')/2.
  EXPECT_EQ(t2, "x/2+y/2,-x/2+y/2,z");
  EXPECT_EQ(g.Lattice_Letter, "P");
  EXPECT_EQ(g.Num_Lattice, 1);
  // The primitive cell has half the volume, so the 16 operators become 8 and the C centring goes;
  // the change back must restore both.
  EXPECT_EQ(g.Multiplicity, 8);
  Setting_Change_Conv("BC", "IT", g, t1, t2);
  EXPECT_EQ(g.Lattice_Letter, "C");
  EXPECT_EQ(g.Num_Lattice, 2);
  EXPECT_EQ(g.Multiplicity, 16);
}

TEST(SettingChangeConv, OriginShiftMovesTheCentre) {
  // Origin choice 2 of P n n n has -1 at the origin; the ML setting (origin
  // choice 1) has it at 1/4,1/4,1/4.
  Spg_Record g;
  Set_SpaceGroup("48", g, {}, -1, "ITC");
  ASSERT_EQ(g.Centre_Code, 2);
  std::string t1, t2;
  Setting_Change_Conv("IT", "ML", g, t1, t2);
  ASSERT_FALSE(Symm_Error);
  EXPECT_EQ(g.Centre_Code, 0);
  EXPECT_EQ(g.Centrosymmetry, "Centric (-1 not at origin)");
  // The inversion has translation (1/2,1/2,1/2) here, which is no lattice translation of a P cell,
  // so the centre is half of it.
  for (float c : g.Centre_Coord) EXPECT_FLOAT_EQ(c, 0.25f);
}

TEST(SettingChangeConv, FailuresLeaveTheRecordAlone) {
  Spg_Record g;
  Set_SpaceGroup("P 21/c", g);
  const Spg_Record before = g;
  std::string t1, t2;
  struct Case {
    std::string from, to, message;
  };
  // One record serves all cases, since each failure must leave it fit for the next. The messages
  // are compared whole, with their leading blank.
  for (const Case& c : {Case{" ", "ML", " Blank Option"}, Case{"IT", "", " Blank Option"},
                        Case{"IT", "QQ", " Unknown setting convention: QQ"},
                        Case{"XY", "IT", " Unknown setting convention: XY"}}) {
    Setting_Change_Conv(c.from, c.to, g, t1, t2);
    EXPECT_TRUE(Symm_Error);
    EXPECT_EQ(Symm_Error.message, c.message);
    EXPECT_EQ(g.Setting_Type, before.Setting_Type);
  }
  // A record that was never built has no usable group number.
  Spg_Record none;
  Setting_Change_Conv("IT", "ML", none, t1, t2);
  EXPECT_EQ(Symm_Error.message, " Space Group Not Defined...");
  // A change to the same convention rewrites the setting text only.
  Setting_Change_Conv("ko", "KO", g, t1, t2);
  EXPECT_FALSE(Symm_Error);
  EXPECT_EQ(g.Setting_Type, "Changed from KO to KO");
  EXPECT_EQ(Keys(g), Keys(before));
}

TEST(InvertSettingOperator, ExactInverse) {
  Mat3F ri;
  Vec3F ti;
  Sym_Operator op;
  Parse_SymOp_Text("z,x,y", op);
  Invert_Setting_Operator(op.Rot, Vec3F{0.5f, 0, 0}, ri, ti);
  // From x' = z+1/2, y' = x, z' = y follows z = x'-1/2. The translation stays negative: the
  // inverse is not reduced into [0, 1).
  EXPECT_EQ(Coord_Text(ri, ti), "y,z,x-1/2");
  // Determinant 3: the inverse is not an integer matrix.
  Parse_SymOp_Text("-2x+y,-x-y,z", op);
  Invert_Setting_Operator(op.Rot, Vec3F{}, ri, ti);
  EXPECT_FALSE(Symm_Error);
  EXPECT_EQ(Coord_Text(ri, ti), "-x/3-y/3,x/3-2y/3,z");
  // Two equal rows make the determinant 0. `ri` still holds the previous inverse, so the zero
  // matrix expected below shows that a failure overwrites the outputs.
  Invert_Setting_Operator(Mat3I{{{1, 0, 0}, {1, 0, 0}, {0, 0, 1}}}, Vec3F{}, ri, ti);
  EXPECT_TRUE(Symm_Error);
  EXPECT_EQ(Symm_Error.message, "Inversion Matrix Failed");
  EXPECT_EQ(ri, Mat3F{});
}

TEST(TransformationText, AxesAndOrigin) {
  const Mat3F m{{{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}};
  EXPECT_EQ(Transformation_Text(m, Vec3F{}), "a'=a+b, b'=-a+b, c'=c  -> Origin: (0,0,0)");
  // With "IT" the columns are the axes: the first, (1,-1,0), reads a-b, where the first row,
  // (1,1,0), reads a+b.
  EXPECT_EQ(Transformation_Text(m, Vec3F{0, 0.5f, -0.25f}, "IT"),
            "a'=a-b, b'=a+b, c'=c  -> Origin: (0,1/2,-1/4)");
  // Only "IT" and "it" select columns; the mixed "It" falls back to rows.
  EXPECT_EQ(Transformation_Text(m, Vec3F{}, "It"), Transformation_Text(m, Vec3F{}));
  const Mat3F unit{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  EXPECT_EQ(Transformation_Text(unit, Vec3F{}), "a'=a, b'=b, c'=c  -> Origin: (0,0,0)");
}

}  // namespace
}  // namespace orbelin::symmetry
