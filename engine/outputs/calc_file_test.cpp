/*
 * Checks Write_Calc_File by reading back the text it leaves in the run's folder. small_pattern
 * fills twenty points whose calculated value is a constant plus the abscissa, so a printed number
 * tells which point it came from. The tests then vary the plot range, the largest intensity or the
 * step flag, and the last one looks at a file that cannot be opened.
 */
#include <gtest/gtest.h>

#include "engine/outputs/outputs.h"
#include "engine/outputs/test_support_test.h"

namespace engine::outputs {
namespace {

using testing::lines_of;
using testing::Output_Run;

void small_pattern(Output_Run& r, float ycalc) {
  r.rc.Model.Title = "Series  ";
  r.rc.Data_File[0] = "scan_0007.dat";
  model::Pattern_Record& p = r.pattern();
  // The abscissae run from 10.0 to 19.5.
  r.points(1, 20, 10.0f, 0.5f, [](float) { return 1.0f; }, [=](float x) { return ycalc + x; },
           [](float) { return 0.0f; });
  p.Tsamp = 1.5f;
}

TEST(CalcFile, EquallySpacedPointsOverThePlotRange) {
  Output_Run r;
  small_pattern(r, 50.0f);
  model::Pattern_Record& p = r.pattern();
  // The writer's index is floor((x - 10) / 0.5 + 1.05): 11 gives 3.05, so point 3, and 15 gives
  // 11.05, so point 11.
  p.Plot_2Th1 = 11.0f;
  p.Plot_2Th2 = 15.0f;
  ASSERT_TRUE(Write_Calc_File(r.rc, 1, 65.0f));
  // The name keeps the data file's own extension.
  const auto lines = lines_of(r.dir.read("scan_0007.dat.calc"));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "! Calculated Pattern for scan_0007.dat");
  EXPECT_EQ(lines[1], "! TITLE: Series");
  EXPECT_EQ(lines[2], "      11.000000       0.500000      15.000000   TSAMP      1.500");
  // Points 3 to 11 (x = 11 .. 15), eight to a line, F7.4 below 100.
  EXPECT_EQ(lines[3], "61.0000 61.5000 62.0000 62.5000 63.0000 63.5000 64.0000 64.5000 ");
  EXPECT_EQ(lines[4], "65.0000 ");
}

TEST(CalcFile, FieldWidensAtOneHundredThousand) {
  for (float ymax : {99999.0f, 1.0e5f}) {
    Output_Run r;
    small_pattern(r, 50.0f);
    r.pattern().Plot_2Th1 = 10.0f;
    r.pattern().Plot_2Th2 = 10.0f;
    ASSERT_TRUE(Write_Calc_File(r.rc, 1, ymax));
    // The limit passed in picks the format, not the value printed: the same 60 has one decimal in
    // seven columns below 1e5, none in nine columns from there on.
    EXPECT_EQ(lines_of(r.dir.read("scan_0007.dat.calc"))[3], ymax < 1e5f ? "   60.0 " : "      60. ");
  }
}

// A plot range reaching beyond the points is cut to them.
TEST(CalcFile, PlotRangeBeyondThePointsIsClamped) {
  Output_Run r;
  small_pattern(r, 0.0f);
  // These give -14.95 and 161.05 before clamping, hence points 1 and 20.
  r.pattern().Plot_2Th1 = 2.0f;
  r.pattern().Plot_2Th2 = 90.0f;
  ASSERT_TRUE(Write_Calc_File(r.rc, 1, 50.0f));
  const auto lines = lines_of(r.dir.read("scan_0007.dat.calc"));
  ASSERT_EQ(lines.size(), 3u + 3u);  // all 20 points
  EXPECT_EQ(lines[3].substr(0, 8), "10.0000 ");
  EXPECT_EQ(lines[5], "18.0000 18.5000 19.0000 19.5000 ");
}

TEST(CalcFile, UnequalStepsListPairsFoundBySearch) {
  Output_Run r;
  small_pattern(r, 0.0f);
  model::Pattern_Record& p = r.pattern();
  p.Const_Step = 0;
  p.Plot_2Th1 = 11.2f;
  // 12.0 is exactly point 5; the search stops at point 4 and the writer steps onto the equal
  // abscissa. 11.2 lies between points 3 and 4 and starts the list at point 3.
  p.Plot_2Th2 = 12.0f;
  ASSERT_TRUE(Write_Calc_File(r.rc, 1, 50.0f));
  const auto lines = lines_of(r.dir.read("scan_0007.dat.calc"));
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines[0], "XYDATA");
  EXPECT_EQ(lines[2], "! Calculated pattern using PCR file: run");
  EXPECT_EQ(lines[5], "TEMP       1.500");
  EXPECT_EQ(lines[6], "       11.0000       11.0000");
  EXPECT_EQ(lines.back().substr(0, 14), "       12.0000");
}

TEST(CalcFile, UnwritableFileIsReported) {
  Output_Run r;
  small_pattern(r, 0.0f);
  r.rc.Data_File[0] = "missing_folder/scan";
  EXPECT_FALSE(Write_Calc_File(r.rc, 1, 50.0f));
  EXPECT_NE(r.console.str().find("Error opening file: missing_folder/scan.calc"), std::string::npos);
}

}  // namespace
}  // namespace engine::outputs
