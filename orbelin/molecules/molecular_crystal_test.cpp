/*
 * Checks how a crystal record is sized and emptied, and the exact text of its reports. The
 * free-atom table is compared with literal lines. The full report is compared with the output of
 * the part reports, so that test covers their order and the separators between them.
 */
#include "orbelin/molecules/molecular_crystal.h"

#include <gtest/gtest.h>

#include <sstream>

#include "orbelin/crystal/fixtures_test.h"
#include "orbelin/molecules/fixtures_test.h"
#include "orbelin/molecules/molecule_report.h"
#include "orbelin/symmetry/group_report.h"

namespace orbelin::molecules {
namespace {

// The heading for a count of two, which is printed right-aligned in four columns.
const std::string free_heading =
    " \n"
    " => Number of Free Atoms:    2\n"
    " \n"
    "     Atom      Chem        x/a        y/b        z/c       Occ     Biso\n"
    "    ====================================================================\n";

// Starts from a cleared record, so the fields not passed in hold their defaults.
crystal::Atom_Record atom(const char* label, const char* symbol, Vec3F x, float occ, float biso) {
  crystal::Atom_Record a;
  crystal::Clear_Atom_Record(a);
  a.Label = label;
  a.Chem_Symbol = symbol;
  a.X = x;
  a.Occ = occ;
  a.Biso = biso;
  return a;
}

TEST(InitMolecularCrystal, SizesAndReleases) {
  Molecular_Crystal c;
  Init_Molecular_Crystal(c, 3, 2);
  EXPECT_EQ(c.N_Free, 3);
  ASSERT_EQ(c.Free_Atom.size(), 3u);
  EXPECT_TRUE(c.Free_Atom[2].Label.empty());
  // "None" comes from Clear_Atom_Record, so checking the last atom shows that the clearing reaches
  // the end of the array.
  EXPECT_EQ(c.Free_Atom[2].Info, "None");
  EXPECT_EQ(c.N_Mol, 2);
  ASSERT_EQ(c.Mol.size(), 2u);
  EXPECT_EQ(c.Mol[1], Molecule_Type{});
  // Gives one molecule atoms of its own before the second call, which leaves n_mol at its default
  // of 0 and must empty both lists.
  Init_Molecule(c.Mol[0], 5);
  Init_Molecular_Crystal(c, 0);
  EXPECT_EQ(c.N_Free, 0);
  EXPECT_EQ(c.N_Mol, 0);
  EXPECT_TRUE(c.Free_Atom.empty());
  EXPECT_TRUE(c.Mol.empty());
}

TEST(WriteFreeAtoms, HeadingAndColumns) {
  // The second label has 16 characters and fills columns 5 to 20. "Fe" covers its 12th and 13th,
  // "_l", so "Oxygen_site", "Fe" and "ong" are left.
  const std::vector<crystal::Atom_Record> atoms = {
      atom("O1", "O", {0.1f, 0.25f, 0.5f}, 1.0f, 0.5f),
      // A long label is overwritten from column 16 by the symbol.
      atom("Oxygen_site_long", "Fe", {-0.5f, 1.0f, 0.0f}, 0.25f, 12.0f)};
  std::ostringstream out;
  Write_Free_Atoms(atoms, 2, out);
  EXPECT_EQ(out.str(),
            free_heading +
                "    O1         O         0.1000     0.2500     0.5000     1.0000     0.5000\n"
                "    Oxygen_siteFeong    -0.5000     1.0000     0.0000     0.2500    12.0000\n");
  std::ostringstream none;
  // The span still holds two atoms; n = 0 alone suppresses the rows.
  Write_Free_Atoms(atoms, 0, none);
  EXPECT_EQ(none.str(),
            " \n => Number of Free Atoms:    0\n \n"
            "     Atom      Chem        x/a        y/b        z/c       Occ     Biso\n"
            "    ====================================================================\n");
}

TEST(WriteMolecularCrystal, ReportsCellGroupFreeAtomsAndMolecules) {
  Molecular_Crystal c;
  crystal::Build_Crystal_Cell({7.1f, 8.2f, 9.3f}, {90, 101.5f, 90}, c.Cell);
  c.Space_Group = crystal::fixtures::group("P 21/c");
  std::ostringstream cell, group;
  crystal::Report_Cell_Metric(c.Cell, cell);
  symmetry::Report_SpaceGroup(c.Space_Group, group);
  // The whole report of a crystal with no atoms or molecules, and the beginning of every fuller
  // one.
  const std::string head =
      "\n\n      Molecular Crystal Information  \n"
      "      ----------------------------- \n \n" +
      cell.str() + " \n \n" + group.str() + " \n";
  std::ostringstream bare;
  Write_Molecular_Crystal(c, bare);
  EXPECT_EQ(bare.str(), head);

  // Sizing the record wipes the cell and the group, so both are set again below; otherwise the
  // report would no longer begin with head.
  Init_Molecular_Crystal(c, 2, 1);
  crystal::Build_Crystal_Cell({7.1f, 8.2f, 9.3f}, {90, 101.5f, 90}, c.Cell);
  c.Space_Group = crystal::fixtures::group("P 21/c");
  c.Free_Atom[0] = atom("O1", "O", {0.1f, 0.25f, 0.5f}, 1.0f, 0.5f);
  c.Free_Atom[1] = atom("Na1", "Na", {0, 0, 0}, 0.5f, 1.0f);
  c.Mol[0] = testing::make_molecule('C', {{0, 0, 0}, {1.1f, 0, 0}});
  std::ostringstream free_atoms, molecule, full;
  Write_Free_Atoms(c.Free_Atom, 2, free_atoms);
  Write_Molecule_Info(c.Mol[0], molecule);
  Write_Molecular_Crystal(c, full);
  // Of the two blank lines in a row, the first closes the free-atom part and the second opens the
  // molecule.
  EXPECT_EQ(full.str(), head + " \n" + free_atoms.str() + " \n" + " \n" + molecule.str() + " \n");
  // The comparison above would accept any table text that both calls produce, so the heading is
  // also checked against the literal.
  EXPECT_EQ(free_atoms.str().substr(0, free_heading.size()), free_heading);
}

}  // namespace
}  // namespace orbelin::molecules
