/*
 * Runs the phase dialog on a loaded example and checks what reaches the model. The dialog tests
 * queue their button presses and field entries on the script first and then call Phase_Dialog,
 * which works through them. A replacement symmetry command records what the dialog shows while it
 * is open, and the model is checked once the dialog has returned.
 */
#include "editor/dialogs/phase_dialog.h"

#include "editor/document.h"
#include "editor/editor_test_support_test.h"
#include "engine/control/model_edit.h"
#include "guikit/dialogs.h"

namespace editor::dialogs {
namespace {

using editor::testing::Editor_Test;
using editor::testing::Example;

class Phases : public Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    Open_Example("pbso4/pbso4.pcr", "pbso4.dat");
  }
  // Nph is raised here after each copy. The distinct names and the 12.5 on phase 3 tell a test
  // which phase is shown after a move or a deletion.
  void Three_Phases() {
    engine::model::PCR_Model& m = ed->rc.Model;
    for (int k = 2; k <= 3; ++k) {
      ASSERT_TRUE(engine::control::Copy_Phase(ed->rc, 1));
      ++m.Nph;
    }
    for (int k = 1; k <= 3; ++k) m.phase(k).Name = "phase " + std::to_string(k);
    m.phase(3).ATZ = 12.5f;
  }
  // The symmetry page records the phase and Jbt it gets, and what the
  // dialog shows then.
  void Record_Symmetry() {
    ed->Commands.Phase_Symmetry_Dialog = [this](Editor&, int& phase, int jbt) {
      // Selects the phase dialog, so that the two Get_Text calls read its name and coefficient
      // fields.
      guikit::Dialog_Select(Phase_Dialog_Id);
      seen.push_back(std::to_string(phase) + " " + std::to_string(jbt) + " " + guikit::Get_Text(1239) + " " +
                     guikit::Get_Text(1268));
    };
  }
  std::vector<std::string> seen;
};

TEST_F(Phases, CalculationListBothWays) {
  for (int position = 1; position <= 14; ++position)
    EXPECT_EQ(Calculation_Position(Calculation_Jbt(position)), position);
  EXPECT_EQ(Calculation_Jbt(4), 2);
  // Jbt 6 sits in the last position, so a position cannot be worked out from the Jbt by a fixed
  // offset; 7 is not in the list and gives 0.
  EXPECT_EQ(Calculation_Position(6), 14);
  EXPECT_EQ(Calculation_Position(7), 0);
}

TEST_F(Phases, NavigationShowsEachPhaseAndOkStoresTheOneShown) {
  Three_Phases();
  Record_Symmetry();
  engine::model::PCR_Model& m = ed->rc.Model;
  // Position 4 is Jbt 2, so the symmetry page gets 2 from the list while the model still holds 0.
  script->Button(Phase_Dialog_Id, 1232, {{1270, "4"}});  // symmetry with the list at profile matching
  script->Button(Phase_Dialog_Id, 1140);
  script->Button(Phase_Dialog_Id, 1140);
  script->Button(Phase_Dialog_Id, 1232);
  script->Button(Phase_Dialog_Id, 1, {{1239, "renamed"}});
  Phase_Dialog(*ed);
  EXPECT_EQ(seen, (std::vector<std::string>{"1 2 phase 1 0.00", "3 0 phase 3 12.50"}));
  EXPECT_EQ(m.phase(1).Jbt, 0);  // the list change of phase 1 was never stored
  EXPECT_EQ(m.phase(3).Name, "renamed");
  EXPECT_FLOAT_EQ(m.phase(3).ATZ, 12.5f);
}

TEST_F(Phases, DeletingAddingAndTheLimitOfSixteen) {
  Three_Phases();
  Record_Symmetry();
  engine::model::PCR_Model& m = ed->rc.Model;
  script->Button(Phase_Dialog_Id, 1140);
  script->Button(Phase_Dialog_Id, 1139);  // phase 2 deleted: the former phase 3 shown
  script->Button(Phase_Dialog_Id, 1232);
  script->Button(Phase_Dialog_Id, 2);
  Phase_Dialog(*ed);
  ASSERT_EQ(m.Nph, 2);
  EXPECT_EQ(m.phase(2).Name, "phase 3");
  EXPECT_EQ(seen.back(), "2 0 phase 3 12.50");

  // Two phases are left, so fourteen presses reach sixteen and the fifteenth must add nothing.
  for (int k = 0; k < 15; ++k) script->Button(Phase_Dialog_Id, 1138);
  script->Button(Phase_Dialog_Id, 1, {{1239, "sixteen"}});
  Phase_Dialog(*ed);
  EXPECT_EQ(m.Nph, 16);
  EXPECT_EQ(m.phase(16).Name, "sixteen");
  EXPECT_EQ(m.phase(16).Max_Amplitude, 2.0f);
}

TEST_F(Phases, ASmallCoefficientIsAutomaticAndTheSinglePhaseContributes) {
  engine::model::PCR_Model& m = ed->rc.Model;
  // 0.0005 lies within 0.001 of 0, so the dialog shows the automatic choice and OK stores exactly
  // 0.
  m.phase(1).ATZ = 0.0005f;
  m.phase_pattern(1, 1).Contribution = 0;
  script->Button(Phase_Dialog_Id, 1);
  Phase_Dialog(*ed);
  EXPECT_EQ(m.phase(1).ATZ, 0.0f);
  EXPECT_EQ(m.phase_pattern(1, 1).Contribution, 1);
}

}  // namespace
}  // namespace editor::dialogs
