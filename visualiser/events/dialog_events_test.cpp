/*
 * Drives the dialog handlers and the resolution circle dialog against a scripted kit, with no real
 * windows. Most tests open a dialog, set its fields as a user would, send the event through Change
 * or Press, and then compare the state and the fields. The resolution circle test instead queues
 * its events first, because that dialog works through them before it returns. All tests start from
 * one tetragonal cell with a = b = 4 and c = 6.
 */
#include "visualiser/events/dialog_events.h"

#include <gtest/gtest.h>

#include <sstream>

#include "guikit/dialogs.h"
#include "guikit/guikit.h"
#include "guikit/scripted_backend.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/symmetry/construction.h"
#include "visualiser/plot/settings_dialogs.h"
#include "visualiser/reciprocal/cell_search.h"
#include "visualiser/reciprocal/lattice_lists.h"
#include "visualiser/reciprocal/measured_spots.h"
#include "visualiser/window/main_window.h"

namespace visualiser::events {
namespace {

namespace gk = guikit;
namespace w = visualiser::window;
using namespace visualiser::plot;

// The scripted backend is installed before the main window is built, so that the window and later
// dialogs are created in it.
class Dialog_Events : public ::testing::Test {
 protected:
  void SetUp() override {
    script = &gk::Use_Scripted_Backend();
    w::MAIN_WINDOW(st);
    Use("P 4/m m m", {4, 4, 6}, {90, 90, 90});
  }
  // Call it before a dialog is opened, so that the dialog starts from this group and cell. It
  // replaces the first display cell and sets the count back to one.
  void Use(const char* group, const orbelin::Vec3F& lengths, const orbelin::Vec3F& angles) {
    orbelin::symmetry::Set_SpaceGroup(group, st.SpG);
    orbelin::crystal::Build_Crystal_Cell(lengths, angles, st.Recip.Display_Cells[0]);
    st.Recip.N_Display_Cells = 1;
    reciprocal::RECIP_CELL_3D(st.Recip);
  }
  // A changed field of a dialog, as the kit reports it after the user's sets.
  void Change(int dialog, int field, std::vector<gk::Field_Set> sets = {}) {
    // The fields are changed first, since the handler reads their contents rather than receiving
    // them with the event.
    for (const auto& set : sets) gk::User_Set_Field(dialog, set);
    // The field number is given twice because EVENTO_FIELDCHANGED ignores events whose first two
    // values differ.
    st.Event_Message = {gk::Event_Kind::Field_Changed, dialog, {field, field, 0, 0}};
    EVENTO_FIELDCHANGED(s);
  }
  void Press(int dialog, int button) {
    st.Event_Message = {gk::Event_Kind::Push_Button, dialog, {button, 0, 0, 0}};
    EVENTO_PUSHBUTTON(s);
  }
  // Collects the first text of each message box so far, oldest first, so back() is the latest one.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const auto& call : script->Calls("message_box"))
      if (!call.texts.empty()) texts.push_back(call.texts[0]);
    return texts;
  }
  // Points to the script returned by the kit; the fixture does not own it.
  gk::Script* script = nullptr;
  state::Quendra_State st;
  std::ostringstream console;
  // Declared after st and console because members are initialised in that order and the session is
  // built from both.
  Session s{st, console};
};

TEST_F(Dialog_Events, TrackBarsMoveTheCellByTheCrystalSystem) {
  DIALOG_DYNAMIC_CELL(st);
  // Tetragonal: a moves a and b with b's bar; b's own bar does nothing.
  Change(Dynamic_Cell_Dialog, Field_Dyn_Bar[0], {{Field_Dyn_Bar[0], "50"}});
  // The bar at 50 gives 4 * (50 / 100 + 1) = 6, and b follows from its own reference of 4.
  EXPECT_FLOAT_EQ(st.Recip.Display_Cells[0].Lengths[0], 6.0f);
  EXPECT_FLOAT_EQ(st.Recip.Display_Cells[0].Lengths[1], 6.0f);
  gk::Dialog_Select(Dynamic_Cell_Dialog);
  EXPECT_EQ(gk::Get_Trackbar(Field_Dyn_Bar[1]), 50);
  EXPECT_EQ(gk::Get_Field_State(Field_Dyn_Value[1]), gk::Field_State::Read_Only);
  // The angles of a tetragonal cell are fixed, so their bars are out of use.
  EXPECT_EQ(gk::Get_Field_State(Field_Dyn_Bar[3]), gk::Field_State::Disabled);
  Change(Dynamic_Cell_Dialog, Field_Dyn_Bar[1], {{Field_Dyn_Bar[1], "-50"}});
  // Moving b's bar to -50 would give 2 if it were obeyed; the length stays at 6.
  EXPECT_FLOAT_EQ(st.Recip.Display_Cells[0].Lengths[1], 6.0f);
  // A value typed into the read-only b is overruled by a.
  Change(Dynamic_Cell_Dialog, Field_Dyn_Bar[2], {{Field_Dyn_Value[1], "5.0"}, {Field_Dyn_Bar[2], "-50"}});
  EXPECT_FLOAT_EQ(st.Recip.Display_Cells[0].Lengths[1], 6.0f);
  // The c axis is free: 6 * (-50 / 100 + 1) = 3.
  EXPECT_FLOAT_EQ(st.Recip.Display_Cells[0].Lengths[2], 3.0f);
  // Fine: the reference moves to the current value, the range to +-10 %.
  Change(Dynamic_Cell_Dialog, Field_Dyn_Fine[0], {{Field_Dyn_Fine[0], "1"}});
  gk::Dialog_Select(Dynamic_Cell_Dialog);
  EXPECT_EQ(gk::Get_Text(Field_Dyn_Low[0]), "-10%");
  // With the bar at zero and the reference now 6, the length is still 6 after the toggle.
  EXPECT_EQ(gk::Get_Trackbar(Field_Dyn_Bar[0]), 0);
  Change(Dynamic_Cell_Dialog, Field_Dyn_Bar[0], {{Field_Dyn_Bar[0], "50"}});
  // The same bar position now means 50 / 1000, so the length is 6 * 1.05 = 6.3 instead of 9.
  EXPECT_NEAR(st.Recip.Display_Cells[0].Lengths[0], 6.0f * 1.05f, 1e-4);
}

TEST_F(Dialog_Events, TheGroupFieldRearrangesTheDialogAndAWrongSymbolIsRefused) {
  Use("F m -3 m", {5, 5, 5}, {90, 90, 90});
  DIALOG_DYNAMIC_CELL(st);
  gk::Dialog_Select(Dynamic_Cell_Dialog);
  EXPECT_EQ(gk::Get_Field_State(Field_Dyn_Bar[1]), gk::Field_State::Disabled);
  Change(Dynamic_Cell_Dialog, Field_Dyn_Bar[0], {{Field_Dyn_Bar[0], "-50"}});
  // Only a's bar is moved, yet c is halved from 5 to 2.5, because a cubic cell ties both other
  // lengths to a.
  EXPECT_FLOAT_EQ(st.Recip.Display_Cells[0].Lengths[2], 2.5f);
  // A monoclinic group: b, c and beta free, alpha and gamma held at 90.
  Change(Dynamic_Cell_Dialog, Field_Dyn_Group, {{Field_Dyn_Group, "P 1 21/c 1"}, {Field_Dyn_Value[3], "80"}});
  EXPECT_EQ(st.Dyn_Crystal_System, "Monoclinic");
  gk::Dialog_Select(Dynamic_Cell_Dialog);
  EXPECT_EQ(gk::Get_Field_State(Field_Dyn_Value[4]), gk::Field_State::Enabled);
  EXPECT_EQ(gk::Get_Field_State(Field_Dyn_Value[3]), gk::Field_State::Read_Only);
  EXPECT_EQ(gk::Get_Field_State(Field_Dyn_Bar[1]), gk::Field_State::Enabled);
  // The typed 80 is overruled, since alpha is not free in a monoclinic cell.
  EXPECT_FLOAT_EQ(st.Recip.Display_Cells[0].Angles[0], 90.0f);
  // A symbol the group module refuses: its message, the group kept.
  Change(Dynamic_Cell_Dialog, Field_Dyn_Group, {{Field_Dyn_Group, "Q 7 7"}});
  ASSERT_FALSE(Boxes().empty());
  // The refused symbol must leave both the crystal system and the group as the previous change set
  // them.
  EXPECT_EQ(st.Dyn_Crystal_System, "Monoclinic");
  EXPECT_NE(st.SpG.HM_Symbol.find("21/c"), std::string::npos);
}

TEST_F(Dialog_Events, TheCellsDialogSetsItsFlagsAndItsExitMakesEveryCellMovable) {
  // Two cells out of three possible entries, so the tests below can tell the displayed cells from
  // an entry beyond the count.
  st.Recip.N_Display_Cells = 2;
  // The first two flags start false, which makes the change on exit visible.
  st.Move_Cell = {false, false, true};
  st.Show_Rec_Cell = true;
  st.Dialog_Cells_Open = true;
  DIALOG_RECIP_CELLS(st);
  Change(Recip_Cells_Dialog, Field_Plot_Cells, {{Field_Plot_Cells, "1", 1, 2}});
  // Column 2 of the single row belongs to the second cell, index 1.
  EXPECT_TRUE(st.Plot_Cell[1]);
  // Rows 5 and 6 (the third cell) are not read with two cells.
  const auto third = st.Cell_Range[2];
  Change(Recip_Cells_Dialog, Field_Cell_Ranges, {{Field_Cell_Ranges, "-3", 1, 1}, {Field_Cell_Ranges, "7", 5, 2}});
  EXPECT_EQ(st.Cell_Range[0][0][0], -3);
  // The 7 typed in row 5 has to be ignored, so the third cell's ranges equal the copy taken
  // before.
  EXPECT_EQ(st.Cell_Range[2], third);
  Press(Recip_Cells_Dialog, Button_Exit);
  EXPECT_FALSE(st.Dialog_Cells_Open);
  EXPECT_FALSE(st.Show_Rec_Cell);
  EXPECT_FALSE(gk::Menu_Checked(w::Cmd_Rec_Cell));
  // Exit sets the flags of the displayed cells, whatever they were before.
  EXPECT_TRUE(st.Move_Cell[0] && st.Move_Cell[1]);
  EXPECT_FALSE(gk::Dialog_Loaded(Recip_Cells_Dialog));
}

TEST_F(Dialog_Events, PlanesFollowTheirBoxesAndTheCellSearchFillsTheirIndices) {
  auto& rs = st.Recip;
  for (auto& axis : rs.Xyz_Limits) axis = {-1.0f, 1.0f};
  rs.D_Min = 1.5f;
  rs.Ed_Mode = true;
  rs.N_Ed_Planes = 2;
  rs.Ed_Planes[0] = {0.2f, 0.2f, 90.0f, 0.0f, {}, {}, 'P', true};
  rs.Ed_Planes[1] = {0.2f, 0.2f, 90.0f, 90.0f, {}, {}, 'P', true};
  st.ED_Plane_Labels = {"hk0", "h0l"};
  DIALOG_ED_ANGLES(st);
  // "UnCheck all except plane #" 2: only plane 2 stays visible.
  Change(Ed_Angles_Dialog, Field_Uncheck_All, {{Field_Plane_Number, "2"}, {Field_Uncheck_All, "1"}});
  EXPECT_FALSE(rs.Ed_Planes[0].active);
  // Every box is cleared first and then the one named by the plane number is ticked again.
  EXPECT_TRUE(rs.Ed_Planes[1].active);
  // An angle that is no number keeps the old one; "Check All" shows both.
  Change(Ed_Angles_Dialog, Field_Check_All, {{Field_Ed_Grid, "x", 2, 4}, {Field_Check_All, "1"}});
  EXPECT_TRUE(rs.Ed_Planes[0].active);
  EXPECT_FLOAT_EQ(rs.Ed_Planes[1].ref_angle, 90.0f);
  // The cell search below needs spots, so this also checks its precondition.
  EXPECT_GT(rs.Spots.N_Spots, 0);
  // Replaces the "x" left in the grid by a number before the search is started.
  Change(Ed_Angles_Dialog, Field_Ed_Grid, {{Field_Ed_Grid, "90", 2, 4}});
  Press(Ed_Angles_Dialog, Button_Calculate_Cell);
  gk::Dialog_Select(Ed_Angles_Dialog);
  // Column 5 takes the plane indices in round brackets and column 6 the zone axis in square ones.
  // The console text is printed if the check fails, to show what the search reported.
  EXPECT_EQ(gk::Grid_Get_Text(Field_Ed_Grid, 1, 5).front(), '(') << console.str();
  EXPECT_EQ(gk::Grid_Get_Text(Field_Ed_Grid, 2, 6).front(), '[');
  // Without spots the search fails with its box and leaves the grid.
  rs.Spots.N_Spots = 0;
  // Kept to show that a failed search writes nothing into the grid.
  const std::string before = gk::Grid_Get_Text(Field_Ed_Grid, 1, 5);
  Press(Ed_Angles_Dialog, Button_Calculate_Cell);
  EXPECT_EQ(Boxes().back(), " Problem! The unit cell has not been determined! \n" + reciprocal::Search_Failure_Reason(rs));
  EXPECT_NE(Boxes().back().find("this job has none"), std::string::npos);
  gk::Dialog_Select(Ed_Angles_Dialog);
  EXPECT_EQ(gk::Grid_Get_Text(Field_Ed_Grid, 1, 5), before);
  Press(Ed_Angles_Dialog, Button_Exit);
  EXPECT_FALSE(st.Dialog_ED_Open);
}

TEST_F(Dialog_Events, ResolutionCirclesArePackedInRowOrderWithTheirRowsColours) {
  // Each slot gets its own colour, so a colour in the result tells which row it came from.
  for (int k = 0; k < state::Max_Res_Circles; ++k) st.Res_Circles[static_cast<std::size_t>(k)].colour = 100 + k;
  st.Num_Res_Circles = 0;
  // Rows 2 and 4 of the left half and row 1 of the right half; a new colour
  // chosen for row 3, which stays unused; then OK with d_min 1.2.
  using F = gk::Field_Set;
  script->Field_Change(Res_Circles_Dialog, Field_Res_Grid, {F{Field_Res_Grid, "1", 2, 2}});
  // Queued as the answer to the colour choice that the next field change, in column 5, brings up.
  script->colours.push_back(777);
  script->Field_Change(Res_Circles_Dialog, Field_Res_Grid, {F{Field_Res_Grid, "1", 3, 5}});
  script->Button(Res_Circles_Dialog, 1,
                 {F{Field_Res_D_Min, "1.2"}, F{Field_Res_Grid, "2.0", 2, 3}, F{Field_Res_Grid, "1", 4, 2},
                  F{Field_Res_Grid, "1.5", 4, 3}, F{Field_Res_Grid, "1", 1, 7}, F{Field_Res_Grid, "3.0", 1, 8}});
  DIALOG_RESOLUTION_CIRCLES(st);
  EXPECT_FLOAT_EQ(st.Recip.D_Min, 1.2f);
  // Three rows are ticked, so they fill slots 0 to 2 without gaps.
  ASSERT_EQ(st.Num_Res_Circles, 3);
  // Row 2 of the left half had colour 100 + 1; the 777 chosen for the unused row 3 must not appear
  // here.
  EXPECT_EQ(st.Res_Circles[0].colour, 101);
  EXPECT_FLOAT_EQ(st.Res_Circles[1].d, 1.5f);
  EXPECT_EQ(st.Res_Circles[1].colour, 103);
  // The right half continues after five left rows, so its first row is index 5 with colour 105.
  EXPECT_EQ(st.Res_Circles[2].colour, 105);
  EXPECT_FALSE(gk::Dialog_Loaded(Res_Circles_Dialog));
  // Cancel keeps everything.
  script->Button(Res_Circles_Dialog, 2, {F{Field_Res_D_Min, "3"}, F{Field_Res_Grid, "", 2, 2}});
  DIALOG_RESOLUTION_CIRCLES(st);
  EXPECT_EQ(st.Num_Res_Circles, 3);
  EXPECT_FLOAT_EQ(st.Recip.D_Min, 1.2f);
}

}  // namespace
}  // namespace visualiser::events
