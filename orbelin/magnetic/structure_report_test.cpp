/*
 * Feeds small magnetic blocks, written as text, through the block reader and the report writer,
 * and compares the printed lines with expected ones. Report_Of runs the whole path, from text to
 * records, records to a stream and stream back to lines, and keeps the results in one Report that
 * a test searches by index, whole line or prefix. The applied-field test takes another way: it
 * fills cell, group and atoms directly and checks the stored numbers as well as the output. Many
 * checks compare whole lines, so a changed column width or blank in the report fails here.
 */
#include "orbelin/magnetic/structure_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "orbelin/magnetic/fixtures_test.h"
#include "orbelin/magnetic/phase_block.h"
#include "orbelin/symmetry/construction.h"

namespace orbelin::magnetic {
namespace {

// Keeps the parsed records beside the printed lines; domains stays as constructed unless Report_Of
// was asked for them.
struct Report {
  Magnetic_K_Symmetry symmetry;
  Magnetic_Atom_List atoms;
  Magnetic_Domain_Set domains;
  std::vector<std::string> lines;
};

// Reads the block and reports it at once. The same domains choice goes to the reader and the
// writer, so a test that leaves it false sees a report without a domain part.
Report Report_Of(const std::string& block, const crystal::Cell_Type* cell = nullptr, bool domains = false) {
  Report r;
  text::File_Lines lines;
  lines.lines = testing::Lines(block);
  int first = 0, last = 0;
  Read_Magnetic_Block(lines, first, last, r.symmetry, r.atoms, nullptr, domains ? &r.domains : nullptr, cell);
  // EXPECT rather than ASSERT, because an ASSERT returns without a value and cannot stand in a
  // function that returns a Report. A failed read is recorded and the report is still produced.
  EXPECT_FALSE(Magnetic_Error.flag) << Magnetic_Error.message;
  std::ostringstream out;
  Report_Magnetic_Structure(out, r.symmetry, r.atoms, domains ? &r.domains : nullptr, cell);
  r.lines = testing::Lines(out.str());
  return r;
}

// Compares the complete line, so leading and trailing blanks count.
bool Has(const Report& r, const std::string& line) {
  return std::find(r.lines.begin(), r.lines.end(), line) != r.lines.end();
}
// Searching backwards from position 0 can match only at the start of the line, which makes this a
// starts-with test.
int Count_Prefix(const Report& r, const std::string& prefix) {
  return static_cast<int>(std::count_if(r.lines.begin(), r.lines.end(),
                                        [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

TEST(ReportMagneticStructure, FourierCoefficientsOfACentredCell) {
  const Report r = Report_Of(
      "mag_structure\nmagmod afm\nlattice C\nkvect 0 0 0.25\nsymm x,y,z\nmsym u,v,w,0.0\nsymm -x,-y,z\n"
      "msym -u,-v,w,0.25\nmatom Mn1 MMN2 0.1 0.2 0.25 0.4 0.5\nskp 1 1 1 0 0 0 1 0 0\nend_mag\n");
  // The banner starts at index 1, as one line is printed ahead of it.
  EXPECT_EQ(r.lines[1], "===================================");
  EXPECT_EQ(r.lines[2], "== Magnetic Symmetry Information ==");
  EXPECT_TRUE(Has(r, " => Magnetic  model name: afm"));
  EXPECT_TRUE(Has(r, " => Crystal lattice type: C"));
  EXPECT_TRUE(Has(r, " => Number of Magnetic operators/Crystallographic operator:  1"));
  EXPECT_TRUE(Has(r, " => The crystallographic structure is acentric  "));
  EXPECT_TRUE(Has(r, " => The magnetic structure is acentric  "));
  EXPECT_TRUE(Has(r, " => Propagation vectors # 1 = (  0.0000  0.0000  0.2500 )"));
  EXPECT_TRUE(Has(r, " => Centring vectors:  1"));
  // The centring field is padded with blanks up to a fixed width, and the 75 blanks are part of
  // the expected line.
  EXPECT_TRUE(Has(r, " => Latt( 1): (1/2,1/2,0)" + std::string(75, ' ')));
  EXPECT_TRUE(Has(r, "    MSYMM( 2, 1): -u,-v,w,0.25"));
  // The symbol that follows is not pinned down; only the operator text and the column where the
  // label begins are checked.
  const auto symm = std::find_if(r.lines.begin(), r.lines.end(), [](const std::string& l) { return l.rfind(" => SYMM(  2)", 0) == 0; });
  ASSERT_NE(symm, r.lines.end());
  EXPECT_EQ(symm->substr(0, 23), " => SYMM(  2): -x,-y,z ");
  EXPECT_EQ(symm->substr(49, 8), "Symbol: ");
  EXPECT_TRUE(Has(r, "   Atom Mn1       MMN2   0.10000   0.20000   0.25000   0.40000   0.50000"));
  EXPECT_TRUE(Has(r, "     Sk( 1) = 1/2 {(    1.00000    0.00000    0.00000) + i (    0.00000    1.00000    0.00000)}"
                     "  exp { -2pi i   0.00000}  -> MagMatrix #   1"));
  // Two operators, two positions; the second moment turned by the
  // twofold and multiplied by exp(2 pi i / 4).
  EXPECT_EQ(Count_Prefix(r, " =>  Atom Mn1("), 2);
  // The operator -x,-y,z takes (0.1, 0.2, 0.25) to (-0.1, -0.2, 0.25); the negative coordinates
  // are printed as they are, not brought back into the cell. The coefficient (1,0,0) + i (0,1,0)
  // becomes (-1,0,0) + i (0,-1,0) under -u,-v,w, and the phase 0.25 multiplies it by i, giving
  // (0,1,0) + i (-1,0,0).
  EXPECT_TRUE(Has(r, " =>  Atom Mn1( 2) :-0.10000-0.20000 0.25000"));
  EXPECT_TRUE(Has(r, "     Sk( 1) = 1/2 {(  -0.00000   1.00000   0.00000) + i (  -1.00000  -0.00000   0.00000)}"));
}

// Three operators act on one atom: the second differs from the identity by the C centring
// (1/2,1/2,0) and the third by a whole cell along x, so a single position is left to list.
TEST(ReportMagneticStructure, ImagesThatDifferByACentringAreListedOnce) {
  const Report r = Report_Of(
      "mag_structure\nlattice C\nkvect 0.5 0.5 0\nsymm x,y,z\nmsym u,v,w,0.0\nsymm x+1/2,y+1/2,z\nmsym u,v,w,0.0\n"
      "symm x+1,y,z\nmsym u,v,w,0.0\nmatom Mn1 MMN2 0.1 0.2 0.3 0.4 0.5\nskp 1 1 1 0 0 0 0 0 0\nend_mag\n");
  EXPECT_EQ(Count_Prefix(r, " =>  Atom Mn1("), 1);
  // 2k = (1,1,0) is a vector of the reciprocal lattice of C: the short form.
  EXPECT_TRUE(Has(r, "     Sk( 1) =  (    1.00000    0.00000    0.00000)  -> MagMatrix #   1"));
}

TEST(ReportMagneticStructure, BasisFunctionsAndDomains) {
  const Report r = Report_Of(
      "mag_structure\nlattice P\nmagdom u,v,w,0.0: 0.7\nmagdom -u,-v,-w,0.0: 0.3\nkvect 0 0 0\nirreps 1 -2\n"
      "icomp 0 1\nsymm x,y,z\nbasr 1 0 0 0 1 0\nbasi 0 0 1 0 0 0\nmatom Ho1 JHO3 0 0 0 0.5 1\n"
      "bfcoef 1 1 2.0 3.0 0.0\nend_mag\n",
      nullptr, true);
  EXPECT_TRUE(Has(r, " => Number of Irreducible Representations:  1"));
  EXPECT_TRUE(Has(r, " => Number of basis functions of Irreducible Representation #  1 : -2  Indicators for "
                     "real(0)/imaginary(1):  0 1"));
  EXPECT_TRUE(Has(r, "    BASR( 1, 1):    1.0000   0.0000   0.0000     0.0000   1.0000   0.0000"));
  EXPECT_TRUE(Has(r, "    BASI( 1, 1):    0.0000   0.0000   1.0000     0.0000   0.0000   0.0000"));
  // The coefficients 2 and 3 are printed as given; the icomp flags 0 and 1 make the first real and
  // the second imaginary only when Sk is summed.
  EXPECT_TRUE(Has(r, "  Coef_BasF( 1) = 1/2 {(    2.00000    3.00000)}  exp { -2pi i   0.00000}  -> Irrep #   1"));
  // 2 (1,0,i) + 3 i (0,1,0)
  EXPECT_TRUE(Has(r, "     Sk( 1) = 1/2 {(    2.00000    0.00000    0.00000) + i (    0.00000    3.00000    2.00000)}"));
  EXPECT_TRUE(Has(r, " => Magnetic S-Domains are present"));
  EXPECT_TRUE(Has(r, "      Matrix of Magnetic Domain #: 2 -> Population:       0.3000"));
  // First row of the matrix of the second domain, -u,-v,-w.
  EXPECT_TRUE(Has(r, "                      -1   0   0"));
}

// A block with a propagation vector but no matom line still reads without error, and the structure
// headings must then be absent.
TEST(ReportMagneticStructure, EmptyAtomListHasNoStructurePart) {
  const Report r = Report_Of("mag_structure\nkvect 0 0 0\nend_mag\n");
  EXPECT_EQ(Count_Prefix(r, " => The crystallographic"), 0);
  EXPECT_EQ(Count_Prefix(r, "== Magnetic Structure"), 0);
}

TEST(ReportAppliedField, EachAtomStartsFromFreeComponents) {
  crystal::Cell_Type cell;
  crystal::Build_Crystal_Cell({4, 4, 6}, {90, 90, 90}, cell);
  symmetry::Spg_Record group;
  symmetry::Set_SpaceGroup("P 4/m m m", group);
  Magnetic_Atom_List atoms;
  crystal::Allocate_Magnetic_Atom_List(2, atoms);
  // The first atom on 4/mmm, the second on a general position.
  atoms.Atoms[0].X = {0, 0, 0};
  atoms.Atoms[1].X = {0.11f, 0.23f, 0.37f};
  // Both atoms get the same tensor with six different values, so a difference between them
  // afterwards comes from their site symmetry alone.
  for (auto& a : atoms.Atoms) a.Chi = {0.1f, 0.2f, 0.3f, 0.04f, 0.05f, 0.06f};
  std::ostringstream out;
  Report_Applied_Field(cell, group, 2.0f, {0, 0, 3}, atoms, &out);
  // The fourfold site forbids the fourth component and ties the first two, which started as 0.1
  // and 0.2. The general position keeps its 0.06, so constraints of the first atom do not carry
  // over to the second.
  EXPECT_EQ(atoms.Atoms[0].Chi[3], 0.0f);
  EXPECT_EQ(atoms.Atoms[0].Chi[0], atoms.Atoms[0].Chi[1]);
  EXPECT_EQ(atoms.Atoms[1].Chi[5], 0.06f);
  // H = 2 along c (a unit direction of length 3 x 6 Angstrom is scaled away).
  EXPECT_NEAR(atoms.Atoms[0].Coef_Real[0][2], 0.3f * 2.0f / 18.0f * 3.0f, 1e-6f);
  // The fifth component couples the field along c to the moment along a: 0.05 x 1/3, where 1/3 is
  // the field component 2 x 3/18.
  EXPECT_NEAR(atoms.Atoms[1].Coef_Real[0][0], 0.05f * 1.0f / 3.0f, 1e-6f);
  const std::vector<std::string> lines = testing::Lines(out.str());
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], " => Applied Magnetic Field:   0.0000  0.0000  0.3333");
  EXPECT_EQ(lines[5].substr(0, 29), "            Chi constraints: ");
  // Six different codes mean six free components, as the general position of the second atom
  // requires.
  EXPECT_EQ(lines[5].substr(29, 24), "   1   2   3   4   5   6");
}

}  // namespace
}  // namespace orbelin::magnetic
