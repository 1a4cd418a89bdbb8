#include "orbelin/symmetry/operator_products.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/operator_text.h"
#include "orbelin/tables/settings_table.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::symmetry {
namespace {

Sym_Operator Op(std::string_view text) {
  Sym_Operator op;
  Parse_SymOp_Text(text, op, false);
  return op;
}

TEST(SymOpProduct, AppliesTheSecondOperatorFirst) {
  EXPECT_EQ(SymOp_To_Text(Sym_Op_Product(Op("-y,x-y,z"), Op("-y,x-y,z"))), "-x+y,-x,z");
  EXPECT_EQ(SymOp_To_Text(Sym_Op_Product(Op("x,y,z+1/2"), Op("x,y,z+1/2"))), "x,y,z+1");
  EXPECT_EQ(SymOp_To_Text(Sym_Op_Product_Reduced(Op("x,y,z+1/2"), Op("x,y,z+1/2"))), "x,y,z");
  EXPECT_EQ(SymOp_To_Text(Sym_Op_Product_Reduced(Op("x,y,z+1/2"), Op("x,y,z+1/2"), false)),
            "x,y,z+1");
  EXPECT_EQ(SymOp_To_Text(Sym_Op_Product(Op("-x+1/2,y,-z"), Op("y,x+1/4,z"))), "-y+1/2,x+1/4,-z");
}

TEST(IsNewOperator, ComparesWithoutLatticeReduction) {
  const Sym_Operator list[] = {Op("x,y,z"), Op("-x,-y,z")};
  EXPECT_FALSE(Is_New_Operator(Op("x,y,z+0.0001"), 2, list));
  EXPECT_TRUE(Is_New_Operator(Op("x,y,z+1"), 2, list));
  EXPECT_TRUE(Is_New_Operator(Op("x,y,z+0.00025"), 2, list));  // just outside 2e-4
  EXPECT_FALSE(Is_New_Operator(Op("-x,-y,z"), 2, list));
  EXPECT_TRUE(Is_New_Operator(Op("-x,-y,z"), 1, list));
  EXPECT_TRUE(Is_New_Operator(Op("x,y,z"), 0, list));
}

TEST(SameOperatorSet, ComparesTextsInAnyOrder) {
  Spg_Record a, b;
  a.Sym_Op_Text = {"x,y,z", "-x,-y,z", "x+1/2,y,z"};
  b.Sym_Op_Text = {"x+1/2,y,z", "x,y,z", "-x,-y,z"};
  a.Multiplicity = b.Multiplicity = 3;
  EXPECT_TRUE(Same_Operator_Set(a, b));
  b.Sym_Op_Text[0] = "x,y+1/2,z";
  EXPECT_FALSE(Same_Operator_Set(a, b));
  b = a;
  b.Multiplicity = 0;
  EXPECT_FALSE(Same_Operator_Set(a, b));
}

TEST(IsHexagonalAxes, LooksPastTheFirstRotation) {
  const Mat3I rot[] = {Op("x,y,z").Rot, Op("-y,x-y,z").Rot};
  EXPECT_TRUE(Is_Hexagonal_Axes(2, rot));
  const Mat3I tetragonal[] = {Op("x,y,z").Rot, Op("-y,x,z").Rot};
  EXPECT_FALSE(Is_Hexagonal_Axes(2, tetragonal));
  const Mat3I first_only[] = {Op("x-y,x,z").Rot};
  EXPECT_FALSE(Is_Hexagonal_Axes(1, first_only));
}

TEST(InitVectorList, AllocatesZeroVectors) {
  Vector_List list;
  Init_Vector_List(list, 3, true);
  EXPECT_EQ(list.Count, 3);
  EXPECT_EQ(list.Second_Count, 0);
  ASSERT_EQ(list.Vectors.size(), 3u);
  EXPECT_EQ(list.Vectors[2], (std::vector<int>{0, 0, 0, 0}));
  Init_Vector_List(list, -1);
  EXPECT_TRUE(list.Vectors.empty());
}

// The operators a group's sums take: its reduced set, with their products
// with the centre (following them in Sym_Op) when the group has one, as the
// operators themselves or, with `at_origin`, the centre taken at the origin.
std::vector<Sym_Operator> Operators_With_Centre(const Spg_Record& g, bool at_origin) {
  std::vector<Sym_Operator> ops(g.Sym_Op.begin(), g.Sym_Op.begin() + g.Num_Ops);
  if (g.Centre_Code == 1) return ops;
  for (int k = 0; k < g.Num_Ops; ++k) {
    Sym_Operator m = g.Sym_Op[static_cast<std::size_t>(k + (at_origin ? 0 : g.Num_Ops))];
    if (at_origin) {
      for (auto& row : m.Rot)
        for (int& x : row) x = -x;
      for (float& t : m.Tr) t = -t;
    }
    ops.push_back(m);
  }
  return ops;
}

// Every setting of the table is closed: its reduced operators with their
// products with the centre, modulo its lattice.  The reduced set of an
// origin-choice-1 group whose centre is taken at the origin (as an operator
// list marked centric would take it) is a group for most (P n n n:1 gives
// P m m m), and none for those whose reduced set holds a screw or glide that
// the centre at the origin does not close: the pair is named.
TEST(ProductOutsideList, TheOperatorsOfEveryGroupAreClosedAndAReducedSetMarkedCentricMayNotBe) {
  tables::Build_Settings_Table();
  int rows = 0;
  std::vector<std::string> open;
  for (const tables::Settings_Type& row : tables::Settings_Table) {
    Spg_Record g;
    Set_SpaceGroup(std::string(row.Hall_Symbol), g, {}, -1, "HAL");
    if (Symm_Error.flag || g.Num_Ops < 1) continue;
    ++rows;
    const std::span<const Vec3F> centring(g.Centring_Vectors.data(), static_cast<std::size_t>(std::max(g.Num_Lattice, 1)));
    const std::array<int, 2> whole = Product_Outside_List(Operators_With_Centre(g, g.Centre_Code == 2), centring);
    EXPECT_EQ(whole[0], 0) << row.HM_Symbol << ": operators " << whole[0] << " and " << whole[1];
    if (g.Centre_Code != 0) continue;
    const std::array<int, 2> at_origin = Product_Outside_List(Operators_With_Centre(g, true), centring);
    if (at_origin[0] != 0) open.push_back(std::string(text::Trim_Right(row.HM_Symbol)));
  }
  EXPECT_GE(rows, 611);
  EXPECT_EQ(open, (std::vector<std::string>{"I 41/A:1", "I 41/A M D:1", "I 41/A C D:1", "F D -3 M:1", "F D -3 C:1"}));
  // A 2-fold screw closes with the identity; a 4-fold translation along the
  // 2-fold does not (2 after 2 is a translation of 1/2).
  EXPECT_EQ(Product_Outside_List(std::vector<Sym_Operator>{Op("x,y,z"), Op("-x+1/2,-y,z+1/2")}, {}),
            (std::array<int, 2>{0, 0}));
  EXPECT_EQ(Product_Outside_List(std::vector<Sym_Operator>{Op("x,y,z"), Op("-x,-y,z+1/4")}, {}),
            (std::array<int, 2>{2, 2}));
}

}  // namespace
}  // namespace orbelin::symmetry
