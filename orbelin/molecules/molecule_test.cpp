/*
 * Checks that Init_Molecule leaves nothing of a record's former contents and that
 * Init_Err_Molecule resets the shared error. The records are filled with other values first,
 * because a fresh one would pass even if nothing were reset.
 */
#include "orbelin/molecules/molecule.h"

#include <gtest/gtest.h>

namespace orbelin::molecules {
namespace {

void expect_empty(const Molecule_Type& m) {
  EXPECT_EQ(m.Natoms, 0);
  EXPECT_TRUE(m.Name.empty());
  EXPECT_TRUE(m.Atom_Label.empty());
  EXPECT_TRUE(m.Coor.empty());
  EXPECT_TRUE(m.Conn.empty());
  EXPECT_TRUE(m.Atom_Slots_B.empty());
}

TEST(InitMolecule, NonPositiveCountLeavesAnEmptyRecord) {
  for (int n : {0, -3}) {
    Molecule_Type m;
    // Five atoms first, so that the arrays have something to lose; zero and a negative count must
    // both empty them.
    Init_Molecule(m, 5);
    m.Name = "water";
    m.Coor_Type = 'C';
    m.In_Crystal = true;
    Init_Molecule(m, n);
    expect_empty(m);
    EXPECT_EQ(m.Coor_Type, ' ');
    EXPECT_FALSE(m.In_Crystal);
  }
}

TEST(InitMolecule, SizesEveryPerAtomArrayBlankAndZero) {
  Molecule_Type m;
  Init_Molecule(m, 10);
  // This atom and the centre below are leftovers that must not survive the change from 10 atoms to
  // 4.
  m.Coor[9] = {1, 2, 3};
  m.Centre = {0.5f, 0.5f, 0.5f};
  Init_Molecule(m, 4);
  EXPECT_EQ(m.Natoms, 4);
  // The arrays share one atom index, so all must have the same length.
  for (std::size_t n :
       {m.Atom_Label.size(), m.Atom_Type.size(), m.Atom_Tag.size(), m.Atom_Tag_Pair.size(),
        m.Coor.size(), m.Coor_Vary.size(), m.Coor_Icode.size(), m.Biso.size(), m.Biso_Vary.size(),
        m.Biso_Icode.size(), m.Occ.size(), m.Occ_Vary.size(), m.Occ_Icode.size(),
        m.Atom_Mark.size(), m.Atom_Slots_A.size(), m.Atom_Slots_B.size(), m.Conn.size()})
    EXPECT_EQ(n, 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(m.Atom_Label[i].empty());
    EXPECT_EQ(m.Coor[i], (Vec3F{0, 0, 0}));
    EXPECT_EQ(m.Conn[i], (Vec3I{0, 0, 0}));
    EXPECT_EQ(m.Atom_Slots_A[i], Slots10{});
  }
  EXPECT_EQ(m.Centre, (Vec3F{0, 0, 0}));
  EXPECT_FALSE(m.Matrix_Set || m.Conn_Set || m.In_Crystal);
  EXPECT_EQ(m.Rot_Code, ' ');
  EXPECT_EQ(m.Therm_Type, "   ");
}

TEST(InitMolecule, CopiesAreDeep) {
  Molecule_Type a;
  Init_Molecule(a, 2);
  a.Coor[1] = {1, 2, 3};
  Molecule_Type b = a;
  // Writing through the copy must not reach the original's coordinates.
  b.Coor[1][0] = 9;
  EXPECT_EQ(a.Coor[1][0], 1.0f);
}

TEST(InitErrMolecule, ClearsFlagAndMessage) {
  Molecule_Error.set("something failed");
  Init_Err_Molecule();
  EXPECT_FALSE(Molecule_Error.flag);
  EXPECT_TRUE(Molecule_Error.message.empty());
}

}  // namespace
}  // namespace orbelin::molecules
