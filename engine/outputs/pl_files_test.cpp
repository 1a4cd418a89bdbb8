#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "engine/outputs/outputs.h"
#include "engine/outputs/test_support_test.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::outputs {
namespace {

using testing::lines_of;
using testing::Output_Run;

// Six points from 20 by 0.5 (yo 1234.9, yc 1000.2, background 55.7), an
// excluded region over points 3 and 4, and reflections of phases 3, 5, 10
// and 12 (one of them inside the region).
void pattern(Output_Run& r, int prf) {
  model::Pattern_Record& p = r.pattern();
  p.Prf = prf;
  r.points(1, 6, 20.0f, 0.5f, [](float) { return 1234.9f; }, [](float) { return 1000.2f; },
           [](float) { return 55.7f; });
  p.Excluded = {{21.0f, 21.5f}};
  p.Nex = 1;
  p.slot(model::Pattern_Slot::Zero).value = 0.01f;
  r.reflection(1, 1, 3, 1, 1, 1, 0, 20.25f, 4.0f);
  r.reflection(1, 2, 5, 1, 2, 0, 0, 21.26f, 3.0f);  // int(212.6) lies inside (210, 215)
  r.reflection(1, 3, 10, 1, -3, 0, 2, 22.0f, 2.5f, 1);
  r.reflection(1, 4, 12, 1, 0, 0, 4, 22.4f, 2.4f);
}

std::vector<std::string> file(Output_Run& r, const std::string& name) { return lines_of(r.dir.read(name)); }

TEST(PLFiles, FreeFormLayoutZeroesExcludedPointsAndHidesTheirMarkers) {
  Output_Run r(12);
  pattern(r, 4);
  ASSERT_TRUE(Write_PL_Files(r.rc, 1, 4, 10.0f, 2000.0f));
  const auto points = file(r, "run.pl1");
  ASSERT_EQ(points.size(), 8u);  // six points and two border lines
  EXPECT_EQ(points[0], " 20.0 1234.9 1000.2 234.70001");
  EXPECT_EQ(points[2], " 20.5 0.0 0.0 0.0");  // int(10 (21 - 0.5)) = 205: the border before
  EXPECT_EQ(points[3], " 21.0 0.0 0.0 0.0");
  EXPECT_EQ(points[4], " 21.5 0.0 0.0 0.0");
  EXPECT_EQ(points[5], " 22.0 0.0 0.0 0.0");  // the border after the region
  EXPECT_EQ(r.rc.Arrays.Y(3, 1), 1234.9f);   // the arrays keep their values
  const auto marks = file(r, "run.pl2");
  ASSERT_EQ(marks.size(), 3u);
  EXPECT_EQ(marks[0], " 20.26 7.0 0.8");
  EXPECT_EQ(marks[1], " 22.01 0.0 0.8");
  EXPECT_EQ(marks[2], " 22.41 -2.0 0.8");
}

// Flat data write no plot files: the files an earlier run wrote there are
// removed, so that they do not stand for this run; a file of the user's
// under the name is left as it is.
TEST(PLFiles, FlatDataWritesNothingAndRemovesOldFiles) {
  Output_Run r(12);
  pattern(r, 4);
  r.dir.write("run.pl1", " 20.0 1234.9 1000.2 234.70001\n 20.5 0.0 0.0 0.0\n");
  r.dir.write("run.pl2", " 20.26 7.0 0.8\n 22.01 0.0 0.8\n");
  ASSERT_TRUE(Write_PL_Files(r.rc, 1, 4, 100.0f, 100.0f));
  EXPECT_FALSE(r.dir.exists("run.pl1"));
  EXPECT_FALSE(r.dir.exists("run.pl2"));
  r.dir.write("run.pl1", "my plot of this sample\n20 1234\n");
  ASSERT_TRUE(Write_PL_Files(r.rc, 1, 4, 100.0f, 100.0f));
  EXPECT_EQ(r.dir.read("run.pl1"), "my plot of this sample\n20 1234\n");
}

TEST(PLFiles, IntegerAndRealLayoutsOffsetTheDifferenceAndBackground) {
  struct Case {
    int prf;
    const char* first_point;
    const char* excluded_point;
    const char* phase3_mark;
    const char* phase10_mark;
  };
  const Case cases[] = {
      {5, "       20.0000     1234     1000     -266       53", "       21.0000     1234     1000     -500       53",
       "       20.2600    -250 (  1  1  0)   0", "       22.0100   -1125 ( -3  0  2)   1"},
      {6, "       20.0000     1234.9000     1000.2000     -265.3000       53.2000",
       "       21.0000     1234.9000     1000.2000     -500.0000       53.2000", "       20.2600    -250 (  1  1  0)   0",
       "       22.0100   -1125 ( -3  0  2)   1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prf);
    Output_Run r(12);
    pattern(r, c.prf);
    ASSERT_TRUE(Write_PL_Files(r.rc, 1, 4, 10.0f, 2000.0f));
    const auto points = file(r, "run.pl1");
    ASSERT_EQ(points.size(), 6u);
    EXPECT_EQ(points[0], c.first_point);
    EXPECT_EQ(points[2], c.excluded_point);
    const auto marks = file(r, "run.pl2");
    ASSERT_EQ(marks.size(), 4u);  // these layouts list every reflection
    EXPECT_EQ(marks[0], c.phase3_mark);
    EXPECT_EQ(marks[2], c.phase10_mark);
  }
}

TEST(PLFiles, NamesAndMarkerPositionsFollowThePattern) {
  Output_Run many(1, 12);
  EXPECT_EQ(PL_File_Name(many.rc, 12, 1), "run_12.pl1");
  EXPECT_EQ(PL_File_Name(many.rc, 3, 2), "run_3.pl2");
  Output_Run one;
  EXPECT_EQ(PL_File_Name(one.rc, 1, 2), "run.pl2");

  // A time-of-flight pattern's markers stand where its profile file puts
  // them, not at a 2theta shift.
  Output_Run r(12);
  pattern(r, 6);
  r.pattern().Uni = 1;
  r.pattern().Eff_Dtt2 = 2.0f;
  r.pattern().slot(model::Pattern_Slot::SyCos).value = 50.0f;
  ASSERT_TRUE(Write_PL_Files(r.rc, 1, 4, 10.0f, 2000.0f));
  const auto marks = file(r, "run.pl2");
  ASSERT_EQ(marks.size(), 4u);
  EXPECT_EQ(marks[0].substr(0, 14), orbelin::text::Write_F(Reflection_Tick_Position(r.rc, 1, 1), 14, 4));
  EXPECT_EQ(marks[0].substr(0, 14), "       52.2600");  // 20.25 + 0.01 + 2 * 4^2
}

TEST(PLFiles, UnwritableFilesAreReported) {
  Output_Run r(12);
  pattern(r, 5);
  r.rc.Code = "missing/run";
  EXPECT_FALSE(Write_PL_Files(r.rc, 1, 4, 10.0f, 2000.0f));
  EXPECT_NE(r.console.str().find("Error opening file: missing/run.pl1"), std::string::npos);
}

}  // namespace
}  // namespace engine::outputs
