/*
 * Runs the conical atoms page against the second phase of an example model and checks what reaches
 * the atom records. Each test queues button presses and cell entries in the script first, then
 * calls Cone_Atoms_Page, which consumes them, and reads the model afterwards. A queue must
 * therefore end with a button that closes the page.
 */
#include "editor/dialogs/cone_atoms_page.h"

#include "editor/document.h"
#include "editor/editor_test_support_test.h"
#include "guikit/dialogs.h"

namespace editor::dialogs {
namespace {

using editor::testing::Editor_Test;

// The magnetic phase of the MnF2 example read as a conical one.
class Cone_Atoms : public Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    Open_Example("mnf2/mnf2.pcr", "mnf2.dat");
    ed->rc.Model.phase(2).Jbt = 5;
  }
  engine::model::PCR_Model& M() { return ed->rc.Model; }
  // Atom numbers start at 1 and run on through the phases, so the atoms of phase 1 are skipped.
  int First() { return M().atoms_before(2) + 1; }
  int phase = 2;
};

TEST_F(Cone_Atoms, ConeValuesAndTheirCodesGoToTheMagneticSlots) {
  // A copy, not a reference, so that the later checks compare with the values from before the page
  // ran.
  const engine::model::Atom_Record before = M().atom(First());
  // In the cone grid the odd columns hold values and the even ones codes: column 1 goes to slot 6,
  // column 2 to the code of slot 6, column 7 to slot 9 and column 9 to slot 10.
  script->Button(Cone_Atoms_Dialog_Id, 1,
                 {{1643, "4.75", 1, 1}, {1643, "1", 1, 2}, {1643, "30", 1, 3}, {1643, "12.5", 1, 7}, {1643, "80", 1, 9}});
  Cone_Atoms_Page(*ed, phase);
  const engine::model::Atom_Record& a = M().atom(First());
  EXPECT_FLOAT_EQ(a.P_at(6), 4.75f);
  EXPECT_NE(a.C_at(6), 0.0f);
  EXPECT_FLOAT_EQ(a.P_at(7), 30.0f);
  EXPECT_FLOAT_EQ(a.P_at(9), 12.5f);   // cone axis Phi
  EXPECT_FLOAT_EQ(a.P_at(10), 80.0f);  // cone axis Theta
  EXPECT_NEAR(a.P_at(1), before.P_at(1), 1e-5);
  EXPECT_EQ(a.Mag, before.Mag);
  EXPECT_EQ(a.N_t, before.N_t);
}

TEST_F(Cone_Atoms, FixAllClearsEveryCodeOfBothGrids) {
  M().atom(First()).slot(engine::model::Atom_Column::Mom).code = 31.0f;
  M().atom(First()).slot(engine::model::Atom_Column::X).code = 21.0f;
  script->Button(Cone_Atoms_Dialog_Id, 1646);
  script->Button(Cone_Atoms_Dialog_Id, 1);
  Cone_Atoms_Page(*ed, phase);
  for (int slot = 1; slot <= 10; ++slot) EXPECT_EQ(M().atom(First()).C_at(slot), 0.0f) << slot;
}

TEST_F(Cone_Atoms, CountChangesAndUnreadableCells) {
  const int nat = M().phase(2).Nat;
  const float mom = M().atom(First()).P_at(6);
  // An empty cone cell: the message, nothing stored, the page stays open.
  script->Button(Cone_Atoms_Dialog_Id, 1, {{1643, "", 1, 1}, {1642, "0.25", 1, 3}});
  // The refused OK leaves the page waiting, so a Cancel has to follow to end it.
  script->Button(Cone_Atoms_Dialog_Id, 2);
  Cone_Atoms_Page(*ed, phase);
  EXPECT_EQ(Boxes().back(), "Some Cells are undefined");
  EXPECT_EQ(M().atom(First()).P_at(6), mom);
  // The position cell was readable, yet it is not stored either: one bad cell holds back both
  // grids.
  EXPECT_NE(M().atom(First()).P_at(1), 0.25f);
  // One more atom filled in both grids is stored after the others.
  script->Field_Change(Cone_Atoms_Dialog_Id, 1641, {{1641, std::to_string(nat + 1)}});
  std::vector<guikit::Field_Set> cells;
  const int r = nat + 1;
  cells.push_back({1642, "Mn2", r, 1});
  cells.push_back({1642, "MMN2", r, 2});
  // Only the value columns are filled; the code columns between them are left alone.
  for (int c = 3; c <= 11; c += 2) cells.push_back({1642, "0.5", r, c});
  for (int c = 1; c <= 9; c += 2) cells.push_back({1643, "1.5", r, c});
  script->Button(Cone_Atoms_Dialog_Id, 1, cells);
  Cone_Atoms_Page(*ed, phase);
  ASSERT_EQ(M().phase(2).Nat, nat + 1);
  // First() + nat is the place just after the phase's former last atom.
  const engine::model::Atom_Record& added = M().atom(First() + nat);
  EXPECT_EQ(added.Label, "Mn2");
  EXPECT_FLOAT_EQ(added.P_at(10), 1.5f);
  // The count 0 stores a phase without atoms.
  script->Field_Change(Cone_Atoms_Dialog_Id, 1641, {{1641, "0"}});
  script->Button(Cone_Atoms_Dialog_Id, 1);
  Cone_Atoms_Page(*ed, phase);
  EXPECT_EQ(M().phase(2).Nat, 0);
}

}  // namespace
}  // namespace editor::dialogs
