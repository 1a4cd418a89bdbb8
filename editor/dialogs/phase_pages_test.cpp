/*
 * Drives the further-parameters and integrated-intensities pages through a scripted backend and
 * checks what reaches the model. Button presses and cell edits are queued first and consumed when
 * the page opens, so a script has to end with a button that closes the page. The model has two
 * patterns, so that a value kept by pattern can be told from one kept by phase. Message boxes are
 * read back from the recorded calls.
 */
#include "editor/dialogs/phase_pages.h"

#include <gtest/gtest.h>

#include "engine/control/model.h"
#include "guikit/dialogs.h"
#include "guikit/scripted_backend.h"

namespace editor::dialogs {
namespace {

class Phase_Pages : public ::testing::Test {
 protected:
  void SetUp() override {
    script = &guikit::Use_Scripted_Backend();
    ed.rc.Model.NPATT = 2;
    engine::control::Reset_PCR_Model(ed.rc);
    // Set again so that the count is 2 whatever the reset leaves in it.
    ed.rc.Model.NPATT = 2;
  }
  engine::model::Phase_Pattern_Record& PP(int n = 1) { return ed.rc.Model.phase_pattern(1, n); }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> t;
    for (const auto& c : script->Calls("message_box"))
      if (!c.texts.empty()) t.push_back(c.texts[0]);
    return t;
  }
  guikit::Script* script = nullptr;
  Editor ed;
  int phase = 1, pattern = 1;
};

TEST_F(Phase_Pages, FurtherParametersNamesByPhaseValuesByPattern) {
  // Two rows added to a phase without further parameters; values left
  // empty: the message, nothing stored.
  script->Field_Change(Further_Dialog_Id, 1274, {{1274, "2"}});
  script->Button(Further_Dialog_Id, 1, {{1350, "Tx", 1, 1}});
  // The refused OK leaves the page open, so Cancel (button 2) has to close it.
  script->Button(Further_Dialog_Id, 2);
  Further_Params_Page(ed, phase, pattern);
  EXPECT_EQ(Boxes().back(), "Some fields are undefined");
  EXPECT_EQ(ed.rc.Model.phase(1).Furth, 0);

  script->Field_Change(Further_Dialog_Id, 1274, {{1274, "2"}});
  script->Button(Further_Dialog_Id, 1,
                 {{1350, "Tx", 1, 1}, {1350, "0.5", 1, 2}, {1350, "1", 1, 3}, {1350, "Ty", 2, 1}, {1350, "-0.25", 2, 2}});
  Further_Params_Page(ed, phase, pattern);
  ASSERT_EQ(ed.rc.Model.phase(1).Furth, 2);
  // Further counts from 0 while grid rows count from 1, so row 2 is Further[1].
  EXPECT_EQ(ed.rc.Model.phase(1).Further[1].Name, "Ty");
  EXPECT_FLOAT_EQ(PP(1).slot(engine::model::Phase_Slot::Further).value, 0.5f);
  EXPECT_EQ(PP(1).slot(engine::model::Phase_Slot::Further).code, 1.0f);
  EXPECT_FLOAT_EQ(PP(1).slot(engine::model::Phase_Slot::Further + 1).value, -0.25f);
  EXPECT_EQ(PP(2).slot(engine::model::Phase_Slot::Further).value, 0.0f);  // the other pattern keeps its own values
}

TEST_F(Phase_Pages, IntensitiesKeepTheSixthScaleInItsOwnSlot) {
  PP().Phase_Cell = {5.0f, 6.0f, 7.0f, 90.0f, 100.0f, 90.0f};
  // Values stand in odd columns with their refine boxes to the right: the sixth scale is column 2
  // * 6 - 1 = 11 with its box in 12, and extinction column 13 is the seventh value, Ext1 + 6.
  script->Button(Intensities_Dialog_Id, 1, {{1359, "2.5", 1, 11}, {1359, "1", 1, 12}, {1369, "0.1", 1, 13}});
  Intensities_Page(ed, phase, pattern);
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
  EXPECT_FLOAT_EQ(PP().slot(engine::model::Place_Number<engine::model::Phase_Slot>(engine::model::Integrated_Scale_Numbers[5])).value, 2.5f);
  EXPECT_EQ(PP().slot(engine::model::Place_Number<engine::model::Phase_Slot>(engine::model::Integrated_Scale_Numbers[5])).code, 1.0f);
  EXPECT_FLOAT_EQ(PP().slot(engine::model::Phase_Slot::Ext1 + 6).value, 0.1f);
  EXPECT_FLOAT_EQ(PP().Phase_Cell[4], 100.0f);
  // Fix All, then Cancel: every code as it was.
  script->Button(Intensities_Dialog_Id, 1343);
  script->Button(Intensities_Dialog_Id, 2);
  Intensities_Page(ed, phase, pattern);
  EXPECT_EQ(PP().slot(engine::model::Place_Number<engine::model::Phase_Slot>(engine::model::Integrated_Scale_Numbers[5])).code, 1.0f);
  // An empty gamma: the message, nothing stored.
  script->Button(Intensities_Dialog_Id, 1, {{1267, "", 1, 6}, {1359, "9", 1, 1}});
  script->Button(Intensities_Dialog_Id, 2);
  Intensities_Page(ed, phase, pattern);
  EXPECT_EQ(Boxes().back(), "Some fields are undefined");
  // The 9 typed into the first scale at the same OK has to be dropped together with the empty
  // cell.
  EXPECT_NE(PP().slot(engine::model::Phase_Slot::Scale).value, 9.0f);
}

}  // namespace
}  // namespace editor::dialogs
