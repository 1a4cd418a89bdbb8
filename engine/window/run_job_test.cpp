// The windowed engine on the bundled examples through the real engine: the
// pane's lines against the console engine's, the live plot, a sequential
// series and a stop request between cycles.
#include "engine/window/run_job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "engine/job/run_driver.h"
#include "engine/window/live_plot.h"
#include "engine/window/main_window.h"
#include "engine/window/window_test_support_test.h"
#include "guikit/graphics.h"
#include "orbelin/text/string_utilities.h"

namespace engine::window {
namespace {

namespace fs = std::filesystem;
using testing::copy_example;
using testing::edit_file;
using testing::lines_of;
using testing::Window_Test;

// Lines that hold the clock: left out of the comparison.
bool clock_line(const std::string& line) {
  for (const char* key : {"Date:", "CPU Time", " minutes", "Run finished at"})
    if (line.find(key) != std::string::npos) return true;
  return false;
}

// A message line without the build's own marks: the arrow prefix (" => " in
// the console, " =>" in the window) and the blanks after it dropped, two
// blanks an empty line.
std::string plain_form(std::string line) {
  if (line == "  ") return "";
  if (line.rfind(" =>", 0) == 0) line = " =>" + orbelin::text::Adjust_Left(line.substr(3));
  return line;
}

// Lines equal word by word, numbers to 4 significant digits (the window
// writes the reals of its numbered lines in 12 columns, the console in F16.4).
bool same_line(const std::string& a, const std::string& b) {
  std::istringstream sa(a), sb(b);
  std::string wa, wb;
  for (;;) {
    const bool more_a = static_cast<bool>(sa >> wa), more_b = static_cast<bool>(sb >> wb);
    if (more_a != more_b) return false;
    if (!more_a) return true;
    if (wa == wb) continue;
    char* ea = nullptr;
    char* eb = nullptr;
    const double va = std::strtod(wa.c_str(), &ea), vb = std::strtod(wb.c_str(), &eb);
    if (*ea != 0 || *eb != 0 || std::fabs(va - vb) > 5e-4 * std::max(1.0, std::fabs(va))) return false;
  }
}

// The drawing-log lines of a figure through n points.
int figures_through(const std::vector<std::string>& log, const std::string& figure, int n) {
  int count = 0;
  for (const std::string& l : log) {
    if (l.rfind(figure + " ", 0) != 0) continue;
    std::istringstream s(l.substr(figure.size()));
    int values = 0;
    std::string v;
    while (s >> v) ++values;
    if (values == 2 * n) ++count;
  }
  return count;
}

// An example run by the console engine and by the window (started by its
// full path) for three cycles: the window's pane holds the banner, then the
// console engine's lines.
void expect_window_run_as_console(Window_Test& t, const std::string& name) {
  run::testing::Scratch_Folder console_dir;
  copy_example(console_dir.path, name, 3);
  run::testing::Captured_Context c;
  c.rc.Work_Folder = console_dir.folder();
  c.rc.Code = name;
  c.rc.Services.Plot_Refresh = [](run::Run_Context&, int) {};
  c.rc.Services.Check_Stop_Request = [](run::Run_Context&, int&) {};
  job::Run_PCR_Job(c.rc, 0);
  std::vector<std::string> expected;
  for (const std::string& line : lines_of(c.text()))
    if (!clock_line(line)) expected.push_back(plain_form(line));

  copy_example(t.dir.path, name, 3);
  Start_Up(t.shell, {(t.dir.path / name).string()});
  std::vector<std::string> pane;
  for (const std::string& line : t.pane())
    if (!clock_line(line)) pane.push_back(plain_form(line));
  // The banner first, then the run driver's lines.
  ASSERT_GT(pane.size(), 10u);
  EXPECT_EQ(t.pane()[2], " =>  ** PROGRAM Quorvane (Version 1.00 - Dec 2026 - QXV XJQ) **");
  EXPECT_EQ(t.pane()[7], " =>              (Multi_Pattern:  Linux-version)");
  const std::vector<std::string> run_lines(pane.begin() + 9, pane.end());
  ASSERT_EQ(run_lines.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_TRUE(same_line(run_lines[i], expected[i])) << "line " << i << ":\n" << run_lines[i] << "\n" << expected[i];
  EXPECT_TRUE(t.dir.exists(name + ".out"));
  EXPECT_EQ(t.shell.Plot.Last_Cycle, 3);
}

TEST(WindowRun, CorundumRunsInTheWindowAsInTheConsole) {
  Window_Test t;
  expect_window_run_as_console(t, "corundum");
}

TEST(WindowRun, PaneShowsTheConsoleEnginesLinesAndTheLivePlot) {
  Window_Test t;
  expect_window_run_as_console(t, "pbso4");
  if (HasFatalFailure()) return;

  // The live plot: the last picture is the refresh of cycle 3, put into the
  // plot pane from its bitmap; observed markers, calculated and difference
  // curves through every point, titles and the label.
  const Plot_State& ps = t.shell.Plot;
  ASSERT_NE(ps.Bitmap, 0);
  EXPECT_EQ(ps.Last_Cycle, 3);
  EXPECT_NEAR(ps.Xmin, 10.0, 1e-4);
  EXPECT_NEAR(ps.Xmax, 120.0, 1e-4);
  EXPECT_FLOAT_EQ(ps.Ymargin, (ps.Ymax - ps.Ymin) * 0.08f);
  const std::vector<std::string>& log = t.script.drawing;
  const auto last_put = std::find(log.rbegin(), log.rend(),
                                  "bitmap_put " + std::to_string(ps.Bitmap) + " " + std::to_string(t.shell.Plot_Pane));
  ASSERT_NE(last_put, log.rend());
  const int npts = t.shell.Last_Job->Model.pattern(1).NPTS;
  const int markers = figures_through(log, "markers", npts), polylines = figures_through(log, "polyline", npts);
  bool x_title = false, label = false;
  for (const std::string& l : log) {
    x_title = x_title || l.find("2Theta") != std::string::npos;
    label = label || l.find("Cycle:  3     Chi2:") != std::string::npos;
  }
  EXPECT_EQ(markers, 3);    // one refresh per cycle
  EXPECT_EQ(t.script.Calls("update_windows").size(), 3u);
  EXPECT_EQ(polylines, 6);  // calculated and difference
  EXPECT_TRUE(x_title);
  EXPECT_TRUE(label);
}

TEST(WindowRun, StopRequestBetweenCyclesEndsTheRunNormally) {
  Window_Test t;
  copy_example(t.dir.path, "pbso4", 20);
  // Ls2 -4: the plot and the stop poll.
  edit_file(t.dir.path / "pbso4.pcr", "   0   0   1   0   0   0   1  10", "   0   0   1   0  -4   0   1  10");
  std::vector<int> polled;
  t.shell.Stop_Request = [&](run::Run_Context& rc, int& cycle) {
    polled.push_back(cycle);
    if (cycle == 2) cycle = rc.Model.NCY + 1;
  };
  Start_Up(t.shell, {"pbso4"});
  EXPECT_EQ(polled, (std::vector<int>{1, 2}));
  const std::string text = t.pane_text();
  EXPECT_NE(text.find(" => Termination forced by user at cycle       2\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" => The program proceeds with final calculations"), std::string::npos);
  EXPECT_TRUE(t.dir.exists("pbso4.prf"));
}

TEST(WindowRun, SequentialSeriesOfThreePatterns) {
  Window_Test t;
  copy_example(t.dir.path, "pbso4", 2);
  for (const char* n : {"yy1.dat", "yy2.dat", "yy3.dat"})
    fs::copy_file(t.dir.path / "pbso4.dat", t.dir.path / n);
  t.dir.write("pbso4_init_save.pcr", "an earlier save\n");
  Start_Up(t.shell, {"SEQ", "pbso4", "yy.dat", "1", "3", "y", "n"});
  EXPECT_EQ(t.shell.rc.Sequential_Mode, 1);
  EXPECT_TRUE(guikit::Menu_Checked(Cmd_Sequential));
  const std::string text = t.pane_text();
  for (const char* name : {"yy1.dat", "yy2.dat", "yy3.dat"}) {
    const std::size_t at = text.find(std::string(" =>      ## Quorvane processing ") + name);
    ASSERT_NE(at, std::string::npos) << text;
    const float chi2 = std::stof(text.substr(text.find(": Chi2 = ", at) + 9, 12));
    EXPECT_GT(chi2, 0.5f);
    const std::string base = std::string(name).substr(0, 3);
    EXPECT_TRUE(t.dir.exists(base + ".prf")) << base;
    EXPECT_TRUE(t.dir.exists(base + ".out")) << base;
  }
  EXPECT_NE(text.find(" => Number of processed files:       3"), std::string::npos) << text;
  EXPECT_NE(text.find(" => Normal end...Details in pbso4.log file"), std::string::npos);
  EXPECT_FALSE(t.dir.exists("pbso4.out"));
  EXPECT_EQ(t.dir.read("pbso4_init_save.pcr"), "an earlier save\n");
  const std::string log = t.dir.read("pbso4.log");
  EXPECT_NE(log.find("                          L O G   F I L E"), std::string::npos);
  EXPECT_NE(log.find("yy3.dat"), std::string::npos);
  EXPECT_NE(log.find(" => Normal end, final calculations and writing..."), std::string::npos);
}

// A run of the series that fails (a pattern without reflections: a
// singular matrix) is named with its reason, leaves no profile of another
// pattern under its name, and the series does not end "Normal end".
TEST(WindowRun, SequentialSeriesWithARunThatFails) {
  Window_Test t;
  copy_example(t.dir.path, "pbso4", 2);
  std::vector<std::string> lines = lines_of(t.dir.read("pbso4.dat"));
  std::string part;
  for (std::size_t i = 0; i < 6 + 251; ++i) part += lines[i] + "\n";  // 10 to 15 degrees
  t.dir.write("yy2.dat", part);
  for (const char* n : {"yy1.dat", "yy3.dat"}) fs::copy_file(t.dir.path / "pbso4.dat", t.dir.path / n);
  Start_Up(t.shell, {"seq", "pbso4", "yy", "1", "3", "y"});
  const std::string text = t.pane_text();
  for (const char* said : {" => The run on yy2.dat failed:\n", "Singular matrix!!, problem with Zero_pat1", " => 1 of 3 runs failed: yy2.dat\n",
                           " => The series ended with errors (see above)...Details in pbso4.log file"})
    EXPECT_NE(text.find(said), std::string::npos) << said << "\n" << text;
  EXPECT_EQ(text.find("Normal end...Details"), std::string::npos) << text;
  EXPECT_FALSE(t.dir.exists("yy2.prf"));
  EXPECT_TRUE(t.dir.exists("yy3.prf"));
  EXPECT_NE(t.dir.read("pbso4.log").find(" => 1 of 3 runs failed: yy2.dat"), std::string::npos);
}

// A series whose control file has the name of its first data file: the
// profile, the listing and the summary are their own copies, left whole.
TEST(WindowRun, SequentialSeriesNamedAsItsDataFile) {
  Window_Test t;
  copy_example(t.dir.path, "pbso4", 2);
  fs::rename(t.dir.path / "pbso4.pcr", t.dir.path / "yy1.pcr");
  fs::rename(t.dir.path / "pbso4.dat", t.dir.path / "yy1.dat");
  Start_Up(t.shell, {"seq", "yy1", "yy", "1", "1", "y"});
  EXPECT_NE(t.pane_text().find(" => Normal end...Details in yy1.log file"), std::string::npos) << t.pane_text();
  EXPECT_NE(t.dir.read("yy1.out").find("PROGRAM Quorvane"), std::string::npos);
  EXPECT_NE(t.dir.read("yy1.sum").find("PROGRAM Quorvane"), std::string::npos);
  EXPECT_GT(t.dir.read("yy1.prf").size(), 1000u);
}

}  // namespace
}  // namespace engine::window
