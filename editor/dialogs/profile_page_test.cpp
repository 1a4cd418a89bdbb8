/*
 * Checks the page title on its own and runs the profile page on a loaded example through the
 * scripted backend. Edits are queued as field, text, row and column before Profile_Page is called,
 * and the model is compared afterwards. A script whose OK is refused needs a second button to
 * close the page.
 */
#include "editor/dialogs/profile_page.h"

#include "editor/document.h"
#include "editor/editor_test_support_test.h"
#include "guikit/dialogs.h"

namespace editor::dialogs {
namespace {

using editor::testing::Editor_Test;
using editor::testing::Example;

TEST(Refinement_Page, TitlesHoldThePhaseAndPatternInTheirFields) {
  const std::string t = Refinement_Page_Title("Futher Parameters: ", 3, 2);
  EXPECT_EQ(t, "Futher Parameters: Phase  3   Pattern 2 ");
  // 19 characters of prefix, 10 for the phase, 1 of separator and 10 for the pattern.
  EXPECT_EQ(t.size(), 40u);
  EXPECT_EQ(Refinement_Page_Title("Integrate Intensities: ", 12, 1, "  "),
            "Integrate Intensities: Phase 12    Pattern 1 ");
  EXPECT_EQ(Refinement_Page_Title("HKL Shifts: ", 1, 10), "HKL Shifts: Phase  1   Pattern * ");
}

class Profile : public Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    Open_Example("pbso4/pbso4.pcr", "pbso4.dat");
  }
  engine::model::Phase_Pattern_Record& PP() { return ed->rc.Model.phase_pattern(1, 1); }
  int phase = 1, pattern = 1;
};

TEST_F(Profile, OkWithoutEditsKeepsValuesAndCodes) {
  // A copy, since the page writes to the record that PP() refers to.
  const engine::model::Phase_Pattern_Record before = PP();
  ASSERT_EQ(before.Npr, 7);
  script->Button(Profile_Dialog_Id, 1);
  Profile_Page(*ed, phase, pattern);
  for (int s : {1, 2, 3, 4, 5, 14, 15, 16, 34, 35, 36, 37, 41, 42, 51}) {
    EXPECT_NEAR(PP().slot_at(s).value, before.slot_at(s).value, 1e-5 * (1 + std::abs(before.slot_at(s).value))) << s;
    EXPECT_EQ(PP().slot_at(s).code, before.slot_at(s).code) << s;
  }
  // Angles are shown with three decimals, so the trip through the grid can move them by up to
  // 0.0005.
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(PP().Phase_Cell[k], before.Phase_Cell[k], 1e-3) << k;
}

TEST_F(Profile, TheLorentzianSizeOfTheTchFunctionAndTheCodes) {
  // Npr 7: the third shape column is slot 51; scale ticked.
  PP().slot(engine::model::Phase_Slot::Scale).code = 0.0f;
  // Value columns are odd, so the third shape value is column 5 and its box 6. The scale's code
  // was cleared above so that the tick has to produce the 1.
  script->Button(Profile_Dialog_Id, 1, {{1380, "0.125", 1, 5}, {1380, "1", 1, 6}, {1266, "1", 1, 2}});
  Profile_Page(*ed, phase, pattern);
  EXPECT_FLOAT_EQ(PP().slot(engine::model::Phase_Slot::LorSiz).value, 0.125f);
  EXPECT_EQ(PP().slot(engine::model::Phase_Slot::LorSiz).code, 1.0f);
  EXPECT_EQ(PP().slot(engine::model::Phase_Slot::Scale).code, 1.0f);
}

TEST_F(Profile, AnUndefinedCellStoresNothing) {
  const float scale = PP().slot(engine::model::Phase_Slot::Scale).value;
  // Column 3 is the second cell length. The scale typed at the same OK is valid and still must not
  // be stored.
  script->Button(Profile_Dialog_Id, 1, {{1266, "2.5", 1, 1}, {1378, "", 1, 3}});
  script->Button(Profile_Dialog_Id, 2);
  Profile_Page(*ed, phase, pattern);
  EXPECT_EQ(Boxes().back(), "Undefine Cell parameters");
  EXPECT_EQ(PP().slot(engine::model::Phase_Slot::Scale).value, scale);
}

TEST_F(Profile, TheSecondWavelengthFlagFollowsItsBox) {
  engine::model::Pattern_Record& p = ed->rc.Model.pattern(1);
  p.Ratio_Negative = true;
  PP().slot(engine::model::Phase_Slot::U2).value = 0.01f;
  script->Button(Profile_Dialog_Id, 1, {{1104, "0"}});
  Profile_Page(*ed, phase, pattern);
  EXPECT_FALSE(p.Ratio_Negative);
  // With the box clear the second widths are not bound, so U2 keeps its value for a later use.
  EXPECT_FLOAT_EQ(PP().slot(engine::model::Phase_Slot::U2).value, 0.01f);
}

}  // namespace
}  // namespace editor::dialogs
