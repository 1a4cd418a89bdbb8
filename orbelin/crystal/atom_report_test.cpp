/*
 * Runs the listing into a string and compares its lines with expected text, whole or by column
 * range. Small builders make the atoms and lists, and report returns the output split into lines.
 * The tests assert the number of lines before they index them, so an extra or lost line stops the
 * test at the count. Column checks use substr, whose offsets are one less than the report's
 * columns.
 */
#include "orbelin/crystal/atom_report.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "orbelin/crystal/fixtures_test.h"

namespace orbelin::crystal {
namespace {

using fixtures::lines_of;

std::vector<std::string> report(const Atom_List& list, int level, const Cell_Type* cell = nullptr) {
  std::ostringstream out;
  Report_Atom_List(list, level, out, cell);
  return lines_of(out.str());
}

// The kinds and Info keep their defaults, so such an atom is isotropic and ends its line with
// "None".
Atom_Record atom(const char* label, const char* chem, Vec3F x) {
  Atom_Record a;
  a.Label = label;
  a.Chem_Symbol = chem;
  a.X = x;
  a.Biso = 0.5f;
  a.Occ = 1.0f;
  a.Mult = 4;
  return a;
}

Atom_Record aniso(const char* label, const char* kind, Tensor6 t) {
  Atom_Record a = atom(label, "Fe", {0, 0, 0});
  a.Thermal_Kind = "aniso";
  a.Tensor_Kind = kind;
  a.Aniso = t;
  return a;
}

Atom_List list_of(std::vector<Atom_Record> atoms) {
  Atom_List l;
  // Count is taken before the move, after which the argument's size can no longer be relied on.
  l.Count = static_cast<int>(atoms.size());
  l.Atoms = std::move(atoms);
  return l;
}

TEST(ReportAtomList, EmptyList) {
  // The leading newline gives the first empty line and the doubled one at the end the last.
  EXPECT_EQ(report(Atom_List{}, 0), (std::vector<std::string>{"", "  => No atoms provided!", ""}));
}

TEST(ReportAtomList, ShortAndLongTables) {
  Atom_List l = list_of({atom("Fe1", "Fe", {0.125f, 0.25f, -0.5f}),
                         atom("ABCDEFGHIJKLMNOP", "Fe", {1, 2, 3})});
  l.Atoms[1].Active = false;
  // The blanks at the end must not reach the output; the line is expected to stop at "site".
  l.Atoms[1].Info = "site  ";
  l.Atoms[1].Moment = 1.5f;
  const auto s = report(l, 0);
  // Four title lines, two heading lines and two atoms.
  ASSERT_EQ(s.size(), 8u);
  EXPECT_EQ(s[1], "        Atoms information:");
  EXPECT_EQ(s[4], "    Atom      Chem        x/a       y/b       z/c       Biso     Occ       Mult");
  EXPECT_EQ(s[5], "    " + std::string(75, '='));
  EXPECT_EQ(s[6], "    Fe1        Fe       0.1250    0.2500   -0.5000    0.5000    1.0000        4  None");
  // Characters 12-13 of a long label give way to the chemical symbol and
  // characters 17-20 to the first number.
  EXPECT_EQ(s[7], "    ABCDEFGHIJKFeNOP    1.0000    2.0000    3.0000    0.5000    1.0000        4  site");
  const auto lg = report(l, 1);
  ASSERT_EQ(lg.size(), 8u);
  EXPECT_EQ(lg[5], "    " + std::string(102, '='));
  // Offset 90 is column 91: five blanks, the mark in column 96, then the multiplicity, 9 wide.
  EXPECT_EQ(lg[7].substr(90, 15), "     -        4");
  // Columns 61-80 hold the occupancy and then the moment.
  EXPECT_EQ(lg[7].substr(60, 20), "    1.0000    1.5000");
  EXPECT_EQ(lg[6].substr(95, 1), " ");
  // Another level writes only the title.
  EXPECT_EQ(report(l, 2).size(), 4u);
}

TEST(ReportAtomList, TensorLinesWithoutCell) {
  const Tensor6 t{0.01f, 0.02f, 0.03f, 0.001f, 0.002f, 0.003f};
  Atom_List l = list_of({aniso("A1", "beta", t), aniso("A2", "u_ij", t), aniso("A3", "b_ij", t),
                         aniso("A4", "U_IJ", t)});
  // push_back does not touch Count, so it is raised by hand below.
  l.Atoms.push_back(aniso("A5", "u_ij", t));
  l.Atoms[4].Thermal_Kind = "ANISO";  // not anisotropic for the report
  l.Count = 5;
  const auto s = report(l, 2);
  ASSERT_EQ(s.size(), 4u + 2 + 2 + 1 + 2 + 2 + 1);
  EXPECT_EQ(s[6], "    Atom       Type      T_11        T_22        T_33        T_12        T_13        T_23");
  EXPECT_EQ(s[8], "    A1         beta    0.010000    0.020000    0.030000    0.001000    0.002000    0.003000");
  // From U to B: 0.01 * 78.95683 = 0.789568.
  EXPECT_EQ(s[10], "               B_ij    0.789568    1.579137    2.368705    0.078957    0.157914    0.236870");
  EXPECT_EQ(s[12].substr(15, 4), "U_ij");
  EXPECT_EQ(s[13].substr(4, 2), "A4");
}

TEST(ReportAtomList, EigenAnalysisWithCell) {
  Cell_Type cell;
  Build_Crystal_Cell({4, 5, 6}, {90, 90, 90}, cell);
  // U = diag(0.01, 0.04, -0.02): one negative eigenvalue; Uequiv averages all three.
  Atom_List l = list_of({aniso("U1", "u_ij", {0.01f, 0.04f, -0.02f, 0, 0, 0}),
                         aniso("X1", "none", {1, 1, 1, 0, 0, 0})});
  const auto s = report(l, 2, &cell);
  ASSERT_EQ(s.size(), 4u + 2 + 2 + 3 + 1 + 3 + 2 + 1);
  EXPECT_EQ(s[9].substr(15, 4), "B_ij");
  EXPECT_EQ(s[10].substr(15, 4), "Beta");
  EXPECT_EQ(s[11], "               U-Eigen Value(A**2) ----       Eigen vector(Orth. syst.)     R.M.S (Angstroms)");
  int negative = 0;
  // The three lines are searched for the negative value, so the test does not depend on the order
  // in which the eigenvalues come.
  for (int i = 12; i < 15; ++i) {
    if (s[i].find("-> Matrix U non-positive definite!") != std::string::npos) {
      ++negative;
      EXPECT_EQ(s[i].substr(15, 10), "  -0.02000");
      EXPECT_EQ(s[i].substr(25, 14), "          --- ");
    } else {
      EXPECT_EQ(s[i].substr(25, 14), "          ---(");
      EXPECT_EQ(s[i].substr(72, 1), ")");
      // The r.m.s. field starts at column 74 and is 14 wide, so the line ends at column 87.
      EXPECT_EQ(s[i].size(), 87u);
    }
  }
  EXPECT_EQ(negative, 1);
  // (0.01 + 0.04 - 0.02) / 3 = 0.01, and 0.01 * 78.95683 = 0.7896 for the line after it.
  EXPECT_EQ(s[15], "               Isotropic temperature factor Uequiv(A**2):   0.0100");
  EXPECT_EQ(s[16], "               Isotropic temperature factor Bequiv(A**2):   0.7896");
  // The atom of an unknown tensor kind gets its tensor line only: no
  // analysis of the previous atom's tensor.
  ASSERT_EQ(s.size(), 18u);
  EXPECT_EQ(s[17].substr(4, 2), "X1");
}

}  // namespace
}  // namespace orbelin::crystal
