// The standard form of the operators of G_k and the texts of the listing:
// element texts, Seitz symbols, the letters of the phases.
#include <gtest/gtest.h>

#include "orbelin/math/tolerance.h"
#include "orbelin/symmetry/reference_rotations.h"
#include "tools/somneth/irreps_listing.h"
#include "tools/somneth/run_fixture_test.h"

namespace tools::somneth::testing {
namespace {

TEST(IrrepsListing, ElementTexts) {
  Tolerance_Scope tolerance(0.001f);
  struct Row {
    float re, im;
    const char* text;
  };
  const Row rows[] = {
      {1, 0, " 1"},         {-1, 0, "-1"},       {0, 0, " 0"},        {0, 1, " i"},
      {0, -1, "-i"},        {1, 1, " 1+i"},      {1, -1, " 1-i"},     {-1, 2, "-1+2i"},
      {-0.5f, 0.866025f, "-0.5000+0.8660i"},     {0.5f, -0.866025f, " 0.5000-0.8660i"},
      {-0.5f, 0, "-0.5000"}, {0.25f, 0, " 0.2500"},
  };
  for (const Row& r : rows) EXPECT_EQ(Element_Text(r.re, r.im), r.text) << r.re << " " << r.im;
}

TEST(IrrepsListing, SeitzSymbols) {
  struct Row {
    const char* op;
    Mat3I rot;
    const char* seitz;
  };
  const Row rows[] = {
      {"x,y,z", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, "{1|000}"},
      {"-x+1/2,-y+1/2,-z+1/2", {{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, "{-1|ppp}"},
      {"-x+1/2,y,-z", {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}, "{2_0y0|p00}"},
      {"-y,x,z+3/4", {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}, "{4+_00z|00t}"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(Seitz_Symbol(r.op, Pad(orbelin::symmetry::Rotation_Element_Label_Text(r.rot), 30)), r.seitz) << r.op;
}

TEST(IrrepsListing, PhaseLetters) {
  Phase_Table t;
  for (float p : {1.0f / 3, 2.0f / 3, 0.25f, 0.75f, 5.0f / 6, 1.0f / 3 + 0.0005f}) ASSERT_TRUE(t.Register(p));
  ASSERT_EQ(t.Symbols.size(), 5u);
  EXPECT_EQ(t.Symbols[0], " a");
  EXPECT_EQ(t.Symbols[1], " b");
  EXPECT_EQ(t.Symbols[2], " i");
  EXPECT_EQ(t.Symbols[3], "-i");
  // 5/6 differs by one half from 1/3: the opposite of its letter; the letter
  // it would have had is used up all the same.
  EXPECT_EQ(t.Symbols[4], "-a");
  EXPECT_TRUE(t.Register(0.1f));
  EXPECT_EQ(t.Symbols[5], " f");
  // Twenty letters, then no more.
  Phase_Table u;
  for (int i = 0; i < Max_Phase_Letters; ++i) ASSERT_TRUE(u.Register(0.013f + 0.01f * static_cast<float>(i)));
  EXPECT_FALSE(u.Register(0.9f));
}

// An operator with the translation (-1/2, 0, 1) becomes (1/2, 0, 0) with the
// shift (1, 0, -1); with k = (1/2, 0, 0) its phase factor is 1/2 and every
// element at it changes sign.
TEST(IrrepsListing, StandardFormMovesPhasesWithTheShift) {
  Captured_Run c;
  c.run.Model.Kvec = {0.5f, 0, 0};
  Gk_Irreps& gk = c.run.Gk;
  gk.Reset(2, {1, 2});
  gk.Gk_Op_Name = {"SYMM_K( 1)", "SYMM_K( 2)"};
  gk.Gk_Op_Rot = {Mat3I{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, Mat3I{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}};
  gk.Gk_Op_Trans = {Vec3F{0, 0, 0}, Vec3F{-0.5f, 0, 1}};
  for (int g = 0; g < 2; ++g) {
    gk.Matrix[0][static_cast<std::size_t>(g)].mod(0, 0) = 1;
    for (int a = 0; a < 2; ++a) gk.Matrix[1][static_cast<std::size_t>(g)].mod(a, a) = 1;
  }
  gk.Matrix[1][1].phase(1, 1) = 0.25f;
  {
    Tolerance_Scope tolerance(0.001f);
    List_Irreps(c.run);
  }
  EXPECT_EQ(gk.Gk_Op_Trans[1], (Vec3F{0.5f, 0, 0}));
  EXPECT_FLOAT_EQ(gk.Gk_Op_Phase[1], 0.5f);
  EXPECT_EQ(Trim_Right_String(gk.Gk_Op_Symbol[1]), "-x+1/2,y,-z");
  EXPECT_FLOAT_EQ(gk.Matrix[0][1].phase(0, 0), 0.5f);
  EXPECT_FLOAT_EQ(gk.Matrix[1][1].phase(0, 0), 0.5f);
  EXPECT_FLOAT_EQ(gk.Matrix[1][1].phase(1, 1), 0.75f);
  EXPECT_EQ(gk.Gk_Op_Det[1], 1);
  EXPECT_NEAR(gk.Char_Re[0][1], -1.0f, 1e-6);
  EXPECT_NEAR(gk.Char_Re[1][1], -1.0f, 1e-6);
  EXPECT_NEAR(gk.Char_Im[1][1], -1.0f, 1e-6);
  const std::string r = c.report.str();
  EXPECT_NE(r.find("    Phase factor for correcting input data:  0.5000\n"), std::string::npos);
  EXPECT_NE(r.find("                     -1   0 \n                      0  -i \n"), std::string::npos);
  EXPECT_NE(r.find("  Phase factor: -i = exp{2.pi.i. 0.75000} = ( 0.00000,-1.00000)     Exponent(fraction 2pi) = 3/4\n"),
            std::string::npos);
  // The symbolic table: one-dimensional elements in 12 columns, of dimension 2 in 6.
  EXPECT_NE(r.find(" IRrep( 1):     1            -1\n"), std::string::npos);
  EXPECT_NE(r.find(" IRrep( 2):  1     0      -1     0\n             0     1       0    -i\n"), std::string::npos);
}

}  // namespace
}  // namespace tools::somneth::testing
