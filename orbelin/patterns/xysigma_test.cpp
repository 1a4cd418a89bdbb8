#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "orbelin/patterns/pattern_files_test.h"
#include "orbelin/patterns/pattern_readers.h"
#include "orbelin/patterns/pattern_writers.h"
#include "orbelin/text/free_format.h"

namespace orbelin::patterns {
namespace {

using testing::source_of;

Diffraction_Pattern read(const std::string& text, const Read_Options& options = {},
                         Read_Info* info = nullptr) {
  Line_Source s = source_of(text, "run.xys");
  Diffraction_Pattern p;
  Read_Pattern_XYSigma(s, p, options, info);
  return p;
}

// n lines "x y sigma" from x0 at step h with y = 100 + i.
std::string columns(int n, double x0, double h, double sigma, bool with_sigma = true) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    s += std::to_string(x0 + i * h) + " " + std::to_string(100 + i);
    if (with_sigma) s += " " + std::to_string(sigma);
    s += "\n";
  }
  return s;
}

TEST(XYSigma, NoHeaderTitleLineAndVariances) {
  // Line 1 is the title even when it holds numbers.
  Diffraction_Pattern p = read("1 2\n" + columns(5, 10, 0.5, 0, false));
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_EQ(p.title, "1 2");
  EXPECT_EQ(p.n_points, 5);
  EXPECT_EQ(p.sigma[2], 102);  // no standard deviations: variances from the counts
  EXPECT_FLOAT_EQ(p.step, 0.5f);
  EXPECT_FALSE(p.constant_step);
  EXPECT_EQ(p.x.size(), 5u);

  // One usable standard deviation: the zero ones get variance 1.
  p = read("title\n10 5 0\n11 6 3\n12 7 0\n");
  EXPECT_EQ(p.sigma[0], 1);
  EXPECT_EQ(p.sigma[1], 9);

  // Legend and title lines before the data; a TITLE that is not at the start
  // of a line does not replace the title.
  p = read("first\nLegend_X  d (A)\n! comment\nFILE: C:\\TITLE\\run.dat\n" + columns(3, 1, 1, 2));
  EXPECT_EQ(p.title, "first");
  EXPECT_EQ(p.x_legend, "d (A)");
  EXPECT_EQ(p.n_points, 3);
}

TEST(XYSigma, ZeroLinesEndTheDataFromTheEleventhPoint) {
  std::string data =
      columns(5, 10, 1, 1) + "0 0 0\n" + columns(5, 20, 1, 1) + "0 0 0\n" + columns(2, 40, 1, 1);
  Diffraction_Pattern p = read("t\n" + data);
  EXPECT_EQ(p.n_points, 11);  // the first zero line is a point, the second ends the data
  EXPECT_EQ(p.x[5], 0);
  Read_Options engine{Pattern_Rules::engine};
  p = read("t\n\n\n\n\n\n" + data, engine);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_EQ(p.n_points, 12);  // the engine drops every zero line
  EXPECT_EQ(p.x[5], 20);
}

TEST(XYSigma, HeaderInterAndRegrid) {
  const std::string head =
      "XYDATA\nTITLE  Sample A\nScattering variable: TOF\nTEMP  10.0 12.5\n"
      "INTER 0.0 2.0 1 0.01\n";
  // Points from 10 to 20 at step 0.5: regridded to 0.01, at most one point a
  // line: 21 points spread evenly instead.
  Diffraction_Pattern p = read(head + "! line 6\n" + columns(21, 10, 0.5, 0));
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_EQ(p.title, "Sample A");
  EXPECT_EQ(p.scat_var, "TOF");
  EXPECT_EQ(p.t_sample, 10);
  EXPECT_EQ(p.t_setting, 12.5f);  // the second temperature is kept
  EXPECT_TRUE(p.constant_step);
  EXPECT_EQ(p.n_points, 21);
  EXPECT_FLOAT_EQ(p.step, 0.5f);
  EXPECT_FLOAT_EQ(p.y[3], 2 * 103.0f);  // Y multiplier 2, X multiplier 0 acts as 1
  // With enough lines the grid of StepIn: 1001 points 10.00 ... 20.00.
  std::string many = columns(1001, 10, 0.01, 0);
  p = read(head + "!\n" + many);
  EXPECT_EQ(p.n_points, 1001);
  EXPECT_FLOAT_EQ(p.step, 0.01f);
  EXPECT_NEAR(p.x[1000], 20.0f, 1e-4);
  EXPECT_NEAR(p.y[500], 2 * 600.0f, 1e-2);
  EXPECT_EQ(p.x.size(), 1001u);
  // The engine regrids code 2 too and keeps values at least 1.
  Read_Options engine{Pattern_Rules::engine};
  p = read("XYDATA\n\n\nINTER 1 1 2 0.25\n\n\n10 0.5 0\n11 0.5 0\n12 0.5 0\n", engine);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_EQ(p.n_points, 9);
  EXPECT_EQ(p.y_min, 1.0f);
}

