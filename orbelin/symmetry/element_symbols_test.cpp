#include "orbelin/symmetry/element_symbols.h"

#include <gtest/gtest.h>

namespace orbelin::symmetry {
namespace {

TEST(SymmetryElementSymbol, NamesKindSenseAndLocation) {
  struct Case {
    const char* op;
    const char* symbol;
  } cases[] = {
      {"x,y,z", "1"},
      {"x+1/2,y+1/2,z", "t (1/2,1/2,0)"},
      {"x+0.0002,y+0.0002,z", "1"},
      {"-x,-y,-z", "-1 0,0,0"},
      {"-x+1/2,-y,-z", "-1 1/4,0,0"},
      {"x,y,-z", "m x,y,0"},
      {"x,-y,z+1/2", "c x,0,z"},
      {"x+1/2,y+1/2,-z", "n (1/2,1/2,0) x,y,0"},
      {"x+1/4,y+1/4,-z", "d (1/4,1/4,0) x,y,0"},
      {"x+3/4,y+1/4,-z", "g (3/4,1/4,0) x,y,0"},
      {"-x,-y,z+1/2", "2 (0,0,1/2) 0,0,z"},
      {"-x,-y,z+1", "2 (0,0,1) 0,0,z"},
      {"-x+1/2,-y,z", "2 1/4,0,z"},
      {"-y,x,z", "4+ 0,0,z"},
      {"y,-x,z", "4- 0,0,z"},
      {"z,x,y", "3+ x,x,x"},
      {"-z,-x,-y", "-3+ x,x,x; 0,0,0"},
      {"x-y,x,z+1/6", "6+ (0,0,1/6) 0,0,z"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SymOp_Text_To_Symbol(c.op), c.symbol) << c.op;
    EXPECT_FALSE(Symm_Error.flag);
  }
  EXPECT_EQ(Symmetry_Element_Symbol(Mat3I{{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, Vec3F{}), "");
}

TEST(ElementLocationText, DoublesHalfMultipliers) {
  EXPECT_EQ(Element_Location_Text(Vec3F{}, Vec3F{0.5f, 1, 0}, Vec3I{2, 2, 0}), "y,2y,0");
  EXPECT_EQ(Element_Location_Text(Vec3F{0.25f, 0, 0}, Vec3F{0, 0, 1}, Vec3I{0, 0, 3}), "1/4,0,z");
  EXPECT_EQ(Element_Location_Text(Vec3F{0, 0.5f, 0}, Vec3F{1, -1, 0}, Vec3I{1, 1, 0}), "x,-x+1/2,0");
}

TEST(SymOpTextProduct, ReducesUnlessAsked) {
  EXPECT_EQ(SymOp_Text_Product("-x,-y,z", "x+1/2,y,z"), "-x+1/2,-y,z");
  EXPECT_EQ(SymOp_Text_Product("-x,-y,z", "x+1/2,y,z", false), "-x-1/2,-y,z");
}

TEST(SiteSymmetryCode, WritesOperatorAndShift) {
  EXPECT_EQ(Site_Symmetry_Code(1, Vec3F{}), "");
  EXPECT_EQ(Site_Symmetry_Code(1, Vec3F{1, 0, 0}), "_1.655");
  EXPECT_EQ(Site_Symmetry_Code(2, Vec3F{0, 1, 0}), "_2.565");
  EXPECT_EQ(Site_Symmetry_Code(12, Vec3F{}), "_12");
  EXPECT_EQ(Site_Symmetry_Code(0, Vec3F{1, 0, 0}), "");
  EXPECT_EQ(Site_Symmetry_Code(3, Vec3F{5, 0, -6}), "_3.*5*");
}

}  // namespace
}  // namespace orbelin::symmetry
