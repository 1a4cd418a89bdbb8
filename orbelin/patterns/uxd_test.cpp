#include <gtest/gtest.h>

#include <string>

#include "orbelin/patterns/pattern_files_test.h"
#include "orbelin/patterns/pattern_readers.h"

namespace orbelin::patterns {
namespace {

using testing::source_of;

Diffraction_Pattern read(const std::string& text, const Read_Options& options = {}) {
  Line_Source s = source_of(text, "scan.uxd");
  Diffraction_Pattern p;
  p.x_min = 99;  // an earlier pattern's values
  p.step = 9;
  p.conversion[0] = 7;
  Read_Pattern_Socabim(s, p, options);
  return p;
}

const std::string header = "; comment\n_START=10.0\n_STEPSIZE=0.5\n_STEPTIME=2.0\n_WL1=1.5406\n\n";

TEST(UXD, BlankSeparatedCounts) {
  // Eight counts a line and a last line of three; no _STEPCOUNT.
  std::string data = "_COUNTS\n";
  for (int i = 0; i < 19; ++i) data += std::to_string(100 + i) + (i % 8 == 7 ? "\n" : " ");
  Diffraction_Pattern p = read(header + data + "\n");
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  ASSERT_EQ(p.n_points, 19);
  EXPECT_FLOAT_EQ(p.x_max, 10.0f + 18 * 0.5f);
  EXPECT_EQ(p.y[18], 118);
  EXPECT_EQ(p.sigma[18], 118);
  EXPECT_FLOAT_EQ(p.conversion[0], 1.5406f);
  EXPECT_EQ(p.conversion[1], 0);  // reset, not the earlier pattern's
  // A text line ends the data; the points before it all stay.
  p = read(header + "_COUNTS\n1 2 3\n4 5 6\n_SAMPLE='next range'\n7 8\n");
  EXPECT_EQ(p.n_points, 6);
  // A comment line is passed over wherever it stands; before the first data
  // line it does not set the separator.
  p = read(header + "_COUNTS\n1 2 3\n; a comment\n4 5 6\n");
  EXPECT_EQ(p.n_points, 6);
  p = read(header + "_2THETACOUNTS\n; 2theta, counts\n10.0\t5\n  ; moved\n10.5\t7\n");
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_EQ(p.n_points, 2);
  EXPECT_EQ(p.y[1], 7);
  // More counts than a scan to 160 degrees would hold.
  std::string many = "_START=150\n_STEPSIZE=0.5\n_COUNTS\n";
  for (int i = 0; i < 50; ++i) many += "7\n";
  p = read(many);
  EXPECT_EQ(p.n_points, 50);
}

TEST(UXD, SeparatorsAndAngleColumn) {
  Diffraction_Pattern p = read(header + "_2THETACOUNTS\n10.0;5\n10.5;7\n11.0;9\n");
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_EQ(p.n_points, 3);
  EXPECT_EQ(p.y[2], 9);
  // Two points a line; a word after a number of the line is damage, not the
  // end of the data.
  p = read(header + "_COUNTS\n1,2\n3,4\n5,x\n");
  ASSERT_TRUE(Pattern_Error.flag) << p.n_points;
  EXPECT_EQ(Pattern_Error_Where.field, "intensity 6");
  p = read(header + "_COUNTS\n1,2\n3,4\nEND,5\n");
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_EQ(p.n_points, 4);
  p = read(header + "_2THETACOUNTS\n10.0\t1;2\n");  // a tab is found before ";"
  EXPECT_TRUE(Pattern_Error.flag);
  // A data keyword with "=" skips the line after it.
  p = read(header + "_COUNTS=\nskipped line\n4 5 6\n");
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_EQ(p.n_points, 3);
  EXPECT_EQ(p.y[0], 4);
}

TEST(UXD, CountsPerSecond) {
  Diffraction_Pattern p = read(header + "_CPS\n50 0\n");
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_EQ(p.y[0], 50);
  EXPECT_EQ(p.sigma[0], 25);  // 50 / step time 2
  EXPECT_EQ(p.sigma[1], 1);
  p = read("_START=1\n_STEPSIZE=1\n_CPS\n50\n");
  EXPECT_EQ(Pattern_Error_Where.field, "_STEPTIME");
  const Read_Options engine{Pattern_Rules::engine};
  p = read(header + "_2THETACPS\n10 50\n10.5 0\n", engine);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_EQ(p.y[0], 100);  // the engine turns them into counts
  EXPECT_EQ(p.sigma[1], 1);
  p = read(header + "_CPS\n50\n", engine);
  EXPECT_EQ(p.y[0], 50);
}

TEST(UXD, HeaderRulesAndFaults) {
  const Read_Options engine{Pattern_Rules::engine};
  // The engine keeps its control-file range when the header lacks one, and
  // knows "2THETA " without the underscore.
  Diffraction_Pattern p = read("_2THETA=5\n_COUNTS\n1 2\n", engine);
  EXPECT_FLOAT_EQ(p.x_min, 99.0f);
  p = read("2THETA = 5\n_STEPSIZE=1\n_COUNTS\n1 2\n", engine);
  EXPECT_FLOAT_EQ(p.x_min, 5.0f);
  p = read("_START=1\n_STEPSIZE=0.1 TSAMP 300\n_COUNTS\n1\n", engine);
  EXPECT_EQ(p.t_sample, 300);
  // The library takes a missing range from the angle column.
  p = read("_2THETACOUNTS\n20.0 1\n20.2 2\n20.4 3\n");
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_FLOAT_EQ(p.x_min, 20.0f);
  EXPECT_NEAR(p.step, 0.2f, 1e-6);
  struct Case {
    std::string text;
    std::string message, field;
  };
  const Case cases[] = {
      {"_START=10\n", " Error on Socabim UXD Intensity file, check your mode parameter!",
       "data keyword"},
      {"_STEPSIZE=abc\n_COUNTS\n1\n",
       " Error on Socabim UXD Intensity file, check your mode parameter!", "_STEPSIZE value"},
      {"_START=1\n_STEPSIZE=1\n_COUNTS\n\n",
       " Error on Socabim UXD Intensity file, check your instr parameter!", "first data line"},
      {"_START=1\n_STEPSIZE=1\n_STEPCOUNT=5\n_COUNTS\n1 2 3\n",
       " Error on Socabim UXD Intensity file, check your instr parameter!", "intensity 4 of 5"},
      {"_STEPSIZE=1\n_COUNTS\n1 2\n",
       " Error on Socabim UXD Intensity file, check your instr parameter!", "_START"},
  };
  for (const auto& c : cases) {
    read(c.text);
    EXPECT_EQ(Pattern_Error.message, c.message) << c.text;
    EXPECT_EQ(Pattern_Error_Where.field, c.field) << c.text;
  }
  Read_Options limited = engine;
  limited.max_points = 3;
  read("_START=1\n_STEPSIZE=1\n_STEPCOUNT=5\n_COUNTS\n1 2 3 4 5\n", limited);
  EXPECT_EQ(Pattern_Error.message, " Too many points");
}

TEST(UXD, ReferenceFile) {
  PATTERN_REFERENCE(path, "BT86_.UXD");
  Line_Source s;
  ASSERT_TRUE(s.load(path));
  Diffraction_Pattern p;
  Read_Pattern_Socabim(s, p);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  testing::expect_reference(p, "BT86_.UXD");
  EXPECT_FLOAT_EQ(p.conversion[0], 1.5406f);
  EXPECT_FLOAT_EQ(p.conversion[2], 0.5f);
}

}  // namespace
}  // namespace orbelin::patterns
