/*
 * Drives the atoms page through scripted input and checks which form-factor record each SASH atom
 * ends up with. The fixture holds two phases with one SASH atom each, so a wrong offset between
 * phases shows up as a change in the other phase's record. The cases cover an edit in the second
 * phase, an atom that becomes SASH ahead of another, and a refused store.
 */
#include "editor/dialogs/sash_blocks.h"

#include "editor/dialogs/atoms_page.h"
#include "editor/document.h"
#include "editor/editor_test_support_test.h"
#include "engine/control/model_edit.h"
#include "guikit/dialogs.h"

namespace editor::dialogs {
namespace {

using editor::testing::Editor_Test;
using engine::model::Form_Factor_Table_Record;

enum : int { Atoms_Grid = 1601, Blocks = 1603 };

// Coefficient j gets the indices first_index + j, j and -j, so each cell can be told apart: with
// first_index 1, Index[2] is {3, 2, -2}.
Form_Factor_Table_Record Record(const char* key, int n, float diagonal, int first_index) {
  Form_Factor_Table_Record t;
  t.Key = key;
  t.N = n;
  t.Matrix = {diagonal, 0, 0, 0, diagonal, 0, 0, 0, diagonal};
  for (int j = 0; j < n; ++j) t.Index[static_cast<std::size_t>(j)] = {first_index + j, j, -j};
  return t;
}

// PbSO4 twice over: a SASH atom in each phase, their records numbered over
// both phases in atom order.
class Sash_Blocks : public Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    Open_Example("pbso4/pbso4.pcr", "pbso4.dat");
    ASSERT_TRUE(engine::control::Copy_Phase(ed->rc, 1));
    ++M().Nph;
    nat = M().phase(1).Nat;
    Make_Sash(3);
    // Row 2 of the second phase, as atoms are numbered on through the phases.
    Make_Sash(nat + 2);
    M().Form_Factor_Tables = {Record("ylmp", 3, 1.0f, 1), Record("klj", 2, 0.5f, 5)};
  }
  void Make_Sash(int atom) {
    M().atom(atom).Typ = "SASH";
    M().atom(atom).N_t = 4;
  }
  engine::model::PCR_Model& M() { return ed->rc.Model; }
  int nat = 0;
};

TEST_F(Sash_Blocks, TheSecondPhaseEditsTheRecordAfterTheFirstPhases) {
  int phase = 2;
  // Row 3 of a cubic block is never read, whatever it holds.
  script->Button(Atoms_Dialog_Id, 1, {{Blocks, "0.75", 1, 3}, {Blocks, "9", 2, 9}, {Blocks, "x", 3, 8}});
  Atoms_Page(*ed, phase);
  ASSERT_EQ(M().Form_Factor_Tables.size(), 2u);
  // The second phase's atom comes after one SASH atom, so its record is at position 1. Row 1,
  // column 3 of its block is Matrix[0]; row 2, column 9 is the second index of the second
  // coefficient, Index[1][1].
  const Form_Factor_Table_Record& t = M().Form_Factor_Tables[1];
  EXPECT_EQ(t.Key, "klj");
  EXPECT_FLOAT_EQ(t.Matrix[0], 0.75f);
  EXPECT_FLOAT_EQ(t.Matrix[4], 0.5f);
  EXPECT_EQ(t.Index[0][0], 5);
  EXPECT_EQ(t.Index[1][1], 9);
  EXPECT_EQ(M().Form_Factor_Tables[0].Index[2][0], 3);  // the first phase's record untouched
  EXPECT_EQ(M().atom(nat + 2).Spc, 2);
}

TEST_F(Sash_Blocks, ANewSashAtomBeforeAnotherTakesTheFirstBlockAndTheOtherKeepsItsRecord) {
  int phase = 1;
  script->Field_Change(Atoms_Dialog_Id, Atoms_Grid, {{Atoms_Grid, "SASH", 1, 2}, {Atoms_Grid, "3", 1, 13}});
  std::vector<guikit::Field_Set> block{{Blocks, "2", 1, 1}, {Blocks, "1", 1, 6}, {Blocks, "7", 1, 8}, {Blocks, "8", 2, 8}};
  // Puts 2 on the diagonal, in row 1 column 3, row 2 column 4 and row 3 column 5, and 0 elsewhere,
  // so that all nine matrix cells hold a number.
  for (int r = 1; r <= 3; ++r)
    for (int c = 3; c <= 5; ++c) block.push_back({Blocks, r + 2 == c ? "2" : "0", r, c});
  script->Button(Atoms_Dialog_Id, 1, block);
  Atoms_Page(*ed, phase);
  ASSERT_EQ(M().Form_Factor_Tables.size(), 3u);
  const Form_Factor_Table_Record& added = M().Form_Factor_Tables[0];
  EXPECT_EQ(added.Key, "klj");
  EXPECT_EQ(added.N, 1);
  EXPECT_EQ(added.Index[0][0], 7);
  EXPECT_EQ(added.Index[0][1], 8);
  EXPECT_FLOAT_EQ(added.Matrix[8], 2.0f);
  EXPECT_EQ(M().Form_Factor_Tables[1].Key, "ylmp");  // atom 3's record moved with it
  EXPECT_EQ(M().Form_Factor_Tables[1].N, 3);
  EXPECT_EQ(M().Form_Factor_Tables[2].Key, "klj");   // the second phase's
  EXPECT_EQ(M().atom(1).Spc, 1);
  EXPECT_EQ(M().atom(3).Spc, 2);
  EXPECT_EQ(M().atom(nat + 2).Spc, 3);
}

TEST_F(Sash_Blocks, MoreThanTwelveCoefficientsStoreNothing) {
  int phase = 1;
  const std::vector<engine::model::Atom_Record> atoms = M().Atoms;
  script->Button(Atoms_Dialog_Id, 1, {{Blocks, "13", 1, 6}, {Atoms_Grid, "Moved", 1, 1}});
  // The refused OK leaves the dialog open, so a second button is needed to end it.
  script->Button(Atoms_Dialog_Id, 2);
  Atoms_Page(*ed, phase);
  EXPECT_EQ(Boxes().back(), "Some cells are undefined (III)");
  EXPECT_EQ(M().Form_Factor_Tables[0].N, 3);
  // The label typed along with the bad count must not arrive either: a failed block holds back the
  // whole page.
  EXPECT_EQ(M().atom(1).Label, atoms[0].Label);
}

}  // namespace
}  // namespace editor::dialogs
