#include "editor/dialogs/general_dialog.h"

#include <gtest/gtest.h>

#include "guikit/dialogs.h"
#include "guikit/scripted_backend.h"

namespace editor::dialogs {
namespace {

class General : public ::testing::Test {
 protected:
  void SetUp() override {
    script = &guikit::Use_Scripted_Backend();
    ed.rc.Model.Title = "COMM PbSO4 at room temperature";
    ed.rc.Model.Single_Pattern_Form = true;
  }
  guikit::Script* script = nullptr;
  Editor ed;
};

TEST_F(General, TitleAndKindOfCalculation) {
  // OK without edits keeps the title; the annealing radio enables its button.
  script->Button(General_Dialog_Id, 1);
  General_Dialog(ed);
  EXPECT_EQ(ed.rc.Model.Title.substr(0, 30), "COMM PbSO4 at room temperature");
  EXPECT_EQ(ed.rc.Model.Cry, 0);

  const std::string long_title(120, 'x');
  script->Field_Change(General_Dialog_Id, 1003, {{1003, "1"}});
  script->Button(General_Dialog_Id, 1, {{1023, long_title}, {1038, "1"}});
  General_Dialog(ed);
  EXPECT_EQ(ed.rc.Model.Title, "COMM " + std::string(80, 'x'));
  EXPECT_EQ(ed.rc.Model.Cry, 3);
  EXPECT_TRUE(ed.rc.Model.Opt);

  // Cancel stores nothing.
  script->Button(General_Dialog_Id, 2, {{1023, "other"}, {1001, "1"}});
  General_Dialog(ed);
  EXPECT_EQ(ed.rc.Model.Cry, 3);
}

TEST_F(General, AMonteCarloJobIsKeptUnlessAnotherKindIsChosen) {
  ed.rc.Model.Cry = 2;
  script->Button(General_Dialog_Id, 1);
  General_Dialog(ed);
  EXPECT_EQ(ed.rc.Model.Cry, 2);
  bool told = false;
  for (const auto& c : script->Calls("message_box"))
    if (!c.texts.empty() && c.texts[0] == "Option not available in Tolvex") told = true;
  EXPECT_TRUE(told);
  script->Field_Change(General_Dialog_Id, 1002, {{1002, "1"}});
  script->Button(General_Dialog_Id, 1);
  General_Dialog(ed);
  EXPECT_EQ(ed.rc.Model.Cry, 1);
}

// The options dialog opened from the general one: the general dialog still
// follows its radios when it is back.
TEST_F(General, AKindChosenAfterTheOptionsIsTaken) {
  ed.rc.Model.Cry = 2;
  script->Button(General_Dialog_Id, 1040);
  script->Button(Annealing_Dialog_Id, 2);
  script->Field_Change(General_Dialog_Id, 1003, {{1003, "1"}});
  script->Button(General_Dialog_Id, 1);
  General_Dialog(ed);
  EXPECT_EQ(ed.rc.Model.Cry, 3);
}

TEST_F(General, AnnealingOptionsAreStoredOnTheirOwnOk) {
  engine::model::PCR_Model& m = ed.rc.Model;
  m.Cry = 3;
  m.NAlgor = 2;
  m.Var_Real_Imag = 2;
  m.Real_Imag_Switch = {1, 0};
  // The options dialog: algorithm entry 2, ten tested temperatures, swap
  // every 5 cycles, the coefficient count set to 0 (the flags stay).
  script->Button(General_Dialog_Id, 1040);
  script->Field_Change(Annealing_Dialog_Id, 1220, {{1220, "2"}});
  script->Button(Annealing_Dialog_Id, 1,
                 {{1224, "10"}, {1228, "1"}, {1229, "5"}, {1230, "0"}, {1221, "12.5"}});
  script->Button(General_Dialog_Id, 2);  // the general dialog cancelled
  General_Dialog(ed);
  EXPECT_EQ(m.NAlgor, 0);
  EXPECT_EQ(m.NumTemps, 10);
  EXPECT_EQ(m.ISwap, 5);
  EXPECT_FLOAT_EQ(m.T_ini, 12.5f);
  EXPECT_EQ(m.Var_Real_Imag, 2);
  EXPECT_EQ(m.Real_Imag_Switch, (std::vector<int>{1, 0}));
  EXPECT_EQ(m.Seed_Random, 0);
}

}  // namespace
}  // namespace editor::dialogs
