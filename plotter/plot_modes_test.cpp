/*
 * Tests the mode switches, repaints, clearing, last-files list, axis titles, x-space checks and
 * wavelength editor against a scripted window kit. Each test takes a state from Start(), calls the
 * plotter functions and then reads the state, the kit's menus and toolbars, or the logs in
 * script(). The logs grow with every call, so a test clears them just before the step it wants to
 * observe. Dialog answers are queued before the call that opens the dialog.
 */
#include "plotter/plot_modes.h"
#include "plotter/redraw.h"

#include <gtest/gtest.h>

#include <tuple>

#include "guikit/graphics.h"
#include "guikit/guikit.h"
#include "plotter/axis_titles.h"
#include "plotter/last_files.h"
#include "plotter/shell_test_support_test.h"
#include "plotter/xspace.h"

namespace plotter {
namespace {

using testing::Shell;

using Modes = Shell;

TEST_F(Modes, TheCalculationModeDisablesThePlotTypesAndTheToolItems) {
  Plotter_State& st = Start();
  // Multi mode enables the plot types first, so that finding Graph_3D disabled afterwards is the
  // work of the calculation mode.
  Enter_Mode_Multi(st);
  EXPECT_TRUE(guikit::Menu_Enabled(cmd::Graph_3D));
  Enter_Mode_Calculation(st, 2);
  for (int c : {cmd::Graph_2D, cmd::Graph_3D, cmd::Graph_2D_Contour, cmd::Graph_3D_Surface, cmd::Model_3D})
    EXPECT_FALSE(guikit::Menu_Enabled(c)) << c;
  EXPECT_TRUE(guikit::Menu_Checked(cmd::Peak_Detection));
  // The peak items are absent from the mode table, so what the tool's case enabled is still
  // enabled at the end.
  EXPECT_TRUE(guikit::Menu_Enabled(cmd::Peaks_Insert));
  EXPECT_FALSE(guikit::Menu_Enabled(cmd::Peaks_Satellites));  // no profile file
  EXPECT_EQ(st.Plot_Mode, Plot_Mode::Calculation);
  EXPECT_EQ(guikit::Status_Text(guikit::Main_Window, 5), "calculation");
  EXPECT_TRUE(guikit::Reported(guikit::Event_Kind::Mouse_Move));
  EXPECT_FALSE(guikit::Reported(guikit::Event_Kind::Mouse_Up));
  // The calculation mode keeps the toolbars it was entered from.
  EXPECT_EQ(guikit::Window_Toolbar(guikit::Main_Window), Toolbar_Multi);
}

TEST_F(Modes, EachModeShowsItsWordInTheStatusBar) {
  Plotter_State& st = Start();
  // The switches run one after another on the same state, so each starts from the mode of the row
  // before. None comes last and has to undo the surface mode.
  const std::tuple<void (*)(Plotter_State&), Plot_Mode, const char*> cases[] = {
      {Enter_Mode_Single, Plot_Mode::Single, "single"},
      {Enter_Mode_Multi, Plot_Mode::Multi, "multi"},
      {Enter_Mode_Graph2DContour, Plot_Mode::Graph2D_Contour, "graph2dcontour"},
      {Enter_Mode_Graph3D, Plot_Mode::Graph3D, "graph3d"},
      {Enter_Mode_Graph3DSurf, Plot_Mode::Graph3D_Surface, "graph3dsurf"},
      {Enter_Mode_None, Plot_Mode::None, "none"}};
  for (const auto& [enter, mode, word] : cases) {
    enter(st);
    EXPECT_EQ(st.Plot_Mode, mode) << word;
    EXPECT_EQ(guikit::Status_Text(guikit::Main_Window, 5), word);
  }
  // This mode has no Enter_Mode function in the table, so its word is checked directly.
  EXPECT_STREQ(Plot_Mode_Name(Plot_Mode::Detector_Contour), "graph_2dcontour");
}

TEST_F(Modes, SingleFromSingleKeepsTheToolbarsAndNoneTakesThemAway) {
  Plotter_State& st = Start();
  Enter_Mode_Single(st);
  EXPECT_EQ(guikit::Window_Toolbar(guikit::Main_Window), Toolbar_Single);
  EXPECT_EQ(guikit::Second_Toolbar(guikit::Main_Window), Toolbar_Navigation);
  // Drops the calls of the first entry, so that the empty lists below speak for the second entry
  // alone.
  script().calls.clear();
  Enter_Mode_Single(st);
  EXPECT_TRUE(script().Calls("toolbar").empty());
  EXPECT_TRUE(script().Calls("second_toolbar").empty());
  Enter_Mode_None(st);
  EXPECT_EQ(guikit::Window_Toolbar(guikit::Main_Window), Toolbar_None);
  EXPECT_EQ(guikit::Second_Toolbar(guikit::Main_Window), 0);
  EXPECT_FALSE(guikit::Reported(guikit::Event_Kind::Mouse_Down));
  // The four dashes stand for no x-space yet; the x-space test below shows that a TOF file is
  // accepted in this state.
  EXPECT_EQ(st.Present_XSpace, "----");
}

TEST_F(Modes, ARepaintDrawsTheOverlayOnlyInTheCalculationMode) {
  Plotter_State& st = Start();
  st.Plot_XMin = 0;
  st.Plot_XMax = 10;
  st.Plot_YMax = 10;
  st.Plot_Bitmap = guikit::Bitmap_Create(120, 80);
  const std::string put = "bitmap_put " + std::to_string(st.Plot_Bitmap) + " 0";
  st.Detected_Peaks = {{2, 5, 0}, {4, 6, 0}};
  st.Calc_Tool = 2;
  st.Plot_Mode = Plot_Mode::Single;
  script().drawing.clear();
  // Calc_Tool is already 2 and peaks are present, yet only the bitmap is put back: the mode
  // decides whether an overlay is drawn, not the tool.
  Refresh_by_Mode(st);
  EXPECT_EQ(script().drawing, (std::vector<std::string>{put}));
  st.Plot_Mode = Plot_Mode::Calculation;
  script().drawing.clear();
  Refresh_by_Mode(st);
  // A reference, so the later check through log sees the entries of the newest repaint.
  const auto& log = script().drawing;
  // One line for each of the two detected peaks.
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("polyline", 0) == 0; }), 2);
  // One background point draws nothing.
  st.Calc_Tool = 3;
  // Markers are drawn from two points upwards, so no ellipse may appear.
  st.Background_Points = {{1, 1}};
  script().drawing.clear();
  Refresh_by_Mode(st);
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("ellipse", 0) == 0; }), 0);
  // A repaint of the detector's contour puts the bitmap back; a redraw draws nothing.
  st.Plot_Mode = Plot_Mode::Detector_Contour;
  script().drawing.clear();
  Plot_by_Mode(st);
  EXPECT_TRUE(script().drawing.empty());
  Refresh_by_Mode(st);
  EXPECT_EQ(script().drawing, (std::vector<std::string>{put}));
}

