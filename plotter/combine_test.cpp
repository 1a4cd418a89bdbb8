/*
 * Drives both combine dialogs with scripted answers on five small profiles and checks the returned
 * status, the message and the appended profile. One profile is of a refused kind, one differs
 * slightly in x and one is a point short, so the refusals can be set off one at a time. Within a
 * test the profile list carries over from call to call, so the expected slot numbers depend on the
 * order of the calls.
 */
#include "plotter/combine.h"

#include <gtest/gtest.h>

#include <string>

#include "plotter/shell_test_support_test.h"

namespace plotter {
namespace {

using testing::Shell;

using Combine = Shell;

void Load(Plotter_State& st) {
  const char* kinds[] = {"DATA", "DATA", "PRF", "DATA", "DATA"};
  st.nperfiles = 5;
  for (int i = 1; i <= 5; ++i) {
    Diffraction_Pattern& p = st.pattern(i);
    p.x = {1, 2, 3};
    p.y = {static_cast<float>(i), 2.0f * static_cast<float>(i), 3};
    p.sigma = {static_cast<float>(i), 1, 1};
    p.n_points = 3;
    p.title = "t";
    st.record(i).file_name = "p" + std::to_string(i);
    Set_Profile_Kind(st.record(i), kinds[i - 1]);
  }
  // Same point count as profiles 1 to 3 but a last x off by 0.0001, so only the comparison of
  // values can refuse it.
  st.pattern(4).x = {1, 2, 3.0001f};
  st.pattern(5).x = {1, 2};
}

TEST_F(Combine, SumAndAverageOfTickedProfilesOnTheSamePoints) {
  Plotter_State& st = Start();
  Load(st);
  std::string message;
  struct Case {
    std::vector<guikit::Field_Set> ticks;
    const char* message;
  };
  // A tick gives the grid, the value, the row and the column. Row 3 is the PRF profile, so ticking
  // 3 and 2 counts as one.
  const Case refused[] = {
      {{}, "ERROR: No profile selected to make sum/average"},
      {{{1331, "1", 3, 4}, {1331, "1", 2, 4}}, "ERROR: Only one profile selected to make sum/average"},
      {{{1331, "1", 2, 4}, {1331, "1", 5, 4}}, "ERROR: The X step size of selected profiles are not equal"},
      {{{1331, "1", 2, 4}, {1331, "1", 4, 4}}, "ERROR: The points of selected profiles are at different positions "},
  };
  for (const Case& c : refused) {
    script().Button(Sum_Average_Dialog, 1, c.ticks);
    EXPECT_EQ(Sum_Average_Profiles(st, 0, message), -1);
    EXPECT_EQ(message, c.message);
  }
  EXPECT_EQ(st.nperfiles, 5);

  // Ticked 2 then 1, yet the sigma expected below is that of profile 1. The y values {1, 2, 3} and
  // {2, 4, 3} add up to {3, 6, 6}.
  script().Button(Sum_Average_Dialog, 1, {{1331, "1", 2, 4}, {1331, "1", 1, 4}});
  ASSERT_EQ(Sum_Average_Profiles(st, 0, message), 0);
  ASSERT_EQ(st.nperfiles, 6);
  EXPECT_EQ(st.pattern(6).y, (std::vector<float>{3, 6, 6}));
  EXPECT_EQ(st.pattern(6).sigma, (std::vector<float>{1, 1, 1}));
  EXPECT_FLOAT_EQ(st.pattern(6).y_max, 6);
  EXPECT_EQ(Profile_Kind(st.record(6)), "SUMM");
  EXPECT_EQ(st.record(6).file_name, "<summation>");
  EXPECT_EQ(st.pattern(6).title, "Summation of profiles");

  // "Selec. All" skips the profile file; the average of the two others on
  // the same points.
  st.nperfiles = 3;
  // The first push only sets the ticks and the dialog goes on; the second accepts them. With the
  // count put back to 3, the average lands in slot 4.
  script().Button(Sum_Average_Dialog, 1332);
  script().Button(Sum_Average_Dialog, 1);
  ASSERT_EQ(Sum_Average_Profiles(st, 1, message), 0);
  EXPECT_EQ(st.pattern(4).y, (std::vector<float>{1.5f, 3, 3}));
  EXPECT_FLOAT_EQ(st.pattern(4).y_min, 1.5f);
  EXPECT_EQ(st.record(4).file_name, "<Average>");
}

TEST_F(Combine, DifferenceOfTwoChosenProfiles) {
  Plotter_State& st = Start();
  Load(st);
  std::string message;
  script().Answer(Difference_Dialog, 1, {{1226, "2"}, {1227, "1"}});
  ASSERT_EQ(Difference_Profiles(st, message), 0);
  EXPECT_EQ(st.pattern(6).y, (std::vector<float>{1, 2, 0}));
  EXPECT_EQ(st.pattern(6).title, "Difference of profiles: p2 - p1");
  EXPECT_EQ(Profile_Kind(st.record(6)), "DIFF");
  // Without field values both lists stay on option 1, so profile 1 minus itself is zero
  // throughout.
  script().Answer(Difference_Dialog, 1);
  ASSERT_EQ(Difference_Profiles(st, message), 0);
  EXPECT_FLOAT_EQ(st.pattern(7).y_min, 0);
  EXPECT_FLOAT_EQ(st.pattern(7).y_max, 0);
  struct Case {
    const char* a;
    const char* b;
    const char* message;
  };
  for (const Case& c : {Case{"1", "3", "Difference operation in PRF file is not permitted"},
                        Case{"1", "5", "Size of selected profiles must be the same"},
                        Case{"1", "4", "X arrays of each profiles are diferents"}}) {
    script().Answer(Difference_Dialog, 1, {{1226, c.a}, {1227, c.b}});
    EXPECT_EQ(Difference_Profiles(st, message), -1);
    EXPECT_EQ(message, c.message);
  }
  // Two differences joined the five loaded profiles, and the three refusals added none.
  EXPECT_EQ(st.nperfiles, 7);
}

}  // namespace
}  // namespace plotter
