// The reflection tables of the end of a run: observed intensities by
// partition of the observed profile, the final Bragg and structure-factor R
// factors against their direct formulas, the listing and the .sav lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/profile/pattern_pass.h"
#include "engine/profile/test_support_test.h"
#include "engine/refine/normal_equations.h"
#include "engine/results/end_of_run.h"
#include "engine/results/reflection_tables.h"
#include "engine/run/run_files.h"

namespace engine::results {
namespace {

using profile::testing::Scratch_Folder;

int irefs(int phase, int h, int k, int l, int w = 1) {
  return run::Reflection_Code{phase, w, h, k, l}.Encode();
}

// One profile-matching phase of pseudo-Voigt peaks far apart in a 2theta
// pattern over a flat background, its profile calculated by the pattern
// pass.  The observed profile is the background plus each peak scaled by a
// factor of its own, so that the observed intensity of reflection j is
// exactly factor_j times its calculated one.
struct Peaks {
  Scratch_Folder dir;
  profile::testing::Test_Context t{1, 1, 40, 700, 64, 64};
  run::Run_Context& rc = t.rc;
  model::PCR_Model& m = t.rc.Model;
  int npts = 600, nref = 0;
  std::vector<double> factor;
  const float background = 10.0f;

  model::Pattern_Record& pat() { return m.pattern(1); }
  model::Phase_Pattern_Record& pp() { return m.phase_pattern(1, 1); }

  explicit Peaks(float scale, std::vector<double> factors) : factor(std::move(factors)) {
    rc.Code = "job";
    rc.Work_Folder = dir.folder();
    t.open_listing(dir.folder() + "job.out");
    model::Pattern_Record& p = pat();
    p.Job = 0;
    p.Lambda1 = 1.5406f;
    p.Lambda2 = 1.5444f;
    p.Wdt = 6.0f;
    p.AsyLim = 0.0f;
    p.Const_Step = 1;
    p.Thmin = 20.0f;
    p.Step = 0.05f;
    p.Thmax = p.Thmin + p.Step * static_cast<float>(npts - 1);
    p.NPTS = npts;
    p.Ioc = 1;
    p.Plot_2Th1 = 0.0f;
    p.Plot_2Th2 = 180.0f;
    auto& w = rc.Arrays;
    for (int i = 1; i <= npts; ++i) {
      const auto I = static_cast<std::size_t>(i);
      w.TXV(I, 1) = p.Thmin + p.Step * static_cast<float>(i - 1);
      w.VAR(I, 1) = 4.0f;
      w.BK(I, 1) = background;
    }
    m.phase(1).Jbt = 2;
    m.phase(1).Name = "peaks";
    model::Phase_Pattern_Record& q = pp();
    q.Contribution = 1;
    q.Npr = 5;
    q.slot(model::Phase_Slot::Scale).value = scale;
    q.slot(model::Phase_Slot::U).value = 0.02f;   // U
    q.slot(model::Phase_Slot::V).value = -0.015f;  // V
    q.slot(model::Phase_Slot::W).value = 0.05f;   // W
    q.slot(model::Phase_Slot::Shape1).value = 0.4f;   // eta0
    // A cubic cell of 4 A: (100) near 22.2, (110) 31.6, (111) 39.0 degrees.
    for (const model::Phase_Slot s : {model::Phase_Slot::Cell_A, model::Phase_Slot::Cell_B, model::Phase_Slot::Cell_C})
    q.slot(s).value = 1.0f / 16.0f;
    const std::vector<std::array<int, 3>> hkl = {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}};
    nref = static_cast<int>(hkl.size());
    q.Reflection_Count = nref;
    for (int r = 1; r <= nref; ++r) {
      const auto R = static_cast<std::size_t>(r);
      const auto& e = hkl[R - 1];
      w.IREFS(R, 1) = irefs(1, e[0], e[1], e[2]);
      w.MLT(R, 1) = 6 * r;
      w.REFS(R, model::Refs_Column::Factor, 1) = 1.0f + 0.1f * static_cast<float>(r);
      w.FF(R, 1) = 200.0f + 37.0f * static_cast<float>(r);
      w.CORR(R, 1) = 1.0f;
    }
    refine::Normal_Equations(rc).Reset(0);
    profile::Prepare_Profile_State(rc, 0);
    bool g = false, l = false;
    for (int r = 1; r <= nref; ++r) profile::Calc_Reflections_CW(rc, r, 1, g, l);
    profile::Order_Reflections(rc, 1, npts);
    profile::Pattern_Pass(rc, 1, g, l);
    // The observed profile, and the background joined to the calculated
    // one as the end of run does before the tables.
    for (int i = 1; i <= npts; ++i) {
      const auto I = static_cast<std::size_t>(i);
      const run::Point_Reflections kr = w.KR(I, 1);
      const double c = kr.First == 0 ? 1.0 : factor[static_cast<std::size_t>(kr.First - 1)];
      w.Y(I, 1) = static_cast<float>(background + c * w.YC(I, 1));
      w.YC(I, 1) += background;
    }
  }

