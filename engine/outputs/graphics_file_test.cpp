/*
 * Checks the graphics file line by line, mostly through the stream overload with a fixed clock and
 * fixed limits, so that the expected text is exact. The first two tests build the curves of one
 * form each and compare header lines by position and curve lines by content. The last one goes
 * through real files to cover the names, a successful write and a failed open. Because header
 * lines are found by index, a line added to or removed from the header shifts the expectations of
 * both forms.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "engine/outputs/outputs.h"
#include "engine/outputs/test_support_test.h"

namespace engine::outputs {
namespace {

using testing::lines_of;
using testing::Output_Run;

// Year, month and day come first, in that order. Day, month, hour, minute and second all have one
// digit, so the date line shows the padding of each.
const orbelin::text::Clock_Reading Now{2026, 3, 7, 9, 5, 2, 0};

// The x limits are given from high to low on purpose of the check below: they have to come out
// unsorted.
std::string written(Output_Run& r, Graphics_Form form, const std::vector<Graphics_Curve>& curves) {
  std::ostringstream out;
  Write_Graphics_File(r.rc, out, form, {40.0f, 10.0f, -5.5f, 12.25f}, curves, Now);
  return out.str();
}

TEST(GraphicsFile, TwoThetaFormHeaderAndFourCurves) {
  Output_Run r;
  r.rc.Model.Title = "COMMAnomalous Ga K edge   ";
  const std::vector<float> x = {10.0f, 10.5f}, y = {1.0f, -2.5f};
  // The same y serves all four data vectors, so this test covers texts and layout but not which
  // vector belongs to which curve.
  const auto lines = lines_of(written(r, Graphics_Form::Two_Theta,
                                      Two_Theta_Graphics_Curves("ga_edge", "ga_far", x, y, y, y, y)));
  // Stops the test before the fixed indices below, up to 25, could reach past the end.
  ASSERT_GE(lines.size(), 26u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[2], "# 07-03-2026  at 09:05:02");
  // The first legend keeps "COMM", the second drops it.
  EXPECT_EQ(lines[5], "# MAIN LEGEND TEXT:  COMMAnomalous Ga K edge");
  EXPECT_EQ(lines[6], "# MAIN LEGEND TEXT:  Anomalous dispersion patterns for : Anomalous Ga K edge");
  EXPECT_EQ(lines[7], "# X LEGEND TEXT   : 2Theta (degrees)");
  EXPECT_EQ(lines[9], "# XMIN XMAX:      40.000000     10.000000     40.000000     10.000000   1   1");
  EXPECT_EQ(lines[10], "# YMIN YMAX:      -5.500000     12.250000     -5.500000     12.250000   1   1");
  EXPECT_EQ(lines[25], "# NUMBER OF PATTERNS:            4          ");
  EXPECT_EQ(lines.back(), "# END OF FILE ");
  // Curves numbered 1, 1, 1, 2 with their own colour texts.
  const std::vector<std::string> want = {
      "#" + std::string(128, '-'),
      "# >>>>>>>> PATTERN #:      1",
      "#        FILE NAME  :  Observed: ga_edge minus ga_far",
      "#            TITLE  :  Yobs(res) ",
      "#  NUMBER OF POINTS :          2",
      "#            MARKER : 4",
      "#              SIZE : 1.5",
      "#          RGBCOLOR : RGB(  0,  0,255)",
      "#             STYLE : 0",
      "#         PEN WIDTH : 1",
      "#        DATA: X Y  ",
      " 10.000000      1.000000",
      " 10.500000     -2.500000"};
  EXPECT_TRUE(std::equal(want.begin(), want.end(), lines.begin() + 26));
  // Three curves share number 1, which a count shows more directly than their positions would.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "# >>>>>>>> PATTERN #:      1"), 3);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "# >>>>>>>> PATTERN #:      2"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "#          RGBCOLOR : RGB(  255,  0,0)"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "#          RGBCOLOR : RGB(  0,  0,  0) "), 1);
}

TEST(GraphicsFile, ReciprocalFormLabelsItsAxisAndKeepsLongNames) {
  Output_Run r;
  // A title of blanks only is trimmed to nothing, so its legend line ends after the label.
  r.rc.Model.Title = std::string(150, ' ');
  const std::string long_name(200, 'a');
  const std::vector<float> x = {0.1f}, y = {3.0f};
  const auto lines = lines_of(written(r, Graphics_Form::Reciprocal,
                                      Reciprocal_Graphics_Curves(long_name, "b", x, y, y, y)));
  EXPECT_EQ(lines[5], "# MAIN LEGEND TEXT:  ");
  // The x of the measured difference is 1/d.
  EXPECT_EQ(lines[6], "# X LEGEND TEXT   : 1/d (1/Angtr.)");
  // Index 24 rather than 25, since this form has no second legend line.
  EXPECT_EQ(lines[24], "# NUMBER OF PATTERNS:            3          ");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "#        FILE NAME  :  Observed: " + long_name + " minus b"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "#            TITLE  :  Difference {Delta(obs)-Delta(cal)}"), 1);
}

TEST(GraphicsFile, NamesKeepEveryDigitAndOpenFailuresAreReported) {
  Output_Run r;
  EXPECT_EQ(Graphics_File_Name(r.rc, 3, 1), "run_31.pgf");
  EXPECT_EQ(Graphics_File_Name(r.rc, 12, 10), "run_1210.pgf");
  const std::vector<float> x = {0.1f}, y = {3.0f};
  const auto curves = Reciprocal_Graphics_Curves("a", "b", x, y, y, y);
  // The empty braces stand for value-initialised limits, which do not matter here: only the end
  // line is looked for, as a sign that the file was written through.
  ASSERT_TRUE(Write_Graphics_File(r.rc, std::string("run_21.pgf"), Graphics_Form::Reciprocal, {}, curves));
  EXPECT_NE(r.dir.read("run_21.pgf").find("# END OF FILE "), std::string::npos);
  // The folder does not exist, so the open fails; the call must return false and name the file on
  // the console.
  EXPECT_FALSE(Write_Graphics_File(r.rc, std::string("missing/run_21.pgf"), Graphics_Form::Reciprocal, {}, curves));
  EXPECT_NE(r.console.str().find("Error opening file: missing/run_21.pgf"), std::string::npos);
}

}  // namespace
}  // namespace engine::outputs
