#include "editor/dialogs/template_dialog.h"

#include "editor/editor_main.h"
#include "editor/editor_test_support_test.h"
#include "guikit/dialogs.h"

namespace editor::dialogs {
namespace {

using editor::testing::Editor_Test;

class Template : public Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    Open_Main_Window(*ed);
  }
};

TEST_F(Template, WithoutAStructureAResetModelForACalculatedPattern) {
  script->Button(Template_Dialog_Id, 1, {{1602, "1"}});
  Simple_Calculation_Dialog(*ed, "");
  const engine::model::PCR_Model& m = ed->rc.Model;
  EXPECT_EQ(m.NPATT, 1);
  EXPECT_EQ(m.Nph, 1);
  EXPECT_EQ(m.pattern(1).Job, -3);
  EXPECT_EQ(m.pattern(1).Uni, 1);
  EXPECT_EQ(m.pattern(1).Ls2, 4);
  EXPECT_EQ(m.pattern(1).Prf, 3);
  EXPECT_EQ(m.phase(1).Nat, 0);
  EXPECT_TRUE(ed->Doc.New_Model_Flag);
}

TEST_F(Template, AResolutionFileIsNeededAndItsKindReadFromTheFirstLine) {
  script->Field_Change(Template_Dialog_Id, 1604, {{1604, "1"}});
  script->Button(Template_Dialog_Id, 1);
  script->Button(Template_Dialog_Id, 2);
  Simple_Calculation_Dialog(*ed, "");
  EXPECT_EQ(Boxes().back(), "Instrumental Resolution File is neccesary...");

  std::ofstream(root / "plain.irf") << "no kind here\n";
  std::ofstream(root / "kind.irf") << "Instrument  ireso 5\n";
  EXPECT_EQ(Get_IRF_Ireso((root / "plain.irf").string()), 0);
  EXPECT_EQ(Get_IRF_Ireso((root / "kind.irf").string()), 5);
  EXPECT_EQ(Get_IRF_Ireso((root / "absent.irf").string()), 0);
  script->Button(Template_Dialog_Id, 1, {{1604, "1"}, {1605, (root / "plain.irf").string()}});
  Simple_Calculation_Dialog(*ed, "");
  EXPECT_EQ(ed->rc.Model.pattern(1).Res, 0);
  EXPECT_EQ(ed->rc.Model.pattern(1).Resolution_File, (root / "plain.irf").string());
  EXPECT_NE(ed->rc.Model.phase_pattern(1, 1).slot(engine::model::Phase_Slot::U).value, 0.0f);
}

}  // namespace
}  // namespace editor::dialogs
