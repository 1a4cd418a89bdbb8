#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "engine/outputs/outputs.h"
#include "engine/outputs/test_support_test.h"

namespace engine::outputs {
namespace {

using testing::lines_of;
using testing::Output_Run;

const orbelin::text::Clock_Reading Now{2026, 12, 27, 18, 5, 9, 340};

std::vector<std::string> grace(Output_Run& r, int n, float ymax) {
  std::ostringstream out;
  Write_Grace_File(r.rc, out, 1, n, ymax, r.pattern().NPTS, Now);
  return lines_of(out.str());
}

std::string after(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const std::string& l : lines)
    if (l.rfind(prefix, 0) == 0) return l.substr(prefix.size());
  return "<none>";
}

// The points of a set: the lines after its "@target" and "@type" lines up
// to the next "@" line.
std::vector<std::string> set_points(const std::vector<std::string>& lines, int s) {
  auto at = std::find(lines.begin(), lines.end(), "@target G0.S" + std::to_string(s));
  std::vector<std::string> v;
  if (at == lines.end() || ++at == lines.end() || *at != "@type xy") return v;
  for (++at; at != lines.end() && (at->empty() || (*at)[0] != '@'); ++at) v.push_back(*at);
  return v;
}

// Five 2theta points, one on the low limit of an excluded region; three
// phases (the third with the code of phase 9's quotient); the shift-geometry
// flag chooses cos 2theta for the SyCos term.
void two_theta(Output_Run& r) {
  r.rc.Model.Title = "COMM Sample A";
  r.points(1, 5, 10.0f, 1.0f, [](float x) { return x == 11.0f ? 5000.0f : 600.0f; },
           [](float x) { return x == 13.0f ? 2600.0f : 500.0f; }, [](float) { return 0.0f; });
  r.pattern().Excluded = {{13.0f, 13.5f}};
  r.pattern().Nex = 1;
  r.pattern().slot(model::Pattern_Slot::Zero).value = 0.1f;
  r.pattern().slot(model::Pattern_Slot::SyCos).value = 0.2f;
  r.pattern().Pattern_Kind_Flag = true;
  r.reflection(1, 1, 1, 1, 1, 0, 0, 11.0f, 3.0f);
  r.reflection(1, 2, 2, 1, 1, 1, 0, 12.0f, 2.5f);
  r.reflection(1, 3, 9, 1, 2, 0, 0, 13.1f, 2.0f);  // inside the region: no tick
}

TEST(GraceFile, TemplateStepsAndSets) {
  Output_Run r(9);
  two_theta(r);
  const auto lines = grace(r, 3, 5000.0f);
  ASSERT_GT(lines.size(), 400u);
  EXPECT_EQ(lines[0], "# Grace project file");
  EXPECT_EQ(lines[7], "@map font 0 to \"Times-Roman\", \"Times-Roman\"");
  EXPECT_EQ(lines[21 + 15], "@map color 15 to (0, 139, 0), \"green4\"");
  EXPECT_EQ(after(lines, "@timestamp def  "), "\"    Date: 27/12/2026  Time: 18:05:09.340\"");
  EXPECT_EQ(after(lines, "@link r4 to "), "g0");
  EXPECT_EQ(after(lines, "@    title "), "\"  Sample A \"");
  EXPECT_EQ(after(lines, "@    world xmin "), "      10.00000");
  EXPECT_EQ(after(lines, "@    world xmax "), "      14.00000");
  // D = Y - YC - 1250, the excluded point counts as -1250: ymin -1250 (the
  // point at 13 would give -3150).
  EXPECT_EQ(after(lines, "@    world ymin "), "      -1250.00");
  EXPECT_EQ(after(lines, "@    xaxis  label "), "\"2Theta (degrees)\"");
  EXPECT_EQ(after(lines, "@    xaxis  tick major"), "      10");
  // 5000 + 1250 over 1000 rounds to 6: the step stays 1000.
  EXPECT_EQ(after(lines, "@    yaxis  tick major"), "    1000");
  EXPECT_EQ(after(lines, "@    yaxis  offset "), "0.0 , 0.0");
  EXPECT_EQ(after(lines, "@    s3 symbol "), "11");
  EXPECT_EQ(after(lines, "@    s3 legend  "), "\"Bragg Pos.\"");
  EXPECT_EQ(after(lines, "@    s2 comment "), "\"Cols 1:4\"");
  // Sets 0 to 2 leave out the points the run does not fit: the point on the
  // region's low limit and the point of its high limit (13.5, half-way
  // between 13 and 14, is the point 14); counts F12.3.
  const auto s0 = set_points(lines, 0), s2 = set_points(lines, 2);
  ASSERT_EQ(s0.size(), 3u);
  EXPECT_EQ(s0[1], "    11.00000    5000.000");
  EXPECT_EQ(s2[1], "    11.00000    3250.000");
  // Ticks: 11 + 0.1 + 0.2 cos 11 degrees; phase 2 one row down (e = 312).
  const auto s3 = set_points(lines, 3);
  ASSERT_EQ(s3.size(), 2u);
  EXPECT_EQ(s3[0], "    11.29633         0");
  EXPECT_EQ(s3[1].substr(12), "      -312");
  EXPECT_EQ(lines.back(), s3.back());
}

TEST(GraceFile, TimeOfFlightStepsAndDecimals) {
  Output_Run r;
  r.points(1, 20, 1000.0f, 1000.0f, [](float) { return 999.9f; }, [](float) { return 999.9f; },
           [](float) { return 0.0f; });
  r.pattern().NPTS = 20;
  r.rc.Arrays.TXV(20, 1) = 20000.0f;
  r.pattern().Uni = 1;
  r.pattern().Npr = 10;  // ticks at the stored positions
  r.reflection(1, 1, 1, 1, 1, 0, 0, 5000.0f, 1.0f);
  const auto lines = grace(r, 1, 999.9f);
  EXPECT_EQ(after(lines, "@    xaxis  label "), "\"T.O.F.(micro-seconds)\"");
  // 19000 / 500 = 38, 19, 9.5 (rounds to 10), 4.75: the step is 4000.
  EXPECT_EQ(after(lines, "@    xaxis  tick major"), "    4000");
  // Counts below 1000 start at a step of 100; (999.9 + 250) / 100 rounds
  // to 12, so it doubles once.
  EXPECT_EQ(after(lines, "@    yaxis  tick major"), "     200");
  EXPECT_EQ(set_points(lines, 0)[0], "    1000.000    999.9000");
  EXPECT_EQ(set_points(lines, 3)[0], "    5000.000         0");
}

TEST(GraceFile, NamesAndFile) {
  Output_Run one(9), twelve(1, 12);
  EXPECT_EQ(Grace_File_Name(one.rc, 1), "run.agr");
  EXPECT_EQ(Grace_File_Name(twelve.rc, 3), "run_3.agr");
  EXPECT_EQ(Grace_File_Name(twelve.rc, 12), "run_12.agr");
  two_theta(one);
  one.rc.Model.Title = "a \"quoted\" title";
  ASSERT_TRUE(Write_Grace_File(one.rc, 1, 0, 5000.0f, 5));
  const auto lines = lines_of(one.dir.read("run.agr"));
  EXPECT_EQ(after(lines, "@    title "), "\" a quoted title \"");
  EXPECT_TRUE(set_points(lines, 3).empty());
  EXPECT_EQ(lines.back(), "@type xy");
  one.rc.Code = "no/such/folder/run";
  EXPECT_FALSE(Write_Grace_File(one.rc, 1, 0, 5000.0f, 5));
  EXPECT_NE(one.console.str().find("no/such/folder/run.agr"), std::string::npos);
}

}  // namespace
}  // namespace engine::outputs