  // The direct formulas: calculated intensity A I0 with A the sum of the
  // profile over the points the reflection reaches.
  struct Expected {
    double R_Bragg = 0, RF = 0;
    std::vector<double> Icalc;
  };
  Expected expected() {
    Expected e;
    auto& w = rc.Arrays;
    double sdi = 0, sio = 0, sdf = 0, sfo = 0;
    for (int r = 1; r <= nref; ++r) {
      const auto R = static_cast<std::size_t>(r);
      double A = 0;
      for (int i = 1; i <= npts; ++i) {
        const auto I = static_cast<std::size_t>(i);
        if (w.KR(I, 1).First == 0) continue;
        A += p_step() * profile::Reflection_Profile_At(rc, 1, r, w.TXV(I, 1));
      }
      const double fs = w.REFS(R, model::Refs_Column::Factor, 1) * pp().slot(model::Phase_Slot::Scale).value;
      const double ic = A * fs * w.FF(R, 1), io = factor[R - 1] * ic;
      e.Icalc.push_back(ic);
      sdi += std::fabs(io - ic);
      sio += io;
      sdf += std::fabs(std::sqrt(io / fs) - std::sqrt(ic / fs));
      sfo += std::sqrt(io / fs);
    }
    e.R_Bragg = 100.0 * sdi / sio;
    e.RF = 100.0 * sdf / sfo;
    return e;
  }
  double p_step() { return pat().Step; }
};

struct R_Case {
  const char* name;
  float scale;
};

class Final_R_Factors : public ::testing::TestWithParam<R_Case> {};

TEST_P(Final_R_Factors, MatchTheDirectFormulas) {
  // Small intensities (observed sum below 1) keep their true ratio.
  Peaks f(GetParam().scale, {1.2, 0.9, 1.05});
  Write_Phase_Reflections(f.rc, 1, 1);
  const Peaks::Expected e = f.expected();
  const Phase_Analysis& an = End_Of_Run(f.rc).analysis(1, 1);
  EXPECT_NEAR(an.Bragg_R, e.R_Bragg, 1e-3 * e.R_Bragg);
  EXPECT_NEAR(an.RF_Factor, e.RF, 1e-3 * e.RF);
  EXPECT_FLOAT_EQ(f.pp().Current_RBragg, an.Bragg_R);
  EXPECT_GT(an.Sw, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, Final_R_Factors,
                         ::testing::Values(R_Case{"counts", 0.5f}, R_Case{"intensities_below_1", 5.0e-4f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Reflection_Tables, ListingAndRefinedIntensityLines) {
  Peaks f(0.5f, {1.0, 2.0, 1.0});
  f.m.Rpa = 2;
  f.rc.Channels[run::Save_Channel] = std::make_shared<std::fstream>(f.dir.folder() + "job.sav",
                                                     std::ios::in | std::ios::out | std::ios::trunc);
  f.m.Title = "COMMa title";
  Write_Sav_Header(f.rc, 1);
  Write_Phase_Reflections(f.rc, 1, 1);
  f.rc.Channels[run::Save_Channel]->flush();
  const Peaks::Expected e = f.expected();
  const std::string sav = f.dir.read("job.sav");
  std::istringstream s(sav);
  std::string title, counts;
  std::getline(s, title);
  std::getline(s, counts);
  EXPECT_EQ(title, "a title" + std::string(139, ' '));
  EXPECT_EQ(counts, "       1       0    0.00");
  // h k l, multiplicity, the observed intensity (twice the calculated one
  // for the second reflection), position, d.
  std::vector<std::string> lines;
  for (std::string l; std::getline(s, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].substr(0, 16), "   1   1   0  12");
  EXPECT_NEAR(std::stod(lines[1].substr(16, 14)), 2.0 * e.Icalc[1], 2e-3 * e.Icalc[1]);

  const std::string out = f.t.listing();
  EXPECT_NE(out.find(" Pattern#  1 Phase No:   1 Phase name: peaks"), std::string::npos);
  const std::string header =
      "   No.  Code     H   K   L  Mult      Hw      ETA/M    2theta/TOF     Icalc       Iobs      Sigma     StrFactor^2    d-hkl       CORR";
  EXPECT_NE(out.find("\n\n" + header + "\n\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\n      2   1      1   1   0    12"), std::string::npos) << out;
}

TEST(Reflection_Tables, NoListingWithIoc0AndAnEmptyPhaseWarns) {
  Peaks f(0.5f, {1.0, 1.0, 1.0});
  f.pat().Ioc = 0;
  Write_Phase_Reflections(f.rc, 1, 1);
  EXPECT_EQ(f.t.listing().find("StrFactor^2"), std::string::npos);
  EXPECT_NEAR(End_Of_Run(f.rc).analysis(1, 1).Bragg_R, 0.0f, 1e-3f);

  // A phase whose reflections all lie above Thmax sums no intensity: the
  // warning, and R factors of 0 instead of a division by zero.
  Peaks g(0.5f, {1.0, 1.0, 1.0});
  g.pat().Thmax = 21.0f;
  Write_Phase_Reflections(g.rc, 1, 1);
  EXPECT_NE(g.t.out.str().find("Sum(Iobs)=0: have you really reflections?"), std::string::npos);
  EXPECT_FLOAT_EQ(End_Of_Run(g.rc).analysis(1, 1).Bragg_R, 0.0f);
  EXPECT_FLOAT_EQ(End_Of_Run(g.rc).analysis(1, 1).SIo, 1.0f);
}


std::vector<std::string> file_lines(const Scratch_Folder& dir, const std::string& name) {
  std::vector<std::string> v;
  std::istringstream s(dir.read(name));
  for (std::string l; std::getline(s, l);) v.push_back(l);
  return v;
}

TEST(Reflection_Tables, HklAndFourierFiles) {
  Peaks f(0.5f, {1.0, 4.0, 1.0});
  f.pat().Hkl = 2;
  f.pat().Fou = 1;
  f.m.phase(1).Symbol = "P m -3 m";
  f.pp().Phase_Cell = {4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f};
  auto& w = f.rc.Arrays;
  w.FHASEN(2, 1) = 3.14159f;
  run::Open_Run_File(f.rc, 7, 1, 0);
  run::Open_Run_File(f.rc, 8, 1, 0);
  ASSERT_FALSE(f.rc.Engine_Error.flag);
  Write_Phase_Reflections(f.rc, 1, 1);
  run::Close_Channel(f.rc, run::Fourier_Channel);
  run::Close_Channel(f.rc, run::Hkl_Out_Channel);
  const std::vector<std::string> hkl = file_lines(f.dir, "job.hkl");
  ASSERT_EQ(hkl.size(), 6u);
  EXPECT_EQ(hkl[0], ">Phase no.:   1 peaks                3 reflections, N&T:        0    0.00    (The # of eff. reflections may be lower)");
  EXPECT_EQ(hkl[1], "!  SPGR: P m -3 m;  CELL:      4.00000     4.00000     4.00000    90.00000    90.00000    90.00000");
  EXPECT_EQ(hkl[2], "   h   k   l    Mult  sinT/lamb    2T       Fwhm         F2      sf2");
  // h k l, multiplicity, sin(theta)/lambda = 1/(2d), position, FWHM, F^2.
  EXPECT_EQ(hkl[4].substr(0, 30), "   1   1   0      12   0.17678");
  EXPECT_EQ(hkl[4].substr(50, 10), "   274.000");
  const std::vector<std::string> fou = file_lines(f.dir, "job.fou");
  ASSERT_EQ(fou.size(), 4u);
  EXPECT_EQ(fou[0], " Phase no.:   1 peaks                         ");
  // Fc, the phase, Fo (twice Fc: four times the intensity), sigma(Fo).
  std::istringstream l(fou[2]);
  int h, k, ll;
  double fc, ph, fo, sfo;
  l >> h >> k >> ll >> fc >> ph >> fo >> sfo;
  EXPECT_EQ(h * 100 + k * 10 + ll, 110);
  EXPECT_NEAR(ph, 3.1416, 1e-4);
  EXPECT_NEAR(fo, 2.0 * fc, 2e-3 * fc);
  // sigma(Fo) from the counting deviation of Fo^2: where one peak is alone,
  // the observed fraction's variance is sum (dx P / (I0 P))^2 VAR over the
  // points of its window, so sigma(Fo^2) = dx sqrt(N VAR) / (f S).
  const float H = w.REFS(2, model::Refs_Column::Width, 1), x_k = w.REFS(2, model::Refs_Column::Position, 1);
  int n = 0;
  for (int i = 1; i <= f.npts; ++i) {
    const float t = w.TXV(static_cast<std::size_t>(i), 1) - x_k;
    if (t * t <= f.pat().Wdt * f.pat().Wdt * H * H) ++n;
  }
  const double fs = w.REFS(2, model::Refs_Column::Factor, 1) * f.pp().slot(model::Phase_Slot::Scale).value;
  const double sigma_f2 = f.p_step() * std::sqrt(4.0 * n) / fs;
  EXPECT_NEAR(sfo, std::sqrt(fc * fc + sigma_f2) - fc, 0.05 * sfo + 1e-4);
}

TEST(Reflection_Tables, ProfileMatchingGroupsKeepThePhasesOfF) {
  Peaks f(0.5f, {1.0, 4.0, 1.0});
  f.m.phase(1).Jvi = 11;
  auto& w = f.rc.Arrays;
  for (std::size_t r = 1; r <= 3; ++r) w.FHASEN(r, 1) = 0.5f * static_cast<float>(r);
  Write_Phase_Reflections(f.rc, 1, 1);
  // The phases of F are untouched; the group list holds the reflections.
  for (std::size_t r = 1; r <= 3; ++r) EXPECT_FLOAT_EQ(w.FHASEN(r, 1), 0.5f * static_cast<float>(r));
  EXPECT_EQ(End_Of_Run(f.rc).Overlap_Group, (std::vector<int>{1, 2, 3}));
  // FOBS is the extracted intensity I0 / g with g = sqrt(A / a): for the
  // reflection observed four times its calculated intensity, 2 I0.
  const double I0 = 0.5 * w.REFS(2, model::Refs_Column::Factor, 1) * w.FF(2, 1);
  EXPECT_NEAR(w.FOBS(2, 1), 2.0 * I0, 2e-3 * I0);
  EXPECT_NEAR(w.FOBS(1, 1), 0.5 * w.REFS(1, model::Refs_Column::Factor, 1) * w.FF(1, 1), 1e-3 * w.FOBS(1, 1));
  // The reflection file of the phase, code + phase + ".hkl".
  const std::vector<std::string> pm = file_lines(f.dir, "job1.hkl");
  ASSERT_EQ(pm.size(), 5u);
  EXPECT_EQ(pm[0].substr(0, 48), " Pattern#  1 Phase No:   1 peaks                ");
  EXPECT_EQ(pm[1], "       3       0    0.00  SPGr:   <-- The number of effective reflections may be lower");
  std::istringstream l(pm[3]);
  int h, k, ll, mult;
  double E, sE, x, H;
  l >> h >> k >> ll >> mult >> E >> sE >> x >> H;
  EXPECT_EQ(mult, 12);
  EXPECT_NEAR(E, 2.0 * I0, 2e-3 * I0);
  EXPECT_FALSE(f.rc.Channels.count(run::Phase_Hkl_Channel) && f.rc.Channels[run::Phase_Hkl_Channel]);
}

}  // namespace
}  // namespace engine::results

namespace engine::results {
namespace {

// The micro-structure file of a pattern with a resolution file: header,
// one line per reflection of codes 7, 9, 10 and 13, the averages for code 7;
// none without a resolution file; a single line for time of flight.
TEST(Reflection_Tables, MicroStructureFileByProfileCodeAndData) {
  struct Case {
    const char* name;
    int res, npr, uni;
    int lines;          // lines of the file, -1: no file
    bool averages;
  };
  const Case cases[] = {
      {"no resolution file", 0, 7, 0, -1, false},
      {"code 5: header only", 1, 5, 0, 51, false},
      {"code 7: reflections and averages", 1, 7, 0, 51 + 3, true},
      {"time of flight", 1, 9, 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Peaks f(0.5f, {1.0, 1.0, 1.0});
    f.pat().Res = c.res;
    f.pat().Uni = c.uni;
    f.pp().Npr = c.npr;
    Write_Phase_Reflections(f.rc, 1, 1);
    std::string name;
    for (const auto& e : std::filesystem::directory_iterator(f.dir.folder()))
      if (e.path().extension() == ".mic") name = e.path().filename().string();
    if (c.lines < 0) {
      EXPECT_EQ(name, "");
      continue;
    }
    ASSERT_NE(name, "");
    const std::vector<std::string> lines = file_lines(f.dir, name);
    const std::string text = f.dir.read(name);
    const std::size_t summary = text.find("  Average ");
    EXPECT_EQ(summary != std::string::npos, c.averages) << text;
    std::size_t n = lines.size();
    if (c.averages) n = static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<long>(summary), '\n')) - 1;
    EXPECT_EQ(static_cast<int>(n), c.lines) << text;
    if (c.uni == 1) {
      EXPECT_EQ(lines[0], "!   Microstructural analysis not available at present for T.O.F.");
    }
  }
}

}  // namespace
}  // namespace engine::results
