/*
 * Checks the atom lists made from single molecules and from a crystal. Molecules are built in
 * Cartesian coordinates and, where a test needs it, converted to another description first. The
 * expected coordinates come from calling the conversion functions directly on a copy, so the tests
 * check the choice of conversion and the copying, not the conversion arithmetic. Failures are
 * checked by their message and by what is left in the list.
 */
#include "orbelin/molecules/atom_lists.h"

#include <gtest/gtest.h>

#include "orbelin/molecules/conversions.h"
#include "orbelin/molecules/fixtures_test.h"

namespace orbelin::molecules {
namespace {

using testing::expect_near;
using testing::make_molecule;

// Built on first use and then shared, so the molecules and the expected values use the same cell.
const crystal::Cell_Type& cell() {
  static const crystal::Cell_Type c = [] {
    crystal::Cell_Type k;
    crystal::Build_Crystal_Cell({6, 7, 8}, {90, 100, 90}, k);
    return k;
  }();
  return c;
}

// A molecule of n atoms placed in the crystal and stored in the description `type`. It is made in
// Cartesian coordinates and converted last, once the placement that the fractional conversion
// requires is set.
Molecule_Type placed(int n, char type = 'C') {
  std::vector<Vec3F> x;
  // The square in y bends the chain, so three or more atoms are not on one line: the first three
  // are (0, 0, 0), (1.4, 0.3, 0.1) and (2.8, 1.2, 0.2).
  for (int i = 0; i < n; ++i) x.push_back({1.4f * i, 0.3f * i * i, 0.1f * i});
  Molecule_Type m = make_molecule('C', x);
  m.In_Crystal = true;
  m.Centre = {0.25f, 0.5f, 0.75f};
  m.Orient = {10, 20, 30};
  m.Rot_Code = 'P';
  bool ok = true;
  if (type == 'Z') ok = Cartesian_to_Zmatrix(m, nullptr, &cell());
  if (type == 'S') ok = Cartesian_to_Spherical(m);
  if (type == 'F') ok = Cartesian_to_Fractional(m, cell());
  EXPECT_TRUE(ok);
  return m;
}

TEST(MoleculeToAtomList, RecordsOfTheAtoms) {
  // The last argument gives the atom types, whose chemical symbols are expected as "Ca", "Fe" and
  // "C": case is adjusted, and charge and number are dropped.
  Molecule_Type m = make_molecule('F', {{0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}, {0, 0, 0}}, {},
                                  {"CA", "Fe3+", "C1"});
  // Values set on single atoms, so that a code copied from another atom or another field would
  // show.
  m.Coor_Vary[1] = {1, 2, 3};
  m.Occ_Vary[1] = 4;
  m.Biso_Icode[2] = 7;
  crystal::Atom_List list;
  // Stored and target description are both F, so no cell is needed and the coordinates must come
  // back exactly.
  ASSERT_TRUE(Molecule_to_Atom_List(m, list));
  ASSERT_EQ(list.Count, 3);
  const char* symbols[] = {"Ca", "Fe", "C"};
  for (int k = 0; k < 3; ++k) {
    const crystal::Atom_Record& a = list.Atoms[k];
    EXPECT_EQ(a.Label, m.Atom_Label[k]);
    EXPECT_EQ(a.Sfac_Symbol, m.Atom_Type[k]);
    EXPECT_EQ(a.Chem_Symbol, symbols[k]);
    EXPECT_EQ(a.X, m.Coor[k]);
    EXPECT_EQ(a.Int_Tag, m.Atom_Tag[k]);
    EXPECT_TRUE(a.Active);
    EXPECT_EQ(a.Mult, 1);
    // The conversion does not assign the kinds and the sigmas; these are the values a newly
    // allocated record holds.
    EXPECT_EQ(a.Tensor_Kind, "none");
    EXPECT_EQ(a.Thermal_Kind, "isotr");
    EXPECT_EQ(a.X_Sigma, (Vec3F{0, 0, 0}));
    EXPECT_EQ(a.Biso, m.Biso[k]);
    EXPECT_EQ(a.Occ, m.Occ[k]);
  }
  EXPECT_EQ(list.Atoms[1].X_Mult, (Vec3F{1, 2, 3}));
  EXPECT_EQ(list.Atoms[1].Occ_Mult, 4.0f);
  EXPECT_EQ(list.Atoms[2].Biso_Code, 7);
}

// The target letter in either case ("cartesian" gives Cartesian
// coordinates), and an empty or unknown target refused: taking the
// coordinates as stored would hand the caller another description than it
// asked for, with no error.
TEST(MoleculeToAtomList, TargetsAndCells) {
  // One call and its outcome. The message is compared after a failure only.
  struct Case {
    const char* what;
    Molecule_Type m;
    const char* type;
    bool with_cell;
    char result;  // the description of the coordinates listed; 0 for a failure
    const char* message;
  };
  // Not placed in the crystal: it can be turned into a Z-matrix, but the conversion to fractional
  // coordinates refuses it.
  Molecule_Type loose = make_molecule('C', {{0, 0, 0}, {1.5f, 0, 0}, {1.9f, 1.3f, 0}});
  Molecule_Type blank = loose;
  blank.Coor_Type = ' ';
  Molecule_Type lower = loose;
  // A lower-case letter is accepted as a target but not as the stored description.
  lower.Coor_Type = 'c';
  const Case cases[] = {
      {"F by default", placed(3, 'F'), "F", false, 'F', ""},
      {"C needs the cell", placed(3), "F", false, 0, "You need the Cell_Type on this routine"},
      {"C to F", placed(3), "F", true, 'F', ""},
      {"blanks then Z-matrix", loose, "  Z-matrix", false, 'Z', ""},
      {"lower-case target", placed(3, 'Z'), "cartesian", false, 'C', ""},
      {"S to C without a cell", placed(3, 'S'), "C", false, 'C', ""},
      {"not placed to F", loose, "F", true, 0,
       "Error in Cartesian_to_Fractional: the input molecule haven't crystal information"},
      {"empty target", loose, "", true, 0,
       "Error in Molecule_to_Atom_List: unknown coordinates type to convert to: \" \""},
      {"unknown target", loose, "q", true, 0,
       "Error in Molecule_to_Atom_List: unknown coordinates type to convert to: \"Q\""},
      {"blank description", blank, "C", true, 0,
       "Error in Molecule_to_Atom_List: the molecule's coordinates type is unknown: \" \""},
      {"lower-case description", lower, "C", true, 0,
       "Error in Molecule_to_Atom_List: the molecule's coordinates type is unknown: \"c\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Molecule_Type before = c.m;
    crystal::Atom_List list;
    // Starts with five records, so that a count of 0 or 3 afterwards proves the old contents are
    // gone.
    crystal::Allocate_Atom_List(5, list);
    Init_Err_Molecule();
    const bool ok = Molecule_to_Atom_List(c.m, list, c.type, c.with_cell ? &cell() : nullptr);
    EXPECT_EQ(c.m, before);
    EXPECT_EQ(ok, c.result != 0);
    if (!ok) {
      EXPECT_EQ(Molecule_Error.message, c.message);
      EXPECT_EQ(list.Count, 0);
      EXPECT_TRUE(list.Atoms.empty());
      continue;
    }
    ASSERT_EQ(list.Count, 3);
    // The coordinates are those the conversion gives the molecule.
    Molecule_Type expected = c.m;
    // Stays true when no conversion applies, as for F to F, where the stored coordinates are the
    // expected ones.
    bool converted = true;
    if (c.result == 'F' && c.m.Coor_Type == 'C')
      converted = Cartesian_to_Fractional(expected, cell());
    if (c.result == 'Z') converted = Cartesian_to_Zmatrix(expected);
    if (c.result == 'C' && c.m.Coor_Type == 'Z') converted = Zmatrix_to_Cartesian(expected);
    if (c.result == 'C' && c.m.Coor_Type == 'S') converted = Spherical_to_Cartesian(expected);
    ASSERT_TRUE(converted);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(list.Atoms[k].X, expected.Coor[k]) << k;
  }
  // No atoms is a success with an empty list, and an error message already there is left alone.
  Molecule_Type empty;
  crystal::Atom_List list;
  Molecule_Error.set("kept");
  EXPECT_TRUE(Molecule_to_Atom_List(empty, list));
  EXPECT_EQ(list.Count, 0);
  EXPECT_EQ(Molecule_Error.message, "kept");
}

TEST(MolecularCrystalToAtomList, FreeAtomsThenPlacedMolecules) {
  Molecular_Crystal c;
  crystal::Atom_List list;
  ASSERT_TRUE(Molecular_Crystal_to_Atom_List(c, list));
  EXPECT_EQ(list.Count, 0);

  Init_Molecular_Crystal(c, 2, 5);
  c.Cell = cell();
  c.Free_Atom[0].Label = "O1";
  c.Free_Atom[0].X = {0.1f, 0.2f, 0.3f};
  c.Free_Atom[1].Label = "Na1";
  // Free atoms are copied as whole records, so this symbol must come back with its spelling
  // unchanged.
  c.Free_Atom[1].Sfac_Symbol = "NA1+";
  c.Mol[0] = placed(3, 'Z');
  c.Mol[1] = make_molecule('C', {{0, 0, 0}, {1, 0, 0}});  // not placed: left out
  c.Mol[3] = placed(4, 'F');                              // Mol[2] has no atoms
  c.Mol[4] = placed(2, 'S');
  // An old message must not make the call fail: the outcome is told by the return value.
  Molecule_Error.set("left by an earlier call");
  ASSERT_TRUE(Molecular_Crystal_to_Atom_List(c, list)) << Molecule_Error.message;
  ASSERT_EQ(list.Count, 2 + 3 + 4 + 2);
  EXPECT_EQ(list.Atoms[0], c.Free_Atom[0]);
  EXPECT_EQ(list.Atoms[1], c.Free_Atom[1]);
  Molecule_Type f0 = c.Mol[0];
  ASSERT_TRUE(Zmatrix_to_Fractional(f0, cell()));
  // Records 0 and 1 are the free atoms, 2 to 4 come from Mol[0], 5 to 8 from Mol[3] and 9 to 10
  // from Mol[4].
  for (int k = 0; k < 3; ++k) EXPECT_EQ(list.Atoms[2 + k].X, f0.Coor[k]);
  // Mol[3] is stored in fractional coordinates, so its own values are expected.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(list.Atoms[5 + k].X, c.Mol[3].Coor[k]);
  Molecule_Type f4 = c.Mol[4];
  ASSERT_TRUE(Spherical_to_Fractional(f4, cell()));
  for (int k = 0; k < 2; ++k) EXPECT_EQ(list.Atoms[9 + k].X, f4.Coor[k]);

  // A failing molecule: the atoms before it stay, nothing after them.
  c.Mol[3].Coor_Type = ' ';
  // Mol[3] fails after 2 free atoms and the 3 atoms of Mol[0], hence 5 records; Mol[4] could be
  // converted but is not reached.
  EXPECT_FALSE(Molecular_Crystal_to_Atom_List(c, list));
  EXPECT_EQ(Molecule_Error.message,
            "Error in Molecule_to_Atom_List: the molecule's coordinates type is unknown: \" \"");
  EXPECT_EQ(list.Count, 5);
  EXPECT_EQ(list.Atoms.size(), 5u);
  EXPECT_EQ(list.Atoms[4].X, f0.Coor[2]);
}

}  // namespace
}  // namespace orbelin::molecules
