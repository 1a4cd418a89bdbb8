#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "engine/outputs/outputs.h"
#include "engine/outputs/test_support_test.h"

namespace engine::outputs {
namespace {

using testing::lines_of;
using testing::Output_Run;

// numpy.interp of the same source on the grid 1.0 + 0.5 k: the ends and
// the source points themselves included.
TEST(AnomalousDifference, ResamplingEqualsLinearInterpolation) {
  const std::vector<float> x = {1.0f, 1.5f, 2.25f, 3.0f, 4.5f}, y = {2.0f, -1.0f, 0.5f, 4.0f, 3.0f};
  const std::vector<double> want = {2.0, -1.0, 0.0, 1.66666667, 4.0, 3.66666667, 3.33333333, 3.0};
  const std::vector<float> got = Resample_On_Grid(x, y, 1.0, 0.5, 8);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-5) << k;
  // Grid points past the source's ends by rounding take the end values.
  const std::vector<float> edge = Resample_On_Grid(x, y, 0.999, 3.502, 2);
  EXPECT_FLOAT_EQ(edge[0], 2.0f);
  EXPECT_FLOAT_EQ(edge[1], 3.0f);
}

// A resonant pattern 1 and the reference 2 on the same points: two
// pseudo-Voigt reflections in 1, of which only the first has a partner in
// 2 (by code), so the non-resonant pattern is that one peak with 2's
// structure factor.
struct Pair_Run : Output_Run {
  static constexpr float H = 0.4f, eta = 0.3f, F = 2.5f, C = 1.2f, FFq = 40.0f, bk = 50.0f;
  Pair_Run() : Output_Run(1, 2, 700, 60) {
    for (int p = 1; p <= 2; ++p) {
      points(p, 601, 20.0f, 0.02f, [](float) { return 150.0f; }, [](float) { return 90.0f; },
             [](float) { return bk; });
      pattern(p).Wdt = 8.0f;
      pattern(p).AsyLim = 0.0f;  // no asymmetry
      pattern(p).Lambda1 = 1.54f;
      rc.Model.phase_pattern(1, p).Npr = 5;
      rc.Model.phase_pattern(1, p).slot(model::Phase_Slot::Shape1).value = eta;
      rc.Model.phase_pattern(1, p).slot(model::Phase_Slot::Scale).value = 1.0f;
      rc.Model.phase_pattern(1, p).slot(model::Phase_Slot::X).value = 0.0f;
      rc.Model.phase_pattern(1, p).slot(model::Phase_Slot::LorStr).value = 0.0f;
    }
    reflection(1, 1, 1, 1, 1, 1, 0, 24.0f, 3.7f);
    reflection(1, 2, 1, 1, 2, 0, 0, 28.0f, 3.2f);
    reflection(2, 1, 1, 1, 1, 1, 0, 24.0f, 3.7f);
    reflection(2, 2, 1, 1, 1, 1, 1, 26.0f, 3.4f);
    for (std::size_t j = 1; j <= 2; ++j) {
      rc.Arrays.REFS(j, model::Refs_Column::Width, 1) = H;
      rc.Arrays.REFS(j, model::Refs_Column::Factor, 1) = F;
      rc.Arrays.CORR(j, 1) = C;
      rc.Arrays.FF(j, 1) = 999.0f;  // the resonant factors are not used
      rc.Arrays.FF(j, 2) = FFq;
    }
    for (std::size_t i = 1; i <= 601; ++i) rc.Arrays.KR(i, 1) = {1, 2, false};
  }
};

TEST(AnomalousDifference, NonResonantPatternUsesThePartnersStructureFactors) {
  Pair_Run r;
  r.rc.State<Anomalous_Noise>() = {true, 7};
  const Simulated_Difference s = Simulate_Non_Resonant(r.rc, 1, 2, 601);
  ASSERT_EQ(s.x.size(), 601u);
  // Largest net observed count 100, so the scale is 100 / 100.
  const float scale = 1.0f;
  EXPECT_FLOAT_EQ(s.yobs[0], 100.0f);
  EXPECT_FLOAT_EQ(s.ycal[0], 90.0f * scale);
  // At the first peak: S F C FF_q Omega(0), Omega(0) = (eta 2/pi + (1 - eta)
  // sqrt(4 ln2 / pi)) / H.
  const double omega0 = (Pair_Run::eta * 2.0 / M_PI + (1.0 - Pair_Run::eta) * std::sqrt(4.0 * std::log(2.0) / M_PI)) / Pair_Run::H;
  const std::size_t at24 = 200, at28 = 400;
  EXPECT_NEAR(s.x[at24], 24.0f, 1e-4);
  EXPECT_NEAR(s.ycal_nonres[at24], Pair_Run::F * Pair_Run::C * Pair_Run::FFq * omega0, 0.05);
  // Half a width away the pseudo-Voigt is at half its height.
  EXPECT_NEAR(s.ycal_nonres[at24 + 10] / s.ycal_nonres[at24], 0.5, 2e-3);
  // The reflection without a partner contributes nothing; beyond Wdt widths
  // neither does the other.
  EXPECT_FLOAT_EQ(s.ycal_nonres[at28], 0.0f);
  EXPECT_FLOAT_EQ(s.ycal_nonres[0], 0.0f);
  // The same seed draws the same noise.
  const Simulated_Difference again = Simulate_Non_Resonant(r.rc, 1, 2, 601);
  EXPECT_EQ(s.ysim_nonres, again.ysim_nonres);
}

TEST(AnomalousDifference, PoissonNoiseOfTheBackgroundHasItsMeanAndVariance) {
  Pair_Run r;
  for (std::size_t i = 1; i <= 601; ++i) r.rc.Arrays.KR(i, 1) = {0, 0, false};  // no reflection
  r.rc.State<Anomalous_Noise>() = {true, 12345};
  const Simulated_Difference s = Simulate_Non_Resonant(r.rc, 1, 2, 601);
  const double n = static_cast<double>(s.ysim_nonres.size());
  const double mean = std::accumulate(s.ysim_nonres.begin(), s.ysim_nonres.end(), 0.0) / n;
  double var = 0.0;
  for (float v : s.ysim_nonres) var += (v - mean) * (v - mean);
  var /= n - 1.0;
  // A draw of the background less the background: mean 0, variance 50
  // (four standard errors of each).
  EXPECT_NEAR(mean, 0.0, 4.0 * std::sqrt(50.0 / n));
  EXPECT_NEAR(var, 50.0, 4.0 * 50.0 * std::sqrt(2.0 / n));
  for (float v : s.ycal_nonres) EXPECT_EQ(v, 0.0f);
}

TEST(AnomalousDifference, FilesOfBothKindsAreWrittenAgainstTheReference) {
  Pair_Run r;
  r.rc.State<Anomalous_Noise>() = {true, 3};
  r.rc.Data_File[0] = "ga_edge";
  r.rc.Data_File[1] = "ga_far";
  // Pattern 2 shorter: the measured difference's grid spans the overlap
  // with the larger point count.
  r.pattern(2).NPTS = 401;
  r.pattern(1).Anm = 1;
  r.pattern(2).Anm = -1;
  Write_Anomalous_Differences(r.rc);
  EXPECT_NE(r.console.str().find(" Calculating Anomalous_Difference_Patterns"), std::string::npos);
  const auto pgf = lines_of(r.dir.read("run_12.pgf"));
  ASSERT_GT(pgf.size(), 30u);
  EXPECT_EQ(pgf[6], "# X LEGEND TEXT   : 1/d (1/Angtr.)") << pgf[6];
  int with_points = 0;
  for (const std::string& l : pgf)
    if (l.rfind("#  NUMBER OF POINTS :", 0) == 0) {
      EXPECT_EQ(l, "#  NUMBER OF POINTS :        601");
      ++with_points;
    }
  EXPECT_EQ(with_points, 3);
  // The simulated difference: the older profile layout with F7.3 fields.
  r.pattern(1).Anm = 2;
  Write_Anomalous_Differences(r.rc);
  const auto prf = lines_of(r.dir.read("run_12.prf"));
  ASSERT_GT(prf.size(), 6u);
  EXPECT_EQ(prf[0].rfind("Anomalous-Difference patterns for : ", 0), 0u);
  EXPECT_EQ(prf[1].substr(0, 13), "3111   1.0000");
  EXPECT_EQ(prf[5].size(), 64u);  // eight F7.3 fields, each with its blank
  EXPECT_NE(r.console.str().find(" Calculating Anomalous_Simulated_Difference_Patterns"), std::string::npos);
  // No reference: nothing is written.
  Pair_Run none;
  none.pattern(1).Anm = 1;
  Write_Anomalous_Differences(none.rc);
  EXPECT_FALSE(std::filesystem::exists(none.dir.path / "run_12.pgf"));
}

}  // namespace
}  // namespace engine::outputs
