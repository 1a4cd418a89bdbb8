/*
 * Drives the shifts page through scripted dialog events on an example document and checks what
 * reaches the model. Events are queued before the page is called, and the call returns once a
 * button has closed it. Button 1 is OK; where OK is expected to be refused, button 2 is queued
 * after it so that the page can end. Later steps of a test build on the records the earlier ones
 * stored.
 */
#include "editor/dialogs/hkl_shifts_page.h"

#include "editor/document.h"
#include "editor/editor_test_support_test.h"
#include "guikit/dialogs.h"

namespace editor::dialogs {
namespace {

using editor::testing::Editor_Test;

using namespace hkl_shifts;

class Hkl_Shifts : public Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    Open_Example("pbso4/pbso4.pcr", "pbso4.dat");
  }
  engine::model::Phase_Record& Ph() { return ed->rc.Model.phase(1); }
  engine::model::Phase_Pattern_Record& PP() { return ed->rc.Model.phase_pattern(1, 1); }
  void Use() {
    Ph().Sol = 1;
    // Gives the general shifts known values, 0.38 to 0.40, so a test can tell that they survive a
    // change of model.
    for (int s = 38; s <= 40; ++s) PP().slot_at(s).value = 0.01f * static_cast<float>(s);
  }
  static std::vector<guikit::Field_Set> Relation(int row, int n1, double shift) {
    std::vector<guikit::Field_Set> r;
    // The first index is n1 and the others are k - 1, so Relation(2, 2, -0.25) types 2, 1, 2, 3, 4
    // and the shift in column 6.
    for (int k = 1; k <= 5; ++k)
      r.push_back({Grid_Rules, std::to_string(k == 1 ? n1 : k - 1), row, k});
    r.push_back({Grid_Rules, std::to_string(shift), row, 6});
    return r;
  }
  int phase = 1, pattern = 1;
};

TEST_F(Hkl_Shifts, ALaueClassShowsItsParametersAndStoresTheChosenClassCode) {
  Use();
  Ph().ModS = 104;  // 4/m: D2 in slots 64, 65, D4 in 70 to 73
  for (int s : {64, 65, 70, 71, 72, 73}) PP().slot_at(s).value = static_cast<float>(s);
  // Re-laid for -3mR (the -3R layout: 2 + 4), typed, stored as 107.
  script->Field_Change(Hkl_Shifts_Dialog_Id, List_Laue, {{List_Laue, "8"}});
  std::vector<guikit::Field_Set> typed;
  // Parameter j has its value in column 2j - 1, so the six values 101 to 106 go to columns 1 to
  // 11.
  for (int j = 1; j <= 6; ++j) typed.push_back({Grid_Laue, std::to_string(100 + j), 1, 2 * j - 1});
  // The fifth parameter has its value in column 9 and its box in column 10.
  typed.push_back({Grid_Laue, "1", 1, 10});  // D4_112 refined
  script->Button(Hkl_Shifts_Dialog_Id, 1, typed);
  Hkl_Shifts_Page(*ed, phase, pattern);
  EXPECT_EQ(Ph().ModS, 107);
  EXPECT_FLOAT_EQ(PP().slot(engine::model::Phase_Slot::Shf).value, 101.0f);
  // Two D2 values are stored from Shf on, and the third value typed starts the D4 run.
  EXPECT_FLOAT_EQ(PP().slot(engine::model::Phase_Slot::Shf + 1).value, 102.0f);
  EXPECT_FLOAT_EQ(PP().slot(engine::model::Phase_Slot::D4_Shf).value, 103.0f);
  EXPECT_FLOAT_EQ(PP().slot(engine::model::Phase_Slot::D4_Shf + 3).value, 106.0f);
  EXPECT_NE(PP().slot(engine::model::Phase_Slot::D4_Shf + 2).code, 0.0f);
  EXPECT_NEAR(PP().slot(engine::model::Phase_Slot::Shift1).value, 0.38f, 1e-6);
  // The cubic m3m: three parameters, the locked fourth pair is not read.
  script->Field_Change(Hkl_Shifts_Dialog_Id, List_Laue, {{List_Laue, "15"}});
  script->Button(Hkl_Shifts_Dialog_Id, 1,
                 {{Grid_Laue, "1.5", 1, 1},
                  {Grid_Laue, "2.5", 1, 3},
                  {Grid_Laue, "3.5", 1, 5},
                  {Grid_Laue, "", 1, 7}});
  Hkl_Shifts_Page(*ed, phase, pattern);
  EXPECT_EQ(Ph().ModS, 114);
  EXPECT_FLOAT_EQ(PP().slot(engine::model::Phase_Slot::Shf).value, 1.5f);
  EXPECT_FLOAT_EQ(PP().slot(engine::model::Phase_Slot::D4_Shf).value, 2.5f);
  EXPECT_FLOAT_EQ(PP().slot(engine::model::Phase_Slot::D4_Shf + 1).value, 3.5f);
}

