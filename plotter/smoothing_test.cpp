/*
 * Checks the filters on bare vectors, where results can be worked out by hand, and then the menu
 * commands on profiles put straight into the plotter's state. The command test queues the dialog's
 * answers first and reads the outcome from the state, the recorded message boxes and the
 * efficiency file.
 */
#include "plotter/smoothing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "plotter/shell_test_support_test.h"

namespace plotter {
namespace {

using testing::Shell;

TEST(FivePoints, SmoothsInnerPointsFromTheRawValues) {
  std::vector<float> four = {1, 9, 1, 9};
  Smooth_Five_Points(four);
  EXPECT_EQ(four, (std::vector<float>{1, 9, 1, 9}));
  std::vector<float> five = {0, 0, 35, 0, 0};
  // Only the middle element has two neighbours on both sides: 17 * 35 / 35 = 17.
  Smooth_Five_Points(five);
  EXPECT_EQ(five, (std::vector<float>{0, 0, 17, 0, 0}));
  std::vector<float> flat(8, 3.0f);
  Smooth_Five_Points(flat);
  for (float v : flat) EXPECT_FLOAT_EQ(v, 3.0f);
  // A column of a two-column table: the other column is untouched.
  std::vector<float> table = {0, 7, 0, 7, 35, 7, 0, 7, 0, 7};
  Smooth_Five_Points(table, 2);
  EXPECT_EQ(table, (std::vector<float>{0, 7, 0, 7, 17, 7, 0, 7, 0, 7}));
}

TEST(Fourier, SmoothingKeepsTheMiddleOfAConstantAndLowersItsEnds) {
  std::vector<float> y(64, 10.0f);
  // The padding zeros leak into the ends, so the constant drops there and holds in the middle.
  FFT_Smooth(y, 64, 30);
  EXPECT_NEAR(y[32], 10.0f, 0.3f);
  EXPECT_LT(y[62], 8.0f);
  EXPECT_LT(y[1], 8.0f);
  EXPECT_EQ(y[0], y[1]);
  EXPECT_EQ(y[63], y[62]);
  // A narrow window leaves a smooth curve nearly as it is.
  std::vector<float> wave(64);
  for (std::size_t j = 0; j < 64; ++j) wave[j] = 100.0f + 5.0f * std::sin(0.2f * static_cast<float>(j));
  std::vector<float> s = wave;
  // With pts = 1 and m = 256 the window still passes about three quarters of the highest term, so
  // no frequency is cut off.
  FFT_Smooth(s, 64, 1);
  for (std::size_t j = 16; j < 48; ++j) EXPECT_NEAR(s[j], wave[j], 1.0f) << j;
}

using Smoothing = Shell;

TEST_F(Smoothing, CommandsActOnTheProfilesTheirKindsAllow) {
  Plotter_State& st = Start();
  st.nperfiles = 3;
  const char* kinds[] = {"DATA", "PRF", "SMOO"};
  for (int i = 1; i <= 3; ++i) {
    st.pattern(i).n_points = 8;
    st.pattern(i).y = {0, 0, 0, 35, 0, 0, 0, 0};
    st.record(i).file_name = "p" + std::to_string(i);
    Set_Profile_Kind(st.record(i), kinds[i - 1]);
  }
  // The answers must be queued before the command, which waits for events in its own loop. Field
  // 1021 chooses All profiles.
  script().Button(Smoothing_Dialog, 1, {{1021, "1"}});
  Smooth_Polynomial(st);
  EXPECT_FLOAT_EQ(st.pattern(1).y[3], 17);
  EXPECT_FLOAT_EQ(st.pattern(2).y[3], 35);
  EXPECT_FLOAT_EQ(st.pattern(3).y[3], 17);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Profile p2\ris of PRF type. It will be ignored"});

  // Boxes() gathers everything since the last clear, so the PRF message has to go first.
  script().calls.clear();
  script().Button(Smoothing_Dialog, 1, {{1282, "300"}});
  Smooth_Fourier(st);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Incorrect value of parameter"});

  // A smoothed copy of profile 1 and its raw-to-smoothed efficiency file.
  st.pattern(1).y = {10, 12, 11, 13, 12, 11, 12, 10};
  script().Button(Smoothing_Dialog, 1, {{1330, "1"}, {1647, "1"}, {1282, "3"}});
  Smooth_Fourier(st);
  ASSERT_EQ(st.nperfiles, 4);
  EXPECT_EQ(Profile_Kind(st.record(4)), "SMOO");
  EXPECT_EQ(st.record(4).file_name, "<smoothing>");
  EXPECT_EQ(st.pattern(4).title, "Smoothing Fourier of p1");
  // The filter ran on the copy, so profile 1 keeps its raw values.
  EXPECT_FLOAT_EQ(st.pattern(1).y[0], 10);
  std::ifstream eff(folder_.path() + "/drevant.eff");
  int lines = 0;
  for (std::string l; std::getline(eff, l);) ++lines;
  EXPECT_EQ(lines, 8);

  Set_Profile_Kind(st.record(1), "MONO");
  script().calls.clear();
  script().Button(Smoothing_Dialog, 1);
  Smooth_Fourier(st);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Operation not permitted over this profile type"});
}

}  // namespace
}  // namespace plotter
