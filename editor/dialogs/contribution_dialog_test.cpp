/*
 * Runs the contribution dialog on scripted events and then checks what reached the model. The
 * fixture makes pattern 3 the one contributing pattern, which decides the tab the dialog opens on.
 */
#include "editor/dialogs/contribution_dialog.h"

#include "editor/dialogs/patterns_dialog.h"
#include "editor/document.h"
#include "editor/editor_test_support_test.h"
#include "guikit/dialogs.h"

namespace editor::dialogs {
namespace {

using editor::testing::Editor_Test;

class Contribution : public Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    New_Document(*ed);
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(Add_Pattern(*ed));
    ed->rc.Model.Nph = 1;
    engine::model::Phase_Pattern_Record& pp = ed->rc.Model.phase_pattern(1, 3);
    pp.Contribution = 1;
    // The negative value shares a list entry with 4, so it shows whether the sign survives a page
    // being stored.
    pp.Irf = -4;
    pp.Npr = 13;
    pp.Rmua = 0.25f;
  }
  engine::model::Phase_Pattern_Record& PP(int j) { return ed->rc.Model.phase_pattern(1, j); }
  void Tab_To(int pattern, std::vector<guikit::Field_Set> sets = {}) {
    guikit::Scripted_Event s;
    s.event.kind = guikit::Event_Kind::Tab_Changed;
    s.event.window = Contribution_Dialog_Id;
    s.event.values[0] = Contribution_Tabs;
    // The dialog handler reads the page id from this second value and subtracts 215 to get the
    // pattern.
    s.event.values[1] = 215 + pattern;
    s.sets = std::move(sets);
    s.sets.push_back({Contribution_Tabs, std::to_string(215 + pattern)});
    script->events.push_back(s);
  }
  int phase = 1;
};

TEST_F(Contribution, ReflectionListBothWays) {
  for (int irf : {0, -1, 1, 2, 3, 4, -4})
    EXPECT_EQ(Reflection_List_Irf(Reflection_List_Position(irf), irf), irf) << irf;
  // A held value other than -4 gives the positive one for entry 6.
  EXPECT_EQ(Reflection_List_Irf(6, 2), 4);
  EXPECT_EQ(Reflection_List_Position(7), 0);
}

TEST_F(Contribution, OpensOnTheFirstContributedPatternAndStoresThePagesShown) {
  // OK at once: the page of pattern 3 is stored as it was shown.
  script->Button(Contribution_Dialog_Id, 1);
  Pattern_Contribution_Dialog(*ed, phase);
  EXPECT_EQ(PP(3).Contribution, 1);
  EXPECT_EQ(PP(3).Irf, -4);
  EXPECT_EQ(PP(3).Npr, 13);
  EXPECT_EQ(PP(1).Contribution, 0);

  // Pattern 1 ticked, as a neutron pattern with the special controls on.
  Tab_To(1);
  // Entry 4 of list 1308 stores an Irf of 2. Field 1313 is given 9 although that source does not
  // use it, to show that the number is dropped.
  script->Button(Contribution_Dialog_Id, 1,
                 {{1300, "1"}, {1302, "1"}, {1308, "4"}, {1568, "1"}, {1309, "0.5"}, {1313, "9"}, {1314, "3"}});
  Pattern_Contribution_Dialog(*ed, phase);
  EXPECT_EQ(PP(1).Contribution, 1);
  EXPECT_EQ(PP(1).Jtyp, 1);
  EXPECT_EQ(PP(1).Irf, 2);
  EXPECT_FLOAT_EQ(PP(1).Brind, 0.5f);
  EXPECT_FLOAT_EQ(PP(1).Rmub, 3.0f);
  EXPECT_EQ(PP(1).Rmua, 0.0f);  // only integrated intensities take it
  EXPECT_EQ(ed->rc.Model.phase(1).More, 1);
  EXPECT_EQ(PP(3).Irf, -4);  // left unchanged when its page was left

  // Cancel discards only the page shown.
  Tab_To(2);
  // Pattern 1 contributes by now, so the dialog opens there and the script has to move to pattern
  // 2 before cancelling.
  script->Button(Contribution_Dialog_Id, 2, {{1300, "1"}});
  Pattern_Contribution_Dialog(*ed, phase);
  EXPECT_EQ(PP(2).Contribution, 0);
  EXPECT_EQ(PP(1).Contribution, 1);
}

}  // namespace
}  // namespace editor::dialogs
