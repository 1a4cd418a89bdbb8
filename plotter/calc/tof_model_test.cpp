#include "plotter/calc/tof_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plotter/calc/tof_model_fixtures_test.h"

namespace plotter::calc {
namespace {

using orbelin::fitting::Fit_Parameters;
using testing::Dtt;
using testing::Eval;
using testing::Free_Values;
using testing::Two_Peaks;

TEST(TOFFit, DerivativesMatchDifferencesOfTheModel) {
  const Fit_Parameters p = Two_Peaks();
  const std::vector<float> a = Free_Values(p);
  for (float x : {9960.0f, 10005.0f, 10060.0f, 10390.0f}) {
    TOF_Peaks_Model m(p, {9500.0f, 11000.0f}, Dtt);
    std::vector<float> d(a.size());
    float y = 0;
    m(0, x, y, a, d);
    EXPECT_TRUE(m.Lorentzian());
    for (std::size_t k = 0; k < a.size(); ++k) {
      // Positions by a fixed step of time, the rest relative.
      const bool position = k == 8 || k == 14;
      const double h = position ? 0.05 : std::max(1e-3 * std::fabs(a[k]), 1e-4);
      std::vector<float> up = a, down = a;
      up[k] = static_cast<float>(a[k] + h);
      down[k] = static_cast<float>(a[k] - h);
      const double numeric = (Eval(p, up, x) - Eval(p, down, x)) / (2 * h);
      EXPECT_NEAR(d[k], numeric, 0.03 * std::fabs(numeric) + 1e-3 * std::fabs(y) + 1e-4)
          << "x " << x << " parameter " << k + 1;
    }
  }
}

TEST(TOFFit, LorentzianSwitchVarianceFloorAndCutOff) {
  // No eta anywhere: Gaussian only, unless the global eta is refined.
  Fit_Parameters p = Two_Peaks(0.0f);
  p.value[13] = 0;
  for (std::size_t k : {5u, 13u, 19u}) p.code[k] = 0;
  const std::vector<float> a = Free_Values(p);
  TOF_Peaks_Model m(p, {9500.0f, 11000.0f}, Dtt);
  float y = 0;
  m(0, 10000.0f, y, a, {});
  EXPECT_FALSE(m.Lorentzian());
  p.code[5] = 1;
  TOF_Peaks_Model refined(p, {9500.0f, 11000.0f}, Dtt);
  refined(0, 10000.0f, y, Free_Values(p), {});
  EXPECT_TRUE(refined.Lorentzian());

  // A variance below 1e-4 gives Sig-2, Sig-1, Sig-0 no derivative, its own
  // shift keeps one.
  Fit_Parameters tiny = Two_Peaks();
  for (std::size_t k : {2u, 3u, 4u}) tiny.value[k] = 0;
  tiny.value[10] = 25;
  tiny.value[14] = 30000;  // the second peak far away
  const std::vector<float> ta = Free_Values(tiny);
  TOF_Peaks_Model t(tiny, {9500.0f, 11000.0f}, Dtt);
  std::vector<float> d(ta.size());
  t(0, 10002.0f, y, ta, d);
  for (std::size_t k : {2u, 3u, 4u}) EXPECT_EQ(d[k], 0.0f) << k;
  EXPECT_NE(d[10], 0.0f);

  // The reach before a peak is 15 (ln 4 / alpha + H): H from the absolute
  // value of a negative total variance.
  // A Lorentzian peak, whose tail still counts there.
  Fit_Parameters one = Two_Peaks(1.0f);
  one.value[13] = 0;
  one.value[14] = 30000;
  one.value[10] = -2 * 256.0f;  // total variance -256: H = 2.35482 * 16
  one.value[6] = one.value[7] = 0;  // no background
  const std::vector<float> oa = Free_Values(one);
  const float reach = 15 * (1.3862944f / 0.11f + 2.35482f * 16);
  EXPECT_GT(Eval(one, oa, 10000.0f - reach * 0.999f), 0.0f);
  EXPECT_EQ(Eval(one, oa, 10000.0f - reach * 1.001f), 0.0f);
}

TEST(TOFFit, ParameterNames) {
  Fit_Parameters p(TOF_Parameter_Count(2, 100));
  Set_TOF_Parameter_Names(p, 2, 100);
  EXPECT_EQ(p.name[0], "Global-alpha");
  EXPECT_EQ(p.name[6], "background_1");
  EXPECT_EQ(p.name[8], "TOF___Pos_1");
  EXPECT_EQ(p.name[8 + 6 * 9 + 4], "Shf__Beta_10");
  EXPECT_EQ(p.name[8 + 6 * 99 + 5], "Shf___Eta_100");
}

}  // namespace
}  // namespace plotter::calc
