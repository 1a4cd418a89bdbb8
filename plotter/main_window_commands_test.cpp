/*
 * Sends menu commands and mouse events to the main window's handler and checks what they leave in
 * the state, the menus, the status bar and the cursor. Most tests with a window place an event in
 * the state and call the handler themselves; the last one queues a whole session for the scripted
 * backend and runs the real event loop. One test rebuilds a passage of the user's guide from the
 * menu captions, so a changed caption shows up as a difference from the guide. The command table
 * tests need no window and compare the tables with the menus and toolbars.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "guikit/guikit.h"
#include "plotter/command_table.h"
#include "plotter/exports.h"
#include "plotter/generic_graphics.h"
#include "plotter/graph2d.h"
#include "plotter/main_window.h"
#include "plotter/model3d.h"
#include "plotter/open_files.h"
#include "plotter/peak_lists.h"
#include "plotter/plot_modes.h"
#include "plotter/quick_view.h"
#include "plotter/shell_test_support_test.h"

namespace plotter {
namespace {

using guikit::Cursor_Shape;
using guikit::Event_Kind;
using testing::Shell;
using testing::Testdata;

using Commands = Shell;

// Goes straight to the handler and so passes by the scripted backend, which would refuse an item
// that the menu does not offer. The handler's result is dropped: a command that leaves the plotter
// looks like any other here.
void Command(Plotter_State& st, int c) {
  st.Event_Message = guikit::Event{Event_Kind::Menu_Select, guikit::Main_Window, {c}};
  Ihand_WinRoot(st);
}

// Binary mode keeps the line ends as they are in the file, so texts can be compared byte for byte.
// A file that cannot be opened gives an empty text, which then fails the comparison with the
// expected one.
std::string Read_All(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Status1() { return guikit::Status_Text(guikit::Main_Window, 1); }

TEST_F(Commands, CopyProfileAppendsACopyOfTheFirst) {
  Plotter_State& st = Start();
  Open_Prf_File(st, Testdata("corundum.prf"));
  ASSERT_EQ(st.nperfiles, 1);
  Plot_ReMake(st);
  Command(st, cmd::Copy_Profile);
  // Stops the test if the copy is missing, because the lines below reach for profile 2. Profiles
  // are counted from 1, so the copy is 2 and its source is 1.
  ASSERT_EQ(st.nperfiles, 2);
  EXPECT_EQ(st.pattern(2).title, "Copy of corundum.prf");
  EXPECT_EQ(st.record(2).file_name, "<copy>");
  EXPECT_EQ(Profile_Kind(st.record(2)), "COPY");
  EXPECT_EQ(st.pattern(2).y, st.pattern(1).y);
}

// A command's menu place as the guide writes it: "Calculations → Peak
// detection → Enable" for "&Calculations|Peak detection|Enable", without
// the first `skip` parts.
std::string Menu_Words(int command, std::size_t skip = 0) {
  // An unknown command gives a readable text instead of a null pointer access, so the failure
  // message of a test can still name it.
  const guikit::Command* c = Main_Commands().Find(command);
  if (c == nullptr) return "(no command)";
  std::string out;
  std::size_t part = 0;
  std::istringstream places(c->menu);
  for (std::string p; std::getline(places, p, '|'); ++part) {
    // The counter is raised in the loop's own step, so skipped parts are counted too. With skip 2,
    // "&Calculations|Peak detection|Enable" gives just "Enable".
    if (part < skip) continue;
    p.erase(std::remove(p.begin(), p.end(), '&'), p.end());
    // The first part kept finds the text still empty and gets no arrow before it.
    out += (out.empty() ? "" : " → ") + p;
  }
  return out;
}

// The block NAME of the user's guide (docs/user-guide.md of the source
// tree), without the newlines that open and close it.
std::string Guide_Block(const std::string& name) {
  // The guide is found relative to the test data folder, which therefore has to lie two levels
  // below the top of the source tree.
  const std::string guide = Read_All(std::string(QUORVANE_TESTDATA) + "/../../docs/user-guide.md");
  const std::string open = "<!-- generated: " + name + " -->\n", close = "\n<!-- end: " + name + " -->";
  // The end marker is searched for from the opening marker on. Without an opening marker the
  // search starts at npos and finds nothing either, so the test below catches both cases.
  const std::size_t a = guide.find(open), b = guide.find(close, a);
  // The length leaves out the opening marker: with a = 100, a marker of 40 characters and b = 200,
  // the 60 characters from 140 on are returned.
  return a == std::string::npos || b == std::string::npos ? "(no block " + name + ")"
                                                          : guide.substr(a + open.size(), b - a - open.size());
}

// The guide's steps of marking peaks for trovik (section 23): Enable first,
// the other items of the menu grey until then, the satellites with a
// profile file open.
TEST_F(Commands, TheGuidesStepsOfMarkingPeaksAreTheMenusOwn) {
  Plotter_State& st = Start();
  Open_Prf_File(st, Testdata("corundum.prf"));
  Plot_ReMake(st);
  const std::vector<int> after = {cmd::Peaks_Auto, cmd::Peaks_Insert, cmd::Peaks_Satellites, cmd::Peaks_Save};
  EXPECT_TRUE(guikit::Menu_Enabled(cmd::Peaks_Enable));
  // Checked before Enable is sent, since the guide's claim is about the change: grey before,
  // available after.
  for (int c : after) EXPECT_FALSE(guikit::Menu_Enabled(c)) << Menu_Words(c);
  Command(st, cmd::Peaks_Enable);
  for (int c : after) EXPECT_TRUE(guikit::Menu_Enabled(c)) << Menu_Words(c);
  // The item names come from the command table and only the words between them are written here.
  // The first item is given with its full menu place; the later ones skip the two leading parts
  // that it has already named.
  const std::string steps = "**" + Menu_Words(cmd::Peaks_Enable) +
                            "** first: until then the other items of that menu are grey. Then **" +
                            Menu_Words(cmd::Peaks_Auto, 2) + "**, **" + Menu_Words(cmd::Peaks_Insert, 2) +
                            "** (a click on each peak) or **" + Menu_Words(cmd::Peaks_Satellites, 2) +
                            "** (the peaks that the calculated profile leaves unfitted), and **" +
                            Menu_Words(cmd::Peaks_Save_Trovik, 2) + "**.";
  // On a mismatch the message prints the whole block with its markers, as it has to stand in the
  // guide.
  EXPECT_EQ(Guide_Block("drevant-peak-steps"), steps) << "docs/user-guide.md, block drevant-peak-steps, should read:\n"
                                                      << "<!-- generated: drevant-peak-steps -->\n"
                                                      << steps << "\n<!-- end: drevant-peak-steps -->";
}

TEST_F(Commands, TheCalculationToolsAndTheirSwitches) {
  Plotter_State& st = Start();
  Open_Prf_File(st, Testdata("corundum.prf"));
  Plot_ReMake(st);
  Command(st, cmd::Fit_Enable);
  EXPECT_EQ(st.Plot_Mode, Plot_Mode::Calculation);
  EXPECT_EQ(st.Calc_Tool, 1);
  EXPECT_EQ(Status1(), "Select the range for fitting procedure on two Background points");
  // The range and the check mark are set by hand, so that there is something for Fit_Clear to
  // undo.
  st.Fit_Range[0].set = true;
  guikit::Menu_Set_Checked(cmd::Fit_Auto, true);
  Command(st, cmd::Fit_Clear);
  EXPECT_FALSE(st.Fit_Range[0].set);
  EXPECT_FALSE(guikit::Menu_Checked(cmd::Fit_Auto));

  Command(st, cmd::Peaks_Enable);
  EXPECT_EQ(st.Calc_Tool, 2);
  EXPECT_EQ(Status1(), "Peaks allocation: ");
  Command(st, cmd::Peaks_Delete);
  EXPECT_TRUE(st.Peak_Delete_On);
  EXPECT_FALSE(st.Peak_Insert_On);
  EXPECT_EQ(guikit::Cursor_Of(guikit::Main_Window), Cursor_Shape::Cross_Hair);
  EXPECT_EQ(Status1(), "Peaks allocation: Delete peak");
  // One peak is planted directly, without a detection, so that an empty list afterwards proves
  // that Peaks_Clear did the work.
  st.Detected_Peaks = {{30, 1, 1}};
  Command(st, cmd::Peaks_Clear);
  EXPECT_TRUE(st.Detected_Peaks.empty());
  Command(st, cmd::Peaks_Disable);
  EXPECT_EQ(st.Plot_Mode, Plot_Mode::Single);
  EXPECT_EQ(st.Calc_Tool, 0);
  EXPECT_EQ(guikit::Cursor_Of(guikit::Main_Window), Cursor_Shape::Arrow);

  Command(st, cmd::Background_Enable);
  Command(st, cmd::Background_Insert);
  EXPECT_TRUE(st.Background_Insert_On);
  EXPECT_EQ(Status1(), "Background allocation: Insert point");
  // A click inside the graph inserts a point; in the mode "none" the mouse does nothing.
  const double wx = 600, wy = 400;
  // The pointer's move comes first and carries 0 as its button; press and release carry 1. The
  // three events together make one click and must add exactly one point.
  for (Event_Kind k : {Event_Kind::Mouse_Move, Event_Kind::Mouse_Down, Event_Kind::Mouse_Up}) {
    st.Event_Message = guikit::Event{k, guikit::Main_Window, {k == Event_Kind::Mouse_Move ? 0 : 1}, wx, wy};
    Ihand_WinRoot(st);
  }
  EXPECT_EQ(st.Background_Points.size(), 1u);
  Command(st, cmd::Reset);
  EXPECT_EQ(st.Plot_Mode, Plot_Mode::None);
  // In a profile mode the value 9 would raise the fault for an unknown MoveMode. That the handler
  // returns true shows that the plot mode is looked at first.
  st.MoveMode = 9;  // ignored: no handler in the mode "none"
  st.Event_Message = guikit::Event{Event_Kind::Mouse_Down, guikit::Main_Window, {1}, wx, wy};
  EXPECT_TRUE(Ihand_WinRoot(st));
}

TEST_F(Commands, SpectralLinesSwitchTheirSubmenu) {
  Plotter_State& st = Start();
  Command(st, cmd::Spectral_On);
  EXPECT_TRUE(st.Spectral_Lines_On);
  EXPECT_FALSE(guikit::Menu_Enabled(cmd::Spectral_On));
  EXPECT_TRUE(guikit::Menu_Enabled(cmd::Spectral_K_Beta));
  EXPECT_TRUE(guikit::Menu_Checked(cmd::Spectral_Lines));
  // K beta is picked once and stays on; K alpha 1 is picked twice and is off again. That leaves a
  // single 1 in the array, at index 2.
  Command(st, cmd::Spectral_K_Beta);
  Command(st, cmd::Spectral_K_Alpha1);
  Command(st, cmd::Spectral_K_Alpha1);
  EXPECT_EQ(st.Spectral_Line_Shown, (std::array<int, 4>{0, 0, 1, 0}));
  EXPECT_TRUE(guikit::Menu_Checked(cmd::Spectral_K_Beta));
  // Switching the lines off also has to forget the choice: the array is back to zeros, and the
  // submenu's item loses its check mark as well as its enabled state.
  Command(st, cmd::Spectral_Off);
  EXPECT_FALSE(st.Spectral_Lines_On);
  EXPECT_EQ(st.Spectral_Line_Shown, (std::array<int, 4>{}));
  EXPECT_FALSE(guikit::Menu_Checked(cmd::Spectral_K_Beta));
  EXPECT_FALSE(guikit::Menu_Enabled(cmd::Spectral_K_Beta));
}

TEST(CommandTable, EveryMenuAndToolbarCommandHasAHandlerAndEveryHandledOneIsReachable) {
  // The check returns a list of complaints. Comparing it with an empty list, rather than asking
  // whether it is empty, makes a failure print them.
  EXPECT_EQ(Main_Commands().Check(Commands_Reached_Elsewhere()), std::vector<std::string>{});
  // The buttons that were labelled after another program's name.
  for (auto [id, caption] : {std::pair{cmd::Tolvex, "Tolvex"}, std::pair{cmd::Console, "Console"},
                             std::pair{cmd::Explorer, "Explorer"}, std::pair{cmd::Text_Editor, "Editor"},
                             std::pair{cmd::GBravik, "GBravik"}, std::pair{cmd::Somneth, "Somneth"},
                             std::pair{cmd::Ondrel, "Ondrel"}})
    EXPECT_EQ(Main_Commands().Find(id)->button, caption) << id;
}

TEST(CommandTable, TheSecondaryWindowsTablesAgreeWithTheirMenusAndToolbars) {
  EXPECT_EQ(Model3D_Commands().Check(), std::vector<std::string>{});
  EXPECT_EQ(QuickView_Commands().Check(), std::vector<std::string>{});
  EXPECT_EQ(Generic_Commands().Check(), std::vector<std::string>{});
}

// Commands picked as the user picks them: through the menu of the window,
// which the scripted backend refuses for commands it does not offer.
TEST_F(Commands, NumorImportExportsAndIndexingPeakFilesAreReachedFromTheMenu) {
  Plotter_State& st = Start();
  // With the question switched off, the close request that ends the script needs no queued answer.
  st.prefs.confirm_exit = false;
  Open_Prf_File(st, Testdata("corundum.prf"));
  Plot_ReMake(st);
  const std::string odr = folder_.path() + "/corundum.odr";
  // The whole session is queued before the loop starts. A command is followed by the answers that
  // its own dialogs will take, so the order of these lines matters.
  script().Menu(cmd::Open_Numors);
  script().files.push_back({});  // the numor chooser cancelled
  script().Menu(cmd::View_Numor_Header);
  script().files.push_back({});
  script().Menu(cmd::Export_Free_Format);
  // The name is given without an ending; the export adds .dat, which is the name the check further
  // down reads.
  script().File(folder_.path() + "/pattern");
  script().Menu(cmd::Peaks_Enable);
  script().Menu(cmd::Peaks_Insert);
  // One click with the insert tool on, ahead of the command that saves the peaks.
  for (Event_Kind k : {Event_Kind::Mouse_Move, Event_Kind::Mouse_Down, Event_Kind::Mouse_Up})
    script().Mouse(k, k == Event_Kind::Mouse_Move ? 0 : 1, 600, 400);
  script().Menu(cmd::Peaks_Save_Ondrel);
  script().Answer(Ondrel_Dialog, 1);
  script().File(odr);
  script().buttons.push_back(guikit::Button_Yes);  // run ONDREL06
  script().Menu(cmd::Peaks_Save);                  // a popup, not a command: refused
  Plotter_Event_Loop(st);
  // The refused popup must be the only problem. A second one would mean that a command queued
  // before it could not be picked or that an answer did not fit.
  ASSERT_EQ(script().problems.size(), 1u) << ::testing::PrintToString(script().problems);
  const std::string refused = "command " + std::to_string(cmd::Peaks_Save) + " cannot be picked";
  EXPECT_NE(script().problems[0].find(refused), std::string::npos);
  const auto choosers = script().Calls("select_file");
  // Guards the two index accesses below. More choosers may follow in the list, since the export
  // and the peak file ask for names too.
  ASSERT_GE(choosers.size(), 2u);
  EXPECT_EQ(choosers[0].texts[0], "Select Numors to open");
  EXPECT_EQ(choosers[1].texts[0], "Select Numors to open");
  // The free-format export wrote the loaded profile (no profile was chosen
  // in a selection dialog).
  EXPECT_EQ(Read_All(folder_.path() + "/pattern.dat"), Free_Dat_Text(st.pattern(1)));
  // Entry 0 is used below, so the count has to hold first. A failure prints the message boxes
  // shown, which may tell why no program was started.
  ASSERT_EQ(script().started.size(), 1u) << ::testing::PrintToString(Boxes());
  EXPECT_EQ(script().started[0].program, st.config.suite_programs[6]);
  // The program is handed the peak file chosen above as its single argument.
  EXPECT_EQ(script().started[0].args, std::vector<std::string>{odr});
  EXPECT_TRUE(script().started[0].wait);
}

}  // namespace
}  // namespace plotter