TEST_F(Modes, ClearingForgetsTheProfilesAndTheirSwitches) {
  Plotter_State& st = Start();
  // The count must cover pattern 1, since clearing resets only the profiles from 1 to nperfiles.
  st.nperfiles = 2;
  st.pattern(1).title = "x";
  // Each switch is set to the opposite of its cleared value, so a reset that was left out would
  // fail the test.
  st.Profile_Shown[1] = false;
  st.Profile_Has_Calc[0] = true;
  st.Show_Ycalc = false;
  st.PRF_Loaded = true;
  st.ProfilePRFactive = 1;
  st.HKLGen_Count = 4;
  Clear_All_Profiles(st);
  EXPECT_EQ(st.nperfiles, 0);
  EXPECT_TRUE(st.pattern(1).title.empty());
  EXPECT_TRUE(st.Profile_Shown[1]);
  EXPECT_FALSE(st.Profile_Has_Calc[0]);
  EXPECT_TRUE(st.Show_Ycalc);
  EXPECT_FALSE(st.PRF_Loaded);
  EXPECT_EQ(st.ProfilePRFactive, 0);
  EXPECT_EQ(st.HKLGen_Count, 0);
}

TEST_F(Modes, TheLastFilesListMovesANameFirstAndFillsTheMenu) {
  Plotter_State& st = Start();
  auto& list = st.config.last_files;
  // Each new name goes to the front, so adding e first and a last yields a to e.
  for (const char* n : {"e", "d", "c", "b", "a"}) Add_To_Last_Files(st, n);
  EXPECT_EQ(list, (std::array<std::string, 5>{"a", "b", "c", "d", "e"}));
  Add_To_Last_Files(st, "d");
  // A name already listed changes places with the first: d and a are swapped, and b, c and e stay
  // where they were.
  EXPECT_EQ(list, (std::array<std::string, 5>{"d", "b", "c", "a", "e"}));
  Add_To_Last_Files(st, "d");
  Add_To_Last_Files(st, "f");
  // Adding d while it is first changes nothing. The new name f then pushes the others down, and e
  // drops off the end.
  EXPECT_EQ(list, (std::array<std::string, 5>{"f", "d", "b", "c", "a"}));
  list[4] = "-";
  Update_Last_Files_Menu(st);
  EXPECT_EQ(guikit::Menu_Text(cmd::Last_File[0]), "1. f");
  EXPECT_TRUE(guikit::Menu_Enabled(cmd::Last_File[0]));
  EXPECT_EQ(guikit::Menu_Text(cmd::Last_File[4]), "5. <Empty>");
  EXPECT_FALSE(guikit::Menu_Enabled(cmd::Last_File[4]));
  Write_Last_Files(st);
  // Overwrites the list in memory, so the names found after reading can only come from what was
  // written. The empty mark survives the round trip too.
  list.fill("-");
  Read_Last_Files(st);
  EXPECT_EQ(list, (std::array<std::string, 5>{"f", "d", "b", "c", "-"}));
}

