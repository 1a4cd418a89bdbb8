/*
 * Runs the magnetic atoms page on phase 2 of the MnF2 example with scripted cells, and checks
 * which slot of the atom record each grid column reaches. Button 1 stores and closes; button 2
 * leaves without storing.
 */
#include "editor/dialogs/magnetic_atoms_page.h"

#include "editor/document.h"
#include "editor/editor_test_support_test.h"
#include "guikit/dialogs.h"

namespace editor::dialogs {
namespace {

using editor::testing::Editor_Test;
using editor::testing::Example;

class Magnetic_Atoms : public Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    Open_Example("mnf2/mnf2.pcr", "mnf2.dat");
    ASSERT_EQ(std::abs(ed->rc.Model.phase(2).Jbt), 1);
  }
  // The first atom of phase 2, counted from 1 through the atoms of all phases. It is looked up on
  // each call, so it shows the record as it is after a store.
  engine::model::Atom_Record& Mn() { return ed->rc.Model.atom(ed->rc.Model.atoms_before(2) + 1); }
  int phase = 2;
};

TEST_F(Magnetic_Atoms, MomentsAndTheirCodesGoBackToTheirSlots) {
  const engine::model::Atom_Record before = Mn();
  script->Button(Magnetic_Atoms_Dialog_Id, 1, {{1622, "4.5", 1, 5}, {1622, "1", 1, 6}});
  Magnetic_Atoms_Page(*ed, phase);
  EXPECT_FLOAT_EQ(Mn().P_at(8), 4.5f);
  // Ticking a box keeps a code that is already there; only a zero code becomes 1.
  EXPECT_EQ(Mn().C_at(8), before.C_at(8) != 0.0f ? before.C_at(8) : 1.0f);
  EXPECT_NEAR(Mn().P_at(1), before.P_at(1), 1e-5);
  EXPECT_EQ(Mn().Mag, before.Mag);
  EXPECT_EQ(Mn().Label, before.Label);
}

TEST_F(Magnetic_Atoms, BasisFunctionCoefficientsInTheOtherGrid) {
  ed->rc.Model.phase(2).Isy = -2;
  script->Button(Magnetic_Atoms_Dialog_Id, 1, {{1623, "2.25", 1, 1}, {1623, "0.5", 1, 19}, {1623, "1.5", 1, 13}});
  Magnetic_Atoms_Page(*ed, phase);
  EXPECT_FLOAT_EQ(Mn().P_at(6), 2.25f);   // C1
  EXPECT_FLOAT_EQ(Mn().P_at(13), 1.5f);   // C7
  EXPECT_FLOAT_EQ(Mn().P_at(12), 0.5f);   // the magnetic phase
}

TEST_F(Magnetic_Atoms, AnEmptyCellStoresNothing) {
  const float x = Mn().P_at(1);
  script->Button(Magnetic_Atoms_Dialog_Id, 1, {{1621, "", 1, 5}, {1622, "9", 1, 1}});
  // The refused store leaves the dialog open, so the script needs a second button to end it.
  script->Button(Magnetic_Atoms_Dialog_Id, 2);
  Magnetic_Atoms_Page(*ed, phase);
  EXPECT_EQ(Boxes().back(), "Some Cells are undefined");
  EXPECT_EQ(Mn().P_at(1), x);
  EXPECT_NE(Mn().P_at(6), 9.0f);
}

}  // namespace
}  // namespace editor::dialogs
