/*
 * Drives the dialogs without a screen: Script::Answer prepares the button and the field texts for
 * a dialog id, and the dialog function then runs as in the program. The checks look at the return
 * value, the changed state, the message boxes and the status bar. Steps within a test build on
 * each other, because the state is carried from one dialog to the next.
 */
#include "visualiser/plot/crystal_dialogs.h"

#include <gtest/gtest.h>

#include "guikit/dialogs.h"
#include "guikit/guikit.h"
#include "guikit/scripted_backend.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/symmetry/construction.h"
#include "visualiser/window/main_window.h"

namespace visualiser::plot {
namespace {

namespace gk = guikit;

// Starts each test with a 4 x 5 x 6 orthogonal cell and space group P n m a, number 62. The
// scripted backend is chosen before the window and the dialogs are made, so that they are created
// in it.
struct Crystal_Dialogs : ::testing::Test {
  void SetUp() override {
    script = &gk::Use_Scripted_Backend();
    window::MAIN_WINDOW(st);
    Declare_Crystal_Dialogs();
    orbelin::crystal::Build_Crystal_Cell({4, 5, 6}, {90, 90, 90}, st.Recip.Display_Cells[0]);
    st.Recip.N_Display_Cells = 1;
    orbelin::symmetry::Set_SpaceGroup("P n m a", st.SpG);
  }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const auto& call : script->Calls("message_box"))
      if (!call.texts.empty()) texts.push_back(call.texts[0]);
    return texts;
  }
  gk::Script* script = nullptr;
  state::Quendra_State st;
};

TEST_F(Crystal_Dialogs, CellsAreReadWhenTheyAreCompleteAndTheOthersOnlyWhenAsked) {
  const auto& cells = st.Recip.Display_Cells;
  // Five numbers are one too few: a box appears, the old length 4 stays and the result is still 0.
  script->Answer(Cell_Dialog, 1, {{1042, "4.1 5.1 6.1 90 90"}});
  EXPECT_EQ(DIALOG_CELL(st), 0);
  EXPECT_FLOAT_EQ(cells[0].Lengths[0], 4.0f);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "6 real numbers should be given for the cell parameters");

  // The seventh number is ignored, and the second cell is not read because field 1044 is not
  // checked.
  script->Answer(Cell_Dialog, 1, {{1042, "4.1 5.1 6.1 90 91 90 77"}, {1043, "8 8 8 90 90 90"}});
  DIALOG_CELL(st);
  EXPECT_FLOAT_EQ(cells[0].Angles[1], 91.0f);
  EXPECT_EQ(st.Recip.N_Display_Cells, 1);  // the box for more cells is clear

  script->Answer(Cell_Dialog, 1,
                 {{1044, "1"}, {1043, "8 8 8 90 90 90"}, {1045, "9 9 9 90 90 120"}});
  DIALOG_CELL(st);
  EXPECT_EQ(st.Recip.N_Display_Cells, 3);
  EXPECT_FLOAT_EQ(cells[2].Angles[2], 120.0f);
  // With gamma = 120 degrees a* is 1 / (9 sin 120), so nine times it is 1.1547. This shows that
  // the vectors were rebuilt for the third cell too.
  EXPECT_NEAR(st.Recip.Cell_Vectors[2][1][0] * 9.0f, 1.0f / std::sin(120.0f * M_PI / 180), 1e-4);
  EXPECT_NE(gk::Status_Text(gk::Main_Window, 2).find("4.1000"), std::string::npos);

  // Button 2 cancels, so the typed cell must not reach the state.
  script->Answer(Cell_Dialog, 2, {{1042, "1 1 1 90 90 90"}});
  EXPECT_EQ(DIALOG_CELL(st), -1);
  EXPECT_FLOAT_EQ(cells[0].Lengths[0], 4.1f);
}

TEST_F(Crystal_Dialogs, SpaceGroupResolutionAndZoneAxis) {
  script->Answer(Space_Group_Dialog, 1, {{1039, "no such group"}});
  EXPECT_EQ(DIALOG_SPACEGROUP(st), 0);
  EXPECT_EQ(st.SpG.Number, 62);
  EXPECT_EQ(Boxes().size(), 1u);
  // Blanks count as no entry: the group stays 62.
  script->Answer(Space_Group_Dialog, 1, {{1039, "  "}});
  EXPECT_EQ(DIALOG_SPACEGROUP(st), 0);
  EXPECT_EQ(st.SpG.Number, 62);
  script->Answer(Space_Group_Dialog, 1, {{1039, "225"}});
  DIALOG_SPACEGROUP(st);
  EXPECT_EQ(st.SpG.Number, 225);
  EXPECT_EQ(gk::Status_Text(gk::Main_Window, 4), st.SpG.HM_Symbol);

  st.Recip.D_Min = 0.8f;
  st.Recip.Xyz_Limits = {};
  // D_Min falls from 0.8 to 0.5, so the zeroed limits are replaced by 1 / 0.5 = 2 on either side.
  script->Answer(Dmin_Dialog, 1, {{1040, "0.5"}, {1065, "40"}, {1041, "0.7"}});
  EXPECT_EQ(DIALOG_DMIN(st), 0);
  EXPECT_FLOAT_EQ(st.Recip.Xyz_Limits[1][0], -2.0f);
  EXPECT_FLOAT_EQ(st.Recip.Wavelength, 0.7f);
  script->Answer(Dmin_Dialog, 1, {{1040, "0.8"}});
  DIALOG_DMIN(st);
  EXPECT_FLOAT_EQ(st.Recip.Xyz_Limits[1][1], 2.0f);  // raised: kept

  // D_Min is 0.8 by now, and 1 / 0.8 = 1.25.
  script->Answer(Limits_Dialog, 1, {{1064, "1"}});
  EXPECT_EQ(DIALOG_LIMITS_XYZ(st), 0);
  EXPECT_FLOAT_EQ(st.Recip.Xyz_Limits[2][1], 1.25f);

  script->Answer(Zone_Axis_Dialog, 1, {{1034, "1 1"}});
  EXPECT_EQ(VIEW_ZONE_AXIS(st), -1);
  script->Answer(Zone_Axis_Dialog, 1, {{1034, "1 1 0"}});
  EXPECT_EQ(VIEW_ZONE_AXIS(st), 0);
  EXPECT_EQ(st.View_Direction, 4);
  // For [1 1 0] the zone condition reduces to h + k = 0, which (1 -1 0) and (0 0 1) satisfy, for
  // example.
  for (const auto& b : {st.Zone_Basis_1, st.Zone_Basis_2})
    EXPECT_EQ(b[0] + b[1], 0);  // h u + k v + l w = 0
  EXPECT_NE(st.Zone_Basis_1, st.Zone_Basis_2);
}

}  // namespace
}  // namespace visualiser::plot
