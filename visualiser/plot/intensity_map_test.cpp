/*
 * Checks the intensity map in three stages: which points are chosen, how they are spread over the
 * grid, and what the window finally draws. The first two call the helper functions directly with
 * small inputs whose results can be worked out by hand. The last runs PLOT_CONTOUR on the scripted
 * backend and looks at its drawing log.
 */
#include "visualiser/plot/intensity_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "guikit/guikit.h"
#include "guikit/scripted_backend.h"
#include "visualiser/window/main_window.h"

namespace visualiser::plot {
namespace {

namespace gk = guikit;

// Each test starts with an empty reflection list and the view along l; a test that needs another
// direction sets it itself.
struct Intensity_Map : ::testing::Test {
  void SetUp() override {
    script = &gk::Use_Scripted_Backend();
    window::MAIN_WINDOW(st);
    st.View_Direction = 3;
  }
  // The intensity goes to index 6, where Points_Near reads it; the three values between are not
  // used by the map.
  void Add(float h, float k, float l, float intensity) { st.Obs_Refl.push_back({h, k, l, 0, 0, 0, intensity}); }
  // Counts the log lines that begin with the prefix; a match further along a line does not count.
  int Count(const std::string& prefix) const {
    return static_cast<int>(std::count_if(script->drawing.begin(), script->drawing.end(),
                                          [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }
  gk::Script* script = nullptr;
  state::Quendra_State st;
};

TEST_F(Intensity_Map, PointsAreChosenInsideInclusiveBoundsByTheViewDirection) {
  struct Case {
    int view;
    float h, k, l;
    bool chosen;
  } cases[] = {
      {3, 1.5f, -2, 0, true},  {3, 1, -2, 0.06f, false}, {3, 1, -2.5f, 0.04f, true}, {3, 1.51f, -2, 0, false},
      {1, 1.05f, -2.4f, 0.3f, true}, {1, 1.06f, -2, 0, false}, {2, 1.4f, -2.05f, -0.5f, true},
      {4, 1, -2, 0, false},
  };
  // Every case is measured from (1, -2, 0). In view 3, h = 1.5 lies on the bound and is taken,
  // 1.51 is not; l = 0.06 is beyond the narrow 0.05. View 4 takes nothing.
  for (const auto& c : cases) {
    st.Obs_Refl.clear();
    Add(c.h, c.k, c.l, 7);
    st.View_Direction = c.view;
    const Map_Points p = Points_Near(st, {1, -2, 0});
    EXPECT_EQ(p.x.size(), c.chosen ? 1u : 0u) << c.view << " " << c.h << " " << c.k << " " << c.l;
    if (c.chosen && c.view == 3 && !p.x.empty()) {
      EXPECT_FLOAT_EQ(p.x[0], c.h);
      EXPECT_FLOAT_EQ(p.y[0], c.k);
      EXPECT_FLOAT_EQ(p.z[0], 7);
    }
  }
  // At most 1000 points, the first ones in list order.
  st.Obs_Refl.clear();
  st.View_Direction = 3;
  // h runs from 1 to about 1.48, inside the bound of 1.5, so only the cap can drop points.
  for (int i = 0; i < 1200; ++i) Add(1.0f + 0.0004f * i, -2, 0, static_cast<float>(i));
  const Map_Points many = Points_Near(st, {1, -2, 0});
  ASSERT_EQ(many.z.size(), 1000u);
  EXPECT_FLOAT_EQ(many.z.back(), 999);
}

TEST_F(Intensity_Map, TheGridTakesTheNearPointsAndLeavesTheRestEmpty) {
  Map_Points p;
  p.x = {0, 1, 0, 1};
  p.y = {0, 0, 1, 1};
  p.z = {1, 2, 3, 4};
  // Nodes are 0.1 apart, so a reach of 0.2 covers two steps from each corner.
  const auto grid = Grid_Of_Points(p, 11, 0.2, 0.2, -1);
  EXPECT_DOUBLE_EQ(grid[0], 1);          // on a point
  EXPECT_DOUBLE_EQ(grid[10 * 11 + 10], 4);
  EXPECT_DOUBLE_EQ(grid[5 * 11 + 5], -1);  // the centre is out of reach
  EXPECT_DOUBLE_EQ(grid[1], 1);            // only (0, 0) within reach
  // With a reach over the whole box every node mixes all four points.
  const auto wide = Grid_Of_Points(p, 11, 2, 2, -1);
  // The centre is equally far from all four points, so it gets the plain mean 10 / 4 = 2.5.
  EXPECT_NEAR(wide[5 * 11 + 5], 2.5, 1e-12);
  // Node 1 is 0.1 from the value 1, whose weight of 100 outdoes the others and pulls the mean to
  // about 1.05.
  EXPECT_GT(wide[1], 1.0);
  EXPECT_LT(wide[1], 2.5);
}

TEST_F(Intensity_Map, TheWindowOpensOnceWithTheReflectionsTitleAndDrawsBothModes) {
  // A smooth peak of height 1 at the reflection, sampled in steps of 0.1.
  for (int i = -5; i <= 5; ++i)
    for (int j = -5; j <= 5; ++j) Add(1 + 0.1f * i, -2 + 0.1f * j, 0, std::exp(-(i * i + j * j) / 8.0f));
  PLOT_CONTOUR(st, {1, -2, 0});
  ASSERT_GT(st.Contour_Window, 0);
  EXPECT_EQ(gk::Window_Title(st.Contour_Window), "HKL 1  -2  0");
  EXPECT_GT(Count("polyline"), 0);
  const int window = st.Contour_Window;
  // Empties the log so that the next count sees the surface alone.
  script->drawing.clear();
  PLOT_CONTOUR(st, {1, -2, 0}, 1);
  EXPECT_EQ(st.Contour_Window, window);
  EXPECT_GT(Count("polygon"), 0);
  // Too few points: the window is cleared and keeps its title.
  st.Obs_Refl.resize(2);
  script->drawing.clear();
  // The two points left lie near (0.5, -2.5), far from (3, 3, 0), so the map has none at all.
  PLOT_CONTOUR(st, {3, 3, 0});
  EXPECT_EQ(gk::Window_Title(st.Contour_Window), "HKL 3  3  0");
  EXPECT_EQ(Count("polygon") + Count("polyline"), 0);
}

}  // namespace
}  // namespace visualiser::plot
