#include "plotter/tof_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "orbelin/math/tof_shapes.h"
#include "plotter/shell_test_support_test.h"

namespace plotter {
namespace {

using orbelin::fitting::Fit_Parameters;
using testing::Shell;

constexpr float Dtt = 5000;  // d = 2 A at 10000 us

// Two peaks at 10000 and 10400 us; variance 16 + 40 + 200 at d = 2.
Fit_Parameters Two_Peaks(float eta = 0.3f) {
  Fit_Parameters p(TOF_Parameter_Count(2, 2));
  const float v[] = {0.1f,    0.03f, 1.0f, 10.0f, 200.0f, eta,  50,   40,   10000.0f, 1000, 5.0f, 0.01f, 0.002f, 0.05f,
                     10400.0f, 600,  -3.0f, 0.0f,  0.0f,   0.0f};
  for (int k = 0; k < p.n_par; ++k) {
    p.value[static_cast<std::size_t>(k)] = v[k];
    p.code[static_cast<std::size_t>(k)] = 1;
  }
  return p;
}

std::vector<float> Free_Values(const Fit_Parameters& p) {
  std::vector<float> a;
  for (int k = 0; k < p.n_par; ++k)
    if (p.code[static_cast<std::size_t>(k)] != 0) a.push_back(p.value[static_cast<std::size_t>(k)]);
  return a;
}

float Eval(const Fit_Parameters& p, const std::vector<float>& a, float x) {
  TOF_Peaks_Model m(p, {9500.0f, 11000.0f}, Dtt);
  float y = 0;
  m(0, x, y, a, {});
  return y;
}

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

using TOF_Run = Shell;

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Profile 1 made by the model from Two_Peaks with the second peak moved
// away, and three entries to fit of which the second is not selected.
void Load(Plotter_State& st) {
  st.nperfiles = 1;
  Diffraction_Pattern& p = st.pattern(1);
  p.scat_var = "TOF";
  p.title = "tof pattern";
  st.record(1).file_name = "bank2.dat";
  Fit_Parameters truth = Two_Peaks(0.0f);
  truth.value[13] = 0;
  truth.value[14] = 10400;
  truth.value[15] = 600;
  truth.value[10] = truth.value[11] = truth.value[12] = 0;
  TOF_Peaks_Model m(truth, {9500.0f, 11000.0f}, Dtt);
  for (int i = 0; i <= 300; ++i) {
    const float x = 9500.0f + 5.0f * static_cast<float>(i);
    float y = 0;
    m(i, x, y, {}, {});
    y += 0.3f * std::sqrt(y) * std::sin(3.1f * static_cast<float>(i));
    p.x.push_back(x);
    p.y.push_back(y);
    p.sigma.push_back(std::max(1.0f, y));
  }
  p.n_points = static_cast<int>(p.x.size());
  st.Fit_Range[0] = {9500.0f, 50.0f, true};
  st.Fit_Range[1] = {11000.0f, 40.0f, true};
  st.Fit_Peak_Count = 3;
  st.Fit_Peaks[0].position = 10010;
  st.Fit_Peaks[0].height = 900;
  st.Fit_Peaks[1].position = 10200;
  st.Fit_Peaks[1].height = 5;
  st.Fit_Peaks[2].position = 10395;
  st.Fit_Peaks[2].height = 650;
  for (int j : {0, 1, 2}) {
    st.Fit_Peaks[static_cast<std::size_t>(j)].refine = {1, 1, 1, 0};
    st.Fit_Peaks[static_cast<std::size_t>(j)].further_values = {0, 0, 0};
  }
  st.Peak_Fit.dtt = Dtt;
  st.Peak_Fit.profile = {0.1f, 0.03f, 1.0f, 10.0f, 200.0f, 0.0f};
}

TEST_F(TOF_Run, DialogErrorsKeepItOpenAndTheResolutionFileSetsCAndTheVariance) {
  Plotter_State& st = Start();
  Load(st);
  Peak_Fit_Setup s;
  const std::string irf = folder_.file("bank.irf", "title\nD2TOF 4990.5 1.2\nSIGMA 2.0 12.0 150.0\nASYM 0.3 0.4\n");
  script().Button(TOF_Fit_Dialog_Id, 1, {{1052, "?", 1, 2}});
  script().Button(TOF_Fit_Dialog_Id, 1, {{1052, "51", 1, 2}, {1053, "x", 1, 1}});
  script().Button(TOF_Fit_Dialog_Id, 1050);
  script().File(irf);
  script().Button(TOF_Fit_Dialog_Id, 2);
  EXPECT_EQ(TOF_Fit_Dialog(st, s), -1);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Background values were undefined! Please check it!",
                                               "Profiles values were undefined! Please check it!"}));
  // Cells that hold a number are stored, the bad ones keep their values.
  EXPECT_EQ(st.Fit_Range[0].y, 51.0f);
  EXPECT_EQ(st.Peak_Fit.dtt, 4990.5f);
  EXPECT_EQ(st.Peak_Fit.profile, (std::array<float, 6>{0.1f, 0.03f, 2, 12, 150, 0}));
}

TEST_F(TOF_Run, FitsTheSelectedPeaksAndPutsThemBack) {
  Plotter_State& st = Start();
  Load(st);
  // The middle peak deselected; the global variance Sig-0 refined.
  script().Button(TOF_Fit_Dialog_Id, 1, {{1630, "0", 2, 1}, {1053, "1", 1, 10}, {1051, "40"}});
  script().buttons.push_back(2);  // No to going on, should the fit not converge
  Start_Peak_Fit(st);
  const std::string report = Read("bank2_pf.out");
  EXPECT_NE(report.find(" => TOF(init)       :       9500.000\n"), std::string::npos) << report;
  EXPECT_NE(report.find(" => Number of peaks :     2\n"), std::string::npos);
  EXPECT_NE(report.find(" => Sig-0       "), std::string::npos);
  EXPECT_NE(report.find(" 1 1 0 0 0 0\n"), std::string::npos);
  EXPECT_NE(report.find(" => Total number of refined parameters:    5\n"), std::string::npos);
  EXPECT_NE(report.find("Final value of Chi2"), std::string::npos);

  EXPECT_NEAR(st.Fit_Peaks[0].position, 10000.0f, 0.5f);
  EXPECT_NEAR(st.Fit_Peaks[0].height, 1000.0f, 20.0f);
  EXPECT_NEAR(st.Fit_Peaks[2].position, 10400.0f, 0.5f);
  EXPECT_EQ(st.Fit_Peaks[1].position, 10200.0f);
  EXPECT_NEAR(st.Peak_Fit.profile[4], 200.0f, 20.0f);
  const Profile_File_Record& r = st.record(1);
  ASSERT_EQ(r.nrefl, 2);
  EXPECT_EQ((*r.refl_pos)[1], st.Fit_Peaks[2].position);
  const Diffraction_Pattern& p = st.pattern(1);
  EXPECT_EQ(p.ycalc.front(), p.y.front());
  EXPECT_NEAR(p.ycalc[100], p.y[100], std::sqrt(p.y[100]));
}

TEST_F(TOF_Run, OtherScatteringVariablesHaveNoFit) {
  Plotter_State& st = Start();
  st.nperfiles = 1;
  st.pattern(1).scat_var = "d-space";
  Start_Peak_Fit(st);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Fitting procedure is not available for this type of data"});
}

}  // namespace
}  // namespace plotter
