/*
 * Drives the quick-view window through its handler, with synthetic events in place of a user. The
 * helpers store an event in st.Event_Message and call the handler; the tests then read the shared
 * state, the enabled flags, the status text and the recorded boxes. Answers to choosers and
 * questions are queued in script() before the command that asks for them. The first test is one
 * session whose steps build on each other, so their order matters.
 */
#include "plotter/quick_view.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "guikit/guikit.h"
#include "plotter/graph2d.h"
#include "plotter/main_window.h"
#include "plotter/plot_modes.h"
#include "plotter/shell_test_support_test.h"

namespace plotter {
namespace {

using guikit::Event_Kind;
using testing::Shell;
using testing::Testdata;
using Quick_View = Shell;

// The window id is read from st at each call, so the window has to be open before an event is
// sent.
void Event(Plotter_State& st, Event_Kind kind, int button = 0, double x = 0, double y = 0) {
  st.Event_Message = guikit::Event{kind, st.QuickView_Window, {button}, x, y};
  ihand_winqvprf(st);
}

void Command(Plotter_State& st, int c) {
  st.Event_Message = guikit::Event{Event_Kind::Menu_Select, st.QuickView_Window, {c}};
  ihand_winqvprf(st);
}

TEST_F(Quick_View, LeafsThroughTheValidFilesOfAFolder) {
  Plotter_State& st = Start();
  const std::string dir = folder_.path() + "/runs";
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(Testdata("corundum.prf"), dir + "/a.prf");
  std::filesystem::copy_file(Testdata("corundum.prf"), dir + "/c.prf");
  // The junk file sorts between the two good ones, so the scan has to step over it and go on.
  folder_.file("runs/b.prf", "not a profile file\n");
  st.Event_Message = guikit::Event{Event_Kind::Menu_Select, guikit::Main_Window, {cmd::Quick_View}};
  Ihand_WinRoot(st);
  ASSERT_TRUE(st.QuickView_Open);
  EXPECT_FALSE(guikit::Menu_Enabled(cmd::Quick_View));
  script().folders.push_back(dir);
  Command(st, quick_view_cmd::Choose_Folder);
  EXPECT_EQ(Boxes().back(), "Unkown format files:\r\rb.prf");
  ASSERT_EQ(st.QuickView_Files, (std::vector<std::string>{"a.prf", "c.prf"}));
  // Menu_Enabled takes no window, so the one whose toolbar is meant is selected first.
  guikit::Select_Window(st.QuickView_Window);
  EXPECT_FALSE(guikit::Menu_Enabled(quick_view_cmd::Previous));
  EXPECT_TRUE(guikit::Menu_Enabled(quick_view_cmd::Next));
  EXPECT_EQ(guikit::Status_Text(st.QuickView_Window, 2), "(  1 /  2 )");
  Command(st, quick_view_cmd::Next);
  EXPECT_EQ(guikit::Status_Text(st.QuickView_Window, 2), "(  2 /  2 )");
  EXPECT_FALSE(guikit::Menu_Enabled(quick_view_cmd::Next));
  EXPECT_TRUE(guikit::Menu_Enabled(quick_view_cmd::Previous));
  // A band from right to left zooms; a middle click goes home.
  const auto home = st.QuickView_Home_Limits;
  const double x0 = home[0], x1 = home[1];
  // Maps a data x to a screen x: the home range spans 180 to 1020, so the fraction 0.6 lands at
  // 684 and 0.2 at 348.
  const auto wx = [&](double x) { return 180 + (x - x0) / (x1 - x0) * 840; };
  Event(st, Event_Kind::Mouse_Down, 1, wx(x0 + 0.6 * (x1 - x0)), 600);
  Event(st, Event_Kind::Mouse_Move, 1, wx(x0 + 0.2 * (x1 - x0)), 300);
  Event(st, Event_Kind::Mouse_Up, 1, wx(x0 + 0.2 * (x1 - x0)), 300);
  // The limits must come out in ascending order although the band was drawn backwards. The
  // tolerance, a thousandth of the range, is 0.84 screen units.
  EXPECT_NEAR(st.QuickView_View_Limits[0], x0 + 0.2 * (x1 - x0), 1e-3 * (x1 - x0));
  EXPECT_NEAR(st.QuickView_View_Limits[1], x0 + 0.6 * (x1 - x0), 1e-3 * (x1 - x0));
  EXPECT_LT(st.QuickView_View_Limits[2], st.QuickView_View_Limits[3]);
  Event(st, Event_Kind::Mouse_Down, 3, 500, 400);
  EXPECT_EQ(st.QuickView_View_Limits, home);
  // Handed over into an empty main window, then refused an overwrite.
  Command(st, quick_view_cmd::Hand_Over);
  ASSERT_EQ(st.nperfiles, 1);
  EXPECT_TRUE(st.PRF_Loaded);
  // Next had moved on to the second file, so that one is handed over.
  EXPECT_EQ(st.record(1).file_name, "c.prf");
  script().buttons.push_back(guikit::Button_No);
  Command(st, quick_view_cmd::Hand_Over);
  EXPECT_EQ(st.nperfiles, 1);
  Command(st, quick_view_cmd::Close_View);
  EXPECT_FALSE(st.QuickView_Open);
  guikit::Select_Window(guikit::Main_Window);
  EXPECT_TRUE(guikit::Menu_Enabled(cmd::Quick_View));
}

TEST_F(Quick_View, AFolderWithoutValidFilesShowsNothing) {
  Plotter_State& st = Start();
  Open_QuickView(st);
  // The window is opened here without the main window's command, so the test sets the flag itself.
  st.QuickView_Open = true;
  QuickView_Scan_Folder(st, folder_.path());
  EXPECT_EQ(Boxes().back(), "No PRF file in the selected directory");
  folder_.file("x.prf", "junk\n");
  QuickView_Scan_Folder(st, folder_.path());
  EXPECT_EQ(Boxes().back(), "No valid PRF file in the selected directory");
  EXPECT_TRUE(st.QuickView_Files.empty());
  guikit::Select_Window(st.QuickView_Window);
  EXPECT_FALSE(guikit::Menu_Enabled(quick_view_cmd::Hand_Over));
}

}  // namespace
}  // namespace plotter
