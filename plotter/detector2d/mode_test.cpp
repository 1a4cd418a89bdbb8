/*
 * Drives the detector mode from outside, through scripted user actions, and checks the state and
 * the panel fields that result. One test runs entry, event loop and leaving by hand. Those built
 * on the Mode_Test fixture share its plotter state, detector state, script and temporary folder,
 * and act through helpers that press buttons, change fields or send commands. Answers to file,
 * folder and modal dialogs must be queued before the press that opens them. Field values belong to
 * the selected dialog, so the panel is selected again before its fields are read or written
 * directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "guikit/dialog_pane.h"
#include "plotter/detector2d/detector2d.h"
#include "plotter/detector2d/detector2d_support_test.h"
#include "plotter/main_window.h"
#include "orbelin/text/string_utilities.h"
#include "plotter/plot_modes.h"

namespace plotter::detector2d {
namespace {

using testing::Boxes;
using testing::Mode_Test;
using testing::Synthetic_Numor;
namespace f = field;

// True when part occurs anywhere inside one of the lines, so a check need not spell out a whole
// message or drawing record.
bool contains(const std::vector<std::string>& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// ------------------------------------------------------------ window and loop

TEST(Detector2DMode, LeavingBeforeLoadingRestoresThePlotterAndClosesTheWindows) {
  // The order matters: the scripted backend has to be in place before the main window opens,
  // because everything after that is driven and recorded by the script.
  guikit::Script& s = guikit::Use_Scripted_Backend();
  testing::Reset_Instrument_Modules();
  guikit::Open_Main_Window({.title = "Drevant", .width = 1200, .height = 800});
  Plotter_State st;
  // These areas are unusual on purpose: leaving the mode has to bring back exactly these numbers,
  // which a reset to defaults would not do.
  st.Graph_Area = {0.1, 0.2, 0.8, 0.9};
  st.Window_Units = {0, 0, 1000, 700};
  Detector2D_State d;
  d.N_Numors_Read = 2;  // what an earlier visit read stays
  int panel_pane = 0;
  bool mouse_inside = false;
  // The plotter's "none" mode reports no mouse: the mode switches it on.
  guikit::Report_Events(guikit::Event_Kind::Mouse_Down, false);
  s.Key('x');  // a key press does nothing
  // The mode is entered through the state's callback, so the test can put its own loop there. The
  // close events are queued inside it because d.Win2D_Main has no window until Enter_Detector2D
  // has run.
  st.Detector2D_Mode = [&](Plotter_State& p) {
    Enter_Detector2D(p, d);
    panel_pane = guikit::Dialog_Pane(Panel_Dialog);
    mouse_inside = guikit::Reported(guikit::Event_Kind::Mouse_Down);
    // The side windows of an earlier drawing are closed first on leaving.
    d.Win2D_Section = guikit::Open_Child({.title = "Cross Section"});
    d.Win2D_GL = guikit::Open_Child({.title = "3D View"});
    // Two closes are queued: the loop has to pass over the one for the main window and end on the
    // one for the mode's own window. Were the first to end it, the second would stay in the queue.
    s.Close(guikit::Main_Window);  // not the mode's window: ignored
    s.Close(d.Win2D_Main);
    while (!d.Leave) Detector2D_Dispatch(p, d, guikit::Next_Event(true));
    Leave_Detector2D(p, d);
  };
  // The menu command takes the same way in as a user's choice; Ihand_WinRoot returns only after
  // the callback's loop has ended, so the checks below see the state after leaving.
  st.Event_Message = guikit::Event{guikit::Event_Kind::Menu_Select, guikit::Main_Window, {Drevant_2D_Command}};
  Ihand_WinRoot(st);

  EXPECT_TRUE(st.Detector2D_Used);
  EXPECT_EQ(panel_pane, d.Win2D_Panel);
  EXPECT_TRUE(contains(Boxes(s), " Leaving 2D mode"));
  EXPECT_FALSE(guikit::Window_Open(d.Win2D_Main));
  // The value -1 marks a side window that does not exist. The panel code tests these ids for being
  // above 0 before it closes a window.
  EXPECT_EQ(d.Win2D_Section, -1);
  EXPECT_EQ(d.Win2D_GL, -1);
  EXPECT_EQ(st.Graph_Area.x1, 0.1);
  EXPECT_EQ(st.Graph_Area.y2, 0.9);
  EXPECT_EQ(st.Window_Units.x2, 1000);
  EXPECT_EQ(st.Window_Units.y2, 700);
  EXPECT_EQ(st.Plot_Mode, Plot_Mode::None);
  EXPECT_EQ(d.N_Numors_Read, 2);
  EXPECT_TRUE(contains(s.drawing, "2D/3D Image Visualisation of 2D-detectors"));
  EXPECT_EQ(s.exhausted, 0);
  EXPECT_TRUE(mouse_inside);
}

TEST_F(Mode_Test, EntryLeavesOnlyTheInstrumentAndReadingChoicesUsable) {
  // The id is streamed into each failure because the loop would otherwise not tell which field was
  // in the wrong state.
  for (int id : {f::Instrument, f::Numor_Initial, f::Numor_Final, f::Load_Settings, f::Preferences})
    EXPECT_TRUE(enabled(id)) << id;
  for (int id : {f::Search_Numor, f::Year, f::Read, f::Space, f::Display_Numor, f::Angles, f::Max_Frame})
    EXPECT_FALSE(enabled(id)) << id;
  guikit::Dialog_Select(Panel_Dialog);
  EXPECT_EQ(guikit::Get_Option_Text(f::Year), "----");
  // Entry 0 of the menu is the "----" shown above, so the first real year is entry 1. In the
  // one-based option numbers that is option 2, which is why the search treats only options above 1
  // as a year.
  EXPECT_EQ(d.Year_Menu[1], "1973");
  // An expose before any drawing shows the title screen again.
  script->drawing.clear();
  // The event is handed straight to the dispatcher, without the queue, so that only the answer to
  // this one expose lands in the cleared drawing record.
  Detector2D_Dispatch(st, d, guikit::Event{guikit::Event_Kind::Expose, d.Win2D_Graph});
  EXPECT_TRUE(testing::Boxes(*script).empty());
  EXPECT_NE(std::find_if(script->drawing.begin(), script->drawing.end(),
                         [](const std::string& l) { return l.find("2D/3D Image") != std::string::npos; }),
            script->drawing.end());
}

// ------------------------------------------------------------ control panel

TEST_F(Mode_Test, InstrumentListSetsNameAndDetectorSize) {
  struct Case {
    const char* entry;
    const char* name;
    int nx, ny;
    bool known;
  };
  // The entry is the one-based option number and picks the row of the panel's table: "4" takes the
  // fourth row, the 128 by 128 variant of a name that also exists with 32 by 32. The last two rows
  // have no size and are not known.
  for (const Case& c : {Case{"4", "Nx07", 128, 128, true}, Case{"6", "Nx12", 640, 256, true},
                        Case{"7", "Nx23", 0, 0, false}, Case{"8", "2DMatrix", 0, 0, false}}) {
    SCOPED_TRACE(c.entry);
    Reset_Zone(d, 1);
    guikit::Dialog_Select(Panel_Dialog);
    // Choosing an instrument only ever switches Search on. Without this reset the field enabled by
    // case "6" would still be enabled in case "7", and the check of the unknown instruments would
    // fail.
    guikit::Set_Field_State(f::Search, guikit::Field_State::Disabled);
    field_change(f::Instrument, c.entry);
    EXPECT_EQ(d.Instrm2D_Name, c.name);
    EXPECT_EQ(d.Det_Nx, c.nx);
    EXPECT_EQ(d.Det_Ny, c.ny);
    // For "6" this is 640 * 256 = 163840 pixels; for an unknown instrument it is 0, which later
    // makes a reading refuse to start.
    EXPECT_EQ(d.Pixels_by_Frame, c.nx * c.ny);
    EXPECT_EQ(d.Instrm_Known, c.known);
    EXPECT_EQ(enabled(f::Search), c.known);
  }
  // Without a data folder the known instrument's folder is refused once,
  // with the hint.
  EXPECT_TRUE(contains(Boxes(*script), " An instrument file should be given!"));
}

TEST_F(Mode_Test, DirectoryScanOffersTheNumorRange) {
  // Sorted, the names give the numbers 1000, 1001, 1002 and -1 for "readme". The -1 is left out of
  // the lower bound and cannot win the upper one, so the range offered is 1000 to 1002.
  for (const char* name : {"1000", "1001", "readme", "1002"}) folder.file(name, "x");
  field_change(f::Instrument, "3");
  script->folders.push_back(folder.path());
  press(f::Directory_Browse);
  guikit::Dialog_Select(Panel_Dialog);
  EXPECT_EQ(guikit::Get_Integer(f::Numor_Initial), 1000);
  EXPECT_EQ(guikit::Get_Integer(f::Numor_Final), 1002);
  EXPECT_EQ(guikit::Get_Integer(f::Read_From), 1000);
  EXPECT_EQ(guikit::Get_Integer(f::Read_To), 1001);  // the second of four names
  EXPECT_TRUE(enabled(f::Read));
  // A new "to:" turns the indicator red and hides the numor display.
  field_change(f::Read_To, "1002");
  EXPECT_EQ(guikit::Dialog_Of(Panel_Dialog)->field(f::Indicator)->background, guikit::Red);
  EXPECT_FALSE(enabled(f::Next_Numor));
  guikit::Dialog_Select(Panel_Dialog);
  // The typed value survives although the folder is scanned again on this change, because that
  // scan is told to keep the range.
  EXPECT_EQ(guikit::Get_Integer(f::Read_To), 1002);
}

TEST_F(Mode_Test, SpacesBeforeAnyInstrumentOrNumorDrawAnEmptyMap) {
  // Option 2 asks for reciprocal space. With no numor on show the frame count is not touched
  // either, so it is still 0 below.
  field_change(f::Space, "2");  // nothing read: the grid is not built
  EXPECT_TRUE(d.Reciprocal_View);
  EXPECT_TRUE(enabled(f::Accept_View));
  EXPECT_EQ(d.N_Frames, 0);
  // Option 1 goes back to detector space. The detector size is still 0 by 0 here, yet the drawing
  // must end with a horizontal range of non-zero width.
  field_change(f::Space, "1");
  EXPECT_FALSE(d.Reciprocal_View);
  EXPECT_TRUE(d.Plot_Ready);
  EXPECT_GT(st.Plot_XMax, st.Plot_XMin);
}

TEST_F(Mode_Test, EmptyFolderLeavesTheReadingOff) {
  field_change(f::Instrument, "3");
  // A folder with a numor first: its listing must not outlive the next scan.
  folder.file("1000", "x");
  script->folders.push_back(folder.path());
  press(f::Directory_Browse);
  // An assertion, not an expectation: if the first scan found nothing, the emptiness checked after
  // the second scan would prove nothing.
  ASSERT_EQ(d.Dir_Names.size(), 1u);
  std::filesystem::create_directories(folder.path() + "/empty");
  script->folders.push_back(folder.path() + "/empty");
  press(f::Directory_Browse);
  EXPECT_TRUE(d.Dir_Names.empty());
  guikit::Dialog_Select(Panel_Dialog);
  // Zeros replace the 1000 offered by the first folder, so no bound of the earlier scan stays
  // visible beside the disabled Read button.
  EXPECT_EQ(guikit::Get_Integer(f::Numor_Initial), 0);
  EXPECT_EQ(guikit::Get_Integer(f::Numor_Final), 0);
  EXPECT_FALSE(enabled(f::Read));
}

TEST_F(Mode_Test, NumorSearchWantsYearAndCycleTogether) {
  field_change(f::Instrument, "3");
  guikit::Dialog_Select(Panel_Dialog);
  guikit::Put_Integer(f::Search_Numor, 4711);
  guikit::Put_Option(f::Cycle, 3);  // a cycle without a year
  press(f::Search);
  EXPECT_EQ(Boxes(*script).back(), "Please, Select a Year and the Reactor cycle on the respective list!!");
  // Neither: a search without year and cycle, which finds nothing here.
  guikit::Dialog_Select(Panel_Dialog);
  // Option 8 of the cycle list stands for no cycle. Together with the unset year it forms an
  // accepted pair, so this press gets as far as the search itself.
  guikit::Put_Option(f::Cycle, 8);
  press(f::Search);
  EXPECT_EQ(Boxes(*script).back(), "Given Numor not found! Please check it!");
  guikit::Dialog_Select(Panel_Dialog);
  // A failed search puts its fields back to their starting values: the 4711 typed above is
  // replaced by 1.
  EXPECT_EQ(guikit::Get_Integer(f::Search_Numor), 1);
  EXPECT_EQ(guikit::Get_Option(f::Cycle), 8);
}

TEST_F(Mode_Test, InstrumentFileThatDoesNotOpenIsReportedAndNotShown) {
  const std::string missing = folder.path() + "/none.geo";
  script->File(missing);
  press(f::Instrument_Browse);
  // The path is remembered even though the file did not open, while the panel's text field, which
  // shows only files that were read, stays empty.
  EXPECT_EQ(d.Instrument_File, missing);
  EXPECT_EQ(Boxes(*script).back(), "Error opening the file: " + missing);
  EXPECT_EQ(field_text(f::Instrument_File), "");
}

// ------------------------------------------------------------ reading numors

TEST_F(Mode_Test, ReadingRefusesAnEmptyRangeAndAMissingDetector) {
  guikit::Dialog_Select(Panel_Dialog);
  // The range 1200 to 1300 is a good one, so the first press is refused for the missing detector
  // size alone. The second has a size, 32 by 32, but its range ends one below its start: 1199 -
  // 1200 + 1 = 0 numors.
  guikit::Put_Integer(f::Read_From, 1200);
  guikit::Put_Integer(f::Read_To, 1300);
  press(f::Read);  // no instrument chosen yet
  field_change(f::Instrument, "3");
  guikit::Dialog_Select(Panel_Dialog);
  guikit::Put_Integer(f::Read_To, 1199);
  press(f::Read);
  const auto boxes = Boxes(*script);
  EXPECT_TRUE(contains(boxes, "Pixels by Frame is zero!!!"));
  EXPECT_TRUE(contains(boxes, "No Numors for allocating are present!!!"));
  EXPECT_EQ(d.N_Numors_Read, 0);
  // The bounds are stored only after both checks have passed, so a refused reading leaves them at
  // 0.
  EXPECT_EQ(d.Numor_From, 0);
  EXPECT_FALSE(d.Numors_Loaded);
}

TEST_F(Mode_Test, ReadingTakesTheListedNumorsOfTheRangeAndShowsTheBrightestFrame) {
  Synthetic_Numor a, b;
  a.numor = 1001;
  // The range 1000 to 1005 spans six numbers, but just two files exist in it. The count of numors
  // read has to be 2, and the first of them, 1001, is the one on show.
  b.numor = 1003;
  // The largest count sits in frames 2 and 3 of the first numor: frame 2 wins.
  a.count = [](int fr, int p) { return p == 77 && fr >= 2 ? 50 : 1; };
  load({a, b}, 1000, 1005);
  EXPECT_EQ(d.N_Numors_Read, 2);
  EXPECT_TRUE(d.Numors_Loaded);
  EXPECT_EQ(d.Current_Numor_No, 1001);
  EXPECT_EQ(d.Current_Numor, 1);
  EXPECT_EQ(d.Current_Frame, 2);
  EXPECT_EQ(d.N_Frames, 3);
  EXPECT_TRUE(d.Plot_Ready);
  EXPECT_EQ(guikit::Window_Toolbar(d.Win2D_Main), Mode_Toolbar);
  guikit::Select_Window(d.Win2D_Main);
  EXPECT_TRUE(guikit::Menu_Checked(tool::Contour));
  EXPECT_FALSE(guikit::Menu_Checked(tool::Omega_Scan));
  const auto* fld = guikit::Dialog_Of(Panel_Dialog)->field(f::Display_Numor);
  // The display field accepts the whole range that was asked for, not just the numors found: 1000
  // can be typed although the first file is 1001.
  EXPECT_EQ(fld->spec.minimum, 1000);
  EXPECT_EQ(fld->spec.maximum, 1005);
  EXPECT_EQ(guikit::Dialog_Of(Panel_Dialog)->field(f::Indicator)->background, guikit::Green);
  EXPECT_TRUE(enabled(f::Angles));
  EXPECT_EQ(field_text(f::Header), "SX07         06-Sep-14 15:00:00");
  // Pixel 77 of the frame is column 78 - 64 = 14 of row 3 (horizontal
  // index fastest).
  EXPECT_EQ(d.Image_Counts[2 * 32 + 13], 50.0f);
  // The listing is released: a second reading finds nothing.
  press(f::Read);
  // The range in the fields is still valid, so this reading is not refused: it runs over an empty
  // listing and counts 0 files.
  EXPECT_EQ(d.N_Numors_Read, 0);
}

TEST_F(Mode_Test, FailingNumorStopsTheReadingAndLeavesTheDisplayOff) {
  Synthetic_Numor a;
  a.numor = 1001;
  folder.file("1002", "this is not a numor\n");
  load({a}, 1001, 1002);
  // Numor 1001 was read before 1002 failed, but one failure is enough to keep the whole reading
  // from counting as loaded.
  EXPECT_FALSE(d.Numors_Loaded);
  EXPECT_FALSE(d.Plot_Ready);
  EXPECT_EQ(Boxes(*script).size(), 2u);  // the folder's refusal and the numor's
  EXPECT_FALSE(enabled(f::Angles));
}

// ------------------------------------------------------------ navigation

TEST_F(Mode_Test, NumorButtonsStepOverNumorsThatWereNotRead) {
  std::vector<Synthetic_Numor> numors;
  // The gap at 1003 is what the test is about: stepping has to pass it in both directions.
  for (int n : {1000, 1001, 1002, 1004, 1005}) {
    Synthetic_Numor s;
    s.numor = n;
    numors.push_back(s);
  }
  load(numors, 1000, 1005);
  ASSERT_EQ(d.N_Numors_Read, 5);
  // The position is set by hand to the numor just above the gap. Number and index must agree,
  // because stepping starts from the number and falls back to the index.
  d.Current_Numor_No = 1004;
  d.Current_Numor = Find_Numor_Index(d, 1004);
  // Going down from 1004, the first look is for 1003, which is not in the list; the second finds
  // 1002.
  press(f::Previous_Numor);
  EXPECT_EQ(d.Current_Numor_No, 1002);
  press(f::Next_Numor);
  EXPECT_EQ(d.Current_Numor_No, 1004);
  // Current_Numor counts from 1, hence the subtraction: 1004 is the fourth record read and sits at
  // position 3 of the list.
  EXPECT_EQ(d.Numor_List[static_cast<std::size_t>(d.Current_Numor - 1)].numor, 1004);
  press(f::Last_Numor);
  EXPECT_EQ(d.Current_Numor_No, 1005);
  EXPECT_FALSE(enabled(f::Next_Numor));
  EXPECT_TRUE(enabled(f::First_Numor));
  guikit::Dialog_Select(Panel_Dialog);
  EXPECT_EQ(guikit::Get_Integer(f::Display_Numor), 1005);
}

TEST_F(Mode_Test, FrameButtonsStayInsideTheNumor) {
  Synthetic_Numor a;
  a.frames = 1;
  load({a}, 1000, 1000);
  Show_Frame_Angles(d);
  EXPECT_FALSE(enabled(f::First_Frame));
  EXPECT_FALSE(enabled(f::Previous_Frame));
  // With a single frame, frame 1 is both first and last. It is treated as the first, so Next stays
  // enabled, and the press below is held at min(2, 1) = 1.
  EXPECT_TRUE(enabled(f::Next_Frame));
  press(f::Next_Frame);
  EXPECT_EQ(d.Current_Frame, 1);
  // "Projection" twice in detector space: back at frame 1 of all frames.
  press(f::Projection);
  EXPECT_EQ(d.N_Frames, 1);
  press(f::Projection);
  EXPECT_EQ(d.Current_Frame, 1);
  EXPECT_EQ(d.N_Frames, 1);
}

TEST_F(Mode_Test, AnglesAndReflectionOfTheNumorOnShow) {
  Synthetic_Numor a;
  a.frames = 7;
  // Only frame 7 has 12.5, so the text checked below shows that the angle came from the frame on
  // show and not from another one.
  a.frame_angles = [](int fr) { return std::array<float, 4>{fr == 7 ? 12.5f : 1.0f, 0, 0, 0}; };
  load({a}, 1000, 1000);
  d.Current_Frame = 7;
  Show_Frame_Angles(d);
  // gamma, omega, chi, phi in 12 columns each: omega from the frame.
  EXPECT_EQ(field_text(f::Angles), "     40.0000     12.5000     20.0000     10.0000");
  // The indices are rounded to whole numbers and written four columns wide each.
  EXPECT_EQ(field_text(f::Reflection), " ===> hkl: (   2  -3   0)");
  EXPECT_EQ(field_text(f::Scan_Type), "omega");

  // The record in the list is changed through a reference, so the next call shows a q-scan without
  // another file being read.
  auto& n = d.Numor_List[0];
  n.scan_type = "q-scan";
  n.hkl_min = {1, 0, 0};
  n.hkl_max = {2, 0, 0};
  Show_Numor_Info(d);
  EXPECT_EQ(field_text(f::Reflection), " => Q-scan: (  1.0  0.0  0.0) --> (  2.0  0.0  0.0)");
}

// ------------------------------------------------------------ the typed UB matrix

TEST_F(Mode_Test, UBDialogShowsTheNumorMatrixAndKeepsTheRowsThatRead) {
  Synthetic_Numor a;
  load({a}, 1000, 1000);
  // The last number is the button that ends the dialog. Only button 1 accepts, so 2 must leave the
  // matrix as it was.
  script->dialogs.push_back({UB_Dialog, {}, 2});  // cancelled: nothing changes
  press(f::Read_UB);
  EXPECT_FALSE(d.UB_From_Dialog);
  const auto shown = script->Calls("dialog_show");
  ASSERT_FALSE(shown.empty());

  // The rows mix blanks, commas and repeated blanks, all of which separate numbers.
  script->dialogs.push_back({UB_Dialog, {{f::UB_Text, "1 0 0\n0, 2, 0\n0  0   3"}}, 1});
  press(f::Read_UB);
  EXPECT_TRUE(d.UB_From_Dialog);
  EXPECT_EQ(d.UB_Dialog_Matrix[1][1], 2.0f);
  EXPECT_EQ(d.UB_Dialog_Matrix[2][2], 3.0f);

  script->dialogs.push_back({UB_Dialog, {{f::UB_Text, "5 5 5\n0 x 0\n7 7 7"}}, 1});
  press(f::Read_UB);
  EXPECT_TRUE(contains(Boxes(*script), " Error reading the UB-Matrix"));
  EXPECT_EQ(d.UB_Dialog_Matrix[0][0], 5.0f);
  EXPECT_EQ(d.UB_Dialog_Matrix[1][1], 2.0f);  // the row that failed stays
  EXPECT_EQ(d.UB_Dialog_Matrix[2][0], 7.0f);

  // Two lines: row 2 is an empty range, the second line is row 3.
  script->dialogs.push_back({UB_Dialog, {{f::UB_Text, "1 2 3\n4 5 6"}}, 1});
  // Messages are counted rather than searched for, because the same text is already in the record
  // from the failed row above.
  const auto before = Boxes(*script).size();
  press(f::Read_UB);
  EXPECT_EQ(Boxes(*script).size(), before + 1);
  EXPECT_EQ(d.UB_Dialog_Matrix[0][2], 3.0f);
  EXPECT_EQ(d.UB_Dialog_Matrix[1][1], 2.0f);
  EXPECT_EQ(d.UB_Dialog_Matrix[2][0], 4.0f);
}

TEST(Detector2DUB, MatrixTextHasThreeRowsOfSixDecimals) {
  const orbelin::Mat3F ub{{{0.1f, 0, 0}, {0, -0.2f, 0}, {0, 0, 12.5f}}};
  EXPECT_EQ(UB_Matrix_Text(ub, "\n"),
            "  0.100000  0.000000  0.000000\n  0.000000 -0.200000  0.000000\n  0.000000  0.000000 12.500000");
  // Each number takes 10 columns, so a row is 30 characters long and the first line end starts at
  // position 30.
  EXPECT_EQ(UB_Matrix_Text(ub, "\r\n").find("\r\n"), 30u);
}

// ------------------------------------------------------------ the tool bar

TEST_F(Mode_Test, ToolBarKeepsItsGroupsConsistent) {
  Synthetic_Numor a;
  a.frames = 8;
  // Frames 3 and 7 hold the same largest count. The earlier one wins, so the brightest frame is 3,
  // which is distinct from the frame 1 that the omega scan sets.
  a.count = [](int fr, int p) { return p == 5 && (fr == 3 || fr == 7) ? 90 : 1; };
  load({a}, 1000, 1000);
  guikit::Select_Window(d.Win2D_Main);
  command(tool::Cross_Section);
  EXPECT_EQ(d.Aux_View, 1);
  EXPECT_EQ(d.Select_Line, 1);
  // The same button pressed again switches the view off: the auxiliary view goes back to 0 and the
  // band is a rectangle again.
  command(tool::Cross_Section);
  EXPECT_EQ(d.Aux_View, 0);
  EXPECT_TRUE(guikit::Menu_Checked(tool::Rectangle));
  EXPECT_EQ(d.Win2D_Section, -1);

  command(tool::Root);
  EXPECT_EQ(d.Intensity_Scale, 2);
  EXPECT_TRUE(guikit::Menu_Checked(tool::Root));
  EXPECT_FALSE(guikit::Menu_Checked(tool::Linear));

  command(tool::Omega_Scan);
  EXPECT_EQ(d.Display_Kind, 1);
  EXPECT_EQ(d.Current_Frame, 1);
  // The omega scan is one curve over all frames, so there is no single frame to step to and the
  // frame fields go off.
  EXPECT_FALSE(enabled(f::Next_Frame));
  EXPECT_FALSE(enabled(f::Display_Frame));
  command(tool::Plot_3D);  // ignored in the omega scan
  EXPECT_EQ(d.Aux_View, 0);
  EXPECT_FALSE(guikit::Menu_Checked(tool::Plot_3D));

  command(tool::Contour);
  EXPECT_EQ(d.Display_Kind, 0);
  // Returning to the map looks for the brightest frame again instead of staying at the 1 left by
  // the omega scan.
  EXPECT_EQ(d.Current_Frame, 3);
  EXPECT_TRUE(enabled(f::Max_Frame));
}

TEST(Detector2DTools, ResetAndReadTheMarks) {
  guikit::Use_Scripted_Backend();
  Define_Detector2D_Resources();
  // Tool marks belong to the tool bar of a window, so the resources are defined and a child with
  // the bar is opened before the marks are reset.
  guikit::Open_Child({.title = "marks", .toolbar = Mode_Toolbar});
  Reset_Tool_States();
  Detector2D_State d;
  // The 5s are values that no button gives. If Read_Tool_States skipped a group, the 5 would still
  // be there afterwards.
  d.Display_Kind = 5;
  d.Intensity_Scale = 5;
  guikit::Menu_Set_Checked(tool::Root, true);  // two of a group: the later in order wins
  Read_Tool_States(d);
  EXPECT_EQ(d.Display_Kind, 0);
  EXPECT_EQ(d.Intensity_Scale, 2);
  EXPECT_EQ(d.Select_Line, 0);
  // Every button of the bar has its handler.
  EXPECT_EQ(Detector2D_Commands().Check(), std::vector<std::string>{});
}

}  // namespace
}  // namespace plotter::detector2d
