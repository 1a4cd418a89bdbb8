/*
 * Drives the mouse editing tools and checks what they leave in Plotter_State, in the status line
 * and in the message boxes. Pointer and menu events go through Ihand_WinRoot with positions mostly
 * given in plot units, so a profile is added and Plot_ReMake run before the first one. Answers to
 * boxes and dialogs are queued on script() ahead of the event that opens them, and Boxes() keeps
 * the texts shown. The peak list and the background points are tested by direct calls instead.
 */
#include "plotter/mouse_edit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "guikit/guikit.h"
#include "plotter/commands.h"
#include "plotter/excluded_regions.h"
#include "plotter/graph2d.h"
#include "plotter/main_window.h"
#include "plotter/mouse.h"
#include "plotter/plot_modes.h"
#include "plotter/shell_test_support_test.h"

namespace plotter {
namespace {

using guikit::Event_Kind;
using testing::Shell;

// A profile of points 10 .. 20 (a Gaussian peak of top y0 + 100 at 15 over
// y0) under the file name.
void Add_Profile(Plotter_State& st, float y0, const std::string& name, const char* var = "2theta") {
  // Patterns and records are numbered from 1, so after the increment the count is also the number
  // of the new profile.
  ++st.nperfiles;
  Diffraction_Pattern& p = st.pattern(st.nperfiles);
  p = Diffraction_Pattern{};
  for (int i = 0; i <= 100; ++i) {
    const float x = 10.0f + 0.1f * static_cast<float>(i);
    p.x.push_back(x);
    // The divisor 0.18 gives a half width of sqrt(0.18 ln 2) = 0.353, or 0.706 in full. Three
    // units from the top the term is exp(-50), so clicks at 12 and 18 lie on the flat level y0.
    p.y.push_back(y0 + 100.0f * std::exp(-(x - 15) * (x - 15) / 0.18f));
  }
  p.n_points = 101;
  p.x_min = 10;
  p.x_max = 20;
  p.y_min = y0;
  p.y_max = y0 + 100;
  p.scat_var = var;
  Init_Profile_File_Record(st.record(st.nperfiles));
  st.record(st.nperfiles).file_name = name;
  Set_Profile_Kind(st.record(st.nperfiles), "DATA");
}

using Mouse_Edit = Shell;

// The event through the main window's handler, at a point in plot units.
struct Pointer {
  Plotter_State& st;
  void at(Event_Kind kind, int button, double px, double py) {
    // Converted at the moment of the event with the limits then in the state, so a test that
    // changes Drawn_Limits must do so before it points.
    st.Event_Message = guikit::Event{kind, guikit::Main_Window, {button},
                                     Plot_X_To_Window(st, px), Plot_Y_To_Window(st, py)};
    Ihand_WinRoot(st);
  }
  void window(Event_Kind kind, int button, double wx, double wy) {
    st.Event_Message = guikit::Event{kind, guikit::Main_Window, {button}, wx, wy};
    Ihand_WinRoot(st);
  }
  void click(double px, double py) {
    at(Event_Kind::Mouse_Move, 0, px, py);
    at(Event_Kind::Mouse_Down, 1, px, py);
    at(Event_Kind::Mouse_Up, 1, px, py);
  }
  void drag(double x1, double y1, double x2, double y2) {
    at(Event_Kind::Mouse_Move, 0, x1, y1);
    at(Event_Kind::Mouse_Down, 1, x1, y1);
    at(Event_Kind::Mouse_Move, 1, x2, y2);
    at(Event_Kind::Mouse_Up, 1, x2, y2);
  }
};

TEST_F(Mouse_Edit, TheFittingRangeThenPeaksToFitInsideIt) {
  Plotter_State& st = Start();
  Add_Profile(st, 10, "a.dat");
  Plot_ReMake(st);
  Enter_Mode_Calculation(st, 1);
  st.MoveMode = 3;  // the calculation mode takes clicks whatever the mouse mode
  Pointer ptr{st};
  ptr.click(12, 10);
  EXPECT_TRUE(st.Fit_Range[0].set);
  EXPECT_EQ(guikit::Status_Text(guikit::Main_Window, 1), "Select now the upper limit on background points");
  // An upper end at the lower end's x is refused.
  ptr.click(12, 10);
  EXPECT_FALSE(st.Fit_Range[1].set);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_NE(Boxes().back().find("ERROR: The maximal X-value CANNOT"), std::string::npos);
  // The refused click left the lower end at 12 standing, so one more click completes the range 12
  // to 18.
  ptr.click(18, 10);
  ASSERT_TRUE(st.Fit_Range[1].set);
  // A peak at the top: position, height and the width from the points.
  ptr.click(15, 110);
  ASSERT_EQ(st.Fit_Peak_Count, 1);
  const Fit_Peak& p = st.Fit_Peaks[0];
  EXPECT_NEAR(p.position, 15, 0.01);
  EXPECT_TRUE(p.half_set);
  // The expected width is 0.706; the tolerance leaves room for an estimate from points 0.1 apart.
  EXPECT_NEAR(p.fwhm, 2 * std::sqrt(0.18 * std::log(2.0)), 0.02);
  // The half-height point is kept on the low side of the peak, here near 15 - 0.353 = 14.647, at
  // the height 10 + 100 / 2 = 60.
  EXPECT_NEAR(p.half_x, p.position - p.fwhm / 2, 1e-5);
  EXPECT_NEAR(p.half_y, 60, 0.5);
  EXPECT_EQ(guikit::Status_Text(guikit::Main_Window, 1), "A peak was added");
  // The same place again removes it, a third time adds it back; outside
  // the range nothing happens.
  ptr.click(15, 110);
  EXPECT_EQ(st.Fit_Peak_Count, 0);
  EXPECT_EQ(guikit::Status_Text(guikit::Main_Window, 1), "A peak was deleted");
  ptr.click(15, 110);
  ptr.click(19, 50);
  EXPECT_EQ(st.Fit_Peak_Count, 1);
  // A full table refuses a click on one of its peaks.
  st.Fit_Peak_Count = 100;
  ptr.click(15, 110);
  EXPECT_EQ(st.Fit_Peak_Count, 100);
  EXPECT_NE(Boxes().back().find("The maximum number of peaks to fit was reached!"), std::string::npos);
}

TEST_F(Mouse_Edit, FitPeaksByScatteringVariable) {
  for (const char* var : {"TOF", "d-space"}) {
    SCOPED_TRACE(var);
    Plotter_State& st = Start();
    // The profile must again be number 1 in the second pass, and no range or peak of the first
    // pass may remain, hence the reset of the fit below.
    st.nperfiles = 0;
    Add_Profile(st, 10, "a.dat", var);
    Plot_ReMake(st);
    Enter_Mode_Calculation(st, 1);
    Reset_Fit_Peaks(st);
    Pointer ptr{st};
    ptr.click(12, 10);
    ptr.click(18, 10);
    ptr.click(15, 110);
    if (std::string(var) == "TOF") {
      ASSERT_EQ(st.Fit_Peak_Count, 1);
      EXPECT_FALSE(st.Fit_Peaks[0].half_set);
      EXPECT_FLOAT_EQ(st.Fit_Peaks[0].fwhm, 0.0f);
    } else {
      EXPECT_FALSE(st.Fit_Range[0].set);
      EXPECT_EQ(st.Fit_Peak_Count, 0);
    }
  }
}

TEST_F(Mouse_Edit, DetectedPeaksAndBackgroundPointsStaySorted) {
  Plotter_State& st = Start();
  Add_Profile(st, 10, "a.dat");
  Plot_ReMake(st);
  // The tolerances for removing follow these limits: 1% is 0.1 in x and 2 in y.
  st.Plot_XMin = 10, st.Plot_XMax = 20, st.Plot_YMin = 0, st.Plot_YMax = 200;
  st.Detected_Peaks = {{12, 50, 4}, {16, 60, 8}};
  // Inserted at 14, midway between 12 and 16, the peak gets the background 6, between their 4 and
  // 8. Those at 11 and 19 have a neighbour on one side and take its value, 4 and 8.
  Edit_Peak_List(st, 14, 70, true, false);
  Edit_Peak_List(st, 11, 30, true, false);
  Edit_Peak_List(st, 19, 30, true, false);
  Edit_Peak_List(st, 13, 30, true, true);  // both switches: nothing
  ASSERT_EQ(st.Detected_Peaks.size(), 5u);
  const float positions[] = {11, 12, 14, 16, 19}, backgrounds[] = {4, 4, 6, 8, 8};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(st.Detected_Peaks[i].position, positions[i]);
    EXPECT_FLOAT_EQ(st.Detected_Peaks[i].background, backgrounds[i]);
  }
  // Deletion within 1% of the x range (strict).
  Edit_Peak_List(st, 14.09f, 0, false, true);
  EXPECT_EQ(st.Detected_Peaks.size(), 4u);
  Edit_Peak_List(st, 16.1f, 0, false, true);
  EXPECT_EQ(st.Detected_Peaks.size(), 4u);
  EXPECT_EQ(Boxes().back(), "No peaks found in this position for removing");
  // A full list refuses insertion and still deletes.
  st.Detected_Peaks.resize(200, {19.5f, 1, 1});
  Edit_Peak_List(st, 15, 1, true, false);
  EXPECT_EQ(st.Detected_Peaks.size(), 200u);
  EXPECT_EQ(Boxes().back(), "The limit number of peaks has been attained!");
  Edit_Peak_List(st, 11, 0, false, true);
  EXPECT_EQ(st.Detected_Peaks.size(), 199u);

