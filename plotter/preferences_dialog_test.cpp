/*
 * Drives the preferences dialog with scripted input and checks what reaches the preferences
 * record. The interactive tests queue their button presses, field changes, colours and file
 * answers first and then call Show_Preferences, which returns only once the dialog is closed, so
 * input queued later would come too late. Button 1 is Apply: without it the colour choices never
 * reach st.prefs.
 */
#include "plotter/preferences_dialog.h"

#include <gtest/gtest.h>

#include "guikit/dialogs.h"
#include "guikit/guikit.h"
#include "plotter/shell_test_support_test.h"

namespace plotter {
namespace {

using testing::Shell;
using Preferences_Dialog_Test = Shell;

TEST_F(Preferences_Dialog_Test, TheFirstPageFollowsThePlotMode) {
  Plotter_State& st = Start();
  const std::pair<Plot_Mode, int> cases[] = {{Plot_Mode::None, 118},           {Plot_Mode::Single, 111},
                                             {Plot_Mode::Graph3D, 112},        {Plot_Mode::Graph3D_Surface, 114},
                                             {Plot_Mode::Graph2D_Contour, 125}, {Plot_Mode::Detector_Contour, 125}};
  for (const auto& [mode, page] : cases) {
    st.Plot_Mode = mode;
    EXPECT_EQ(Preferences_Start_Page(st), page) << Plot_Mode_Name(mode);
  }
  st.Plot_Mode = Plot_Mode::Multi;
  st.PRF_Loaded = true;
  EXPECT_EQ(Preferences_Start_Page(st), 117);
  // Raised last, on the Multi state that has just given 117, so 113 shows that an open quick-view
  // window goes before the plot mode.
  st.QuickView_Open = true;
  EXPECT_EQ(Preferences_Start_Page(st), 113);
}

TEST_F(Preferences_Dialog_Test, ColoursWaitForApplyAndEnvironmentChoicesDoNot) {
  Plotter_State& st = Start();
  const int before = st.prefs.graph2d_background;
  script().colours.push_back(guikit::Rgb(1, 2, 3));
  script().Button(Preferences_Dialog, 1059);   // the background colour
  script().File("/usr/bin/vim");
  script().Button(Preferences_Dialog, 1238);   // the text editor
  // This session ends without button 1, so the picked colour is lost while the editor path is
  // already in st.prefs.
  Show_Preferences(st);
  EXPECT_EQ(st.prefs.graph2d_background, before);
  EXPECT_EQ(st.prefs.text_editor, "/usr/bin/vim");
  script().colours.push_back(guikit::Rgb(1, 2, 3));
  script().Button(Preferences_Dialog, 1059);
  script().Button(Preferences_Dialog, 1);
  Show_Preferences(st);
  EXPECT_EQ(st.prefs.graph2d_background, guikit::Rgb(1, 2, 3));
  EXPECT_EQ(st.prefs.text_editor, "/usr/bin/vim");
}

TEST_F(Preferences_Dialog_Test, TheAllRowSetsEveryProfileStyle) {
  Plotter_State& st = Start();
  const int row2_style = st.prefs.profile_styles[1].line_style;
  // The scripted values are item numbers, not the stored ones: item 4 reads "3" and gives width 3,
  // item 3 gives marker type 2, and "-None-" gives line style -1.
  script().Field_Change(Preferences_Dialog, 1190, {{1190, "4"}});  // "3"
  script().Field_Change(Preferences_Dialog, 1193, {{1193, "3"}});  // "circle"
  script().Field_Change(Preferences_Dialog, 1108, {{1108, "1"}});  // row 1 "-None-"
  script().Button(Preferences_Dialog, 1);
  Show_Preferences(st);
  for (const Profile_Style& s : st.prefs.profile_styles) EXPECT_EQ(s.line_width, 3);
  EXPECT_EQ(st.prefs.profile_styles[0].line_style, -1);
  EXPECT_EQ(st.prefs.profile_styles[1].line_style, row2_style);
  for (const Profile_Style& s : st.prefs.profile_styles) EXPECT_EQ(s.marker_type, 2);
}

TEST_F(Preferences_Dialog_Test, PaletteAFillsTheColoursOfTheGranularity) {
  Plotter_State& st = Start();
  st.prefs.contour_levels = 60;
  const auto kept = st.prefs.contour_fill_colours;
  script().Field_Change(Preferences_Dialog, 1442, {{1442, "2"}});  // granularity 8
  script().Button(Preferences_Dialog, 1506);
  script().Button(Preferences_Dialog, 1);
  Show_Preferences(st);
  // No scripted event sets the level count, yet 60 has become 50 after Apply.
  EXPECT_EQ(st.prefs.contour_levels, 50);
  EXPECT_EQ(st.prefs.contour_granularity, 8);
  EXPECT_EQ(st.prefs.contour_fill_colours[0], guikit::Rgb(255, 255, 192));
  EXPECT_EQ(st.prefs.contour_fill_colours[7], guikit::Rgb(255, 0, 0));
  // Granularity 8 uses entries 0 to 7; the palette must leave the other twelve as they were.
  for (std::size_t k = 8; k < 20; ++k) EXPECT_EQ(st.prefs.contour_fill_colours[k], kept[k]);
}

TEST_F(Preferences_Dialog_Test, LoadingAMissingLocalFileChangesNothing) {
  Plotter_State& st = Start();
  const Plotter_Preferences before = st.prefs;
  script().Button(Preferences_Dialog, 1393);
  Show_Preferences(st);
  EXPECT_EQ(Boxes().back(), "ERROR: Local preferences file not found");
  EXPECT_EQ(st.prefs.graph2d_background, before.graph2d_background);
}

}  // namespace
}  // namespace plotter