TEST(XYSigma, DamagedFiles) {
  struct Case {
    std::string text;
    std::string message;
    int line;
  };
  const Case cases[] = {
      {"", " Error in Intensity file, Number of points negative or zero!", 0},
      {"XYDATA\na\nb\n", " Error reading a profile DATA file of XYSigma format", 3},
      {"title\n! no data\n", " Error reading a profile DATA file of XYSigma format", 2},
      {"XYDATA\nINTER x 1 1 0 0\n\n\n\n\n1 2 3\n", " Error reading", 2},
      {"t\n1 2 3\n2 3 4\n3 abc 5\n", " Error reading X,Y, Sigma Ycalc in profile DATA file", 4},
      {"t\n1 2 3\n2 3 1e99\n", " Error in Intensity file, check your instr parameter!", 3},
  };
  for (const auto& c : cases) {
    read(c.text);
    EXPECT_EQ(Pattern_Error.message, c.message) << c.text;
    EXPECT_EQ(Pattern_Error_Where.line, c.line) << c.text;
  }
  // A regrid needs increasing x: a repeated x is refused, naming its point.
  read("XYDATA\nINTER 1 1 1 0.1\n\n\n\n\n10 5 2\n10 6 2\n10.2 7 2\n");
  EXPECT_EQ(Pattern_Error.message, " Error reading");
  EXPECT_EQ(Pattern_Error_Where.field, "x of point 2");
  read("XYDATA\nINTER 1 1 1 0.1\n\n\n\n\n10 5 2\n10 6 2\n10.2 7 2\n", {Pattern_Rules::engine});
  EXPECT_EQ(Pattern_Error.message, " Error reading a profile DATA file:");
  EXPECT_EQ(Pattern_Error_Where.field, "x of point 2");
  // Values near the single-precision limit on close abscissae: the spline
  // of the regrid leaves the range, which is refused, not stored.
  for (const Pattern_Rules rules : {Pattern_Rules::library, Pattern_Rules::engine}) {
    read("XYDATA\nINTER 1 1 1 0.01\n\n\n\n\n10 3e38 2\n10.001 1 2\n10.002 3e38 2\n10.2 1 2\n",
         {rules});
    EXPECT_TRUE(Pattern_Error.flag);
    EXPECT_EQ(Pattern_Error_Where.field.rfind("regrid point ", 0), 0u) << Pattern_Error_Where.field;
  }
  // The free-format reader's report names the line.
  read("t\n\n\n\n\n\n1 2 3\n2 3 4\n3 abc 5\n", {Pattern_Rules::engine});
  EXPECT_EQ(Pattern_Error.message, " Error reading a profile DATA file:");
  EXPECT_GE(text::FreeFormat_Error.report_count, 2);
  EXPECT_EQ(text::FreeFormat_Error.report[text::FreeFormat_Error.report_count - 1],
            " => Please check your input file at line:      9 !");
}

