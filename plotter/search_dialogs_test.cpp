#include "plotter/search_dialogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "plotter/shell_test_support_test.h"

namespace plotter {
namespace {

using testing::Shell;

using SearchDialogs = Shell;

void Load(Plotter_State& st) {
  st.nperfiles = 1;
  Diffraction_Pattern& p = st.pattern(1);
  for (float x = 10; x <= 30.0001f; x += 0.05f) {
    const float s = 0.3f / 2.35482f;
    p.x.push_back(x);
    p.y.push_back(100.0f + 1000.0f * std::exp(-0.5f * (x - 20) * (x - 20) / (s * s)));
  }
  p.n_points = static_cast<int>(p.x.size());
  st.Plot_XMin = 10;
  st.Plot_XMax = 30;
}

TEST_F(SearchDialogs, SettingsCarryOverAndResultsFillTheTables) {
  Plotter_State& st = Start();
  Load(st);
  std::string message;
  script().Answer(Peak_Search_Dialog, 1, {{1022, "1"}, {1359, "2"}});
  ASSERT_EQ(Auto_Search_Dialog(st, message), 0) << message;
  ASSERT_EQ(st.Detected_Peaks.size(), 1u);
  EXPECT_NEAR(st.Detected_Peaks[0].position, 20.0f, 0.01f);
  EXPECT_EQ(st.Search.params.peak_type, 3);
  EXPECT_EQ(st.Peak_Type, 3);
  EXPECT_EQ(st.Search.params.iterations, 2);

  // The background dialog shows the iterations typed before.
  script().Answer(Background_Search_Dialog, 1);
  ASSERT_EQ(Background_Points_Dialog(st, message), 0) << message;
  EXPECT_GE(st.Background_Points.size(), 2u);
  EXPECT_EQ(st.Search.params.iterations, 2);

  // A failed satellite search (no calculated profile) keeps the tables.
  const auto kept = st.Detected_Peaks.size();
  script().Answer(Peak_Search_Dialog, 1);
  EXPECT_EQ(Satellites_Dialog(st, message), -1);
  EXPECT_EQ(st.Detected_Peaks.size(), kept);
  script().Answer(Peak_Search_Dialog, 2);
  EXPECT_EQ(Auto_Search_Dialog(st, message), -1);
  EXPECT_EQ(message, "Cancelled");
}

}  // namespace
}  // namespace plotter
