/*
 * Drives the atoms page through scripted dialog events on the PbSO4 example and checks what
 * reaches the model's atom list. A test queues its grid changes and button presses first and then
 * opens the page, which takes them in order; button 1 is OK and 2 is Cancel. A cell is given as
 * field, text, row and column, with rows and columns counted from 1. The last test needs no dialog
 * and checks the limit on the shared atom list.
 */
#include "editor/dialogs/atoms_page.h"

#include "editor/document.h"
#include "editor/editor_test_support_test.h"
#include "engine/control/model_edit.h"
#include "guikit/dialogs.h"

namespace editor::dialogs {
namespace {

using editor::testing::Editor_Test;
using editor::testing::Example;

class Atoms : public Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    Open_Example("pbso4/pbso4.pcr", "pbso4.dat");
  }
  engine::model::PCR_Model& M() { return ed->rc.Model; }
  // A grid-changed event of the atom grid (the kind of a row changed).
  void Grid_Change(std::vector<guikit::Field_Set> sets) { script->Field_Change(Atoms_Dialog_Id, 1601, std::move(sets)); }
  int phase = 1;
};

TEST_F(Atoms, OkWithoutEditsKeepsTheAtoms) {
  const std::vector<engine::model::Atom_Record> before = M().Atoms;
  script->Button(Atoms_Dialog_Id, 1);
  Atoms_Page(*ed, phase);
  ASSERT_EQ(M().Atoms.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(M().Atoms[i].Label, before[i].Label);
    EXPECT_EQ(M().Atoms[i].N_t, before[i].N_t);
    for (int k = 1; k <= 5; ++k) {
      // The values pass through the text of the grid, so they are compared with a tolerance, while
      // the codes must come back exactly.
      EXPECT_NEAR(M().Atoms[i].P_at(k), before[i].P_at(k), 5e-6) << i << " " << k;
      EXPECT_EQ(M().Atoms[i].C_at(k), before[i].C_at(k)) << i << " " << k;
    }
  }
}

TEST_F(Atoms, AnAnisotropicAtomGetsItsBetasAndLosesItsB) {
  Grid_Change({{1601, "2", 1, 13}});
  std::vector<guikit::Field_Set> betas;
  // Value k goes to column 2k + 1 and its box to the column after it: 0.001 is typed in column 1
  // and 0.006 in column 11. They come back as parameters 13 to 18.
  for (int k = 0; k < 6; ++k) betas.push_back({1602, std::to_string(0.001 * (k + 1)), 1, 2 * k + 1});
  betas.push_back({1602, "1", 1, 2});  // beta11 refined
  script->Button(Atoms_Dialog_Id, 1, betas);
  Atoms_Page(*ed, phase);
  const engine::model::Atom_Record& a = M().atom(1);
  EXPECT_EQ(a.N_t, 2);
  EXPECT_EQ(a.P_at(4), 0.0f);
  EXPECT_EQ(a.C_at(4), 0.0f);
  EXPECT_NEAR(a.P_at(13), 0.001, 1e-7);
  EXPECT_NEAR(a.P_at(18), 0.006, 1e-7);
  EXPECT_EQ(a.C_at(13), 1.0f);
  EXPECT_EQ(a.C_at(14), 0.0f);
}

TEST_F(Atoms, CodesFollowTheBoxesAndFixAllClearsThem) {
  // X starts with a code, so leaving its box alone must keep 21, while ticking Y, whose code is 0,
  // gives 1.
  M().atom(1).C_at(1) = 21.0f;
  M().atom(1).C_at(2) = 0.0f;
  script->Button(Atoms_Dialog_Id, 1, {{1601, "1", 1, 6}});  // Y of atom 1 ticked
  Atoms_Page(*ed, phase);
  EXPECT_EQ(M().atom(1).C_at(1), 21.0f);
  EXPECT_EQ(M().atom(1).C_at(2), 1.0f);
  script->Button(Atoms_Dialog_Id, 1607);
  script->Button(Atoms_Dialog_Id, 1);
  Atoms_Page(*ed, phase);
  for (int i = 1; i <= M().phase(1).Nat; ++i)
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(M().atom(i).C_at(k), 0.0f) << i << " " << k;
}

TEST_F(Atoms, ANewAtomGoesAfterThePhasesOwnAndAnUnreadableCellStoresNothing) {
  // The copied phase puts atoms behind the first phase's own, so atom nat + 1 is the one an
  // insertion must push along.
  ASSERT_TRUE(engine::control::Copy_Phase(ed->rc, 1));
  ++M().Nph;
  const int nat = M().phase(1).Nat;
  const std::string second_first = M().atom(nat + 1).Label;
  // One more atom, its coordinates left empty: the message, nothing stored.
  script->Field_Change(Atoms_Dialog_Id, 1600, {{1600, std::to_string(nat + 1)}});
  script->Button(Atoms_Dialog_Id, 1, {{1601, "H1", nat + 1, 1}});
  script->Button(Atoms_Dialog_Id, 2);
  Atoms_Page(*ed, phase);
  EXPECT_EQ(Boxes().back(), "Some cells are undefined (II)");
  EXPECT_EQ(M().phase(1).Nat, nat);

  std::vector<guikit::Field_Set> row{{1601, "H1", nat + 1, 1}, {1601, "H", nat + 1, 2}};
  // Columns 3, 5, 7, 9 and 11 hold X, Y, Z, B and occupancy; the column after each is its box.
  for (int c = 3; c <= 11; c += 2) row.push_back({1601, "0.5", nat + 1, c});
  script->Field_Change(Atoms_Dialog_Id, 1600, {{1600, std::to_string(nat + 1)}});
  script->Button(Atoms_Dialog_Id, 1, row);
  Atoms_Page(*ed, phase);
  ASSERT_EQ(M().phase(1).Nat, nat + 1);
  EXPECT_EQ(M().atom(nat + 1).Label, "H1");
  EXPECT_EQ(M().atom(nat + 2).Label, second_first);  // the second phase's atoms moved on whole
  EXPECT_EQ(M().atoms_before(2), nat + 1);
}

TEST(Atom_List, ThePhasesTogetherHoldAtMost830Atoms) {
  engine::model::PCR_Model m;
  m.Phases.resize(2);
  m.Nph = 2;
  m.phase(1).Nat = 2;
  m.phase(2).Nat = 1;
  m.Atoms.resize(3);
  m.atom(3).Label = "last";
  // 829 + 1 atoms make exactly 830 and are accepted; 830 in the first phase would make 831 and is
  // refused.
  EXPECT_TRUE(Resize_Phase_Atoms(m, 1, 829));
  EXPECT_EQ(m.atom(830).Label, "last");
  EXPECT_FALSE(Resize_Phase_Atoms(m, 1, 830));
  EXPECT_TRUE(Resize_Phase_Atoms(m, 1, 1));
  EXPECT_EQ(m.Atoms.size(), 2u);
  EXPECT_EQ(m.atom(2).Label, "last");
}

}  // namespace
}  // namespace editor::dialogs
