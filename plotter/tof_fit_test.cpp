/*
 * Drives the fit through scripted dialog presses on a pattern computed by the same model, so the
 * right answer is known in advance. One loader fills profile 1, the background points and three
 * peak entries; the tests then check the error boxes and file loading, a whole run with its report
 * and the values put back, and the refusal of other scattering variables.
 */
#include "plotter/tof_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "plotter/calc/tof_model_fixtures_test.h"
#include "plotter/shell_test_support_test.h"

namespace plotter {
namespace {

using calc::testing::Dtt;
using calc::testing::Two_Peaks;
using orbelin::fitting::Fit_Parameters;
using testing::Shell;

using TOF_Run = Shell;

// A file that cannot be opened gives an empty string, so the searches in the report fail instead
// of the reading.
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
  // Words 8 to 13 are the first peak and 14 to 19 the second: its position becomes 10400 and its
  // intensity 600, and the first peak's four shifts are cleared.
  truth.value[13] = 0;
  truth.value[14] = 10400;
  truth.value[15] = 600;
  truth.value[10] = truth.value[11] = truth.value[12] = 0;
  TOF_Peaks_Model m(truth, {9500.0f, 11000.0f}, Dtt);
  // 301 points in steps of 5 run from 9500 to 11000, exactly the two background points.
  for (int i = 0; i <= 300; ++i) {
    const float x = 9500.0f + 5.0f * static_cast<float>(i);
    float y = 0;
    m(i, x, y, {}, {});
    // A sine stands in for noise, at most 0.3 of the square root of the height, so every run sees
    // the same data.
    y += 0.3f * std::sqrt(y) * std::sin(3.1f * static_cast<float>(i));
    p.x.push_back(x);
    p.y.push_back(y);
    p.sigma.push_back(std::max(1.0f, y));
  }
  p.n_points = static_cast<int>(p.x.size());
  st.Fit_Range[0] = {9500.0f, 50.0f, true};
  st.Fit_Range[1] = {11000.0f, 40.0f, true};
  st.Fit_Peak_Count = 3;
  // The starting values are deliberately off, for example 10395 and 650 against 10400 and 600, so
  // the fit has to move them.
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
  // The ASYM line has no effect on the dialog: alpha and beta are still 0.1 and 0.03 at the end.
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
  // Cancel came after the file was loaded, yet its values remain in the state.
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
  // Flags of one peak in the order of its words: position and intensity refined, the four shifts
  // fixed.
  EXPECT_NE(report.find(" 1 1 0 0 0 0\n"), std::string::npos);
  // Two peaks with two free words each, plus Sig-0, make five.
  EXPECT_NE(report.find(" => Total number of refined parameters:    5\n"), std::string::npos);
  EXPECT_NE(report.find("Final value of Chi2"), std::string::npos);

  EXPECT_NEAR(st.Fit_Peaks[0].position, 10000.0f, 0.5f);
  EXPECT_NEAR(st.Fit_Peaks[0].height, 1000.0f, 20.0f);
  EXPECT_NEAR(st.Fit_Peaks[2].position, 10400.0f, 0.5f);
  // Compared exactly, because a deselected entry is not written to.
  EXPECT_EQ(st.Fit_Peaks[1].position, 10200.0f);
  EXPECT_NEAR(st.Peak_Fit.profile[4], 200.0f, 20.0f);
  const Profile_File_Record& r = st.record(1);
  ASSERT_EQ(r.nrefl, 2);
  EXPECT_EQ((*r.refl_pos)[1], st.Fit_Peaks[2].position);
  const Diffraction_Pattern& p = st.pattern(1);
  EXPECT_EQ(p.ycalc.front(), p.y.front());
  // Index 100 is x = 10000, the top of the first peak, where a misplaced fit would show most.
  EXPECT_NEAR(p.ycalc[100], p.y[100], std::sqrt(p.y[100]));
}

TEST_F(TOF_Run, OtherScatteringVariablesHaveNoFit) {
  Plotter_State& st = Start();
  // One profile is declared so that the refusal comes from the scattering variable, not from the
  // check for loaded profiles, which shows the same text.
  st.nperfiles = 1;
  st.pattern(1).scat_var = "d-space";
  Start_Peak_Fit(st);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Fitting procedure is not available for this type of data"});
}

}  // namespace
}  // namespace plotter
