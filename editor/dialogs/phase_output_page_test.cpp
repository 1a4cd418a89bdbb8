/*
 * Runs the whole output dialog on phase 1 of a loaded example and checks the codes it stores. The
 * tests set the phase's fields, queue entries on the script and then open the dialog, so filling,
 * reacting and storing are exercised together.
 */
#include "editor/dialogs/phase_output_page.h"

#include "editor/dialogs/output_dialog.h"
#include "editor/document.h"
#include "editor/editor_test_support_test.h"
#include "guikit/dialogs.h"

namespace editor::dialogs {
namespace {

using editor::testing::Editor_Test;

enum : int { Sch = 1523, Int = 1513, Dis = 1524, Atm = 1522 };

class Phase_Output : public Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    Open_Example("pbso4/pbso4.pcr", "pbso4.dat");
  }
  engine::model::Phase_Record& Ph() { return ed->rc.Model.phase(1); }
  // One cation and one anion put the tolerance in column 7 and the names in columns 8 and 9. A jdi
  // of 3 shows GC and BVS ticked, 4 shows BVS alone.
  void Bond_Valence(int jdi) {
    Ph().Jdi = jdi;
    Ph().BV_Keyword = "BVS";
    Ph().BV_Max_Dist = 3.2f;
    Ph().BV_Max_Angle = 2.8f;
    Ph().N_cations = 1;
    Ph().N_anions = 1;
    Ph().BV_Tolerance = 20.0f;
    Ph().Cations = {"PB+2"};
    Ph().Anions = {"O-2"};
  }
};

TEST_F(Phase_Output, GraphicalFormatsAndTheOverlapListByPhaseKind) {
  Ph().Jvi = 2;
  // Starts at 0, so the 1 expected below must come from the store.
  Ph().More = 0;
  script->Button(Output_Dialog_Id, 1);
  Output_Dialog(*ed);
  EXPECT_EQ(Ph().Jvi, 2);
  EXPECT_EQ(Ph().More, 1);
  // The overlap list is kept only for integrated-intensity phases.
  Ph().Jvi = 11;
  script->Button(Output_Dialog_Id, 1);
  Output_Dialog(*ed);
  EXPECT_EQ(Ph().Jvi, 0);
  // With Jbt 2 the tick in the overlap grid counts; before, the 11 was dropped.
  Ph().Jbt = 2;
  script->Button(Output_Dialog_Id, 1, {{Int, "1", 1, 1}});
  Output_Dialog(*ed);
  EXPECT_EQ(Ph().Jvi, 11);
}

TEST_F(Phase_Output, MoreCationColumnsKeepTheAnionNames) {
  Bond_Valence(3);
  // Three cations: the anion column moves from 9 to 11 with its name.
  script->Field_Change(Output_Dialog_Id, Dis, {{Dis, "3", 1, 5}});
  // The first cation stays in column 8, so the two new names go into columns 9 and 10.
  script->Button(Output_Dialog_Id, 1, {{Dis, "MN+2", 1, 9}, {Dis, "FE+3", 1, 10}, {Dis, "-1.5", 1, 2}});
  Output_Dialog(*ed);
  EXPECT_EQ(Ph().Jdi, 3);
  EXPECT_EQ(Ph().BV_Keyword, "BVS");
  ASSERT_EQ(Ph().N_cations, 3);
  EXPECT_EQ(Ph().Cations[0], "PB+2");
  EXPECT_EQ(Ph().Cations[2], "FE+3");
  ASSERT_EQ(Ph().N_anions, 1);
  EXPECT_EQ(Ph().Anions[0], "O-2");
  EXPECT_FLOAT_EQ(Ph().BV_Max_Dist, 0.0f);  // a negative distance is raised to 0
  EXPECT_FLOAT_EQ(Ph().BV_Max_Angle, 2.8f);
  EXPECT_FLOAT_EQ(Ph().BV_Tolerance, 20.0f);
}

TEST_F(Phase_Output, UntickingBondValencesAndAtomFilesDecideJdi) {
  Bond_Valence(4);
  // Jdi 4 ticked only the BVS box, so with it unticked no calculation is left and Jdi falls to 0.
  script->Field_Change(Output_Dialog_Id, Dis, {{Dis, "0", 1, 4}});
  script->Button(Output_Dialog_Id, 1);
  Output_Dialog(*ed);
  EXPECT_EQ(Ph().Jdi, 0);
  EXPECT_EQ(Ph().BV_Keyword, "   ");
  EXPECT_EQ(Ph().N_cations, 1);  // the ions stay as they were
  EXPECT_EQ(Ph().Cations[0], "PB+2");
  // An atom-file row ticked wins over the geometric calculations.
  script->Button(Output_Dialog_Id, 1, {{Dis, "1", 1, 1}, {Atm, "1", 3, 1}});
  Output_Dialog(*ed);
  // The GC box first gives 3, then the single tick in row 3 of the atom grid replaces it with 2.
  EXPECT_EQ(Ph().Jdi, 2);
}

}  // namespace
}  // namespace editor::dialogs
