#include "plotter/graph2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "plotter/fault.h"
#include "plotter/open_files.h"
#include "plotter/plot_modes.h"
#include "plotter/redraw.h"
#include "plotter/shell_test_support_test.h"

namespace plotter {
namespace {

using testing::Shell;
using testing::Testdata;

// A profile of n points on 10, 11, ... with intensities y.
void Add_Profile(Plotter_State& st, std::vector<float> y, std::string kind = "DATA",
                 std::string title = "t") {
  ++st.nperfiles;
  Diffraction_Pattern& p = st.pattern(st.nperfiles);
  p = Diffraction_Pattern{};
  p.n_points = static_cast<int>(y.size());
  for (std::size_t i = 0; i < y.size(); ++i) p.x.push_back(10.0f + static_cast<float>(i));
  p.y = y;
  p.ycalc.assign(y.size(), 0.0f);
  p.x_min = p.x.front();
  p.x_max = p.x.back();
  p.y_min = *std::min_element(y.begin(), y.end());
  p.y_max = *std::max_element(y.begin(), y.end());
  p.scat_var = "2theta";
  p.title = title;
  Init_Profile_File_Record(st.record(st.nperfiles));
  Set_Profile_Kind(st.record(st.nperfiles), kind);
  st.record(st.nperfiles).file_name = "p" + std::to_string(st.nperfiles);
}

// The drawing-log lines after the first line equal to `start`.
std::vector<std::string> After(const std::vector<std::string>& log, const std::string& start) {
  auto it = std::find(log.begin(), log.end(), start);
  return it == log.end() ? std::vector<std::string>{} : std::vector<std::string>(it + 1, log.end());
}

using Graph = Shell;

TEST_F(Graph, ProfileFileLimitsLeaveRoomForTickRowsAndTheDifference) {
  Plotter_State& st = Start();
  Add_Profile(st, {0, 100, 50});
  Profile_File_Record& r = st.record(1);
  Set_Profile_Kind(r, "PRF");
  r.nphases = 3;
  r.nrefl = 3;
  r.refl_pos = std::vector<float>{10.5f, 11.5f, 30.0f};
  r.refl_phase = std::vector<int>{1, 3, 2};
  Plot_ReMake(st);
  // r = 100: rows of 7 units with gaps of 1, u = 0.14 r / 44.
  const float u = 14.0f / 44.0f;
  EXPECT_TRUE(st.PRF_Loaded);
  EXPECT_FLOAT_EQ(st.Tick_Unit, u);
  EXPECT_NEAR(st.Diff_Baseline + st.Tick_Top[0], -10 * u, 1e-4);
  EXPECT_NEAR(st.Diff_Baseline + st.Tick_Bottom[0], -17 * u, 1e-4);
  EXPECT_NEAR(st.Diff_Baseline + st.Tick_Bottom[2], -33 * u, 1e-4);
  EXPECT_NEAR(st.Diff_Baseline, -44 * u, 1e-4);
  EXPECT_FLOAT_EQ(st.Plot_YMin, -20.0f);
  EXPECT_FLOAT_EQ(st.Plot_YMax, 105.0f);
  EXPECT_EQ(st.Plot_Mode, Plot_Mode::Single);
  // Two ticks inside the x range, in the reflections' colour.
  const auto ticks = After(script().drawing, "colour 0 128 0");
  ASSERT_GE(ticks.size(), 2u);
  EXPECT_EQ(ticks[0].substr(0, 9), "polyline ");
  EXPECT_EQ(ticks[1].substr(0, 9), "polyline ");
  EXPECT_NE(ticks.size() > 2 ? ticks[2].substr(0, 9) : "", "polyline ");

  // Focus without the difference curve ends at the last tick row.
  st.Show_Ydiff = false;
  st.Plot_XMin = 9.5f;
  st.Plot_XMax = 12.5f;
  Get_Plot_Limits(st);
  EXPECT_FLOAT_EQ(st.Plot_YMin, st.Diff_Baseline + st.Tick_Bottom[2]);
  st.Show_Reflections = false;
  Get_Plot_Limits(st);
  EXPECT_FLOAT_EQ(st.Plot_YMin, -5.0f);
}

// Zoomed so that the reflection ticks fall below the graph: what is drawn in
// the graph's frame is clipped to it by the kit, and only that (the axes'
// numbers and titles stay whole outside it).
TEST_F(Graph, WhatIsDrawnInTheFrameIsClippedToIt) {
  Plotter_State& st = Start();
  Open_Prf_File(st, Testdata("corundum.prf"));
  Plot_ReMake(st);
  st.Plot_YMin = 0.5f * st.Plot_YMax;  // ticks and difference below the frame
  Plot_by_Mode(st);
  const auto& area = st.Graph_Area;
  int framed = 0, texts = 0;
  for (const guikit::Draw_Command& c : guikit::Window_Of(guikit::Main_Window)->commands) {
    const bool in_frame = c.area.x1 == area.x1 && c.area.y1 == area.y1 && c.area.x2 == area.x2 &&
                          c.area.y2 == area.y2;
    if (in_frame && c.op != guikit::Draw_Op::Clear) {
      ++framed;
      EXPECT_TRUE(c.att.clip) << "a figure of the frame drawn unclipped";
    }
    if (c.op == guikit::Draw_Op::Text) {
      ++texts;
      EXPECT_FALSE(c.att.clip) << c.text;
    }
  }
  EXPECT_GT(framed, 3);
  EXPECT_GT(texts, 3);
}

TEST_F(Graph, TitleAndLegendFollowTheProfilesAndThePreferences) {
  Plotter_State& st = Start();
  Add_Profile(st, {1, 2, 3}, "DATA", "Sample A    CELL: 1 2 3");
  st.prefs.title_single = "abc";
  Plot_ReMake(st);
  auto has_text = [&](const std::string& text) {
    return std::any_of(script().drawing.begin(), script().drawing.end(), [&](const std::string& l) {
      return l.size() > text.size() + 2 && l.substr(l.size() - text.size() - 2) == "\"" + text + "\"";
    });
  };
  EXPECT_TRUE(has_text("Sample A"));
  EXPECT_TRUE(has_text("p1"));
  script().drawing.clear();
  st.prefs.title_single = "abcde";
  Plot_by_Mode(st);
  EXPECT_TRUE(has_text("abcde"));
  // 33 profiles: no legend; profile 13 draws in the style of profile 1.
  for (int i = 2; i <= 33; ++i) Add_Profile(st, {1, 2, 3});
  script().drawing.clear();
  Plot_ReMake(st);
  EXPECT_EQ(st.Plot_Mode, Plot_Mode::Multi);
  EXPECT_FALSE(has_text("p33"));
  EXPECT_TRUE(has_text("Plot multi file"));
}

TEST_F(Graph, IgnoringExcludedSidesNarrowsTheExtentUnlessNothingIsLeft) {
  Plotter_State& st = Start();
  Add_Profile(st, {1, 2, 3, 4, 5, 6});
  Profile_File_Record& r = st.record(1);
  r.nexcl = 2;
  r.excl_min = {-1, 14};
  r.excl_max = {11, 20};
  st.prefs.ignore_excluded_sides = true;
  Plot_ReMake(st);
  EXPECT_FLOAT_EQ(st.Data_XMin, 11.0f);
  EXPECT_FLOAT_EQ(st.Data_XMax, 14.0f);
  r.excl_max[0] = 16;
  Plot_ReMake(st);
  EXPECT_FLOAT_EQ(st.Data_XMin, 10.0f);
  EXPECT_FLOAT_EQ(st.Data_XMax, 15.0f);
}

TEST_F(Graph, RemakeOutsideTheProfileModesIsAFault) {
  Plotter_State& st = Start();
  Add_Profile(st, {1, 2, 3});
  st.Plot_Mode = Plot_Mode::Graph3D;
  EXPECT_THROW(Plot_ReMake(st), Plotter_Stop);
}

}  // namespace
}  // namespace plotter
