#include "engine/job/cycle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/refine/agreement.h"
#include "engine/refine/cycle_state.h"
#include "engine/refine/normal_equations.h"
#include "engine/refine/test_support_test.h"

namespace engine::job {
namespace {

using namespace engine::refine;

using refine::testing::read_fixture;
using refine::testing::Test_Context;

// A model of nparam parameters in VALX, its value and derivatives at x.
using Model_Function = std::function<double(const run::Work_Arrays&, double x, std::vector<double>& d)>;

// One profile pattern whose points a test calculator computes from VALX as
// the point routines do: every point reached by a reflection, its weighted
// derivative row handed to the accumulator; the results of a cycle apply
// the shifts to VALX.
struct Fit_Case : Test_Context {
  model::PCR_Model& m = rc.Model;
  Model_Function f;
  int cycles_written = 0;
  std::vector<int> options;
  Cycle_Calls calls;
  Fit_Case(const refine::testing::Fixture_Matrix& pts, int nparam, Model_Function model, int max_point = 500)
      : Test_Context(1, 1, 20, max_point), f(std::move(model)) {
    auto& p = m.pattern(1);
    p.NPTS = pts.cols;
    p.Const_Step = 0;
    p.Thmin = float(pts(0, 0));
    p.Job = 0;
    m.NPARAM = nparam;
    m.NCY = 40;
    m.Eps = 0.05f;
    m.Shift_Test_Flag = 1;
    for (int i = 1; i <= pts.cols; ++i) {
      const auto I = static_cast<std::size_t>(i);
      rc.Arrays.TXV(I, 1) = float(pts(0, i - 1));
      rc.Arrays.Y(I, 1) = float(pts(1, i - 1));
      rc.Arrays.VAR(I, 1) = float(pts(2, i - 1));
    }
    for (int k = 1; k <= nparam; ++k) rc.Arrays.NAMPAR(k) = "P" + std::to_string(k);
    // The console's front end, and no reflections to order.
    rc.Services.Plot_Refresh = [](run::Run_Context&, int) {};
    rc.Services.Check_Stop_Request = [](run::Run_Context&, int&) {};
    calls.Order_Reflections = [](run::Run_Context&, int, int) {};
    calls.Pattern_Pass = [this](run::Run_Context& c, int n, bool&, bool&) {
      auto& w = c.Arrays;
      const auto& pat = c.Model.pattern(n);
      std::vector<double> d(static_cast<std::size_t>(c.Model.NPARAM));
      for (int i = 1; i <= pat.NPTS; ++i) {
        const auto I = static_cast<std::size_t>(i);
        const double yc = f(w, w.TXV(I, 1), d);
        w.YC(I, 1) = float(yc);
        w.KR(I, 1) = {1, 1, false};
        Normal_Equations(c).Add_Row(std::span<const double>(d), 1.0 / w.VAR(I, 1), w.Y(I, 1) - yc - w.BK(I, 1));
      }
    };
    calls.Write_Cycle_Results = [this](run::Run_Context& c, int, int option) {
      ++cycles_written;
      options.push_back(option);
      for (int k = 1; k <= c.Model.NPARAM; ++k) c.Arrays.VALX(k) += c.Arrays.VX(k);
    };
  }
  int run() {
    int abnormal = 0;
    Refinement_Cycles(rc, abnormal, m.NPARAM, calls);
    return abnormal;
  }
};

double gauss_model(const run::Work_Arrays& w, double x, std::vector<double>& d) {
  const double a0 = w.VALX(1), a1 = w.VALX(2), a2 = w.VALX(3);
  const double u = (x - 40.0) / 20.0;
  double y = a0 + a1 * u + a2 * u * u;
  d[0] = 1;
  d[1] = u;
  d[2] = u * u;
  for (int g = 0; g < 2; ++g) {
    const double h = w.VALX(4 + 3 * g), c = w.VALX(5 + 3 * g), s = w.VALX(6 + 3 * g);
    const double e = std::exp(-0.5 * (x - c) * (x - c) / (s * s));
    y += h * e;
    d[static_cast<std::size_t>(3 + 3 * g)] = e;
    d[static_cast<std::size_t>(4 + 3 * g)] = h * e * (x - c) / (s * s);
    d[static_cast<std::size_t>(5 + 3 * g)] = h * e * (x - c) * (x - c) / (s * s * s);
  }
  return y;
}

// Two Gaussians on a quadratic: the cycles converge to the minimum of
// scipy's least_squares, and the last covariance is numpy's inverse of the
// normal matrix there (times max(1, chi2)); the chi-square divides the
// residual sum by the points less the parameters.
TEST(RefinementCycles, ConvergeToTheScipyMinimum) {
  auto fx = read_fixture("refinement.txt");
  auto& g = fx["gauss"];
  Fit_Case t(g["points"], 9, gauss_model);
  for (int k = 1; k <= 9; ++k) t.rc.Arrays.VALX(k) = float(g["start"].v[static_cast<std::size_t>(k - 1)]);
  t.rc.Model.Current_Global_Chi2 = 12.5f;  // as the control file brought it
  EXPECT_EQ(t.run(), 0);
  const auto& st = t.rc.State<Cycle_State>();
  // The reference of the end of run is the chi-square the control file
  // brought; the model then holds the last cycle's, which the control file
  // records.
  EXPECT_FLOAT_EQ(st.Chi2_Initial, 12.5f);
  EXPECT_FLOAT_EQ(t.rc.Model.Current_Global_Chi2, st.Chi2);
  EXPECT_EQ(st.Statistics_Option, 123);
  EXPECT_LT(t.cycles_written, 40);
  EXPECT_EQ(t.options.back(), 123);
  for (int k = 1; k <= 9; ++k) {
    const double e = g["minimum"].v[static_cast<std::size_t>(k - 1)];
    const double s = std::sqrt(g["covariance"](k - 1, k - 1));
    EXPECT_NEAR(t.rc.Arrays.VALX(k), e, 0.1 * s) << "parameter " << k;
    for (int j = 1; j <= 9; ++j) {
      const double c = g["covariance"](k - 1, j - 1);
      EXPECT_NEAR(t.rc.Arrays.RJAC(static_cast<std::size_t>(k), static_cast<std::size_t>(j)), c,
                  2e-2 * std::sqrt(g["covariance"](k - 1, k - 1) * g["covariance"](j - 1, j - 1)))
          << k << "," << j;
    }
  }
  EXPECT_NEAR(st.Chi2, g["chi2"].v[0], 1e-3 * g["chi2"].v[0]);
  EXPECT_NE(t.text().find(" Normal end, final calculations and writing..."), std::string::npos);
  EXPECT_NE(t.text().find(" Conv. not yet reached -> [Max] Shift("), std::string::npos);
}

TEST(RefinementCycles, LinearProblemReachesTheLeastSquaresSolution) {
  auto fx = read_fixture("refinement.txt");
  auto& q = fx["quadratic"];
  Fit_Case t(q["points"], 3, [](const run::Work_Arrays& w, double x, std::vector<double>& d) {
    d = {1.0, x, x * x};
    return w.VALX(1) + w.VALX(2) * x + w.VALX(3) * x * x;
  });
  EXPECT_EQ(t.run(), 0);
  for (int k = 1; k <= 3; ++k)
    EXPECT_NEAR(t.rc.Arrays.VALX(k), q["minimum"].v[static_cast<std::size_t>(k - 1)],
                1e-4 * (1 + std::abs(q["minimum"].v[static_cast<std::size_t>(k - 1)])));
}

// A small model for the exit paths: one parameter a in y = a x.
struct Line_Case : Fit_Case {
  static refine::testing::Fixture_Matrix points() {
    refine::testing::Fixture_Matrix p;
    p.rows = 3;
    p.cols = 20;
    for (int r = 0; r < 3; ++r)
      for (int i = 0; i < 20; ++i) p.v.push_back(r == 0 ? i + 1.0 : r == 1 ? 2.0 * (i + 1) + (i % 3) - 1 : 1.0);
    return p;
  }
  explicit Line_Case(int nparam = 1)
      : Fit_Case(points(), nparam, [](const run::Work_Arrays& w, double x, std::vector<double>& d) {
          for (double& v : d) v = 0.0;
          if (!d.empty()) d[0] = x;
          return w.VALX(1) * x;
        }) {}
};

// A calculated pattern with points that are not finite, or a chi-square
// that overflows, ends the run abnormally in the cycle that meets it: no
// solution, no convergence, no final output.
TEST(RefinementCycles, NotFiniteCalculationsEndAbnormally) {
  struct Case {
    const char* what;
    int job;            // 2: a calculation-only run
    int bad_from_cycle; // the first cycle whose point 7 is not a number
    float y1;           // the observation at point 1
    int written;        // cycles whose results were written
    const char* message;
  };
  const std::vector<Case> cases = {
      {"a point not a number in cycle 1", 0, 1, 2.0f, 0,
       " => The calculated pattern 1 of cycle 1 is not finite at 1 points, the first at x = 7."},
      {"a point not a number in cycle 2", 0, 2, 2.0f, 1,
       " => The calculated pattern 1 of cycle 2 is not finite at 1 points, the first at x = 7."},
      {"a calculation-only run", 2, 1, 2.0f, 0,
       " => The calculated pattern 1 of cycle 1 is not finite at 1 points, the first at x = 7."},
      {"a chi-square beyond the largest single-precision value", 0, 99, 1.0e25f, 0,
       " => The chi-square of cycle 1 is not finite: Infinity"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Line_Case t;
    t.m.Eps = 1e-9f;
    t.m.pattern(1).Job = k.job;
    t.rc.Arrays.Y(1, 1) = k.y1;
    int cycle = 0;
    auto pass = t.calls.Pattern_Pass;
    t.calls.Pattern_Pass = [&](run::Run_Context& c, int n, bool& g, bool& l) {
      pass(c, n, g, l);
      if (++cycle >= k.bad_from_cycle) c.Arrays.YC(7, 1) = std::nanf("");
    };
    EXPECT_EQ(t.run(), 1);
    const std::string out = t.text();
    EXPECT_NE(out.find(k.message), std::string::npos) << out;
    EXPECT_EQ(t.cycles_written, k.written);
    EXPECT_NE(out.find(" WARNING: Abnormal end, no final calculations and no files written"), std::string::npos);
    EXPECT_EQ(out.find("Convergence"), std::string::npos);
    EXPECT_EQ(out.find("final calculations and writing..."), std::string::npos);
  }
}

TEST(RefinementCycles, ExitPaths) {
  {  // No cycle at all.
    Line_Case t;
    t.m.NCY = 0;
    EXPECT_EQ(t.run(), 0);
    EXPECT_EQ(t.cycles_written, 0);
    EXPECT_NE(t.text().find(" Normal end"), std::string::npos);
  }
  {  // No parameter: converged at cycle 1, no "Solving" line.
    Line_Case t(0);
    EXPECT_EQ(t.run(), 0);
    EXPECT_EQ(t.cycles_written, 2);  // the cycle and the converged state
    EXPECT_EQ(t.text().find(" Solving L.S. equations..."), std::string::npos);
  }
  {  // A parameter without derivatives: singular diagonal, abnormal end.
    Line_Case t(2);
    t.rc.Arrays.NAMPAR(2) = "Scale_ph1_pat1";
    EXPECT_EQ(t.run(), 1);
    EXPECT_EQ(t.cycles_written, 0);
    EXPECT_NE(t.text().find("Singular matrix!!, problem with Scale_ph1_pat1"), std::string::npos);
    EXPECT_EQ(t.text().find(" Normal end"), std::string::npos);
  }
  {  // Dum 2: a chi-square that does not decrease stops the program.
    Line_Case t;
    t.m.Dum = 2;
    t.calls.Write_Cycle_Results = [](run::Run_Context&, int, int) {};  // no shift applied
    t.m.Eps = 1e-9f;
    EXPECT_THROW(t.run(), run::Program_Stop);
    EXPECT_NE(t.text().find(" STOP at cycle       2"), std::string::npos) << t.text();
    EXPECT_NE(t.text().find("STOP because of divergence"), std::string::npos);
  }
  {  // A chi-square 5000 times that of cycle 1: strong divergence, no final output.
    Line_Case t;
    t.calls.Write_Cycle_Results = [](run::Run_Context& c, int, int) { c.Arrays.VALX(1) += 1000.0f; };
    t.m.Eps = 1e-9f;
    EXPECT_EQ(t.run(), 1);
    EXPECT_NE(t.text().find("==> Strong DIVERGENCE!!, at cycle no.:       2"), std::string::npos) << t.text();
    EXPECT_NE(t.text().find(" WARNING: Abnormal end, no final calculations and no files written"), std::string::npos);
    EXPECT_EQ(t.text().find("final calculations and writing..."), std::string::npos);
  }
  {  // A finish request during cycle 2 ends the run after its results.
    Line_Case t;
    t.m.Eps = 1e-9f;
    t.m.pattern(1).Ls2 = -4;
    int refreshed = 0;
    t.rc.Services.Plot_Refresh = [&](run::Run_Context&, int) { ++refreshed; };
    t.rc.Services.Check_Stop_Request = [](run::Run_Context& c, int& cycle) {
      if (cycle == 2) cycle = c.Model.NCY + 1;
    };
    EXPECT_EQ(t.run(), 0);
    EXPECT_EQ(t.cycles_written, 2);
    EXPECT_EQ(refreshed, 2);
    EXPECT_NE(t.text().find(" Termination forced by user at cycle       2"), std::string::npos);
    EXPECT_NE(t.text().find(" The program proceeds with final calculations"), std::string::npos);
  }
  {  // A calculation-only run: one pass, no solution.
    Line_Case t;
    t.m.pattern(1).Job = 2;
    EXPECT_EQ(t.run(), 0);
    EXPECT_EQ(t.cycles_written, 0);
    EXPECT_EQ(t.text().find(" Solving L.S. equations..."), std::string::npos);
  }
  {  // Without the shift test: a chi-square change of at most 0.001 converges.
    Line_Case t;
    t.m.Shift_Test_Flag = 0;
    EXPECT_EQ(t.run(), 0);
    EXPECT_EQ(t.options.back(), 123);
    EXPECT_LE(t.cycles_written, 5);
  }
}

// Fewer points with Bragg contributions than refined parameters: the
// divisor falls back to the non-excluded points, with one warning per run
// and pattern.
TEST(RefinementCycles, FewBraggPointsKeepAPositiveChiSquare) {
  Line_Case t(1);
  t.m.NPATT = 1;
  t.m.NPARAM = 1;
  auto pass = t.calls.Pattern_Pass;
  t.calls.Pattern_Pass = [pass](run::Run_Context& c, int n, bool& g, bool& l) {
    pass(c, n, g, l);
    for (int i = 2; i <= c.Model.pattern(n).NPTS; ++i) c.Arrays.KR(static_cast<std::size_t>(i), 1) = {};
  };
  t.m.NCY = 3;
  t.m.Eps = 1e-9f;
  t.run();
  const auto& st = t.rc.State<Cycle_State>();
  const auto& a = t.rc.State<Agreement_State>().of(1);
  EXPECT_EQ(a.bragg.N, 1);
  EXPECT_NEAR(st.Chi2, a.all.S / 19.0, 1e-5 * a.all.S);
  EXPECT_GT(st.Chi2, 0.0f);
  const std::string out = t.text();
  const std::string w = " W A R N I N G: fewer points with Bragg contributions than refined parameters in pattern:";
  EXPECT_NE(out.find(w), std::string::npos);
  EXPECT_EQ(out.find(w, out.find(w) + 1), std::string::npos);
}

// The matrix listings and the structure-viewer files (a magnetic phase into
// the file of the phase whose title names it).
TEST(RefinementCycles, ListingsAndViewerFiles) {
  Line_Case t;
  refine::testing::Scratch_Folder dir;
  t.open_listing(dir.folder() + "x.out");
  t.rc.Work_Folder = dir.folder();
  t.rc.Code = "run";
  t.m.Mat = 3;
  t.m.NCY = 1;
  model::Size_Phase_Tables(t.m, 2);
  t.m.Nph = 2;
  t.m.phase(1).Name = "Nuclear magph2";
  t.m.phase(2).Jbt = 1;
  t.m.pattern(1).Ls2 = 5;
  std::vector<std::array<int, 2>> calls;
  t.calls.Write_Viewer_File = [&](run::Run_Context&, int phase, int, std::ostream& out, int kind) {
    calls.push_back({phase, kind});
    out << "phase " << phase << "\n";
  };
  t.run();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], (std::array<int, 2>{1, 0}));
  EXPECT_EQ(calls[1], (std::array<int, 2>{2, 1}));
  EXPECT_EQ(dir.read("run1.jqz"), "phase 1\nphase 2\n");
  EXPECT_FALSE(std::filesystem::exists(dir.folder() + "run2.jqz"));
  const std::string out = t.listing();
  EXPECT_NE(out.find(" => LSQ matrix and vector before applying restraints and inversion at cycle:   1"), std::string::npos);
  EXPECT_NE(out.find(" => LSQ matrix and vector before inversion at cycle:   1"), std::string::npos);
}

// Fourier-filtered backgrounds (Nba -2): 80 Gaussian peaks on a sloping
// background, 3001 points, refined by the scale alone from 0.6 (true 1) and
// a flat background of 130 (true 200 + 60 exp(-(x - 20) / 30)).  With the
// filter applied after each cycle to the residual the scale shift came
// from, the chi-square rose at cycle 6 (95.2, 60.0, 17.1, 7.98, 1.917,
// 1.968, ...; on the PbSO4 example it rose every other cycle and drifted
// away); now it falls at every cycle, and the scale and the background come
// back.
struct Fourier_Background_Case : Fit_Case {
  static constexpr int n_points = 3001;
  static double x_at(int i) { return 10.0 + 0.02 * i; }
  static double true_background(double x) { return 200.0 + 60.0 * std::exp(-(x - 20.0) / 30.0); }
  static double peaks(double x) {
    double g = 0.0;
    for (int k = 0; k < 80; ++k) {
      const double c = 12.0 + 0.7 * k + 0.25 * std::sin(3.7 * k), a = 50.0 + 1950.0 * (0.5 + 0.5 * std::sin(1.3 * k));
      const double h = 0.12 + 0.002 * c;  // FWHM
      g += a * std::exp(-4.0 * std::log(2.0) * (x - c) * (x - c) / (h * h));
    }
    return g;
  }
  static const std::vector<double>& peak_table() {
    static const std::vector<double> table = [] {
      std::vector<double> t(n_points);
      for (int i = 0; i < n_points; ++i) t[static_cast<std::size_t>(i)] = peaks(x_at(i));
      return t;
    }();
    return table;
  }
  static refine::testing::Fixture_Matrix points() {
    refine::testing::Fixture_Matrix p;
    p.rows = 3;
    p.cols = n_points;
    p.v.resize(static_cast<std::size_t>(3 * n_points));
    for (int i = 0; i < n_points; ++i) {
      const double x = x_at(i), y = peak_table()[static_cast<std::size_t>(i)] + true_background(x);
      p.v[static_cast<std::size_t>(i)] = x;
      p.v[static_cast<std::size_t>(n_points + i)] = y;
      p.v[static_cast<std::size_t>(2 * n_points + i)] = std::max(y, 1.0);
    }
    return p;
  }
  std::vector<float> chi2;
  explicit Fourier_Background_Case(float window)
      : Fit_Case(points(), 1, [](const run::Work_Arrays& w, double x, std::vector<double>& d) {
          d[0] = peak_table()[static_cast<std::size_t>(std::lround((x - 10.0) / 0.02))];
          return w.VALX(1) * d[0];
        }, n_points) {
    auto& p = m.pattern(1);
    p.Nba = 2;
    p.Nba_Sign = -1;
    p.FWINDOW = window;
    p.Const_Step = 1;
    p.Step = 0.02f;
    m.NCY = 25;
    m.Shift_Test_Flag = 0;
    rc.Arrays.VALX(1) = 0.6f;
    for (int i = 1; i <= n_points; ++i) rc.Arrays.BK(static_cast<std::size_t>(i), 1) = 130.0f;
    calls.Write_Cycle_Results = [this](run::Run_Context& c, int, int option) {
      if (option != 123) chi2.push_back(c.State<Cycle_State>().Chi2);
      for (int k = 1; k <= c.Model.NPARAM; ++k) c.Arrays.VALX(k) += c.Arrays.VX(k);
    };
  }
};

TEST(RefinementCycles, FourierFilteredBackgroundSettles) {
  for (const float window : {200.0f, 400.0f}) {
    SCOPED_TRACE(window);
    Fourier_Background_Case t(window);
    EXPECT_EQ(t.run(), 0);
    ASSERT_GE(t.chi2.size(), 5u);
    for (std::size_t c = 1; c < t.chi2.size(); ++c) EXPECT_LE(t.chi2[c], t.chi2[c - 1]) << "cycle " << c + 1;
    EXPECT_LT(t.chi2.back(), 1e-3f * t.chi2.front());
    EXPECT_NEAR(t.rc.Arrays.VALX(1), 1.0f, 1e-3f);
    // Away from the ends, where the filter's zero padding bends the
    // background, within 1 % of the true one.
    double worst = 0.0;
    for (int i = static_cast<int>(window); i <= t.n_points - static_cast<int>(window); ++i) {
      const double truth = t.true_background(t.x_at(i - 1));
      worst = std::max(worst, std::abs(t.rc.Arrays.BK(static_cast<std::size_t>(i), 1) - truth) / truth);
    }
    EXPECT_LT(worst, 0.01);
  }
}

}  // namespace
}  // namespace engine::job
