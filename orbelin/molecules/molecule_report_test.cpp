#include "orbelin/molecules/molecule_report.h"

#include <gtest/gtest.h>

#include <sstream>

#include "orbelin/molecules/fixtures_test.h"
#include "orbelin/molecules/molecule_readers.h"

namespace orbelin::molecules {
namespace {

std::string report(const Molecule_Type& m) {
  std::ostringstream out;
  Write_Molecule_Info(m, out);
  return out.str();
}

// A placed molecule with every tensor, atoms with and without codes, and a
// zero scatterer left out of the centre.
Molecule_Type placed_molecule() {
  std::istringstream in(
      "MOLEX 4 benzoquinone_part F\n"
      "0.25 0.5 0.125 30 60 -45 E TLS\n"
      "1 0 0 11 0 0\n"
      "0.012 0.013 0.014 0.001 0.002 0.003\n"
      "21 22 23 0 0 0\n"
      "0.0011 0.0012 0.0013 0.0001 0.0002 0.0003\n"
      "31 32 33 0 0 0\n"
      "0.0001 0.0002 0.0003 0.0004 0.0005 0.0006 0.0007 0.0008 -0.0015\n"
      "41 42 43 44 45 46 47 48 49\n"
      "C1   C  0.1 0.2 0.3 0 0 0 1.2 1.0\n"
      "O1   O  0.15 0.25 0.35 1 0 0 1.5 1.0 vary\n"
      "0 0 0 0 0.00002\n"
      "C2   C  -0.1 0.05 0.3 1 2 0 1.3 0.5 vary\n"
      "0 0 0 -0.5 0\n"
      "X1   ZE 5 5 5 1 2 3\n");
  Molecule_Type m;
  EXPECT_TRUE(Read_Molecule_File(in, m)) << Molecule_Error.message;
  return m;
}

TEST(WriteMoleculeInfo, GoldenReports) {
  Molecule_Type plain =
      testing::make_molecule('c', {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {"O", "H", "DU"});
  plain.Name = "water with a dummy";
  plain.Atom_Label[2] = "dummy_site_of_twenty";
  Molecule_Type odd = testing::make_molecule(' ', {{1.5f, 2.5f, -3.5f}});
  odd.Name = "";
  odd.In_Crystal = true;
  odd.Rot_Code = 'e';
  odd.Therm_Type = "T S";
  odd.Orient_Matrix = {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}};
  const std::string text = report(placed_molecule()) + report(plain) + report(odd);
  EXPECT_EQ(text, testing::read_text("molecule_reports.txt"));
}

TEST(WriteMoleculeInfo, GeometricCentreOfTheAtomsSummed) {
  Molecule_Type m =
      testing::make_molecule('C', {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {"C", "C", "DU"});
  // Outside a crystal DU is left out and the centre divides by the two
  // atoms summed; inside one only ZE is left out.
  EXPECT_NE(report(m).find("):   0.50000   0.00000   0.00000\n"), std::string::npos);
  m.In_Crystal = true;
  EXPECT_NE(report(m).find("):   0.33333   0.33333   0.00000\n"), std::string::npos);
  // A molecule of dummy atoms only has no centre line.
  m.In_Crystal = false;
  m.Atom_Type = {"DU", "DU", "DU"};
  EXPECT_EQ(report(m).find("Geometrical centre"), std::string::npos);
  Molecule_Type empty;
  empty.Coor_Type = 'F';
  EXPECT_EQ(report(empty).find("Geometrical centre"), std::string::npos);
  // Arrays shorter than Natoms are not read.
  empty.Natoms = 2;
  EXPECT_NE(report(empty).find("Number of atoms:   2\n"), std::string::npos);
}

}  // namespace
}  // namespace orbelin::molecules
