// Scaling of the basis functions and their named constants, the expressions
// of the Fourier coefficients, and the lines of the report and of the
// control-file block.
#include <gtest/gtest.h>

#include <sstream>

#include "orbelin/text/list_input.h"
#include "tools/somneth/basis_functions.h"
#include "tools/somneth/basis_report.h"
#include "tools/somneth/fourier_expressions.h"
#include "tools/somneth/run_fixture_test.h"

namespace tools::somneth::testing {
namespace {

using Cf = std::complex<float>;

// Makes a basis directly from literal components, without projection. The complex flags are
// derived here, one per function, while the constants are taken as given, so a test of the
// expressions must supply those its functions contain.
Irrep_Basis Basis(int atoms, std::vector<std::vector<Cf>> functions, std::vector<float> constants = {}) {
  Irrep_Basis b;
  b.N_Atoms = atoms;
  for (auto& f : functions) {
    bool im = false;
    // The imaginary parts are read before the function is moved into the basis.
    for (const Cf& z : f) im = im || std::fabs(z.imag()) > 0.002f;
    b.Is_Complex.push_back(im);
    b.Functions.push_back(std::move(f));
  }
  b.Constants = std::move(constants);
  return b;
}

TEST(BasisFunctions, ScalingAndConstants) {
  // Scale_Basis sets no tolerance of its own; this is the value Site_Basis_Functions runs it at.
  Tolerance_Scope tolerance(0.002f);
  struct Row {
    std::vector<Cf> in, out;
    std::vector<float> constants;
  };
  // Each row is one function on one atom. The first is divided by 0.5, the third by 1/3. 0.866025
  // times 6 is 5.19615, not integral, so the rows holding it take the second path; having no
  // integral component above 1, they keep their values. In the last row 2 is the divisor and the
  // constants are collected after the division.
  const Row rows[] = {
      // Multiples of 1/6: divided by the smallest component above 0.02.
      {{0.5f, 1.0f, 0.0f}, {1.0f, 2.0f, 0.0f}, {}},
      {{Cf(0, 0.5f), Cf(0, 1.0f), 0.0f}, {Cf(0, 1), Cf(0, 2), 0.0f}, {}},
      {{1.0f / 3, 0.5f, 0.0f}, {1.0f, 1.5f, 0.0f}, {}},
      // Otherwise divided by the largest integral component, the rest named.
      {{0.866025f, 0.5f, 0.0f}, {0.866025f, 0.5f, 0.0f}, {0.866025f, 0.5f}},
      {{0.866025f, 0.5f, 0.5005f}, {0.866025f, 0.5f, 0.5005f}, {0.866025f, 0.5f}},
      {{0.866025f, 0.5f, 0.502f}, {0.866025f, 0.5f, 0.502f}, {0.866025f, 0.5f, 0.502f}},
      {{Cf(0.3f, 0.7f), 2.0f, 0.0f}, {Cf(0.15f, 0.35f), 1.0f, 0.0f}, {0.15f, 0.35f}},
  };
  for (const Row& r : rows) {
    Captured_Run c;
    Irrep_Basis b = Basis(1, {r.in});
    Scale_Basis(c.run, b);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(std::abs(b.Functions[0][i] - r.out[i]), 0.0f, 1e-5) << i;
    // Stops the test on a wrong count, because the loop below indexes both lists.
    ASSERT_EQ(b.Constants.size(), r.constants.size());
    for (std::size_t i = 0; i < r.constants.size(); ++i) EXPECT_NEAR(b.Constants[i], r.constants[i], 1e-6);
  }
}

TEST(FourierExpressions, TextsOfTheCoefficients) {
  Tolerance_Scope tolerance(0.002f);
  // A unit number at one sixth of a turn, which is why the expected texts end in 0.1666667, with a
  // minus sign for its conjugate.
  const Cf e6(0.5f, 0.8660254f);
  struct Row {
    Irrep_Basis basis;
    const char* text;
  };
  // Each function brings the next letter, u, v, w, and its components place that letter in the
  // vector. In the row with r0.u+v two functions share the x axis. A constant moves in front of
  // the bracket only if every non-zero component carries it, as in r0.(u,-v,0).
  const Row rows[] = {
      {Basis(1, {{0.0f, 0.0f, 0.0f}}), "Sk(1):"},
      {Basis(1, {{1.0f, 0.0f, -2.0f}, {0.0f, 1.0f, 0.0f}}), "Sk(1): (u,v,-2u)"},
      {Basis(1, {{Cf(0, 1), 0.0f, 0.0f}, {0.0f, Cf(0, 1), 0.0f}, {0.0f, 0.0f, Cf(0, 1)}}), "Sk(1): i.(u,v,w)"},
      {Basis(1, {{e6, 0.0f, 0.0f}, {0.0f, e6, 0.0f}, {0.0f, 0.0f, e6}}, {0.5f, 0.8660254f}),
       "Sk(1): (r0+i.r1).(u,v,w) = (u,v,w) . exp{ 2.pi.i. 0.1666667}"},
      {Basis(1, {{std::conj(e6), 0.0f, 0.0f}, {0.0f, std::conj(e6), 0.0f}, {0.0f, 0.0f, std::conj(e6)}},
             {0.5f, 0.8660254f}),
       "Sk(1): (r0-i.r1).(u,v,w) = (u,v,w) . exp{-2.pi.i. 0.1666667}"},
      {Basis(1, {{0.866025f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.866025f, 0.0f}}, {0.866025f}),
       "Sk(1): (r0.u+v,r0.w,0)"},
      {Basis(1, {{0.866025f, 0.0f, 0.0f}, {0.0f, -0.866025f, 0.0f}}, {0.866025f}), "Sk(1): r0.(u,-v,0)"},
  };
  for (const Row& r : rows) EXPECT_EQ(Sk_Expression(r.basis, 0), r.text);
  // The zero component does not prevent r0 from being taken out; in the next call the v without r0
  // does.
  EXPECT_EQ(Vector_Expression(" r0.u", "-r0.v", "0"), "r0.(u,-v,0)");
  EXPECT_EQ(Vector_Expression(" r0.u", " v", "0"), "( r0.u, v,0)");
  EXPECT_EQ(Constant_Name(0), "r0");
  EXPECT_EQ(Constant_Name(10), "p0");
  // Two parts over the same vector merge into one complex factor.
  EXPECT_EQ(Join_Sk_Parts("       Sk( 2): r0.(u,v,w)", "  + i  r1.(u,v,w)"), "Sk(2): (r0+i.r1).(u,v,w)");
}

TEST(BasisReport, BlockLinesKeepOneBlankBetweenValues) {
  Tolerance_Scope tolerance(0.002f);
  // Two functions on two atoms. A line of the block covers one atom with the functions side by
  // side, so the first takes 1, 0, -1 from one function and 0.5, 0, 0 from the other. A triple of
  // integral values is written without decimals.
  const Irrep_Basis b = Basis(2, {{1.0f, 0.0f, -1.0f, -10.0f, 100.0f, 0.0f},
                                  {Cf(0.5f, -0.25f), 0.0f, 0.0f, -12.3456f, 0.0f, 1.0f}});
  EXPECT_EQ(Basis_Line(b, 0, false), "BASR   1  0 -1   0.5000  0.0000  0.0000");
  EXPECT_EQ(Basis_Line(b, 0, true), "BASI   0  0  0  -0.2500  0.0000  0.0000");
  // -10 and 100 fill three columns, -12.3456 fills eight: each follows a blank.
  EXPECT_EQ(Basis_Line(b, 1, false), "BASR  -10 100  0  -12.3456  0.0000  1.0000");
  // Read back as the engine reads it: free format after the keyword.
  std::array<float, 6> v{};
  int n = 0;
  // The four characters of the keyword are cut off before the numbers are read.
  ASSERT_TRUE(orbelin::text::Read_List(Basis_Line(b, 1, false).substr(4), v, n));
  EXPECT_EQ(v, (std::array<float, 6>{-10, 100, 0, -12.3456f, 0, 1}));
}

TEST(BasisReport, IrrepSectionLayout) {
  Tolerance_Scope tolerance(0.002f);
  Captured_Run c;
  Somneth_Run& run = c.run;
  run.Model.Spg_Symbol = "C 2/c";
  run.Gk.Reset(1, {1, 1});
  run.Site.Reset(1, 5, 2);
  // The first irrep is absent and the second occurs three times with dimension 1, so three
  // functions are expected of it.
  run.Site.N_Mag = {0, 3};
  run.Sites.Sites.resize(1);
  // Five atoms, one more than a group of the report holds, make it start a second group.
  for (int j = 0; j < 5; ++j) {
    Site_Atom a;
    a.Label = "Fe_" + std::to_string(j + 1);
    a.Pos = {0.1f * static_cast<float>(j), 0.0f, 0.5f};
    a.Op_Text = "x,y,z";
    a.Op_Label = "(x,y,z)";
    run.Sites.Sites[0].Atoms.push_back(a);
  }
  std::vector<std::vector<Cf>> fs;
  // Function f has its single 1 in component f. Components 0 to 9 reach no further than x of the
  // fourth atom, so the fifth atom is zero in every function, as its report line shows.
  for (int f = 0; f < 10; ++f) {
    std::vector<Cf> v(15, 0.0f);
    v[static_cast<std::size_t>(f)] = 1.0f;
    fs.push_back(v);
  }
  Write_Irrep_Output(run, 0, 1, Basis(5, fs));
  const std::string blk = c.block.str(), rep = c.report.str();
  // Irrep 1 is absent: no atom list in the block.
  EXPECT_EQ(blk.find("for site:"), std::string::npos);
  EXPECT_NE(blk.find("C -1                           <--Space group symbol for hkl generation\n"), std::string::npos);
  // The first number is the count of atoms, the last the count of functions.
  EXPECT_NE(blk.find("     5     1     1    -1    10\n"), std::string::npos);
  // Ten indicators on the one line the engine's reader takes.
  EXPECT_NE(blk.find("  0  0  0  0  0  0  0  0  0  0\nSYMM x,y,z"), std::string::npos);
  // 3 x 1 expected, 10 found.
  EXPECT_NE(blk.find(" => Warning! more basis functions than allowed! Look for linear dependencies ...\n"),
            std::string::npos);
  // Five atoms: a group of four and one of one; real functions have no Im line.
  EXPECT_NE(rep.find(" BsV( 1, 1: 4):Re (    1    0    0) (    0    0    0) "), std::string::npos);
  EXPECT_NE(rep.find(" BsV( 1, 5: 5):Re (    0    0    0) \n"), std::string::npos);
  EXPECT_EQ(rep.find("               Im "), std::string::npos);

  Captured_Run full;
  // The copy brings along the pointers to the streams of c, so the three are set again afterwards;
  // otherwise this output would land in the first capture.
  full.run = run;
  full.run.Report = &full.report;
  full.run.Block = &full.block;
  full.run.Console = &full.console;
  // The same ten functions give no warning once the irreps are those of the full group.
  full.run.Model.Full_Group_Irreps = true;
  Write_Irrep_Output(full.run, 0, 1, Basis(5, fs));
  EXPECT_EQ(full.block.str().find("Warning"), std::string::npos);
}

}  // namespace
}  // namespace tools::somneth::testing
