/*
 * Checks how molecule blocks of a QRL text are read and that a crystal written out reads back the
 * same. Inline texts go through Read_Text, while the larger cases start from the fixture file.
 * Reads report through the global Format_Error, so a test looks at it before its next read
 * replaces it. The round trip reads the fixture, writes it to a string, reads that string and
 * hands each pair of molecules to Same_Molecule.
 */
#include "orbelin/formats/qrl_molecules.h"

#include <gtest/gtest.h>

#include <sstream>

#include "orbelin/formats/fixtures_test.h"
#include "orbelin/formats/format_error.h"
#include "orbelin/formats/qrl_writer.h"
#include "orbelin/formats/structure_file.h"
#include "orbelin/geometry/orientation.h"
#include "orbelin/molecules/orientation.h"

namespace orbelin::formats {
namespace {

using fixtures::Lines_Of;
using molecules::Molecular_Crystal;
using molecules::Molecule_Type;

const std::string fixture = std::string(QUORVANE_TESTDATA) + "/molecular.qrl";

// Passes the text in as lines already split, through the last argument. Format_Error is left as
// the read set it, so the caller can test for a failure as well as look at the crystal.
Molecular_Crystal Read_Text(const std::string& text) {
  Molecular_Crystal crystal;
  text::File_Lines copy;
  copy.lines = Lines_Of(text);
  Read_Molecular_Crystal_File("text.qrl", crystal, "QRL", std::nullopt, nullptr, &copy);
  return crystal;
}

TEST(QrlMolecules, BlocksFramesAndFreeAtoms) {
  Molecular_Crystal c;
  Read_Molecular_Crystal_File(fixture, c);
  ASSERT_FALSE(Format_Error.flag) << Format_Error.message;
  // An ASSERT and not an EXPECT, because the next lines index Free_Atom[0]; the count of Mol below
  // guards its indices in the same way.
  ASSERT_EQ(c.N_Free, 1);
  EXPECT_EQ(c.Free_Atom[0].Label, "Cl1");
  EXPECT_EQ(c.Free_Atom[0].Mult, 4);
  ASSERT_EQ(c.N_Mol, 4);  // the title's MOLECULAR is no molecule
  const Molecule_Type& water = c.Mol[0];
  EXPECT_EQ(water.Name, "water");
  EXPECT_EQ(water.Rot_Code, 'E');
  EXPECT_EQ(water.Therm_Type, "TLS");
  // The frame places the molecule: centre P3, the frame's polar angles in
  // the molecule's Euler code, and the matrix of those angles.
  EXPECT_EQ(water.Centre, (Vec3F{0.25f, 0.25f, 0.25f}));
  float phi = 0, the = 0, chi = 0;
  // The third point is the centre, and the first two lie 0.05 from it along the first and second
  // axes.
  geometry::Frame_Orientation_Angles({0.30f, 0.25f, 0.25f}, {0.25f, 0.30f, 0.25f},
                                     {0.25f, 0.25f, 0.25f}, c.Cell.Cr_Orth_cel, phi, the, chi,
                                     nullptr, "D");
  // Between the polar and the Euler code the first angle loses 90 degrees, the second is unchanged
  // and the third gains 90: polar 30, 40, 10 would be stored as -60, 40, 100.
  EXPECT_NEAR(water.Orient[0], phi - 90.0f, 1e-4f);
  EXPECT_NEAR(water.Orient[1], the, 1e-4f);
  EXPECT_NEAR(water.Orient[2], chi + 90.0f, 1e-4f);
  // Built from the unshifted angles with code P, so it also shows that the shifted Euler angles
  // and the stored matrix describe one rotation.
  const Mat3F polar = molecules::Get_Orient_Matrix('P', phi, the, chi);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(water.Orient_Matrix[i][j], polar[i][j], 1e-5f);
  EXPECT_TRUE(water.In_Crystal);
  EXPECT_TRUE(water.Matrix_Set);
  // The plain block is marked as in the crystal, since the cell is known.
  EXPECT_EQ(c.Mol[1].Name, "benzene half");
  EXPECT_TRUE(c.Mol[1].In_Crystal);
  EXPECT_FALSE(c.Mol[1].Matrix_Set);
  EXPECT_EQ(c.Mol[2].Coor_Type, 'Z');
  EXPECT_EQ(c.Mol[3].Rot_Code, 'P');
}

TEST(QrlMolecules, FramesBelongToTheMoleculeBeforeThem) {
  const std::string cell = "Cell 10 10 10 90 90 90\nSpgr P 1\n";
  const std::string one = "MOLE 1 a C\nX1 C 0 0 0\n";
  // Both molecules could take the frame; only b, the last one opened before it, may get a matrix.
  Molecular_Crystal c =
      Read_Text(cell + one + "MOLE 1 b C\nX1 C 0 0 0\nXYZ_FRAME 0.2 0 0 0 0.2 0 0 0 0\n");
  ASSERT_EQ(c.N_Mol, 2);
  EXPECT_FALSE(c.Mol[0].Matrix_Set);
  EXPECT_TRUE(c.Mol[1].Matrix_Set);
  // Fewer than nine numbers: passed over; collinear points: reported.
  c = Read_Text(cell + one + "XYZ_FRAME 0.2 0 0 0 0.2 0\n");
  EXPECT_FALSE(Format_Error.flag);
  EXPECT_FALSE(c.Mol[0].Matrix_Set);
  // All three points lie on the first axis, at 0.1, 0.2 and 0, so they span no plane.
  c = Read_Text(cell + one + "XYZ_FRAME 0.1 0 0 0.2 0 0 0 0 0\n");
  // A search backwards from position 0 can match only at the start, so this checks the beginning
  // of the message and leaves its tail free.
  EXPECT_EQ(Format_Error.message.rfind(" => The XYZ_FRAME points of molecule a define no frame", 0),
            0u)
      << Format_Error.message;
  EXPECT_FALSE(c.Mol[0].Matrix_Set);
}

TEST(QrlMolecules, FailuresKeepTheMoleculesBeforeAndTheFirstError) {
  const std::string cell = "Cell 10 10 10 90 90 90\nSpgr P 1\n";
  // An atom count of 0 is refused. Molecule a must survive, and the vector must hold no half-read
  // entry beyond N_Mol.
  Molecular_Crystal c = Read_Text(cell + "MOLE 1 a C\nX1 C 0 0 0\nMOLE 0 b C\nX1 C 0 0 0\n");
  ASSERT_EQ(c.N_Mol, 1);
  EXPECT_EQ(c.Mol.size(), 1u);
  EXPECT_EQ(
      Format_Error.message.rfind("Error reading the number of atoms in a molecule: MOLE 0 b C", 0),
      0u)
      << Format_Error.message;
  // A failed atom line comes first: it stays, the molecule is still read.
  c = Read_Text(cell + "Atom O1 O 0.1\nMOLE 1 a C\nX1 C 0 0 0\n");
  EXPECT_EQ(Format_Error.message.rfind("Error reading Coordinates of atom:O1", 0), 0u)
      << Format_Error.message;
  EXPECT_EQ(c.N_Mol, 1);
  // No molecule statement: no molecules.
  c = Read_Text(cell + "Atom O1 O 0.1 0.2 0.3\n");
  EXPECT_EQ(c.N_Mol, 0);
  EXPECT_EQ(c.N_Free, 1);
}

// Compares a molecule read back (b) with its source (a). Names, flags and counts must be equal;
// numbers that went through fixed decimals get a tolerance. 6e-6 is just above the 5e-6 that
// rounding to five decimals can cost.
void Same_Molecule(const Molecule_Type& a, const Molecule_Type& b) {
  SCOPED_TRACE(a.Name);
  EXPECT_EQ(b.Name, a.Name);
  EXPECT_EQ(b.Natoms, a.Natoms);
  EXPECT_EQ(b.Coor_Type, a.Coor_Type);
  EXPECT_EQ(b.In_Crystal, a.In_Crystal);
  EXPECT_EQ(b.Matrix_Set, a.Matrix_Set);
  EXPECT_EQ(b.Conn_Set, a.Conn_Set);
  // The rotation code and thermal type are compared only for a molecule whose matrix is set; for a
  // plain block a difference in them is accepted.
  if (a.Matrix_Set) {
    EXPECT_EQ(b.Rot_Code, a.Rot_Code);
    EXPECT_EQ(b.Therm_Type, a.Therm_Type);
  }
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(b.Centre[k], a.Centre[k], 6e-6f);
    EXPECT_NEAR(b.Orient[k], a.Orient[k], 1e-4f);
    EXPECT_FLOAT_EQ(b.Centre_Vary[k], a.Centre_Vary[k]);
    EXPECT_FLOAT_EQ(b.Orient_Vary[k], a.Orient_Vary[k]);
  }
  for (int k = 0; k < 6; ++k) {
    EXPECT_NEAR(b.T_Tensor[k], a.T_Tensor[k], 6e-6f);
    EXPECT_NEAR(b.L_Tensor[k], a.L_Tensor[k], 6e-6f);
    EXPECT_FLOAT_EQ(b.T_Vary[k], a.T_Vary[k]);
    EXPECT_FLOAT_EQ(b.L_Vary[k], a.L_Vary[k]);
  }
  EXPECT_EQ(b.S_Tensor, a.S_Tensor);
  EXPECT_EQ(b.S_Vary, a.S_Vary);
  for (int i = 0; i < a.Natoms; ++i) {
    const auto k = static_cast<std::size_t>(i);
    EXPECT_EQ(b.Atom_Label[k], a.Atom_Label[k]);
    EXPECT_EQ(b.Atom_Type[k], a.Atom_Type[k]);
    EXPECT_EQ(b.Conn[k], a.Conn[k]);
    for (int j = 0; j < 3; ++j) {
      // The tolerance grows with values above 1, since a float near 120 has steps of about 7.6e-6,
      // already wider than 6e-6. There it becomes 7.2e-4, while a coordinate of 0.3 keeps 6e-6.
      EXPECT_NEAR(b.Coor[k][j], a.Coor[k][j], 6e-6f * std::max(1.0f, std::fabs(a.Coor[k][j])));
      EXPECT_FLOAT_EQ(b.Coor_Vary[k][j], a.Coor_Vary[k][j]);
    }
    EXPECT_FLOAT_EQ(b.Biso[k], a.Biso[k]);
    EXPECT_FLOAT_EQ(b.Occ[k], a.Occ[k]);
    EXPECT_FLOAT_EQ(b.Biso_Vary[k], a.Biso_Vary[k]);
    EXPECT_FLOAT_EQ(b.Occ_Vary[k], a.Occ_Vary[k]);
  }
}

TEST(QrlMolecules, WrittenCrystalsReadBack) {
  Molecular_Crystal first;
  Read_Molecular_Crystal_File(fixture, first);
  ASSERT_FALSE(Format_Error.flag) << Format_Error.message;
  // One molecule not placed: written as a plain block.
  first.Mol[1].In_Crystal = false;
  std::ostringstream out;
  Write_QRL_Molecular(&out, first, "molecules");
  const std::string text = out.str();
  // The name contains a blank, so it has to be quoted to come back as one field.
  EXPECT_NE(text.find("MOLE     2  \"benzene half\"  F"), std::string::npos) << text;
  EXPECT_NE(text.find("      E          TLS\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" 50.00000      P          T--"), std::string::npos) << text;
  const Molecular_Crystal second = Read_Text(text);
  ASSERT_FALSE(Format_Error.flag) << Format_Error.message << "\n" << text;
  ASSERT_EQ(second.N_Free, 1);
  EXPECT_EQ(second.Free_Atom[0].Label, "Cl1");
  EXPECT_EQ(second.Free_Atom[0].Sfac_Symbol, "Cl1-");
  ASSERT_EQ(second.N_Mol, first.N_Mol);
  first.Mol[1].In_Crystal = true;  // the reader marks every molecule of a known cell
  for (int k = 0; k < first.N_Mol; ++k)
    Same_Molecule(first.Mol[static_cast<std::size_t>(k)], second.Mol[static_cast<std::size_t>(k)]);

  // Without free atoms the blocks come straight after the header.
  Molecular_Crystal no_free = first;
  // The count and the vector are emptied together so that they keep agreeing.
  no_free.N_Free = 0;
  no_free.Free_Atom.clear();
  std::ostringstream blocks;
  Write_QRL_Atoms_Molecules(no_free, &blocks);
  EXPECT_EQ(blocks.str().find("\nAtom "), std::string::npos);
  EXPECT_EQ(blocks.str().rfind("\nMOLEX", 0), 0u);
  std::ostringstream free;
  Write_QRL_Free_Atoms(no_free, &free);
  EXPECT_EQ(free.str(), "!  No atoms ...\n");
}

}  // namespace
}  // namespace orbelin::formats
