// The Gaussian-sum fit: to convergence it reaches scipy's residuals from
// the same start on it1992 points (cctbx) of C, Fe and Pb;
// three iterations lower the objective; the gradient is dF/dP; and the
// species record of the fit.
#include "engine/structure_factors/gaussian_fit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace engine::structure_factors {
namespace {

struct Fit_Case {
  std::string element;
  std::vector<double> s, f;
  double scipy = 0, bfgs = 0;
};

std::vector<Fit_Case> cases() {
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/gaussian_fit.txt");
  EXPECT_TRUE(in.good());
  std::vector<Fit_Case> all;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream t(line);
    Fit_Case c;
    int n = 0;
    t >> c.element >> n;
    c.s.resize(static_cast<std::size_t>(n));
    c.f.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) t >> c.s[static_cast<std::size_t>(i)] >> c.f[static_cast<std::size_t>(i)];
    t >> c.scipy >> c.bfgs;
    all.push_back(c);
  }
  return all;
}

Fit_Params start(std::size_t n) {
  Fit_Params P{};
  for (std::size_t k = 0; k < std::min<std::size_t>(n, 9); ++k) P[k] = static_cast<double>(k + 1);
  return P;
}

TEST(GaussianFit, ReachesTheLeastSquaresResidual) {
  const auto all = cases();
  ASSERT_EQ(all.size(), 3u);
  for (const Fit_Case& c : all) {
    run::Run_Context rc;
    Fit_Load_Points(rc, c.s, c.f);
    Fit_Params P = start(c.s.size());
    const double F_start = Fit_Residual_Sum(rc, P);
    Fit_Params P3 = P;
    Fit_Minimise(rc, P3, 3);
    EXPECT_LT(Fit_Residual_Sum(rc, P3), F_start) << c.element;
    Fit_Minimise(rc, P, 20000);
    double scale = 0;
    for (double v : c.f) scale += v * v;
    const double F = Fit_Residual_Sum(rc, P);
    // Fe and Pb: the least-squares residual (near 0); C, whose points have
    // several minima: at least as low as scipy's quasi-Newton descent.
    if (c.element != "C") {
      EXPECT_LE(F, 1.01 * c.scipy + 1.0e-9 * scale) << c.element;
    }
    EXPECT_LE(F, 1.01 * c.bfgs + 1.0e-9 * scale) << c.element;
    EXPECT_LE(F, 1.0e-6 * scale) << c.element;
    EXPECT_EQ(P[9], 0.0) << c.element;  // the fifth term is the constant
  }
}

TEST(GaussianFit, GradientIsTheDerivativeOfTheObjective) {
  const Fit_Case c = cases()[1];
  run::Run_Context rc;
  Fit_Load_Points(rc, c.s, c.f);
  const Fit_Params P{9.0, 3.0, 7.0, 0.5, 5.0, 12.0, 3.0, 40.0, 1.5, 0.0};
  const Fit_Params G = Fit_Gradient(rc, P);
  for (std::size_t k = 0; k < 9; ++k) {
    Fit_Params up = P, down = P;
    up[k] += 1.0e-6;
    down[k] -= 1.0e-6;
    const double numeric = (Fit_Residual_Sum(rc, up) - Fit_Residual_Sum(rc, down)) / 2.0e-6;
    EXPECT_NEAR(G[k], numeric, 1.0e-5 * std::abs(numeric) + 1.0e-4) << k;
  }
  EXPECT_EQ(G[9], 0.0);
}

// Four points: two terms, the entries from a3 on written as 0; f(0) the
// sum of the amplitudes; an a2 that stays 0 is stored as -1e-6.
TEST(GaussianFit, SpeciesRecordOfTheFit) {
  run::Run_Context rc;
  rc.Model.Patterns.resize(1);
  const std::vector<double> s{0.0, 0.2, 0.4, 0.6}, f{6.0, 4.0, 2.5, 1.8};
  Fit_Species_Coefficients(rc, 2, 1, s, f);
  const auto& coef = rc.Model.pattern(1).Species[1].Coef;
  for (std::size_t i = 4; i < 9; ++i) EXPECT_EQ(coef[i], 0.0f) << i;
  EXPECT_FLOAT_EQ(coef[9], coef[0] + coef[2]);
  Fit_Load_Points(rc, s, f);
  Fit_Params P{static_cast<double>(coef[0]), static_cast<double>(coef[1]), static_cast<double>(coef[2]),
               static_cast<double>(coef[3]), 0, 0, 0, 0, 0, 0};
  EXPECT_LT(Fit_Residual_Sum(rc, P), Fit_Residual_Sum(rc, start(4)));
  // One point: one term; a2 is not fitted and is stored as -1e-6.
  const std::vector<double> s1{0.1}, f1{3.0};
  Fit_Species_Coefficients(rc, 3, 1, s1, f1);
  EXPECT_FLOAT_EQ(rc.Model.pattern(1).Species[2].Coef[2], -1.0e-6f);
}

}  // namespace
}  // namespace engine::structure_factors
