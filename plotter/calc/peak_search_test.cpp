/*
 * Runs the whole search on synthetic profiles whose peaks are known in advance, then the filter
 * steps on small hand-made lists. The search tests pass a generated pattern through a
 * Search_Module and check the returned result, the error state and the output files, inside a
 * temporary current folder. The filter tests skip the search and fill the module's 1-based lists
 * directly, with a leading 0 as the unused element.
 */
#include "plotter/calc/peak_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "plotter/calc/test_support_test.h"

namespace plotter::calc {
namespace {

using testing::Temp_Folder;

// A flat background of 100 with Gaussian peaks (position, height, FWHM).
Diffraction_Pattern Pattern(float x0, float x1, float step, std::vector<std::array<float, 3>> peaks) {
  Diffraction_Pattern p;
  p.file_name = "synthetic.dat";
  p.instrument = "XYSIGMA";
  // x is a running float sum, so the 1e-4 slack keeps the end point when rounding carries it
  // slightly past x1: 10 to 50 in steps of 0.05 gives 801 points.
  for (float x = x0; x <= x1 + 1e-4f; x += step) {
    float y = 100.0f;
    for (const auto& [c, h, w] : peaks) {
      const float s = w / 2.35482f;
      y += h * std::exp(-0.5f * (x - c) * (x - c) / (s * s));
    }
    p.x.push_back(x);
    p.y.push_back(y);
  }
  p.n_points = static_cast<int>(p.x.size());
  return p;
}

// The current folder belongs to the whole process, so TearDown puts it back before the Temp_Folder
// member is destroyed and its directory removed.
struct InFolder : ::testing::Test {
  void SetUp() override {
    start = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
  }
  void TearDown() override { std::filesystem::current_path(start); }
  Temp_Folder folder;
  std::filesystem::path start;
};

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

using PeakSearch = InFolder;

TEST_F(PeakSearch, FindsTheBackgroundAndThePeaksOfAWindow) {
  const Diffraction_Pattern p = Pattern(10, 50, 0.05f, {{20, 1000, 0.3f}, {35, 400, 0.3f}});
  Search_Module m;
  Search_Result background;
  Auto_Search_Profile(m, p, 0, 100, "background  ", background);
  ASSERT_FALSE(m.error) << m.message;
  // 801 window points: 28 intervals, no more points than that.
  EXPECT_GE(background.count, 20);
  EXPECT_LE(background.count, 28);
  for (int i = 0; i < background.count; ++i) EXPECT_NEAR(background.y[static_cast<std::size_t>(i)], 100.0f, 1.0f);
  const std::vector<std::string> bgr = Lines("background.xy");
  // Three header lines come before the points; peak.aps is laid out alike, hence 5 lines for two
  // peaks further down.
  ASSERT_EQ(bgr.size(), static_cast<std::size_t>(background.count) + 3);
  EXPECT_EQ(bgr[0], "! Data file: synthetic.dat");
  EXPECT_EQ(bgr[1], "! Format:    XYSIGMA");
  EXPECT_EQ(bgr[2], "! position      background_value");
  EXPECT_EQ(bgr[3].size(), 30u);

  Search_Result peaks;
  Auto_Search_Profile(m, p, 0, 100, " ", peaks);
  ASSERT_FALSE(m.error) << m.message;
  ASSERT_EQ(peaks.count, 2);
  EXPECT_NEAR(peaks.x[0], 20.0f, 0.01f);
  EXPECT_NEAR(peaks.x[1], 35.0f, 0.01f);
  EXPECT_NEAR(peaks.y[0], 1100.0f, 10.0f);
  EXPECT_NEAR(peaks.bgr[1], 100.0f, 2.0f);
  EXPECT_EQ(Lines("peak.aps")[2], "! peak_position   peak_intensity   background");
  EXPECT_EQ(Lines("peak.aps").size(), 5u);

  // A window around the second peak only.
  Search_Result one;
  Auto_Search_Profile(m, p, 30, 40, " ", one);
  ASSERT_EQ(one.count, 1);
  EXPECT_NEAR(one.x[0], 35.0f, 0.01f);
}

TEST_F(PeakSearch, FailuresLeaveTheResultAlone) {
  Search_Module m;
  Search_Result r;
  r.count = 7;
  const Diffraction_Pattern p = Pattern(10, 50, 0.05f, {{20, 1000, 0.3f}});
  // At most two samples at a step of 0.05 fit into this window, too few for a background. The
  // preset count of 7 would reveal a write to it.
  Auto_Search_Profile(m, p, 20, 20.06f, " ", r);
  EXPECT_TRUE(m.error);
  EXPECT_EQ(m.message, " The number of determined background points is too low, peak search impossible!");
  EXPECT_EQ(r.count, 7);
  // A satellite search needs the calculated and background profiles.
  Auto_Search_Profile(m, p, 0, 100, "satellites", r);
  EXPECT_TRUE(m.error);
  EXPECT_EQ(r.count, 7);
  // A smooth step has background on both sides and no peak.
  Diffraction_Pattern step = Pattern(10, 20, 0.05f, {});
  // Climbs from 100 to 600 around 15 without falling again, so the slope has no downward zero
  // crossing.
  for (std::size_t i = 0; i < step.x.size(); ++i) step.y[i] += 250.0f * (1.0f + std::tanh((step.x[i] - 15.0f) / 0.3f));
  Auto_Search_Profile(m, step, 0, 100, " ", r);
  EXPECT_TRUE(m.error);
  EXPECT_EQ(m.message, " ! No peak detected ! ");
  EXPECT_FALSE(std::filesystem::exists("peak.aps"));
  // The next search starts with the error cleared.
  Auto_Search_Profile(m, p, 0, 100, " ", r);
  EXPECT_FALSE(m.error);
  EXPECT_EQ(r.count, 1);
}

TEST(PeakFilters, DoubletPartnersAndPeaksBelowTheBackground) {
  struct Case {
    int type;
    float x2, net2;
    int kept;
  };
  // The first peak has a net height of 1000. A partner 0.30 away with half that height is dropped;
  // it stays when 0.40 away, when its ratio is 0.75, or when the type is 1.
  const Case cases[] = {{2, 40.30f, 500, 1}, {2, 40.40f, 500, 2}, {2, 40.30f, 750, 2}, {1, 40.30f, 500, 2}};
  for (const Case& c : cases) {
    Search_Module m;
    m.params.peak_type = c.type;
    m.np = 2;
    m.peak_x = {0, 40.0f, c.x2};
    m.peak_y = {0, 1100.0f, 100.0f + c.net2};
    m.peak_bgr = {0, 100.0f, 100.0f};
    Remove_Doublet_Peaks(m);
    EXPECT_EQ(m.np, c.kept) << c.x2 << " " << c.net2;
  }
  // Three partners in a row leave the first only: each is compared with
  // the one before it in the list as it was.
  Search_Module m;
  m.params.peak_type = 2;
  m.np = 3;
  m.peak_x = {0, 40.0f, 40.30f, 40.60f};
  // Net heights 1600, 800 and 400 halve at each step of 0.30. Measured against the first peak, the
  // third would be 0.60 away, farther than the 0.40 that spares a peak above.
  m.peak_y = {0, 1700.0f, 900.0f, 500.0f};
  m.peak_bgr = {0, 100.0f, 100.0f, 100.0f};
  Remove_Doublet_Peaks(m);
  EXPECT_EQ(m.np, 1);

  // A candidate left of the first background point is dropped.
  Search_Module f;
  f.nb = 2;
  f.bgr_x = {0, 5.0f, 15.0f};
  f.bgr_y = {0, 10.0f, 10.0f};
  f.np = 2;
  f.peak_x = {0, 4.0f, 10.0f};
  f.peak_y = {0, 50.0f, 50.0f};
  f.peak_bgr = {0, 0, 0};
  Background_Under_Peaks(f);
  // -1 marks the candidate at 4.0, outside the points at 5 and 15; the one at 10.0 gets the height
  // between them.
  EXPECT_FLOAT_EQ(f.peak_bgr[1], -1.0f);
  EXPECT_FLOAT_EQ(f.peak_bgr[2], 10.0f);
  std::vector<float> xf(41), yf(41, 50.0f);
  for (std::size_t i = 0; i < xf.size(); ++i) xf[i] = 0.5f * static_cast<float>(i);
  Filter_Peaks_Above_Background(f, xf, yf, 39);
  EXPECT_EQ(f.np, 1);
  // Survivors move up to close the gap: this peak was entry 2 before the filter.
  EXPECT_FLOAT_EQ(f.peak_x[1], 10.0f);
}

}  // namespace
}  // namespace plotter::calc