  for (float x : {17.f, 11.f, 15.f, 13.f}) Edit_Background_Points(st, x, 20, true, false);
  ASSERT_EQ(st.Background_Points.size(), 4u);
  for (std::size_t i = 1; i < 4; ++i) EXPECT_LT(st.Background_Points[i - 1].x, st.Background_Points[i].x);
  // Within 1% of x but not of y: kept; within both: removed.
  Edit_Background_Points(st, 15.05f, 23, false, true);
  EXPECT_EQ(st.Background_Points.size(), 4u);
  EXPECT_EQ(Boxes().back(), "No background point found in this position for removing");
  Edit_Background_Points(st, 15.05f, 21, false, true);
  EXPECT_EQ(st.Background_Points.size(), 3u);
}

void Menu(Plotter_State& st, int command) {
  // The command takes the same way as the pointer events, so the mode and the state of the menu
  // item change together.
  st.Event_Message = guikit::Event{Event_Kind::Menu_Select, guikit::Main_Window, {command}};
  Ihand_WinRoot(st);
}

TEST_F(Mouse_Edit, ABandBecomesAnExcludedRegion) {
  Plotter_State& st = Start();
  Add_Profile(st, 10, "a.dat");
  Plot_ReMake(st);
  ASSERT_EQ(st.Plot_Mode, Plot_Mode::Single);
  Pointer ptr{st};
  const Profile_File_Record& rec = st.record(1);
  // Right to left gives the ordered region; the mode ends with the band.
  Menu(st, cmd::Select_Excluded);
  EXPECT_EQ(st.MoveMode, 2);
  EXPECT_FALSE(guikit::Menu_Enabled(cmd::Select_Excluded));
  ptr.drag(17, 50, 13, 50);
  EXPECT_EQ(st.MoveMode, 0);
  EXPECT_TRUE(guikit::Menu_Enabled(cmd::Select_Excluded));
  ASSERT_EQ(rec.nexcl, 1);
  EXPECT_NEAR(rec.excl_min[0], 13, 1e-3);
  EXPECT_NEAR(rec.excl_max[0], 17, 1e-3);
  // Started left of the graph: the band begins at its left edge.
  Menu(st, cmd::Select_Excluded);
  ptr.window(Event_Kind::Mouse_Down, 1, 100, 400);
  ptr.at(Event_Kind::Mouse_Move, 1, 12, 50);
  ptr.at(Event_Kind::Mouse_Up, 1, 12, 50);
  ASSERT_EQ(rec.nexcl, 2);
  EXPECT_NEAR(rec.excl_min[1], st.Drawn_Limits[0], 1e-3);
  EXPECT_NEAR(rec.excl_max[1], 12, 1e-3);
  // A right press leaves the mode without a region.
  Menu(st, cmd::Select_Excluded);
  ptr.at(Event_Kind::Mouse_Down, 2, 12, 50);
  EXPECT_EQ(st.MoveMode, 0);
  EXPECT_EQ(rec.nexcl, 2);
  // The 101st region is refused.
  st.record(1).nexcl = 100;
  Menu(st, cmd::Select_Excluded);
  ptr.drag(13, 50, 14, 50);
  EXPECT_EQ(rec.nexcl, 100);
  EXPECT_EQ(Boxes().back(), "Profile No a.dathas too much number of Excluded Regions");
}

TEST_F(Mouse_Edit, ABandStartedAtANegativeXBeginsAtZero) {
  Plotter_State& st = Start();
  Add_Profile(st, 10, "a.dat");
  Plot_ReMake(st);
  // The drawn range now runs across zero, so the press at -2 is inside the graph and the bound 0
  // comes from the sign of x, not from the graph's edge at -5.
  st.Drawn_Limits[0] = -5;
  st.Drawn_Limits[1] = 5;
  Menu(st, cmd::Select_Excluded);
  Pointer ptr{st};
  ptr.drag(-2, 50, 3, 50);
  ASSERT_EQ(st.record(1).nexcl, 1);
  EXPECT_NEAR(st.record(1).excl_min[0], 0, 1e-3);
  EXPECT_NEAR(st.record(1).excl_max[0], 3, 1e-3);
}

TEST_F(Mouse_Edit, WithSeveralProfilesTheBandGoesToTheTickedOnes) {
  Plotter_State& st = Start();
  Add_Profile(st, 10, "a.dat");
  Add_Profile(st, 200, "b.dat");
  Plot_ReMake(st);
  Menu(st, cmd::Select_Excluded);
  // Queued before the drag, which opens the dialog. The entry ticks row 2 of the list, the second
  // profile; the bounds stay as the dialog got them from the band.
  script().Button(Add_Region_Dialog, 1, {{1228, "1", 2, 3}});
  Pointer{st}.drag(13, 50, 17, 50);
  EXPECT_EQ(st.record(1).nexcl, 0);
  ASSERT_EQ(st.record(2).nexcl, 1);
  EXPECT_NEAR(st.record(2).excl_min[0], 13, 1e-3);
  EXPECT_NEAR(st.record(2).excl_max[0], 17, 1e-3);
  // Reversed bounds and no ticked profile are refused with their messages;
  // a cancel says nothing.
  std::string message;
  // 1225 takes the lower bound and 1224 the upper one, so 5 and 4 are reversed.
  script().Button(Add_Region_Dialog, 1, {{1225, "5"}, {1224, "4"}, {1228, "1", 1, 3}});
  EXPECT_EQ(Add_Excluded_Region(st, 0, 0, message), -1);
  EXPECT_EQ(message, "ERROR: minimal X value >= maximal X value");
  // 1332 ticks both profiles and 1333 clears the ticks, so the confirmation that follows finds
  // none. With 1332 alone both get the region 1 to 4, which brings the counts to 1 and 2.
  script().Button(Add_Region_Dialog, 1332);
  script().Button(Add_Region_Dialog, 1333);
  script().Button(Add_Region_Dialog, 1, {{1225, "1"}, {1224, "4"}});
  EXPECT_EQ(Add_Excluded_Region(st, 0, 0, message), -1);
  EXPECT_EQ(message, "ERROR: No profile selected to add excluded region");
  script().Button(Add_Region_Dialog, 1332);
  script().Button(Add_Region_Dialog, 1, {{1225, "1"}, {1224, "4"}});
  EXPECT_EQ(Add_Excluded_Region(st, 0, 0, message), 0);
  EXPECT_EQ(st.record(1).nexcl, 1);
  EXPECT_EQ(st.record(2).nexcl, 2);
  const std::size_t boxes = Boxes().size();
  Menu(st, cmd::Select_Excluded);
  script().Button(Add_Region_Dialog, 2);
  Pointer{st}.drag(13, 50, 17, 50);
  EXPECT_EQ(Boxes().size(), boxes);
}

TEST_F(Mouse_Edit, ScalingInXAboutAPivotWithConfirmation) {
  Plotter_State& st = Start();
  Add_Profile(st, 10, "a.dat");
  Add_Profile(st, 200, "b.dat");
  Plot_ReMake(st);
  st.record(1).nexcl = 1;
  st.record(1).excl_min[0] = 12;
  st.record(1).excl_max[0] = 13;
  st.pattern(1).x.push_back(99);  // a stored point past the number of points
  st.Selection_List = {1, 0};
  Pointer ptr{st};
  st.MoveMode = 5;
  // A reference click whose press and release differ in y is refused.
  ptr.at(Event_Kind::Mouse_Down, 1, 14, 50);
  ptr.at(Event_Kind::Mouse_Up, 1, 14, 150);
  EXPECT_EQ(Boxes().back(), "Error selecting X ref. Try again!");
  EXPECT_FALSE(st.ScaleX_Drag.reference_chosen);
  ptr.click(14, 50);
  ASSERT_TRUE(st.ScaleX_Drag.reference_chosen);
  ptr.at(Event_Kind::Mouse_Move, 0, 14, 50);
  EXPECT_EQ(guikit::Status_Text(guikit::Main_Window, 1), "Select multiply factor to scaling X.");
  // The factor drag 12 -> 18 asks first; cancelled, nothing changes.
  script().buttons.push_back(guikit::Button_Cancel);
  // The factor is the end of the drag over its start, 18 / 12 = 1.5; the change in y from 50 to 80
  // has no part in it.
  ptr.drag(12, 50, 18, 80);
  EXPECT_EQ(st.MoveMode, 0);
  EXPECT_FLOAT_EQ(st.pattern(1).x[100], 20.0f);
  const std::string asked = Boxes().back();
  EXPECT_EQ(asked.substr(0, asked.find("a.dat")),
            "The following profiles will be scaling at X according\rto following equation: "
            "X' = 1.5000      X0.0000\r");
  EXPECT_EQ(asked.find("b.dat"), std::string::npos);
  // Confirmed: the selected profile's points 1 .. n, limits and regions.
  st.MoveMode = 5;
  ptr.click(14, 50);
  script().buttons.push_back(guikit::Button_OK);
  ptr.drag(12, 50, 18, 80);
  // The points are multiplied by 1.5 from zero, not about the reference at 14: 20 becomes 30, and
  // the region's lower bound 12 becomes 18.
  EXPECT_NEAR(st.pattern(1).x[100], 30.0f, 1e-3);
  EXPECT_NEAR(st.pattern(1).x_max, 30.0f, 1e-3);
  EXPECT_FLOAT_EQ(st.pattern(1).x[101], 99.0f);
  EXPECT_NEAR(st.record(1).excl_min[0], 18, 1e-3);
  EXPECT_FLOAT_EQ(st.pattern(2).x[100], 20.0f);
}

TEST_F(Mouse_Edit, AFactorDragAcrossZeroStopsAtZero) {
  Plotter_State& st = Start();
  Add_Profile(st, 10, "a.dat");
  Plot_ReMake(st);
  st.Drawn_Limits[0] = st.Plot_XMin = -10;
  st.Drawn_Limits[1] = st.Plot_XMax = 10;
  st.Selection_List = {1};
  st.MoveMode = 5;
  Pointer ptr{st};
  ptr.click(4, 50);
  ptr.at(Event_Kind::Mouse_Down, 1, 5, 50);
  ptr.at(Event_Kind::Mouse_Move, 1, -3, 50);
  EXPECT_EQ(guikit::Status_Text(guikit::Main_Window, 1),
            "Warning, X final value can't be lower that X ref selected.");
  // The release at -3 counts as zero, so the factor is 0 / 5 = 0 and the point at 15 moves to 0.
  script().buttons.push_back(guikit::Button_OK);
  ptr.at(Event_Kind::Mouse_Up, 1, -3, 50);
  EXPECT_NE(Boxes().back().find("X' = 0.0000      X0.0000"), std::string::npos);
  EXPECT_NEAR(st.pattern(1).x[50], 0, 1e-3);
}

TEST_F(Mouse_Edit, ScalingInYAndOffsets) {
  Plotter_State& st = Start();
  Add_Profile(st, 10, "a.dat");
  Plot_ReMake(st);
  st.Selection_List = {1};
  Pointer ptr{st};
  st.MoveMode = 4;
  ptr.click(14, 50);
  ASSERT_TRUE(st.ScaleY_Drag.reference_chosen);
  script().buttons.push_back(guikit::Button_OK);
  // The factor is 80 / 40 = 2, taken from y alone: 10 becomes 20, the maximum 110 becomes 220, and
  // x stays although the drag ran from 14 to 16.
  ptr.drag(14, 40, 16, 80);
  EXPECT_NEAR(st.pattern(1).y[0], 20, 1e-2);
  EXPECT_NEAR(st.pattern(1).y_max, 220, 1e-1);
  EXPECT_NEAR(st.pattern(1).x[0], 10, 1e-6);

  st.pattern(1).x.push_back(99);  // offsets move every stored point
  st.record(1).nexcl = 1;
  st.record(1).excl_min[0] = 12;
  st.MoveMode = 3;
  script().buttons.push_back(guikit::Button_OK);
  // No reference click is needed here: the drag itself gives the shift, 13 - 12 = 1 in x and 90 -
  // 60 = 30 in y.
  ptr.drag(12, 60, 13, 90);
  EXPECT_EQ(st.MoveMode, 0);
  EXPECT_NE(Boxes().back().find("the relative position:    1.000 ,     30.0\ra.dat\r"), std::string::npos)
      << Boxes().back();
  // The point past n_points goes from 99 to 100, unlike in scaling. The y value 20 left by the
  // scaling becomes 50, and the region's lower bound 12 becomes 13.
  EXPECT_NEAR(st.pattern(1).x[101], 100, 1e-3);
  EXPECT_NEAR(st.pattern(1).x_min, 11, 1e-3);
  EXPECT_NEAR(st.pattern(1).y[0], 50, 1e-2);
  EXPECT_NEAR(st.record(1).excl_min[0], 13, 1e-3);
}

}  // namespace
}  // namespace plotter
