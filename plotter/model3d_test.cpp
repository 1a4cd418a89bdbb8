#include "plotter/model3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "guikit/backend.h"
#include "guikit/guikit.h"
#include "guikit/scene3d.h"
#include "plotter/multi_graphs.h"
#include "plotter/shell_test_support_test.h"

namespace plotter {
namespace {

using guikit::Event_Kind;
using testing::Shell;
using Model3D = Shell;

// A grid of n1 points by n2 patterns, intensity (i, j) given.
void Grid(Plotter_State& st, int n1, int n2, float (*value)(int, int)) {
  st.Grid_X.clear();
  st.Grid_Pattern_Values.clear();
  st.Grid_Intensity.clear();
  for (int i = 0; i < n1; ++i) st.Grid_X.push_back(10 + static_cast<float>(i));
  for (int j = 0; j < n2; ++j) st.Grid_Pattern_Values.push_back(static_cast<float>(j + 1));
  for (int j = 0; j < n2; ++j)
    for (int i = 0; i < n1; ++i) st.Grid_Intensity.push_back(value(i, j));
  st.Grid_Pattern_Title = "Pattern";
}

TEST_F(Model3D, SmoothingAlongThePointsOnly_WithFourPatterns) {
  Plotter_State& st = Start();
  Grid(st, 10, 4, [](int i, int j) { return static_cast<float>((i % 2) * 35 + j * j * 7); });
  const std::vector<float> before = st.Grid_Intensity;
  Model3D_Smooth_Grid(st);
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 10; ++i) {
      const std::size_t k = static_cast<std::size_t>(j * 10 + i);
      if (i < 2 || i > 7)
        EXPECT_FLOAT_EQ(st.Grid_Intensity[k], before[k]) << i << "," << j;
      else
        EXPECT_NE(st.Grid_Intensity[k], before[k]) << i << "," << j;
    }
  // A value between: (-3*0 + 12*35 + 17*0 + 12*35 - 3*0) / 35 = 24 at an even point.
  EXPECT_FLOAT_EQ(st.Grid_Intensity[2], 24.0f);
}

TEST_F(Model3D, TheSurfaceSpansItsScaledBox) {
  Plotter_State& st = Start();
  Grid(st, 10, 4, [](int i, int j) { return static_cast<float>(i + 10 * j); });
  Model3D_Settings m;
  m.scale_x = 0.2;
  m.scale_y = 2;
  Model3D_Build(st, m);
  const guikit::Scene_Store& s = guikit::Scene();
  ASSERT_GE(s.x.size(), 40u);
  ASSERT_GE(s.facets.size(), 27u);
  EXPECT_EQ(s.facets[0].vertices, (std::vector<int>{0, 1, 11, 10}));  // closed on its first corner
  EXPECT_EQ(s.facets[26].material, 1);
  EXPECT_NEAR(s.x[0], -0.3, 1e-9);   // 3 x 0.2 wide
  EXPECT_NEAR(s.x[9], 0.3, 1e-9);
  EXPECT_NEAR(s.y[0], -5.0 / 3, 1e-9);  // heights -H/3 .. 2H/3 with H = 5
  EXPECT_NEAR(s.y[39], 10.0 / 3, 1e-9);
  EXPECT_NEAR(s.z[0], -1, 1e-9);     // the first pattern at the back
  EXPECT_NEAR(s.z[39], 1, 1e-9);
  EXPECT_EQ(s.materials[0], m.material_colour);  // material 1
  // Four patterns: the three middle labels of the pattern axis are blank.
  st.nperfiles = 4;
  st.XAxis_Title = "2theta (deg)";
  Model3D_Build(st, m);
  int blank = 0;
  for (const auto& t : guikit::Scene().texts) blank += t.text.empty() ? 1 : 0;
  EXPECT_EQ(blank, 3);
}

TEST_F(Model3D, TheMouseTurnsZoomsAndSpinsWithinBounds) {
  Plotter_State& st = Start();
  Model3D_Settings m;
  m.window = guikit::Open_Child({});
  auto event = [&](Event_Kind kind, int v = 0, double x = 0, double y = 0) {
    return Model3D_Event(st, m, guikit::Event{kind, m.window, {v}, x, y});
  };
  m.view_distance = 30;
  event(Event_Kind::Mouse_Down, 4);
  EXPECT_EQ(m.view_distance, 30);
  m.view_distance = 2;
  event(Event_Kind::Mouse_Down, 5);
  EXPECT_EQ(m.view_distance, 2);
  m.view_rotation = 0;
  m.view_elevation = 0;
  event(Event_Kind::Mouse_Down, 1, 1200, 800);
  event(Event_Kind::Mouse_Move, 0, 0, 0);  // the whole width and height
  EXPECT_NEAR(m.view_rotation, 180, 1e-9);
  EXPECT_NEAR(m.view_elevation, 89.9, 1e-9);
  event(Event_Kind::Mouse_Up, 1);
  // The spin: from 178 at step 5 to -175; anticlockwise from -178 to 175;
  // "High" spins clockwise again.
  event(Event_Kind::Menu_Select, model3d_cmd::High);
  m.view_rotation = 178;
  event(Event_Kind::Timer, 1);
  EXPECT_NEAR(m.view_rotation, -175, 1e-9);
  event(Event_Kind::Menu_Select, model3d_cmd::Anti_Clockwise);
  m.view_rotation = -178;
  event(Event_Kind::Timer, 1);
  EXPECT_NEAR(m.view_rotation, 175, 1e-9);
  event(Event_Kind::Menu_Select, model3d_cmd::High);
  EXPECT_EQ(m.step, 5);
}

TEST_F(Model3D, TheWindowOpensInTheWindowUnitsWithTheSettingsOfAnOpening) {
  Plotter_State& st = Start();
  Grid(st, 10, 4, [](int i, int j) { return static_cast<float>(i * j); });
  Model3D_Settings m;
  m.view_distance = 5;
  m.step = -2;  // kept from the last opening
  Model3D_Open(st, m);
  EXPECT_EQ(m.view_distance, 20);
  EXPECT_EQ(m.step, -2);
  EXPECT_EQ(guikit::Status_Text(m.window, 5), "Model 3D");
  // The pointer reaches the handler in window units, as the drag expects.
  guikit::Select_Target(m.window);
  const guikit::Rect u = guikit::Units();
  EXPECT_EQ(u.x2, st.Window_Units.x2);
  EXPECT_EQ(u.y2, st.Window_Units.y2);
}

TEST_F(Model3D, ScaleFactorsOutsideTheirRangeAreRefused) {
  Plotter_State& st = Start();
  Grid(st, 10, 4, [](int i, int j) { return static_cast<float>(i * j); });
  Model3D_Settings m;
  m.window = guikit::Open_Child({});
  script().Answer(131, 1, {{1308, "0.2"}, {1309, "5.0"}, {1310, "1"}});
  Model3D_Event(st, m, guikit::Event{Event_Kind::Menu_Select, m.window, {model3d_cmd::Scale}});
  EXPECT_EQ(m.scale_x, 0.2);
  EXPECT_EQ(m.scale_y, 5.0);
  script().Answer(131, 1, {{1308, "0.19"}, {1309, "1"}, {1310, "1"}});
  Model3D_Event(st, m, guikit::Event{Event_Kind::Menu_Select, m.window, {model3d_cmd::Scale}});
  EXPECT_EQ(Boxes().back(), "Invalid value. Try again.");
  EXPECT_EQ(m.scale_x, 0.2);
}


// The drawing log from the first line that starts with `from` on.
std::vector<std::string> Log_From(const std::vector<std::string>& log, const std::string& from) {
  auto it = std::find_if(log.rbegin(), log.rend(), [&](const std::string& l) { return l.rfind(from, 0) == 0; });
  return it == log.rend() ? std::vector<std::string>{} : std::vector<std::string>(it.base() - 1, log.end());
}

bool Has(const std::vector<std::string>& log, const std::string& line) {
  return std::find(log.begin(), log.end(), line) != log.end();
}

TEST_F(Model3D, TheLightAndViewDialogsMoveTheLightAndTheEye) {
  Plotter_State& st = Start();
  Grid(st, 10, 4, [](int i, int j) { return static_cast<float>(i * j); });
  Model3D_Settings m;
  guikit::Window_Spec spec;
  spec.status_parts = {45, 15, 15, 15, 10};
  m.window = guikit::Open_Child(spec);
  // Light: elevation 30 from its trackbar; a change reported while the
  // focus is elsewhere is dropped; "Close Light Control" ends the dialog.
  script().Field_Change(130, 1258, {{1258, "30"}});
  script().events.push_back({guikit::Event{Event_Kind::Field_Changed, 130, {1259, 1258}}, {{1259, "90"}}});
  script().Button(130, 1257);
  script().drawing.clear();
  Model3D_Event(st, m, guikit::Event{Event_Kind::Menu_Select, m.window, {model3d_cmd::Light}});
  EXPECT_EQ(m.light_elevation, 30);
  EXPECT_EQ(m.light_rotation, 0);
  const auto light = Model3D_Light_Position(m);
  EXPECT_NEAR(light[1], 6, 1e-6);
  EXPECT_NEAR(light[2], 12 * std::cos(30 * 0.017453292), 1e-6);
  // The preview after the change: the light's discs in light grey at the
  // top of the top view (rotation 0) and 30 degrees up in the side view.
  const auto preview = Log_From(script().drawing, "clear 100 162 80");
  EXPECT_TRUE(Has(preview, "colour 220 220 220"));
  EXPECT_TRUE(Has(preview, "circle 75 10 5"));
  EXPECT_TRUE(Has(preview, "circle 259.6 70 5"));
  EXPECT_TRUE(Has(preview, "arc 225 50 40 -90 180"));
  EXPECT_FALSE(guikit::Dialog_Loaded(130));

  // View: an elevation of 90 stops at 89.9, the distance follows its
  // trackbar, the status bar shows the angles; push button 2 ends it.
  script().Field_Change(123, 1263, {{1263, "90"}});
  script().Field_Change(123, 1262, {{1262, "5"}});
  script().Field_Change(123, 1265, {{1265, "90"}});
  script().Button(123, 2);
  script().drawing.clear();
  Model3D_Event(st, m, guikit::Event{Event_Kind::Menu_Select, m.window, {model3d_cmd::View}});
  EXPECT_NEAR(m.view_elevation, 89.9, 1e-9);
  EXPECT_EQ(m.view_distance, 5);
  EXPECT_EQ(m.view_rotation, 90);
  EXPECT_EQ(guikit::Status_Text(m.window, 3), " Rotation :    90.00");
  EXPECT_EQ(guikit::Status_Text(m.window, 4), " Elevation :    89.90");
  const auto view = Log_From(script().drawing, "clear 194 162 156");
  EXPECT_TRUE(Has(view, "colour 255 50 50"));
  EXPECT_TRUE(Has(view, "circle 115 50 5"));  // rotation 90: to +X
  EXPECT_FALSE(guikit::Dialog_Loaded(123));
  EXPECT_TRUE(script().problems.empty());
}

}  // namespace
}  // namespace plotter
