// The grammar of the input file, the irreps read from it and the sites.
#include <gtest/gtest.h>

#include "tools/somneth/decomposition.h"
#include "tools/somneth/driver.h"
#include "tools/somneth/run_fixture_test.h"
#include "tools/somneth/site_representation.h"
#include "tools/somneth/text_search.h"

namespace tools::somneth::testing {
namespace {

// Makes an unexpected stop a test failure that shows the console text. The calling test then
// carries on with whatever the run holds. Tests that expect a stop call Analysis_Driver directly.
void Drive(Captured_Run& c, const std::vector<std::string>& lines) {
  try {
    Analysis_Driver(c.run, lines);
  } catch (const Program_Stop&) {
    ADD_FAILURE() << c.console.str();
  }
}

TEST(InputGrammar, KeywordsAndFields) {
  struct Row {
    const char* name;
    std::vector<std::string> lines;
    std::function<void(const Captured_Run&)> check;
  };
  const Row rows[] = {
      {"keywords in any case, label of one letter",
       {"  spgr P n m a", "Kvec 0.5 0 0.5 X"},
       [](const Captured_Run& c) {
         // The driver strips the blanks before "spgr" and compares in capitals. The label is the
         // last two characters of the line, hence the blank in " X".
         EXPECT_TRUE(c.run.Model.Kvec_Given);
         EXPECT_EQ(c.run.Model.BZ_Label, " X");
         EXPECT_EQ(c.run.Model.Spg_Symbol, "P n m a");
       }},
      {"option words of BASIR are case-sensitive",
       {"SPGR P -1", "BASIR axi cel", "KVEC 0 0 0 GM"},
       [](const Captured_Run& c) {
         // BASIR itself is recognised, but "axi" and "cel" are not, so both options keep their
         // defaults.
         EXPECT_TRUE(c.run.Model.Basir_Given);
         EXPECT_EQ(c.run.Model.Polar_Vectors, 1);
         EXPECT_FALSE(c.run.Model.Reduce_To_Cell);
       }},
      {"AXI and CEL anywhere in the BASIR line",
       {"SPGR P -1", "BASIR magnetic AXIAL in CELL"},
       [](const Captured_Run& c) {
         EXPECT_EQ(c.run.Model.Polar_Vectors, 0);
         EXPECT_TRUE(c.run.Model.Reduce_To_Cell);
       }},
      {"generators from column 6",
       {"GEN  -x,-y,z; -x,y,-z", "KVEC 0 0 0 GM"},
       [](const Captured_Run& c) {
         // Two blanks after GEN put the first generator in column 6. The two twofold axes and
         // their product x,-y,-z make four operators with the identity.
         EXPECT_EQ(c.run.Model.Generators_Text, "-x,-y,z; -x,y,-z");
         EXPECT_EQ(c.run.Gk.N_Gk_Ops, 4);
       }},
      {"GEN with one blank loses the first character", {"GEN -x,-y,z"},
       [](const Captured_Run& c) { EXPECT_EQ(c.run.Model.Generators_Text, "x,-y,z"); }},
      {"symbol cut after column 25", {"SPGR P 1 21/c 1 and more words"},
       [](const Captured_Run& c) { EXPECT_EQ(c.run.Model.Spg_Symbol, "P 1 21/c 1 and more"); }},
      {"a standard symbol gives its generators", {"SPGR P n m a"},
       [](const Captured_Run& c) {
         EXPECT_TRUE(c.run.Model.Generators_Given);
         EXPECT_NE(c.report.str().find(" => The given space group P n m a is standard, IT generators will be used \n"),
                   std::string::npos);
       }},
      {"a Hall symbol is not in the table", {"SPGR -P 2ac 2n", "KVEC 0 0 0 GM"},
       [](const Captured_Run& c) {
         // No generators come from the table, yet G_k is still built from the symbol: at k = 0 it
         // holds all eight operators of the mmm class.
         EXPECT_FALSE(c.run.Model.Generators_Given);
         EXPECT_EQ(c.run.Gk.N_Gk_Ops, 8);
       }},
      {"title", {"TITLE   A  title  ", "SPGR P 1"},
       [](const Captured_Run& c) { EXPECT_NE(c.report.str().find(" => Title:A  title\n"), std::string::npos); }},
      {"comments and blank lines only", {"! SPGR P 1", "# KVEC 0 0 0", "", "   "},
       [](const Captured_Run& c) { EXPECT_FALSE(c.run.Model.Kvec_Given); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // A new run per row, since flags such as Kvec_Given would otherwise carry over into the next
    // one.
    Captured_Run c;
    Drive(c, r.lines);
    r.check(c);
  }
}

// -0.4995 is 0.0005 from -1/2 and snaps with its sign; 0.332 is 0.0013 from 1/3 and must not. The
// comparison can be exact because a snapped value is the table's own float, written here with the
// same expression.
TEST(InputGrammar, ComponentsOfKSnapToSimpleFractions) {
  struct Row {
    float in, out;
  };
  for (const Row& r : {Row{0.3333f, 1.0f / 3}, Row{0.33333f, 1.0f / 3}, Row{0.332f, 0.332f}, Row{-0.4995f, -0.5f},
                       Row{0.876f, 7.0f / 8}, Row{0.3f, 0.3f}, Row{0.0f, 0.0f}, Row{0.1667f, 1.0f / 6}})
    EXPECT_EQ(Snap_K_Component(r.in), r.out) << r.in;
}

// Four operators and two irreps of dimension 1. The second is announced as -1 and is the one with
// Pha lines. Its phases count in turns: 0.5 is half a turn, a character of -1.
const std::vector<std::string> p2m_block = {
    "SPGR P 1 2/m 1",     "LITTLE_GROUP 4 2 1 -1", "Op(1):   x,y,z",   "Mat(1):  1", "Mat(2):  1", "Pha(2):  0",
    "Op(2):   -x,y,-z",   "Mat(1):  1",            "Mat(2):  1",       "Pha(2):  0.5",
    "Op(3):   -x,-y,-z",  "Mat(1):  1",            "Mat(2):  1",       "Pha(2):  0",
    "Op(4):   x,-y,z",    "Mat(1):  1",            "Mat(2):  1",       "Pha(2):  0.5",
    "KVEC 0 0 0 GM"};

TEST(ReadIrreps, BlockIsReadAndEchoedLineForLine) {
  Captured_Run c;
  Drive(c, p2m_block);
  const Gk_Irreps& gk = c.run.Gk;
  ASSERT_EQ(gk.N_Gk_Ops, 4);
  EXPECT_EQ(gk.Irrep_Dims, (std::vector<int>{1, 1}));
  EXPECT_EQ(gk.Gk_Op_Rot[2], (Mat3I{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}));
  // Operator 1 (from 0) is -x,y,-z, whose phase of 0.5 gives cos(pi) = -1; the inversion after it
  // has phase 0 and gives +1.
  EXPECT_NEAR(gk.Char_Re[1][1], -1.0f, 1e-6);
  EXPECT_NEAR(gk.Char_Re[1][2], 1.0f, 1e-6);
  // Every line of the block once, the phase lines of zeros too.
  std::string echo;
  // Leaves out the SPGR and KVEC lines, which are the first and the last and no part of the block.
  // One search for the joined text checks order and completeness together.
  for (std::size_t i = 1; i + 1 < p2m_block.size(); ++i) echo += p2m_block[i] + "\n";
  EXPECT_NE(c.report.str().find(echo + "\n ------"), std::string::npos);
}

TEST(ReadIrreps, ThreeDimensionalMatrixFirstIndexFastest) {
  Captured_Run c;
  Drive(c, {"SPGR P 1", "LITTLE_GROUP 1 1 3", "Op(1):   x,y,z", "Mat(1):  1 2 3 4 5 6 7 8 9"});
  const Irrep_Matrix& m = c.run.Gk.Matrix[0][0];
  // The nine values fill the matrix column by column: element (i, j) holds 1 + i + 3 * j, so (1,
  // 0) is 2, (0, 1) is 4 and (2, 2) is 9. A reader that filled it by rows would swap the first
  // two.
  EXPECT_EQ(m.mod(1, 0), 2.0f);
  EXPECT_EQ(m.mod(0, 1), 4.0f);
  EXPECT_EQ(m.mod(2, 2), 9.0f);
  // A block in lower case is read, but the echo finds no block line.
  Captured_Run low;
  Drive(low, {"SPGR P 1", "little_group 1 1 1", "Op(1):   x,y,z", "Mat(1):  1", "KVEC 0 0 0 GM"});
  EXPECT_TRUE(low.run.Model.Irreps_Read);
  EXPECT_EQ(low.report.str().find("little_group 1 1 1"), std::string::npos);
}

TEST(Sites, OrbitsLabelsAndCell) {
  Captured_Run c;
  Drive(c, {"SPGR P n m a", "KVEC 0 0 0 GM", "ATOM Mn Mn 0.1 0.25 0.3", "ATOM Fe Fe 0.1 0.2 0.3"});
  ASSERT_EQ(c.run.Sites.Sites.size(), 2u);
  // A special position: fewer atoms than G_k has operators, the unreduced images.
  const auto& sp = c.run.Sites.Sites[0].Atoms;
  // At y = 1/4 the Mn atom lies on a mirror plane, so pairs of the eight operators give the same
  // atom and four remain. The Fe atom at y = 0.2 is in a general position and keeps all eight.
  ASSERT_EQ(sp.size(), 4u);
  EXPECT_EQ(sp[1].Label, "Mn_2");
  // The image by -x+1/2,-y,z+1/2 is (-0.1 + 0.5, -0.25, 0.3 + 0.5); without CEL the negative y is
  // left as it is.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(sp[1].Pos[i], (Vec3F{0.4f, -0.25f, 0.8f})[i], 1e-6);
  EXPECT_EQ(Trim_Right_String(sp[1].Op_Label), "(-x+1/2,-y,z+1/2)");
  EXPECT_EQ(sp[1].Op_Text, "-x+1/2,-y,z+1/2");
  EXPECT_EQ(c.run.Sites.Sites[1].Atoms.size(), 8u);

  // In the cell, with the shift in the label.
  Captured_Run cel;
  Drive(cel, {"SPGR P n m a", "KVEC 0 0 0 GM", "BASIR CEL", "ATOM Mn Mn 0.1 0.25 0.3"});
  const auto& a = cel.run.Sites.Sites[0].Atoms;
  // With CEL, y = -0.25 moves up by 1 to 0.75. The same shift has to show in the label as (0,1,0)
  // and in the operator text as -y+1.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[1].Pos[i], (Vec3F{0.4f, 0.75f, 0.8f})[i], 1e-6);
  EXPECT_EQ(Trim_Right_String(a[1].Op_Label), "(-x+1/2,-y,z+1/2) + (0,1,0)");
  EXPECT_EQ(a[1].Op_Text, "-x+1/2,-y+1,z+1/2");

  // A centred cell: images that differ by a centring vector are one atom;
  // in the cell an image moves by the first centring vector that keeps it
  // non-negative: (0.7,0.7,0.1) by (1/2,1/2,0).
  Captured_Run fc;
  Drive(fc, {"SPGR F m m m", "KVEC 0 0 0 GM", "BASIR CEL", "ATOM Cu Cu 0.3 0.3 0.1"});
  const auto& fa = fc.run.Sites.Sites[0].Atoms;
  // The general orbit has 32 positions in the F cell; divided by its four lattice points that
  // leaves 8.
  EXPECT_EQ(fa.size(), 8u);
  bool seen = false;
  for (const Site_Atom& at : fa)
    if (Trim_Right_String(at.Op_Label).rfind("(-x,-y,z)", 0) == 0) {
      seen = true;
      EXPECT_EQ(Trim_Right_String(at.Op_Label), "(-x,-y,z) + (1/2,1/2,0)");
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(at.Pos[i], (Vec3F{0.2f, 0.2f, 0.1f})[i], 1e-6);
    }
  // Without this the loop would pass silently if no atom carried the label.
  EXPECT_TRUE(seen);
}

TEST(Sites, SplitOrbitsAndLongLabels) {
  Captured_Run c;
  Drive(c, {"SPGR P n m a", "KVEC 0.3 0 0 SM", "ATOM Fe Fe 0.1 0.25 0.3", "ATOM Mnabc Mn 0.1 0.25 0.3",
            "ATOM Co Co 0.1 0.2 0.3"});
  const auto& s = c.run.Sites.Sites;
  // k = (0.3, 0, 0) is kept by the four operators that leave x unchanged in sign, half of the
  // eight. Each of the three orbits falls into two, which gives six sites and three messages; s[0]
  // and s[1] belong to Fe, the next pair to Mnabc and the last to Co.
  ASSERT_EQ(s.size(), 6u);
  EXPECT_EQ(s[0].Atoms[0].Label, "Fe1_1");
  EXPECT_EQ(s[1].Atoms[0].Label, "Fe2_1");
  // Five characters leave no room for the "1"; the later orbits replace the last one.
  EXPECT_EQ(s[2].Atoms[0].Label, "Mnabc_1");
  EXPECT_EQ(s[3].Atoms[0].Label, "Mnab2_1");
  EXPECT_EQ(s[5].Atoms[0].Label, "Co2_1");
  EXPECT_EQ(c.run.Split_Messages.size(), 3u);
  EXPECT_NE(c.report.str().find("   -> The atom site: Fe    is split in  2 orbits"), std::string::npos);
  EXPECT_NE(c.report.str().find("   -> The total number of sites has been increased consequently\n"), std::string::npos);

  // Ten atoms and more: two digits.
  Captured_Run big;
  Drive(big, {"SPGR P m -3 m", "KVEC 0 0 0 GM", "ATOM Ni Ni 0.1 0.2 0.3"});
  // Index 9 is the tenth atom. The cubic group has 48 operators and the position is general, so
  // none of the images coincide.
  EXPECT_EQ(big.run.Sites.Sites[0].Atoms[9].Label, "Ni_10");
  EXPECT_EQ(big.run.Sites.Sites[0].Atoms.size(), 48u);
}

TEST(Sites, GivenSublatticesAreChecked) {
  // In any order, with lattice shifts.
  Captured_Run c;
  Drive(c, {"SPGR P 1 2/m 1", "KVEC 0 0 0 GM", "SUBL Fe 4", "POS 0.1 0.2 0.3", "POS 0.9 0.2 0.7", "POS 0.1 0.8 0.3",
            "POS -0.1 -0.2 -0.3"});
  const auto& a = c.run.Sites.Sites[0].Atoms;
  ASSERT_EQ(a.size(), 4u);
  // The second position is the image (-0.1, 0.2, -0.3) moved by (1, 0, 1). The operator is found
  // whatever its place in the list, and the shift is written into both texts.
  EXPECT_EQ(Trim_Right_String(a[1].Op_Label), "(-x,y,-z) + (1,0,1)");
  EXPECT_EQ(a[1].Op_Text, "-x+1,y,-z+1");
  // An atom that is no image of the first one.
  Captured_Run bad;
  // The images of (0.1, 0.2, 0.3) differ from it by signs and lattice shifts alone, so (0.3, 0.2,
  // 0.1) cannot be one of them.
  EXPECT_THROW(Analysis_Driver(bad.run, {"SPGR P 1 2/m 1", "KVEC 0 0 0 GM", "SUBL Fe 2", "POS 0.1 0.2 0.3",
                                         "POS 0.3 0.2 0.1"}),
               Program_Stop);
  EXPECT_NE(bad.report.str().find(
                " => The atom at (  0.3000  0.2000  0.1000) does not belong to the same sublattice as that of (  "
                "0.1000  0.2000  0.3000)"),
            std::string::npos);
}

TEST(SiteRepresentation, CharactersOfTheSite) {
  // One atom fixed by every operator: image 1, phase 0, permutation character 1;
  // the inversion acts as +1 on axial and -1 on polar vectors.
  for (const char* basir : {"BASIR AXI", "BASIR POLAR"}) {
    Captured_Run c;
    Drive(c, {"SPGR P -1", "KVEC 0 0 0 GM", basir, "ATOM Fe Fe 0 0 0"});
    // Must come before Decompose_Representations, which reads the characters that this call leaves
    // in run.Site.
    Site_Calculations(c.run, 0);
    const Site_Analysis& sa = c.run.Site;
    ASSERT_EQ(sa.N_Atoms, 1);
    for (int g = 0; g < 2; ++g) {
      EXPECT_EQ(sa.Image_Atom[sa.at(g, 0)], 0);
      EXPECT_EQ(sa.Chi_Perm_Re[static_cast<std::size_t>(g)], 1.0f);
    }
    const bool axial = std::string(basir) == "BASIR AXI";
    // The inversion has trace -3. On axial vectors the determinant -1 enters as a further factor
    // and makes it +3.
    EXPECT_EQ(sa.Chi_Vector[1], axial ? 3.0f : -3.0f);
    // The sum over the two operators gives (3 + 3) / 2 = 3 for axial vectors with the even irrep,
    // and (3 + (-1)(-3)) / 2 = 3 for polar vectors with the odd one. The text searched for stops
    // before the number of the irrep, so the order of the irreps does not matter.
    Decompose_Representations(c.run);
    // The irrep with character +1 at the inversion holds all three components.
    EXPECT_NE(c.report.str().find(axial ? " -> GAMMA(Magnetic):   3 Irep_k( " : " -> GAMMA(Mechanic):   3 Irep_k( "),
              std::string::npos);
  }
  // k equivalent to -k: signs instead of phases, real characters.
  Captured_Run x;
  Drive(x, {"SPGR P n m a", "KVEC 0.5 0 0 X", "BASIR AXI", "ATOM Mn Mn 0.1 0.25 0.3"});
  Site_Calculations(x.run, 0);
  EXPECT_NE(x.report.str().find("       Phase:          +               "), std::string::npos);
  // Twice k is a reciprocal lattice vector, so the phases are +1 or -1 and the imaginary parts
  // have to be exactly zero, not just small.
  for (float im : x.run.Site.Chi_Perm_Im) EXPECT_EQ(im, 0.0f);
  EXPECT_NE(x.report.str().find("  Chr(P): "), std::string::npos);
}

TEST(SiteRepresentation, LabelsOfAtomsInTheCell) {
  Captured_Run c;
  Drive(c, {"SPGR I m m m", "KVEC 0 0 0 GM"});
  // There is no ATOM line: the driver only supplies G_k, and the two atoms are put in by hand to
  // test the labelling alone.
  c.run.Sites.Sites.resize(1);
  Site_Atom a1, a2;
  a1.Pos = {0.1f, 0.2f, 0.3f};
  a2.Pos = {0.6f, 0.7f, 0.8f};
  c.run.Sites.Sites[0].Atoms = {a1, a2};
  Label_Site_Atoms(c.run, 0);
  EXPECT_EQ(Trim_Right_String(c.run.Sites.Sites[0].Atoms[1].Op_Label), "(x,y,z) + (1/2,1/2,1/2)");
  EXPECT_EQ(c.run.Sites.Sites[0].Atoms[1].Op_Text, "x+1/2,y+1/2,z+1/2");
}

TEST(Decomposition, SumTexts) {
  EXPECT_EQ(Sum_Text({1, 0, 2}), "   1 Irep_k( 1) + 2 Irep_k( 3)");
  EXPECT_EQ(Sum_Text({0, 12}), "  12 Irep_k( 2)");
  // A count of two digits fills its field, so no blank is left after the plus sign: "+12" against
  // "+ 2".
  EXPECT_EQ(Sum_Text({1, 12}), "   1 Irep_k( 1) +12 Irep_k( 2)");
  EXPECT_EQ(Sum_Text({0, 0}), "");
}

TEST(TextSearch, Positions) {
  // Positions count from 1 and matches may overlap: "aa" is found at three places in "aaaa". A
  // word longer than the text gives an empty list.
  EXPECT_EQ(Word_Positions("aaaa", "aa"), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Word_Positions("ab", "abc"), std::vector<int>{});
  EXPECT_EQ(Sign_Positions("x-y+1/2   "), (std::vector<int>{2, 4}));
  // The last argument limits the search to the leading characters: of the commas at 2 and 4 just
  // the first lies within 3, and with a limit of 0 none is found.
  EXPECT_EQ(Char_Positions("a,b,c", ',', 3), (std::vector<int>{2}));
  EXPECT_EQ(Char_Positions("a,b,c", ',', 0), std::vector<int>{});
}

}  // namespace
}  // namespace tools::somneth::testing
