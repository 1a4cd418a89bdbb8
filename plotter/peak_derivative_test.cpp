/*
 * Runs the peak finder on small synthetic patterns with a known answer, first for what it finds,
 * then for its refusals. The patterns share one abscissa grid, so a peak's index and its position
 * convert directly into each other.
 */
#include "plotter/peak_derivative.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace plotter {
namespace {

// Point i lies at 10 + 0.1 i, so index 20 is at 12.0 and the last of 45 points at 14.4.
Diffraction_Pattern Pattern(int n, const std::function<float(int)>& y) {
  Diffraction_Pattern p;
  for (int i = 0; i < n; ++i) {
    p.x.push_back(10.0f + 0.1f * static_cast<float>(i));
    p.y.push_back(y(i));
  }
  p.n_points = n;
  return p;
}

TEST(PeakDerivative, FindsPeaksAboveTheirFlanksOnly) {
  struct Case {
    const char* name;
    std::function<float(int)> y;
    std::vector<float> found;  // abscissae
  };
  const std::vector<Case> cases = {
      {"flat", [](int) { return 50.0f; }, {}},
      {"rising", [](int i) { return 10.0f * static_cast<float>(i); }, {}},
      // Three points on zero: found at the raw maximum.
      {"sharp", [](int i) { return i == 20 ? 1000.0f : i == 19 || i == 21 ? 400.0f : 0.0f; }, {12.0f}},
      {"negative", [](int i) { return i == 20 ? -1000.0f : 0.0f; }, {}},
      {"two", [](int i) {
         // Centres at indices 12 and 30 give the expected positions 11.2 and 13.0.
         const float a = static_cast<float>(i - 12), b = static_cast<float>(i - 30);
         return 2000 * std::exp(-a * a / 4) + 800 * std::exp(-b * b / 4);
       }, {11.2f, 13.0f}},
  };
  for (const Case& c : cases) {
    const Diffraction_Pattern p = Pattern(45, c.y);
    std::vector<Detected_Peak> table;
    // The text must survive the call, since a successful search leaves message alone.
    std::string message = "kept";
    EXPECT_EQ(Peak_Detection_Derivative(p, 10.0f, 14.4f, table, message), 0) << c.name;
    EXPECT_EQ(message, "kept");
    ASSERT_EQ(table.size(), c.found.size()) << c.name;
    for (std::size_t k = 0; k < table.size(); ++k) {
      EXPECT_NEAR(table[k].position, c.found[k], 1e-4f) << c.name;
      // Turns the position back into its index, 12.0 into 20, and requires the raw height there,
      // not the smoothed one.
      EXPECT_EQ(table[k].intensity, c.y(static_cast<int>(std::lround((c.found[k] - 10.0f) / 0.1f)))) << c.name;
    }
    // A second call appends the same peaks again.
    Peak_Detection_Derivative(p, 10.0f, 14.4f, table, message);
    EXPECT_EQ(table.size(), 2 * c.found.size()) << c.name;
  }
}

TEST(PeakDerivative, RefusalsAndAFullTable) {
  const Diffraction_Pattern p = Pattern(45, [](int i) { return i == 20 ? 1000.0f : 0.0f; });
  std::vector<Detected_Peak> table;
  std::string message;
  // The zone begins beyond the last abscissa, 14.4.
  EXPECT_EQ(Peak_Detection_Derivative(p, 20.0f, 30.0f, table, message), -1);
  EXPECT_EQ(message, "Zone of peak detection out of range");
  // Nine points are too few, ten are enough.
  EXPECT_EQ(Peak_Detection_Derivative(p, 11.55f, 12.45f, table, message), -1);
  EXPECT_EQ(message, "Number of points < 10");
  message.clear();
  // The zone from 11.55 to 12.55 holds indices 16 to 25; ending at 12.45 it stopped at 24.
  EXPECT_EQ(Peak_Detection_Derivative(p, 11.55f, 12.55f, table, message), 0) << message;
  // With 200 entries present, the one peak of this pattern is refused and the table keeps its
  // size.
  table.assign(200, {});
  EXPECT_EQ(Peak_Detection_Derivative(p, 10.0f, 14.4f, table, message), -1);
  EXPECT_EQ(message, "Max num. peaks");
  EXPECT_EQ(table.size(), 200u);
}

}  // namespace
}  // namespace plotter