TEST_F(Modes, AxisTitlesAndTheXSpaceMenuFollowTheScatteringVariable) {
  Plotter_State& st = Start();
  Set_Axis_Titles(st, "2theta");
  EXPECT_EQ(st.XAxis_Title, "2theta (deg)");
  EXPECT_EQ(st.YAxis_Title, "Intensity (arb. units)");
  EXPECT_TRUE(guikit::Menu_Checked(cmd::X_2Theta));
  EXPECT_TRUE(guikit::Menu_Enabled(cmd::Change_Wavelength));
  EXPECT_FALSE(guikit::Menu_Enabled(cmd::Change_Dtt));
  Set_Axis_Titles(st, "q-space");
  EXPECT_EQ(st.XAxis_Title, "Q (\xC3\x85-1)");
  EXPECT_FALSE(guikit::Menu_Checked(cmd::X_2Theta));
  EXPECT_TRUE(guikit::Menu_Checked(cmd::X_Q));
  EXPECT_FALSE(guikit::Menu_Enabled(cmd::Change_Wavelength));
  // The flag changes only the intensity title, from "G(R)" to "G(R) x 1000".
  Set_Axis_Titles(st, "Distance", true);
  EXPECT_EQ(st.YAxis_Title, "G(R) x 1000");
  Set_Axis_Titles(st, "Distance");
  EXPECT_EQ(st.YAxis_Title, "G(R)");
  Set_Axis_Titles(st, "Velocity");
  EXPECT_EQ(st.Present_XSpace, "Velocity");
  // Velocity sets no intensity title of its own, so the one of the call before is still there.
  EXPECT_EQ(st.YAxis_Title, "G(R)");
  EXPECT_FALSE(guikit::Menu_Enabled(cmd::X_D));
}

TEST_F(Modes, XSpaceRefusesWhatCannotJoinThePresentOne) {
  Plotter_State& st = Start();
  Diffraction_Pattern p;
  Profile_File_Record r;
  std::string message;
  struct Case {
    const char* present;
    const char* file;
    int status;
    const char* message;
  };
  // Status 0 goes with the message "noerror", and -1 with a text for the user. Equal variables are
  // accepted for TOF but refused for mono, which allows a single profile. Both the present
  // variable and the file's can be unknown, each with its own message.
  const Case cases[] = {
      {"----", "TOF", 0, "noerror"},
      {"TOF", "TOF", 0, "noerror"},
      {"TOF", "2theta", -1, "Present space: TOF, file in 2theta,\rIt is not possible to merge different scattering variables"},
      {"mono", "mono", -1, "Present space: Integrated Intensity, file type Integrated Intensity,\ronly one profile of type Integrated Intensity can be plotted at same time"},
      {"Energy", "2theta", -1, "Present space: Energy, file in 2Theta,\rIt is not possible to merge different x-spaces"},
      {"Energy", "Time", -1, "Present Space: Energy, file type General Abcisa \rIt is not possible to merge different x-spaces"},
      {"2theta", "d-space", -1, "Unknown scattering variable: d-space"},
      {"banana", "2theta", -1, "Drevant in unknown X-space "},
  };
  for (const Case& c : cases) {
    // Set again for every row, so no case depends on the outcome of the one before.
    st.Present_XSpace = c.present;
    p.scat_var = c.file;
    EXPECT_EQ(Setup_XSpace(st, p, r, message), c.status) << c.present << " " << c.file;
    EXPECT_EQ(message, c.message);
  }
}

TEST_F(Modes, TheWavelengthEditorTakesTheGridOnlyOnOk) {
  Plotter_State& st = Start();
  st.nperfiles = 2;
  st.pattern(1).conversion = {1.5f, 1.6f};
  st.pattern(2).conversion = {2.5f, 2.6f};
  // Two answers are queued for one call: the first enters 1.5406, the second closes the dialog
  // with button 2. The call returns -1 and the patterns keep their values.
  script().Button(129, 1328, {{1327, "1.5406"}});
  script().Button(129, 2);
  EXPECT_EQ(Edit_Wavelengths(st), -1);
  EXPECT_FLOAT_EQ(st.pattern(2).conversion[0], 2.5f);
  script().Button(129, 1328, {{1327, "1.5406"}});
  script().Button(129, 1);
  EXPECT_EQ(Edit_Wavelengths(st), 0);
  // Closed with button 1, the same entry reaches both patterns. Only the first conversion value
  // changes; the second stays 2.6.
  EXPECT_FLOAT_EQ(st.pattern(1).conversion[0], 1.5406f);
  EXPECT_FLOAT_EQ(st.pattern(2).conversion[0], 1.5406f);
  EXPECT_FLOAT_EQ(st.pattern(2).conversion[1], 2.6f);
}

}  // namespace
}  // namespace plotter
