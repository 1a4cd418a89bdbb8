/*
 * Sends events straight to the zoom and pan handlers, not through the window's dispatcher, and
 * checks the view limits, the status line and the choice of the nearest pattern. The graph is made
 * with Plot_ReMake before any pointing, since window positions are turned into plot units by the
 * limits it sets.
 */
#include "plotter/mouse.h"

#include <gtest/gtest.h>

#include "guikit/guikit.h"
#include "plotter/graph2d.h"
#include "plotter/shell_test_support_test.h"

namespace plotter {
namespace {

using guikit::Event_Kind;
using testing::Shell;

// A profile of points 10 .. 20 with intensities y.
void Add_Profile(Plotter_State& st, float y0) {
  ++st.nperfiles;
  Diffraction_Pattern& p = st.pattern(st.nperfiles);
  p = Diffraction_Pattern{};
  for (int i = 0; i <= 10; ++i) {
    p.x.push_back(10.0f + static_cast<float>(i));
    p.y.push_back(y0 + static_cast<float>(i));
  }
  p.n_points = 11;
  p.x_min = 10;
  p.x_max = 20;
  p.y_min = y0;
  p.y_max = y0 + 10;
  p.scat_var = "2theta";
  Init_Profile_File_Record(st.record(st.nperfiles));
  Set_Profile_Kind(st.record(st.nperfiles), "DATA");
}

void Event(Plotter_State& st, Event_Kind kind, int button, double x, double y) {
  st.Event_Message = guikit::Event{kind, guikit::Main_Window, {button}, x, y};
  MouseMovement_Zoom(st);
}

using Mouse = Shell;

TEST_F(Mouse, ADragZoomsAndAClickPutsTheGraphBack) {
  Plotter_State& st = Start();
  Add_Profile(st, 0);
  Plot_ReMake(st);
  // The graph area spans 180 .. 1020 across: x 10 .. 20 in steps of 84.
  Event(st, Event_Kind::Mouse_Down, 1, 180 + 2 * 84, 400);
  // Releases are reported just while the button is held.
  EXPECT_TRUE(guikit::Reported(Event_Kind::Mouse_Up));
  Event(st, Event_Kind::Mouse_Move, 0, 180 + 5 * 84, 500);
  EXPECT_EQ(guikit::Status_Text(guikit::Main_Window, 3), " X=      15.0000");
  Event(st, Event_Kind::Mouse_Up, 1, 180 + 6 * 84, 500);
  EXPECT_FALSE(guikit::Reported(Event_Kind::Mouse_Up));
  EXPECT_NEAR(st.Plot_XMin, 12, 1e-4);
  EXPECT_NEAR(st.Plot_XMax, 16, 1e-4);
  EXPECT_FLOAT_EQ(st.Drawn_Limits[0], st.Plot_XMin);
  // A click: nothing zooms.
  Event(st, Event_Kind::Mouse_Down, 1, 500, 400);
  Event(st, Event_Kind::Mouse_Up, 1, 500, 400);
  EXPECT_NEAR(st.Plot_XMin, 12, 1e-4);
  // The right button shows all data again.
  Event(st, Event_Kind::Mouse_Down, 2, 500, 400);
  EXPECT_FLOAT_EQ(st.Plot_XMin, 10.0f);
  // Outside the graph the read-out is blank.
  Event(st, Event_Kind::Mouse_Move, 0, 50, 50);
  EXPECT_EQ(guikit::Status_Text(guikit::Main_Window, 3), " ");
}

TEST_F(Mouse, AClickInTheMultiGraphNamesTheNearestPattern) {
  Plotter_State& st = Start();
  Add_Profile(st, 0);
  Add_Profile(st, 100);
  Plot_ReMake(st);
  // At x = 15 the patterns stand at 5 and 105, so y = 90 is nearer the second and y = 10 the
  // first; x = 25 is past the data and gives 0.
  EXPECT_EQ(Find_Pointed_Pattern(st, 15, 90), 2);
  EXPECT_EQ(Find_Pointed_Pattern(st, 15, 10), 1);
  EXPECT_EQ(Find_Pointed_Pattern(st, 25, 10), 0);
  EXPECT_FLOAT_EQ(Convert_2Theta_Wavelength(60, 1, 1), 60.0f);
  // Doubling the wavelength would need a sine of 2 sin 85 = 1.99, above 1, so the angle stops at
  // 180.
  EXPECT_FLOAT_EQ(Convert_2Theta_Wavelength(170, 1, 2), 180.0f);
}

TEST_F(Mouse, ThePanMovesTheViewByHalfThePointersTravel) {
  Plotter_State& st = Start();
  Add_Profile(st, 0);
  Plot_ReMake(st);
  st.MoveMode = 1;
  auto drag = [&](Event_Kind kind, int button, double x) {
    st.Event_Message = guikit::Event{kind, guikit::Main_Window, {button}, x, 400};
    MouseMovement_DragPlot(st);
  };
  drag(Event_Kind::Mouse_Down, 1, 180 + 5 * 84);
  drag(Event_Kind::Mouse_Move, 0, 180 + 3 * 84);
  // The pointer went 168 window units left, 2 in x, and the view moves half of that to the right:
  // 10 becomes 11.
  EXPECT_NEAR(st.Plot_XMin, 11, 1e-3);
  drag(Event_Kind::Mouse_Up, 1, 180 + 3 * 84);
  EXPECT_FALSE(st.Drag_Held);
  drag(Event_Kind::Mouse_Down, 2, 0);
  EXPECT_EQ(st.MoveMode, 0);
}

}  // namespace
}  // namespace plotter
