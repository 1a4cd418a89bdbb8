/*
 * Runs the restraints dialog on an opened example in which one atom parameter is refined, and
 * checks where an accepted page is stored: range limits in the engine's work arrays, linear
 * restraints in the model. A refused page must leave the count of limits as it was. The parameter
 * is picked in the grids by its entry in the variable list and checked afterwards by its parameter
 * number, so the fixture supplies both.
 */
#include "editor/dialogs/restraints_dialog.h"

#include <cmath>

#include "editor/dialogs/constraints_dialog.h"
#include "editor/document.h"
#include "editor/editor_test_support_test.h"
#include "guikit/dialogs.h"

namespace editor::dialogs {
namespace {

using editor::testing::Editor_Test;
using editor::testing::Example;

// The number is written two wide and trimmed, so 7 loses its leading blank; 100 does not fit and
// becomes asterisks.
TEST(Restraint_Rows, LabelsInTwoColumnsMovedLeft) {
  EXPECT_EQ(Relation_Row_Label(7), "Relation #7");
  EXPECT_EQ(Relation_Row_Label(42), "Relation #42");
  EXPECT_EQ(Relation_Row_Label(100), "Relation #**");
}

class Restraints : public Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    Open_Example("pbso4/pbso4.pcr", "pbso4.dat");
    ed->rc.Model.atom(1).C_at(1) = 1.0f;
    Refresh_Parameter_Numbers(*ed, true);
    // A code holds its parameter number in the tens, so 121.0 would give 12. It is read after the
    // renumbering because the 1.0 set above would give 0.
    p = static_cast<int>(std::fabs(ed->rc.Model.atom(1).C_at(1)) / 10.0f);
    ASSERT_GT(p, 0);
  }
  // The variable-list entry of X_Pb_ph1 (entry 1 is blank).
  int Entry_Of_X_Pb() {
    // The lists must be built before their counts are read. The dialog lists pattern names before
    // atom names, after the blank entry: with 3 pattern names the first atom name is entry 1 + 3 +
    // 0 + 1 = 5.
    Build_Refined_Names(ed->rc.Model, "glb");
    Build_Refined_Names(ed->rc.Model, "xl");
    const int globals = Refined_Names(Code_Kind::Pattern).count;
    const Refined_Name_List& atoms = Refined_Names(Code_Kind::Atom);
    for (int k = 0; k < atoms.count; ++k)
      if (atoms.names[static_cast<std::size_t>(k)].rfind("X_Pb_ph1", 0) == 0) return 1 + globals + k + 1;
    return 0;
  }
  int p = 0;
};

TEST_F(Restraints, LimitsAndLinearRestraintsOfAParameter) {
  const int entry = Entry_Of_X_Pb();
  ASSERT_GT(entry, 1);
  const std::string e = std::to_string(entry);
  // The counts change first, so that the rows exist when the cells are filled.
  script->Field_Change(Restraints_Dialog_Id, 1214, {{1214, "1"}});
  script->Field_Change(Restraints_Dialog_Id, 1371, {{1371, "1"}});
  // One term is declared in column 2 of grid 1427, so only columns 5 and 6 are read as coefficient
  // and variable.
  script->Button(Restraints_Dialog_Id, 1,
                 {{1215, e, 1, 1}, {1215, "0.1", 1, 2}, {1215, "0.3", 1, 3}, {1215, "0.01", 1, 4}, {1215, "1", 1, 5},
                  {1427, "sumx", 1, 1}, {1427, "1", 1, 2}, {1427, "0.5", 1, 3}, {1427, "0.01", 1, 4},
                  {1427, "2.0", 1, 5}, {1427, e, 1, 6}});
  Restraints_Dialog(*ed);
  // The streamed text is evaluated only on failure, when there is a box to show.
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
  const engine::model::PCR_Model& m = ed->rc.Model;
  ASSERT_EQ(m.Nre, 1);
  EXPECT_EQ(ed->rc.Arrays.ILI(1), p);
  // The limit's ends are indexed by parameter number, ILI and JPOUT by row.
  EXPECT_FLOAT_EQ(ed->rc.Arrays.VLIM1(p), 0.1f);
  EXPECT_FLOAT_EQ(ed->rc.Arrays.VLIM2(p), 0.3f);
  EXPECT_EQ(ed->rc.Arrays.JPOUT(1), 1);
  ASSERT_EQ(m.NLI, 1);
  EXPECT_EQ(m.Restraints[0].Id, "sumx");
  EXPECT_EQ(m.Restraints[0].Param[0], p);
  EXPECT_FLOAT_EQ(m.Restraints[0].Coeff[0], 2.0f);
}

// Raising the count of range limits gives new rows; the rows the user has
// keep their parameters (every row went back to the blank entry).
TEST_F(Restraints, ANewCountKeepsTheParametersOfTheRowsAbove) {
  const std::string e = std::to_string(Entry_Of_X_Pb());
  script->Type(Restraints_Dialog_Id, 1214, "1");
  // Going from 1 row to 2 blanks the variable of row 2 only.
  script->Field_Change(Restraints_Dialog_Id, 1214,
                       {{1215, e, 1, 1}, {1215, "0.1", 1, 2}, {1215, "0.3", 1, 3}, {1215, "0.01", 1, 4}, {1214, "2"}});
  script->Button(Restraints_Dialog_Id, 1, {{1215, e, 2, 1}, {1215, "0.2", 2, 2}, {1215, "0.4", 2, 3}, {1215, "0.01", 2, 4}});
  Restraints_Dialog(*ed);
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
  ASSERT_EQ(ed->rc.Model.Nre, 2);
  EXPECT_EQ(ed->rc.Arrays.ILI(1), p);
  EXPECT_EQ(ed->rc.Arrays.ILI(2), p);
}

TEST_F(Restraints, ALimitWithoutAParameterOrAnEmptyCellStoresNothing) {
  script->Field_Change(Restraints_Dialog_Id, 1214, {{1214, "1"}});
  // Column 1 is left at the blank entry, which gives parameter number 0 and has the whole page
  // refused.
  script->Button(Restraints_Dialog_Id, 1, {{1215, "0.1", 1, 2}, {1215, "0.3", 1, 3}, {1215, "0.01", 1, 4}});
  script->Button(Restraints_Dialog_Id, 2);
  Restraints_Dialog(*ed);
  EXPECT_NE(Boxes().back().find("names no refined parameter"), std::string::npos);
  EXPECT_EQ(ed->rc.Model.Nre, 0);
}

}  // namespace
}  // namespace editor::dialogs