TEST_F(Hkl_Shifts, RelationsUpToTheFirstIncompleteRow) {
  Use();
  Ph().ModS = -1;
  std::vector<guikit::Field_Set> sets{{Tabs, std::to_string(Page_Rules)}};
  // Row 3 is left out on purpose: row 4 is complete but lies below the gap, so its shift of 9 must
  // not be stored.
  for (auto& r : {Relation(1, 1, 0.5), Relation(2, 2, -0.25), Relation(4, 4, 9.0)}) sets.insert(sets.end(), r.begin(), r.end());
  script->Button(Hkl_Shifts_Dialog_Id, 1, sets);
  Hkl_Shifts_Page(*ed, phase, pattern);
  EXPECT_EQ(Ph().ModS, -2);
  ASSERT_EQ(Ph().Shift_Conditions.size(), 2u);
  EXPECT_EQ(Ph().Shift_Conditions[1].N[0], 2);
  EXPECT_EQ(Ph().Shift_Conditions[1].N[4], 4);
  EXPECT_FLOAT_EQ(PP().slot(engine::model::Phase_Slot::Shf + 1).value, -0.25f);
  EXPECT_NE(PP().slot(engine::model::Phase_Slot::Shf + 3).value, 9.0f);
  // One complete row is not enough: the message, the model unchanged.
  std::vector<guikit::Field_Set> one{{Grid_Rules, "", 2, 6}};
  script->Button(Hkl_Shifts_Dialog_Id, 1, one);
  script->Button(Hkl_Shifts_Dialog_Id, 2);
  Hkl_Shifts_Page(*ed, phase, pattern);
  EXPECT_EQ(Boxes().back(), "Insufficient number of relations");
  EXPECT_EQ(Ph().ModS, -2);
}

TEST_F(Hkl_Shifts, TheAxisTabStoresMinusOneAndUnusedShiftsStoreOnlySol) {
  Use();
  Ph().ModS = 1;
  // The model starts as 1, which the page shows on the same tab, and OK writes the axis model as
  // -1.
  script->Button(Hkl_Shifts_Dialog_Id, 1,
                 {{Grid_Axis, "0", 1, 1}, {Grid_Axis, "0", 1, 2}, {Grid_Axis, "1", 1, 3}});
  Hkl_Shifts_Page(*ed, phase, pattern);
  EXPECT_EQ(Ph().ModS, -1);
  EXPECT_FLOAT_EQ(Ph().Shift_Axis[2], 1.0f);
  // An empty axis component: its message, the page stays open.
  script->Button(Hkl_Shifts_Dialog_Id, 1, {{Grid_Axis, "", 1, 2}});
  script->Button(Hkl_Shifts_Dialog_Id, 2);
  Hkl_Shifts_Page(*ed, phase, pattern);
  EXPECT_EQ(Boxes().back(), "Some cells are undefined in axis vector");
  // Unticked: Sol 0 and nothing else.
  script->Button(Hkl_Shifts_Dialog_Id, 1, {{Check_In_Use, "0"}, {Grid_Axis, "7", 1, 1}});
  Hkl_Shifts_Page(*ed, phase, pattern);
  EXPECT_EQ(Ph().Sol, 0);
  EXPECT_EQ(Ph().ModS, -1);
  EXPECT_FLOAT_EQ(Ph().Shift_Axis[0], 0.0f);
  // Ticked again on a phase without shifts: the three values are asked for.
  script->Button(Hkl_Shifts_Dialog_Id, 1, {{Check_In_Use, "1"}, {Grid_Shifts, "", 1, 1}});
  script->Button(Hkl_Shifts_Dialog_Id, 2);
  Hkl_Shifts_Page(*ed, phase, pattern);
  EXPECT_EQ(Boxes().back(), "Some cells are undefined");
  // The refused OK had set Sol to 1 in the copy only, so the model still holds 0.
  EXPECT_EQ(Ph().Sol, 0);
}

}  // namespace
}  // namespace editor::dialogs
