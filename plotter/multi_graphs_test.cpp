/*
 * Checks the grid of several patterns and the views drawn from it. Load_Series writes synthetic
 * patterns straight into the state, so expected intensities can be worked out by hand. The first
 * two tests call Build_Multi_Grid directly, while the others send a menu command through
 * Ihand_WinRoot and then read the mode, limits, angles, status parts or message boxes. The mouse
 * tests are sequences in which a move or release depends on the press before it, so their steps
 * can't be reordered.
 */
#include "plotter/multi_graphs.h"

#include <gtest/gtest.h>

#include "guikit/guikit.h"
#include "plotter/graph2d.h"
#include "plotter/main_window.h"
#include "plotter/plot_modes.h"
#include "plotter/shell_test_support_test.h"

namespace plotter {
namespace {

using guikit::Event_Kind;
using testing::Shell;
using Multi_Graphs = Shell;

// n patterns on x = 10, 10.5, ..., 19.5 (20 points), pattern k at
// intensity 10 k + i, with the temperatures given.
void Load_Series(Plotter_State& st, const std::vector<float>& temperatures) {
  // Counting restarts at zero and each pattern is replaced whole, so a change made by an earlier
  // refusal case does not leak into the next one.
  st.nperfiles = 0;
  for (float t : temperatures) {
    ++st.nperfiles;
    Diffraction_Pattern& p = st.pattern(st.nperfiles);
    p = Diffraction_Pattern{};
    for (int i = 0; i < 20; ++i) {
      p.x.push_back(10 + 0.5f * static_cast<float>(i));
      p.y.push_back(static_cast<float>(10 * st.nperfiles + i));
    }
    p.n_points = 20;
    p.x_min = 10;
    p.x_max = 19.5f;
    p.y_min = p.y.front();
    p.y_max = p.y.back();
    p.t_sample = t;
    p.scat_var = "2theta";
    Init_Profile_File_Record(st.record(st.nperfiles));
    Set_Profile_Kind(st.record(st.nperfiles), "DATA");
  }
  st.Present_XSpace = "2theta";
}

TEST_F(Multi_Graphs, TheGridAndItsRefusals) {
  Plotter_State& st = Start();
  std::string message;
  Load_Series(st, {1, 2, 3, 4});
  ASSERT_EQ(Build_Multi_Grid(st, 10, 19.5f, 1, 4, message), 0);
  // Points at the ends are not part of the grid.
  EXPECT_EQ(st.Grid_X.size(), 18u);
  EXPECT_FLOAT_EQ(st.Grid_X.front(), 10.5f);
  EXPECT_EQ(st.Grid_Pattern_Title, "Temperature");
  // Intensities lie pattern after pattern, 18 to a row. Pattern 3 is row 2, and x 10.5 is its
  // second loaded point (i = 1), hence 10 * 3 + 1 = 31.
  EXPECT_FLOAT_EQ(st.Grid_Intensity[2 * 18 + 0], 31.0f);  // pattern 3 at x 10.5
  const std::vector<float> kept = st.Grid_X;

  struct Case {
    const char* why;
    std::function<void(Plotter_State&)> change;
    float xmin, xmax;
    int first, last;
    const char* message;
  };
  // Between 10 and 15 the inner abscissae are 10.5 .. 14.5, nine points and so one short of the
  // ten required. The size case lowers n_points alone; the abscissae case shifts a single x by
  // 0.01.
  const Case cases[] = {
      {"three patterns", [](Plotter_State&) {}, 10, 19.5f, 1, 3, "Data points along Y < 4"},
      {"nine inner points", [](Plotter_State&) {}, 10, 15, 1, 4, "Data points along X < 10"},
      {"d-space", [](Plotter_State& s) { s.Present_XSpace = "d-space"; }, 10, 19.5f, 1, 4,
       "Graphic type not permitted in present xspace"},
      {"sizes", [](Plotter_State& s) { s.pattern(3).n_points = 19; }, 10, 19.5f, 1, 4,
       "X Size mismatch data"},
      {"abscissae", [](Plotter_State& s) { s.pattern(4).x[7] += 0.01f; }, 10, 19.5f, 1, 4,
       "X-values of different patterns are not equal "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Load_Series(st, {1, 2, 3, 4});
    c.change(st);
    EXPECT_EQ(Build_Multi_Grid(st, c.xmin, c.xmax, c.first, c.last, message), -1);
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(st.Grid_X, kept);
  }
}

TEST_F(Multi_Graphs, TemperaturesAreThePatternAxisOnlyWhenOrdered) {
  Plotter_State& st = Start();
  std::string message;
  // An equal pair at the head of a falling series is accepted, whereas one inside a rising series,
  // or a change of direction, sends the axis back to pattern numbers.
  const std::pair<std::vector<float>, const char*> cases[] = {
      {{300, 300, 290, 280}, "Temperature"},
      {{300, 310, 310, 320}, "Pattern"},
      {{300, 310, 305, 320}, "Pattern"},
  };
  for (const auto& [t, title] : cases) {
    Load_Series(st, t);
    ASSERT_EQ(Build_Multi_Grid(st, 10, 19.5f, 1, 4, message), 0);
    EXPECT_EQ(st.Grid_Pattern_Title, title);
    EXPECT_FLOAT_EQ(st.Grid_Pattern_Values[1], std::string(title) == "Pattern" ? 2.0f : t[1]);
  }
}

void Mouse(Plotter_State& st, Event_Kind kind, int button, double wx, double wy) {
  st.Event_Message = guikit::Event{kind, guikit::Main_Window, {button}, wx, wy};
  Ihand_WinRoot(st);
}

TEST_F(Multi_Graphs, TheContourMapZoomsByARectangleAndAClickRestoresIt) {
  Plotter_State& st = Start();
  Load_Series(st, {1, 1, 1, 1, 1, 1});  // not ordered: pattern numbers up the axis
  Plot_ReMake(st);
  st.Event_Message = guikit::Event{Event_Kind::Menu_Select, guikit::Main_Window, {cmd::Graph_2D_Contour}};
  Ihand_WinRoot(st);
  ASSERT_EQ(st.Plot_Mode, Plot_Mode::Graph2D_Contour);
  // The grid spans x 10.5 .. 19 over 180 .. 1020 and patterns 1 .. 6 over 120 .. 680.
  const auto wx = [](double x) { return 180 + (x - 10.5) / 8.5 * 840; };
  const auto wy = [](double k) { return 120 + (k - 1) / 5 * 560; };
  Mouse(st, Event_Kind::Mouse_Move, 0, wx(12), wy(2));
  EXPECT_EQ(guikit::Status_Text(guikit::Main_Window, 4), " Pattern:   2");
  // The drag runs from the high corner to the low one, so the limits must come out sorted.
  // Upwards, 5.2 gives pattern 5 and 0.2 lies below the first.
  Mouse(st, Event_Kind::Mouse_Down, 1, wx(17), wy(5.2));
  Mouse(st, Event_Kind::Mouse_Move, 1, wx(11), wy(0.2));
  Mouse(st, Event_Kind::Mouse_Up, 1, wx(11), wy(0.2));
  EXPECT_NEAR(st.Plot_XMin, 11, 1e-3);
  EXPECT_NEAR(st.Plot_XMax, 17, 1e-3);
  EXPECT_EQ(st.First_Pattern, 1);  // clipped to the first pattern
  EXPECT_EQ(st.Last_Pattern, 5);
  EXPECT_EQ(st.Drawn_Pattern_Range, (std::array<int, 2>{1, 5}));
  // A click (x extent at most 0.02) keeps the drawn view.
  const auto grid_x0 = st.Grid_X.front(), grid_x1 = st.Grid_X.back();
  // The zoom has changed the grid, so x is scaled by its present ends; wx still holds the 10.5 ..
  // 19 of the full view.
  const auto cx = [&](double x) { return 180 + (x - grid_x0) / (grid_x1 - grid_x0) * 840; };
  Mouse(st, Event_Kind::Mouse_Down, 1, cx(14), wy(2));
  Mouse(st, Event_Kind::Mouse_Up, 1, cx(14), wy(3));
  EXPECT_NEAR(st.Plot_XMin, 11, 1e-3);
  EXPECT_EQ(st.Last_Pattern, 5);
  // The right button shows everything again.
  Mouse(st, Event_Kind::Mouse_Down, 2, cx(14), wy(2));
  EXPECT_FLOAT_EQ(st.Plot_XMin, 10.0f);
  EXPECT_EQ(st.Last_Pattern, 6);
}

TEST_F(Multi_Graphs, ADragTurnsThe3DViewOneDegreeAMoveWithinItsBounds) {
  Plotter_State& st = Start();
  Load_Series(st, {1, 2, 3, 4});
  Plot_ReMake(st);
  st.Event_Message = guikit::Event{Event_Kind::Menu_Select, guikit::Main_Window, {cmd::Graph_3D}};
  Ihand_WinRoot(st);
  ASSERT_EQ(st.Plot_Mode, Plot_Mode::Graph3D);
  EXPECT_EQ(guikit::Status_Text(guikit::Main_Window, 3), " Rotation :     0.00");
  Mouse(st, Event_Kind::Mouse_Down, 1, 500, 400);
  // The length of the move does not count: 400 units right and 300 up turn 0 into 1 and 22 into
  // 23.
  Mouse(st, Event_Kind::Mouse_Move, 1, 900, 700);  // far right and up: one degree each
  EXPECT_FLOAT_EQ(st.View_Rotation, 1);
  EXPECT_FLOAT_EQ(st.View_Elevation, 23);
  Mouse(st, Event_Kind::Mouse_Move, 1, 900, 700);  // no change counts as left and down
  EXPECT_FLOAT_EQ(st.View_Rotation, 0);
  EXPECT_FLOAT_EQ(st.View_Elevation, 22);
  EXPECT_EQ(guikit::Status_Text(guikit::Main_Window, 4), " Elevation :    22.00");
  // Thirty moves upwards from 22 would reach 52, so the elevation has to stop at its bound of 45.
  for (int i = 0; i < 30; ++i) Mouse(st, Event_Kind::Mouse_Move, 1, 901 + i, 701 + i);
  EXPECT_FLOAT_EQ(st.View_Elevation, 45);
  Mouse(st, Event_Kind::Mouse_Up, 1, 0, 0);
  // With the button released, a move to (0, 0) must leave the view alone; during a drag it would
  // lower the elevation.
  Mouse(st, Event_Kind::Mouse_Move, 0, 0, 0);
  EXPECT_FLOAT_EQ(st.View_Elevation, 45);
}

TEST_F(Multi_Graphs, AFailedGridLeavesTheMode) {
  Plotter_State& st = Start();
  Load_Series(st, {1, 2, 3});
  Plot_ReMake(st);
  st.Event_Message = guikit::Event{Event_Kind::Menu_Select, guikit::Main_Window, {cmd::Graph_3D_Surface}};
  Ihand_WinRoot(st);
  // The refused grid leaves the earlier mode in place, and the reason reaches the user with the
  // prefix "ERROR: ".
  EXPECT_EQ(st.Plot_Mode, Plot_Mode::Multi);
  EXPECT_EQ(Boxes().back(), "ERROR: Data points along Y < 4");
}

}  // namespace
}  // namespace plotter
