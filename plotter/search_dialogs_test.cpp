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

  // A failed satellite search (no calculated profile) keeps the tables;
  // neither it nor the background search touches the fit's wavelengths,
  // which the peak search set for Mo doublets.
  EXPECT_EQ(st.Peak_Fit.lambda1, 0.70926f);
  const auto kept = st.Detected_Peaks.size();
  script().Answer(Peak_Search_Dialog, 1, {{1021, "1"}});
  EXPECT_EQ(Satellites_Dialog(st, message), -1);
  EXPECT_EQ(st.Detected_Peaks.size(), kept);
  EXPECT_EQ(st.Peak_Fit.lambda1, 0.70926f);
  script().Answer(Peak_Search_Dialog, 2);
  EXPECT_EQ(Auto_Search_Dialog(st, message), -1);
  EXPECT_EQ(message, "Cancelled");
}

TEST_F(SearchDialogs, PeaksToFitTakeTheWindowAndAFirstWidth) {
  Plotter_State& st = Start();
  Load(st);
  st.pattern(1).scat_var = "2THETA ";
  st.pattern(1).conversion[0] = 1.2f;
  // A window wider than the data: the background points carry the first
  // and last intensities.
  st.Plot_XMin = 5;
  st.Plot_XMax = 35;
  script().Answer(Peak_Search_Dialog, 1, {{1020, "1"}});
  Peaks_to_Fit(st);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(st.Fit_Range[0].x, 5.0f);
  EXPECT_FLOAT_EQ(st.Fit_Range[0].y, st.pattern(1).y.front());
  EXPECT_FLOAT_EQ(st.Fit_Range[1].y, st.pattern(1).y.back());
  ASSERT_EQ(st.Fit_Peak_Count, 1);
  const Fit_Peak& p = st.Fit_Peaks[0];
  EXPECT_NEAR(p.position, 20.0f, 0.01f);
  EXPECT_NEAR(p.fwhm, 0.3f, 0.02f);
  EXPECT_TRUE(p.half_set);
  EXPECT_NEAR(p.half_y, 100 + (p.height - 100) / 2, 5.0f);
  // Single peaks take profile 1's wavelength.
  EXPECT_EQ(st.Peak_Fit.lambda1, 1.2f);
  EXPECT_EQ(st.Peak_Fit.lambda2, 1.2f);
  EXPECT_EQ(st.Peak_Fit.ratio, 1.0f);

  // On a time-of-flight profile no width is estimated; Co doublets set the
  // wavelengths.
  st.pattern(1).scat_var = "TOF";
  script().Answer(Peak_Search_Dialog, 1, {{1023, "1"}});
  Peaks_to_Fit(st);
  EXPECT_EQ(st.Fit_Peaks[0].fwhm, 0.0f);
  EXPECT_FALSE(st.Fit_Peaks[0].half_set);
  EXPECT_EQ(st.Peak_Fit.lambda1, 1.78892f);
  EXPECT_EQ(st.Peak_Fit.ratio, 0.5f);
}

TEST_F(SearchDialogs, PeaksToFitKeepAHundred) {
  Plotter_State& st = Start();
  st.nperfiles = 1;
  Diffraction_Pattern& p = st.pattern(1);
  p.scat_var = "2theta";
  for (float x = 0; x <= 151.0001f; x += 0.02f) {
    const float d = x - std::round(x);
    p.x.push_back(x);
    p.y.push_back(100.0f + 1000.0f * std::exp(-0.5f * d * d / (0.05f * 0.05f)));
  }
  p.n_points = static_cast<int>(p.x.size());
  st.Plot_XMin = 0.5f;
  st.Plot_XMax = 150.5f;
  script().Answer(Peak_Search_Dialog, 1);
  Peaks_to_Fit(st);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"The maximum number of peaks to fit was reached!"});
  EXPECT_EQ(st.Fit_Peak_Count, 100);
  EXPECT_EQ(st.Detected_Peaks.size(), 100u);
}

}  // namespace
}  // namespace plotter
