#include "orbelin/symmetry/operator_products.h"

#include <gtest/gtest.h>

#include "orbelin/symmetry/operator_text.h"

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

}  // namespace
}  // namespace orbelin::symmetry
