/*
 * Pins down the exact layout of the two export texts on small hand-made patterns, then drives the
 * commands through scripted dialogs and compares the files on disk with those same texts. The
 * command test therefore covers just the choice of profile, the file name, the overwrite question
 * and the refusals.
 */
#include "plotter/exports.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "plotter/shell_test_support_test.h"

namespace plotter {
namespace {

using testing::Shell;

// Sizes and limits are read from x before the moves empty it, and x must hold at least one value.
// Each sigma is 4, which the .xys text shows as its square root, 2.0000.
Diffraction_Pattern Pattern(std::vector<float> x, std::vector<float> y, std::string title = "t") {
  Diffraction_Pattern p;
  p.title = std::move(title);
  p.scat_var = "2theta";
  p.n_points = static_cast<int>(x.size());
  p.x_min = x.front();
  p.x_max = x.back();
  p.sigma.assign(x.size(), 4.0f);
  p.x = std::move(x);
  p.y = std::move(y);
  return p;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

std::string Read_All(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(FreeDat, GivesBackEvenPointsWithDecimalsByTheLargestIntensity) {
  struct Case {
    float peak;
    const char* field;  // the peak as written
  };
  // 99.6 rounds to 100 and gets three decimals.
  const Case cases[] = {{99.4f, " 99.4000"}, {99.6f, "  99.600"}, {999.4f, " 999.400"},
                        {9999.4f, " 9999.40"}, {12345.0f, " 12345.0"}, {-3.0f, "    -3.0"}};
  // Twelve values of 8 characters fill one line of ten (80 characters) and a second of two (16).
  // The peak at index 4 starts at column 4 * 8 = 32.
  for (const Case& c : cases) {
    std::vector<float> x, y;
    for (int i = 0; i < 12; ++i) {
      x.push_back(10.0f + 0.5f * static_cast<float>(i));
      // The other values stay below the peak: -5 against -3 in the negative case.
      y.push_back(i == 4 ? c.peak : (c.peak < 0 ? -5.0f : 1.0f + static_cast<float>(i)));
    }
    const std::vector<std::string> lines = Lines(Free_Dat_Text(Pattern(x, y, "Ni  sample  ")));
    ASSERT_EQ(lines.size(), 3u) << c.peak;
    EXPECT_EQ(lines[0], "      10.000000       0.500000      15.500000  Ni  sample");
    EXPECT_EQ(lines[1].size(), 80u);
    EXPECT_EQ(lines[2].size(), 16u);
    EXPECT_EQ(lines[1].substr(32, 8), c.field) << c.peak;
  }
  EXPECT_EQ(Lines(Free_Dat_Text(Pattern({1, 2}, {1, 2})))[1], "  1.0000  2.0000");
}

TEST(FreeDat, ResamplesUnevenPointsOntoTheLimits) {
  // A straight line is its own spline: the resampled values lie on it.
  const Diffraction_Pattern p = Pattern({1.0f, 1.5f, 3.0f, 3.2f, 5.0f}, {2.0f, 3.0f, 6.0f, 6.4f, 10.0f});
  const std::vector<std::string> lines = Lines(Free_Dat_Text(p));
  ASSERT_EQ(lines.size(), 2u);
  // Five points from 1 to 5 give a step of 4 / 4 = 1, so the values are 2x at x = 1, 2, 3, 4, 5.
  EXPECT_EQ(lines[0].substr(0, 45), "       1.000000       1.000000       5.000000");
  EXPECT_EQ(lines[1], "  2.0000  4.0000  6.0000  8.0000 10.0000");
}

TEST(Xys, WritesTheHeaderAndThePointsOfTheRangeLessTheBackground) {
  const Diffraction_Pattern p = Pattern({10.0f, 10.5f, 11.0f}, {100.0f, 200.0f, 300.0f}, "Ni");
  const std::string header =
      "XYDATA\nTITLE: Ni\n! File saved from Drevant\n! File name: out.xys\n"
      "! Scattering variable: 2theta\n! 2theta     Intensity\n";
  EXPECT_EQ(Xys_Text(p, "out.xys", 10.0f, 11.0f, 0, 0),
            header +
                "       10.0000          100.0000          2.0000\n"
                "       10.5000          200.0000          2.0000\n"
                "       11.0000          300.0000          2.0000\n");
  // The background is a * x + b, here 2 * 10.5 + 1 = 22, so 200 becomes 178; the upper limit 10.5
  // belongs to the range.
  EXPECT_EQ(Xys_Text(p, "out.xys", 10.2f, 10.5f, 2.0f, 1.0f),
            header + "       10.5000          178.0000          2.0000\n");
  EXPECT_EQ(Xys_Text(p, "out.xys", 12.0f, 13.0f, 0, 0), header);
}

using Exports = Shell;

TEST_F(Exports, CommandsTakeTheFirstSelectedProfileAndTheChosenName) {
  Plotter_State& st = Start();
  st.nperfiles = 3;
  st.pattern(1) = Pattern({1, 2, 3}, {1, 1, 1}, "first");
  st.pattern(2) = Pattern({1, 2, 3}, {2, 2, 2}, "second");
  st.pattern(3) = Pattern({20, 21, 22}, {5, 6, 7}, "third");
  st.Selection_List = {0, 0, 1};
  const std::string dir = folder_.path();

  // The name without an ending gets .dat, while run.old below keeps its own.
  script().File(dir + "/out");
  Export_Free_Dat(st);
  EXPECT_EQ(Read_All(dir + "/out.dat"), Free_Dat_Text(st.pattern(3)));

  script().Answer(Export_Xys_Dialog, 1);
  script().File(dir + "/run.old");
  Export_Xys(st);
  EXPECT_EQ(Read_All(dir + "/run.old"), Xys_Text(st.pattern(3), dir + "/run.old", 20, 22, 0, 0));

  // No to the question keeps the file; Cancel in the range dialog asks
  // for no file.
  script().File(dir + "/out.dat");
  script().buttons.push_back(guikit::Button_No);
  // Profile 1 now comes first, so an overwrite despite the No would put its points in the file and
  // the comparison with profile 3 would fail.
  st.Selection_List = {1, 0, 1};
  Export_Free_Dat(st);
  EXPECT_EQ(Read_All(dir + "/out.dat"), Free_Dat_Text(st.pattern(3)));
  script().Answer(Export_Xys_Dialog, 2);
  Export_Xys(st);
  EXPECT_EQ(script().Calls("select_file").size(), 3u);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"The file exist,\rDo you want overwrite it?"});

  // Dropping the recorded calls leaves Boxes() with the next message alone; one point gives no
  // step to write.
  script().calls.clear();
  st.pattern(1).n_points = 1;
  script().File(dir + "/one.dat");
  Export_Free_Dat(st);
  EXPECT_FALSE(std::filesystem::exists(dir + "/one.dat"));
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Number of Points to Save was Wrong!"});
}

}  // namespace
}  // namespace plotter
