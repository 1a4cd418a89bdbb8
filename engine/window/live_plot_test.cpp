#include "engine/window/live_plot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/window/main_window.h"
#include "engine/window/window_test_support_test.h"

namespace engine::window {
namespace {

using testing::Window_Test;

// A job context holding one pattern of the points (x, y), calculated y/2.
std::unique_ptr<run::Run_Context> pattern_job(const std::vector<float>& x, const std::vector<float>& y) {
  auto rc = std::make_unique<run::Run_Context>();
  rc->Model.NPATT = 1;
  rc->Model.Patterns.assign(1, model::Pattern_Record{});
  model::Pattern_Record& p = rc->Model.pattern(1);
  p.NPTS = static_cast<int>(x.size());
  p.Plot_2Th1 = x.front();
  p.Plot_2Th2 = x.back();
  for (run::Table2<float>* t : {&rc->Arrays.TXV, &rc->Arrays.Y, &rc->Arrays.YC, &rc->Arrays.BK}) {
    t->rows = x.size() + 1;
    t->cols = 1;
    t->data.assign(t->rows, 0.0f);
    t->allocated = true;
  }
  for (std::size_t i = 0; i < x.size(); ++i) {
    rc->Arrays.TXV(i + 1, 1) = x[i];
    rc->Arrays.Y(i + 1, 1) = y[i];
    rc->Arrays.YC(i + 1, 1) = y[i] / 2;
  }
  rc->Data_File[0] = "obs";
  rc->Data_Ext[0] = ".dat";
  return rc;
}

const std::vector<float> xs = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
const std::vector<float> ys = {-5, 100, 200, 900, 300, 250, 400, 350, 200, 150, 100};

TEST(PlotRanges, LimitsFromTheData) {
  Window_Test t;
  Start_Up(t.shell, {});
  auto job = pattern_job(xs, ys);
  model::Pattern_Record& p = job->Model.pattern(1);
  const Plot_State& ps = t.shell.Plot;
  // A negative observed minimum gives 0.
  Plot_Ranges(t.shell, *job);
  EXPECT_FLOAT_EQ(ps.Xmin, 10);
  EXPECT_FLOAT_EQ(ps.Xmax, 20);
  EXPECT_FLOAT_EQ(ps.Ymin, 0);
  EXPECT_FLOAT_EQ(ps.Ymax, 900);
  EXPECT_FLOAT_EQ(ps.Ymargin, 72);
  // Excluded regions at both ends: the plot starts at the upper bound of
  // the low one; the highest point inside a region does not count.
  p.Excluded = {{5, 11.5}, {19.5, 30}, {12.5, 13.5}};
  Plot_Ranges(t.shell, *job);
  EXPECT_FLOAT_EQ(ps.Xmin, 11.5);
  EXPECT_FLOAT_EQ(ps.Xmax, 19.5);
  EXPECT_FLOAT_EQ(ps.Ymax, 400);
  // A plot range narrower than the data: from its lower end to the last
  // point below its upper end.
  p.Excluded.clear();
  p.Plot_2Th1 = 13.5f;
  p.Plot_2Th2 = 17.5f;
  Plot_Ranges(t.shell, *job);
  EXPECT_FLOAT_EQ(ps.Xmin, 13.5);
  EXPECT_FLOAT_EQ(ps.Xmax, 17);
  // Integrated intensities: all points, 0.02 beyond them, from 0.
  job->Model.Cry = 1;
  Plot_Ranges(t.shell, *job);
  EXPECT_FLOAT_EQ(ps.Xmin, 10 - 0.02f);
  EXPECT_FLOAT_EQ(ps.Xmax, 20 + 0.02f);
  EXPECT_FLOAT_EQ(ps.Ymin, 0);
  EXPECT_FLOAT_EQ(ps.Ymax, 900);
}

TEST(PlotRefresh, CycleZeroSetsTheLimitsOnlyAndTitlesFollowTheKindOfData) {
  Window_Test t;
  Start_Up(t.shell, {});
  auto job = pattern_job(xs, ys);
  Plot_Refresh(t.shell, *job, 0);
  EXPECT_TRUE(t.shell.Plot.Plot_Ready);
  EXPECT_EQ(t.shell.Plot.Bitmap, 0);
  EXPECT_TRUE(std::none_of(t.script.drawing.begin(), t.script.drawing.end(),
                           [](const std::string& l) { return l.rfind("bitmap_put", 0) == 0; }));
  struct Case {
    int uni;
    const char* x_title;
    bool y_title;
  } cases[] = {{0, "2Theta", true}, {1, "TOF (usec)", true}, {2, "Energy (KeV)", false}};
  for (const Case& c : cases) {
    t.script.drawing.clear();
    job->Model.pattern(1).Uni = c.uni;
    Plot_Refresh(t.shell, *job, 2);
    const std::vector<std::string>& log = t.script.drawing;
    auto has = [&](const std::string& text) {
      return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(has(std::string("\"") + c.x_title + "\"")) << c.x_title;
    EXPECT_EQ(has("\"Intensity (arb. units)\""), c.y_title) << c.x_title;
    EXPECT_TRUE(has("\"Cycle:  2     Chi2:")) << c.x_title;
    EXPECT_TRUE(has("obs.dat\""));
    EXPECT_EQ(log.back(), "bitmap_put " + std::to_string(t.shell.Plot.Bitmap) + " " + std::to_string(t.shell.Plot_Pane));
  }
}

TEST(PlotZoom, DragZoomsClickKeepsRightButtonRestores) {
  Window_Test t;
  Start_Up(t.shell, {});
  t.shell.Last_Job = pattern_job(xs, ys);
  t.shell.Job_Done = true;
  Plot_Refresh(t.shell, *t.shell.Last_Job, 1);
  const int pane = t.shell.Plot_Pane;
  using guikit::Event_Kind;
  // A click without a drag.
  t.script.Mouse(Event_Kind::Mouse_Down, 1, 14, 300, pane);
  t.script.Mouse(Event_Kind::Mouse_Up, 1, 14, 300, pane);
  // A drag from (12, 100) to (16, 500) over (15, 400).
  t.script.Mouse(Event_Kind::Mouse_Down, 1, 16, 500, pane);
  t.script.Mouse(Event_Kind::Mouse_Move, 1, 15, 400, pane);
  t.script.Mouse(Event_Kind::Mouse_Up, 1, 12, 100, pane);
  for (int k = 0; k < 2; ++k) Dispatch_Event(t.shell, guikit::Next_Event(true));
  const Plot_State& ps = t.shell.Plot;
  EXPECT_FLOAT_EQ(ps.Xmin, 10);
  EXPECT_FLOAT_EQ(ps.Xmax, 20);
  t.script.drawing.clear();
  for (int k = 0; k < 3; ++k) Dispatch_Event(t.shell, guikit::Next_Event(true));
  EXPECT_FLOAT_EQ(ps.Xmin, 12);
  EXPECT_FLOAT_EQ(ps.Xmax, 16);
  EXPECT_FLOAT_EQ(ps.Ymin, 100);
  EXPECT_FLOAT_EQ(ps.Ymax, 500);
  EXPECT_FALSE(ps.Dragging);
  // The rubber band: drawn in exclusive-or, each rectangle drawn twice but
  // the last, which is drawn once more in normal drawing.
  const std::vector<std::string>& log = t.script.drawing;
  ASSERT_GE(log.size(), 6u);
  EXPECT_NE(std::find(log.begin(), log.end(), "xor on"), log.end());
  EXPECT_EQ(std::count(log.begin(), log.end(), "rectangle 16 500 15 400"), 2);
  EXPECT_EQ(std::count(log.begin(), log.end(), "rectangle 16 500 12 100"), 1);
  // The zoomed picture cuts its curves at the frame, not its axes.
  const auto clip_on = std::find(log.begin(), log.end(), "clip on");
  ASSERT_NE(clip_on, log.end());
  const auto first_curve = std::find_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("polyline", 0) == 0; });
  EXPECT_LT(clip_on, first_curve);
  EXPECT_NE(std::find(clip_on, log.end(), "clip off"), log.end());
  // The right button goes back to the full view.
  t.script.Mouse(Event_Kind::Mouse_Down, 2, 14, 300, pane);
  Dispatch_Event(t.shell, guikit::Next_Event(true));
  EXPECT_FLOAT_EQ(ps.Xmin, 10);
  EXPECT_FLOAT_EQ(ps.Ymax, 900);
}

}  // namespace
}  // namespace engine::window
