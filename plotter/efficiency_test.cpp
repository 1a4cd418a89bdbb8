/*
 * Drives the efficiency file reader and the multiply/shift dialog through scripted file choices
 * and button presses, then checks the patterns, messages and saved text. Answers are queued before
 * the call that consumes them, since that call runs until its script brings it to an end. The
 * second test opens the dialog three times on the same state, so its later expectations build on
 * the earlier ones.
 */
#include "plotter/efficiency.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "plotter/shell_test_support_test.h"

namespace plotter {
namespace {

using testing::Shell;

// A file that cannot be opened gives an empty string, so a missing file shows up as a failed
// comparison.
std::string Read_All(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

using Efficiency = Shell;

// Gives each profile x = 0, 1, 2 and so on, y = 100 and sigma = 4, so expected results can be
// worked out by hand. The running shift and multiplier totals are not reset here.
void Load(Plotter_State& st, std::vector<int> points) {
  st.nperfiles = static_cast<int>(points.size());
  for (int i = 1; i <= st.nperfiles; ++i) {
    Diffraction_Pattern& p = st.pattern(i);
    p.n_points = points[static_cast<std::size_t>(i - 1)];
    p.x.clear();
    p.y.clear();
    for (int k = 0; k < p.n_points; ++k) {
      p.x.push_back(static_cast<float>(k));
      p.y.push_back(100.0f);
    }
    p.sigma.assign(p.x.size(), 4.0f);
    p.y_min = -2;
    p.y_max = 100;
    st.record(i).file_name = "p" + std::to_string(i);
  }
}

TEST_F(Efficiency, FileCorrectsEveryProfilePointByPoint) {
  Plotter_State& st = Start();
  Load(st, {4, 2});
  // Point 2 has efficiency 0 (taken as 1); the third record runs over two
  // lines; point 4 is named by no line.
  const std::string file = folder_.file("d.eff", "    1   0.10000   2.00000\n    2, 0.2, 0.0\n 3\n 0.3 4.0 extra\n");
  script().File(file);
  std::string message;
  ASSERT_EQ(Read_Efficiency_File(st, message), 0) << message;
  // 100/2 is 50, efficiency 0 counts as 1 and leaves 100, 100/4 is 25, and the unnamed point keeps
  // 100.
  EXPECT_EQ(st.pattern(1).y, (std::vector<float>{50, 100, 25, 100}));
  EXPECT_FLOAT_EQ(st.pattern(1).x[2], 2.3f);
  EXPECT_FLOAT_EQ(st.pattern(1).x[3], 3.0f);
  EXPECT_EQ(st.pattern(2).y, (std::vector<float>{50, 100}));
  EXPECT_FLOAT_EQ(st.pattern(1).y_max, 100);

  script().File(folder_.path() + "/none.eff");
  EXPECT_EQ(Read_Efficiency_File(st, message), -1);
  EXPECT_EQ(message, "ERROR opening the file " + folder_.path() + "/none.eff");
  Load(st, {0});
  // No file is scripted, because the check for zero points returns before a file is asked for.
  EXPECT_EQ(Read_Efficiency_File(st, message), -1);
  EXPECT_EQ(message, "ERROR zero points in profiles!");
}

TEST_F(Efficiency, MultiplyShiftAccumulatesAndSavesAsAnEfficiencyFile) {
  Plotter_State& st = Start();
  Load(st, {2, 2});
  std::string message;
  // Save comes before the first Apply, so the file shows the totals still at shift 0 and
  // efficiency 1.
  script().Button(Multiply_Shift_Dialog, 1534);
  // Each edit gives the control, the text, the row and the column: here row 1 is ticked, with
  // shift 0.1 and multiplier -1.
  script().Button(Multiply_Shift_Dialog, 1532, {{1527, "1", 1, 2}, {1527, "0.1", 1, 3}, {1527, "-1", 1, 4}});
  script().Button(Multiply_Shift_Dialog, 1532);
  script().Button(Multiply_Shift_Dialog, 1533);
  EXPECT_EQ(Multiply_Shift_Profiles(st, message), -1);
  EXPECT_EQ(message, "Cancelled");
  EXPECT_EQ(Read_All(folder_.path() + "/drevant.eff"),
            "    1       0.00000       1.00000\n    2       0.00000       1.00000\n");
  EXPECT_FLOAT_EQ(st.pattern(1).x[0], 0.2f);
  EXPECT_FLOAT_EQ(st.pattern(1).y[0], 100);  // multiplied by -1 twice
  // Each Apply multiplies sigma by (-1)², so it stays 4.
  EXPECT_FLOAT_EQ(st.pattern(1).sigma[0], 4);
  EXPECT_FLOAT_EQ(st.Profile_X_Shifts[0], 0.2f);
  EXPECT_FLOAT_EQ(st.Profile_Y_Multipliers[0], 1);
  EXPECT_FLOAT_EQ(st.pattern(2).x[0], 0);

  script().Button(Multiply_Shift_Dialog, 1532, {{1527, "1", 2, 2}, {1527, "-1", 2, 4}});
  script().Button(Multiply_Shift_Dialog, 1534);
  script().Button(Multiply_Shift_Dialog, 1533);
  // The dialog opens with fresh rows but the totals carry on, so profile 1 is saved with its
  // earlier shift of 0.2 though only profile 2 was changed.
  Multiply_Shift_Profiles(st, message);
  EXPECT_FLOAT_EQ(st.pattern(2).y_min, 2);
  EXPECT_FLOAT_EQ(st.pattern(2).y_max, -100);
  EXPECT_EQ(Read_All(folder_.path() + "/drevant.eff"),
            "    1       0.20000       1.00000\n    2       0.00000      -1.00000\n");
  // Reopening cleared the ticks, so this Apply finds none and ends the loop without a Close.
  script().Button(Multiply_Shift_Dialog, 1532);
  Multiply_Shift_Profiles(st, message);
  EXPECT_EQ(message, "ERROR: No profile selected to multiply");
}

}  // namespace
}  // namespace plotter
