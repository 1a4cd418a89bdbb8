#include "fourier/gombrix/contour_section.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "fourier/gombrix/map_load.h"
#include "fourier/gombrix/settings.h"
#include "fourier/gombrix/test_support_test.h"
#include "guikit/guikit.h"
#include "orbelin/crystal/cell.h"

namespace fourier::gombrix {
namespace {

class Contour_Section : public Session_Test {
 protected:
  void SetUp() override {
    Session_Test::SetUp();
    Init_Map_State(g);
    Start_Up(g);
  }
  // A map of the whole cell whose value is given by its grid indices.
  void Make_Map(std::array<int, 3> n, float gamma, float (*value)(int, int, int)) {
    Load_Map({5, 5, 10}, {90, 90, gamma}, n, value);
  }
  int Count(const std::string& prefix) const {
    return static_cast<int>(std::count_if(script_->drawing.begin(), script_->drawing.end(),
                                          [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }
};

TEST_F(Contour_Section, LevelsDivideTheRangeInEqualSteps) {
  const std::vector<double> levels = Contour_Levels(-1, 20, 20);
  ASSERT_EQ(levels.size(), 20u);
  for (int k = 0; k < 20; ++k) EXPECT_NEAR(levels[static_cast<std::size_t>(k)], k, 1e-12);
}

TEST_F(Contour_Section, LayersSumsAndTheSignRule) {
  Make_Map({4, 4, 20}, 90, [](int i, int, int k) { return static_cast<float>(k) - (i == 0 ? 100.0f : 0.0f); });
  Contour_View& v = g.view;
  // Layer n + 1 repeats layer 1.
  v.layer_z = 21;
  Build_Section(g);
  ASSERT_EQ(v.section_nx, 5);
  ASSERT_EQ(v.section_ny, 5);
  EXPECT_EQ(v.section[1], 0.0);
  EXPECT_EQ(v.section[0], -100.0);
  EXPECT_NEAR(v.s_step, 0.05, 1e-7);
  // A sum over 0.2 .. 0.4 adds layers 4 to 8 (grid values 3 .. 7).
  v.layer_sum = true;
  v.sum_count = 1;
  v.sum_lower = {0.2f, 0}, v.sum_upper = {0.4f, 0};
  Build_Section(g);
  EXPECT_NEAR(v.section[1], 3 + 4 + 5 + 6 + 7, 1e-9);
  // The levels of a sum span the section, whatever the user range.
  v.user_range = true;
  v.density_range = {0, 1};
  const auto range = Level_Range(g);
  EXPECT_NEAR(range[0], 25 - 500, 1e-9);
  EXPECT_NEAR(range[1], 25, 1e-9);
  // Only positive values, also for one layer.
  v.layer_sum = false;
  v.layer_z = 3;
  v.sum_all = false, v.sum_positive = true;
  Build_Section(g);
  EXPECT_EQ(v.section[0], 0.0);
  EXPECT_EQ(v.section[1], 2.0);
  v.user_range = false;
  EXPECT_EQ(Level_Range(g), (std::array<double, 2>{-100, 19}));
}

TEST_F(Contour_Section, ASectionIsDrawnWithItsLevelsAxesAndKey) {
  Make_Map({4, 4, 4}, 90, [](int i, int j, int) { return static_cast<float>(i + j); });
  g.view.level_count = 3;
  g.view.legends = true;
  script_->drawing.clear();
  Draw_Contour_Section(g);
  EXPECT_NEAR(g.view.level_value[0], 1.5, 1e-9);  // range 0 .. 6
  EXPECT_GT(Count("line") + Count("polyline"), 10);
  bool title = false, label = false;
  for (const auto& l : script_->drawing) {
    title = title || l.find("\"****---- GOmbrix Program ----****\"") != std::string::npos;
    // The key's values end at its right edge, inside the window.
    label = label || (l.rfind("text 0.98 ", 0) == 0 && l.find("\"1.500\"") != std::string::npos);
  }
  EXPECT_TRUE(title);
  EXPECT_TRUE(label);
  EXPECT_EQ(Count("polygon"), 0);
  // Cleared to the palette's background, the section framed by the cell's
  // outline in the foreground colour.
  guikit::Set_Palette(Palette_Background, guikit::Rgb(10, 20, 30));
  guikit::Set_Palette(Palette_Foreground, guikit::Rgb(200, 210, 220));
  script_->drawing.clear();
  Draw_Contour_Section(g);
  EXPECT_EQ(Count("clear 10 20 30"), 1);
  bool border = false;
  std::string colour;
  for (const auto& l : script_->drawing) {
    if (l.rfind("colour ", 0) == 0) colour = l;
    border = border || (l == "rectangle 0 0 1 1" && colour == "colour 200 210 220");
  }
  EXPECT_TRUE(border);
}

// The 3-D surface is coloured like the key: each facet in the colour of
// the level band its values lie in.
TEST_F(Contour_Section, TheSurfaceFacetsTakeTheColoursOfTheirLevels) {
  Make_Map({8, 8, 2}, 90, [](int i, int j, int) { return static_cast<float>(i + j); });
  g.view.view_mode = 3;
  script_->drawing.clear();
  Draw_Contour_Section(g);
  auto rgb = [](int c) {
    return "colour " + std::to_string(c & 255) + " " + std::to_string((c >> 8) & 255) + " " +
           std::to_string((c >> 16) & 255);
  };
  std::set<std::string> levels, fills;
  for (int k = 0; k < 20; ++k) levels.insert(rgb(guikit::Palette_Colour(Palette_First_Level + k)));
  std::string colour;
  for (const auto& l : script_->drawing) {
    if (l.rfind("colour ", 0) == 0) colour = l;
    if (l.rfind("polygon ", 0) == 0) fills.insert(colour);
  }
  // Values 0 to 14 in the closed grid, levels every 14/21: the facets, of
  // means 1 to 13, lie above the first level and spread over its bands.
  EXPECT_GT(fills.size(), 10u);
  for (const auto& f : fills) EXPECT_TRUE(levels.count(f)) << f;
}

TEST_F(Contour_Section, AnHexagonalSectionIsAParallelogramWithBlankedCorners) {
  Make_Map({6, 6, 2}, 120, [](int i, int, int) { return static_cast<float>(i); });
  ASSERT_TRUE(g.map.oblique[0]);
  script_->drawing.clear();
  Draw_Contour_Section(g);
  const Contour_View& v = g.view;
  EXPECT_EQ(v.section_nx, 13);
  EXPECT_EQ(v.section_ny, 13);
  // The cell's frame puts b along y, so the left edge is vertical.
  EXPECT_EQ(Oblique_Edge_Case(v.section_corners), 1);
  EXPECT_NEAR(v.section_corners[1][1], 5.0, 1e-5);
  EXPECT_NEAR(v.section_corners[3][0], 2.5 * std::sqrt(3.0), 1e-5);
  EXPECT_NEAR(v.section_corners[3][1], -2.5, 1e-5);
  EXPECT_NEAR(v.y_min, -2.5, 1e-5);
  EXPECT_EQ(Count("polygon"), 2);  // the two corners outside the section
  // Half-way along the bottom edge (x/a = 0.5) the value is grid index 3.
  EXPECT_NEAR(v.section[6 + 13 * 2], 3.0, 1e-4);
}

}  // namespace
}  // namespace fourier::gombrix