TEST(XYSigma, EngineHeaderAndPointRule) {
  Read_Options engine{Pattern_Rules::engine};
  engine.tof_low = 5.0f;
  Read_Info info;
  Diffraction_Pattern p =
      read("c1\nc2 TSAMP 77\nc3\nc4\nc5\nc6\n4 9 3\n5 0 0\n20 0 1\n21 4 2\n", engine, &info);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_EQ(p.t_sample, 77);
  EXPECT_EQ(p.n_points, 3);  // x = 4 is below the range; 5 0 0 and 20 0 1 are points
  EXPECT_EQ(info.range_below, 1);
  // A sigma of 0 is no measurement (variance 0); a count of 0 with a sigma
  // is a count of 1e-5 with a variance of 1.
  EXPECT_EQ(p.sigma[0], 0.0f);
  EXPECT_EQ(p.y[1], 1e-5f);
  EXPECT_EQ(p.sigma[1], 1.0f);
  EXPECT_EQ(p.sigma[2], 4.0f);
  EXPECT_EQ(info.header.size(), 6u);
  engine = {Pattern_Rules::engine};
  engine.max_points = 2;
  read("c\n\n\n\n\n\n1 1 1\n2 2 2\n3 3 3\n", engine);
  EXPECT_EQ(Pattern_Error.message, " Too many points");
}

TEST(XYSigma, WriterReadsBack) {
  Diffraction_Pattern p;
  Allocate_Diffraction_Pattern(p, 6);
  p.title = "  Written pattern";
  p.kind = "neutrons_cw";
  p.scat_var = "2theta";
  p.t_sample = 4.5f;
  p.t_setting = 5.0f;
  p.constant_step = true;
  p.x_min = 10;
  p.step = 0.1f;
  for (int i = 0; i < 6; ++i) {
    p.x[i] = 10 + 0.1f * i;
    p.y[i] = 1000.5f + i;
    p.sigma[i] = 4.0f * (i + 1);
  }
  const std::string name = testing::scratch("written.xys");
  const bool excluded[] = {false, true};
  Write_Pattern_XYS(name, p, excluded);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  Line_Source s;
  ASSERT_TRUE(s.load(name));
  EXPECT_EQ(s.line(6),
            "INTER   1.0000  1.0000  2 0.00000 <- internal multipliers for X, Y-Sigma, "
            "Interpol, StepIn");
  EXPECT_EQ(s.line(7), "! MONITOR & N POINTS         0.00       6");
  EXPECT_EQ(s.line(10), "      10.00000    1000.50000       2.00000");
  Diffraction_Pattern q;
  Read_Pattern_XYSigma(s, q);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_EQ(q.title, "Written pattern");
  EXPECT_EQ(q.t_setting, 5.0f);
  EXPECT_TRUE(q.constant_step);
  ASSERT_EQ(q.n_points, 5);  // point 2 was excluded
  EXPECT_FLOAT_EQ(q.x[1], 10.2f);
  EXPECT_NEAR(q.sigma[1], 12.0f, 1e-4);
  EXPECT_FLOAT_EQ(q.y[4], 1005.5f);
  std::remove(name.c_str());
  Write_Pattern_XYS("/no/such/folder/x.xys", p);
  EXPECT_EQ(Pattern_Error.message,
            " Error opening the file: /no/such/folder/x.xys for writing! No such file or directory");
}

// A real file without a header (CRLF): the library takes line 1 as the
// title, the engine the first six lines as comments.
TEST(XYSigma, ReferenceFileWithoutHeader) {
  PATTERN_REFERENCE(path, "x3lactos.xye");
  Line_Source s;
  ASSERT_TRUE(s.load(path));
  Diffraction_Pattern p;
  Read_Pattern_XYSigma(s, p);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_EQ(p.n_points, 4775);
  EXPECT_FLOAT_EQ(p.x_min, 3.005f);
  EXPECT_FLOAT_EQ(p.x_max, 26.875f);
  EXPECT_NEAR(p.step, 0.005f, 1e-6);
  EXPECT_EQ(p.title.substr(0, 8), "   3.000");
  s.rewind();
  Read_Pattern_XYSigma(s, p, {Pattern_Rules::engine});
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_EQ(p.n_points, 4770);
  EXPECT_FLOAT_EQ(p.x_min, 3.030f);
}

}  // namespace
}  // namespace orbelin::patterns
