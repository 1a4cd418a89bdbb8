#include "plotter/calc/nalfit_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace plotter::calc {
namespace {

using orbelin::fitting::Fit_Parameters;

// Two Cu doublets on a sloping background, every parameter refined.
Fit_Parameters Two_Doublets(float R = 0.5f) {
  Fit_Parameters p(Nalfit_Parameter_Count(2, 2));
  const float v[] = {R,     0.02f, 0.01f, 0.02f, -0.01f, 0.01f, 0.005f, 0.4f, 0.002f, 100, 80,
                     30.0f, 500,   0.01f, 0.05f, 31.0f,  300,   -0.01f, 0.02f};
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

float Eval(const Fit_Parameters& p, const std::vector<float>& a, float x, bool asym) {
  Nalfit_Model m(p, {29.0f, 32.0f}, 1.54439f / 1.540599f, asym, false);
  float y = 0;
  m(0, x, y, a, {});
  return y;
}

TEST(Nalfit, DerivativesMatchDifferencesOfTheModel) {
  const Fit_Parameters p = Two_Doublets();
  const std::vector<float> a = Free_Values(p);
  const float lr = 1.54439f / 1.540599f;
  for (bool asym : {false, true})
  for (float x : {29.95f, 30.03f, 30.1f, 31.02f}) {
    Nalfit_Model m(p, {29.0f, 32.0f}, lr, asym, false);
    std::vector<float> d(a.size());
    float y = 0;
    m(0, x, y, a, d);
    for (std::size_t k = 0; k < a.size(); ++k) {
      // A relative step for intensities and background heights, an absolute
      // one for positions and shape parameters.
      const double h = std::fabs(a[k]) > 50 ? 1e-3 * std::fabs(a[k]) : 2e-4;
      std::vector<float> up = a, down = a;
      up[k] = static_cast<float>(a[k] + h);
      down[k] = static_cast<float>(a[k] - h);
      const double numeric = (Eval(p, up, x, asym) - Eval(p, down, x, asym)) / (2 * h);
      EXPECT_NEAR(d[k], numeric, 0.03 * std::fabs(numeric) + 0.02 * std::fabs(y) * 1e-2 + 1e-3)
          << "x " << x << " parameter " << k + 1 << " asymmetry " << asym;
    }
  }
}

TEST(Nalfit, FixedParametersComeFromTheRecordAndRefinedOnesFromTheVector) {
  Fit_Parameters p = Two_Doublets();
  p.code[11] = 0;  // the first peak's position fixed
  std::vector<float> a = Free_Values(p);
  const float y0 = Eval(p, a, 30.05f, true);
  // Moving a refined parameter's record value changes nothing ...
  Fit_Parameters moved = p;
  moved.value[12] = 9999;
  EXPECT_FLOAT_EQ(Eval(moved, a, 30.05f, true), y0);
  // ... moving the fixed one does, and it has no derivative slot.
  moved = p;
  moved.value[11] = 30.2f;
  EXPECT_NE(Eval(moved, a, 30.05f, true), y0);
  EXPECT_EQ(a.size(), static_cast<std::size_t>(p.n_par - 1));
}

TEST(Nalfit, DegenerateWidthsAndTheRatioDerivative) {
  Fit_Parameters p = Two_Doublets(0.0f);
  // U = V = W = Z = 0: the width is the peak's own shift, and U, V, W, Z
  // get no derivative.
  for (int k : {3, 4, 5, 6}) p.value[static_cast<std::size_t>(k)] = 0;
  p.value[13] = 0.02f;
  p.value[17] = 0.02f;
  const std::vector<float> a = Free_Values(p);
  Nalfit_Model m(p, {29.0f, 32.0f}, 1.54439f / 1.540599f, false, false);
  std::vector<float> d(a.size());
  float y = 0;
  m(0, 30.02f, y, a, d);
  EXPECT_FLOAT_EQ(m.Line(0, 0).fwhm, 0.02f);
  for (int k : {3, 4, 5, 6}) EXPECT_EQ(d[static_cast<std::size_t>(k)], 0.0f) << k;
  // R = 0: no Kα2 intensity, and dy/dR is the one-sided difference.
  EXPECT_EQ(m.Line(0, 1).intensity, 0.0f);
  EXPECT_GT(m.Line(0, 1).position, m.Line(0, 0).position);
  for (float x : {30.0f, 30.075f}) {
    m(0, x, y, a, d);
    std::vector<float> up = a;
    up[0] = 1e-3f;
    const float numeric = (Eval(p, up, x, false) - y) / 1e-3f;
    EXPECT_NEAR(d[0], numeric, 2e-3f * std::fabs(numeric) + 1e-2f) << x;
  }

  // Far beyond 40 widths of every line only the background remains.
  m(1, 29.001f, y, a, d);
  EXPECT_NEAR(y, 100 + (80 - 100) * 0.001f / 3, 1e-3);
  EXPECT_EQ(d[11], 0.0f);
}

TEST(Nalfit, ParameterNames) {
  Fit_Parameters p(Nalfit_Parameter_Count(2, 100));
  p.name.assign(p.name.size(), "old");
  Set_Nalfit_Parameter_Names(p, 2, 100);
  EXPECT_EQ(p.name[0], "Ka2/Ka1-ratio");
  EXPECT_EQ(p.name[8], "X-PV");
  EXPECT_EQ(p.name[10], "background_2");
  EXPECT_EQ(p.name[11], "Bragg_Pos_1");
  EXPECT_EQ(p.name[11 + 4 * 9 + 2], "Shf_Gamma_10");
  EXPECT_EQ(p.name[11 + 4 * 99 + 3], "Shf_EtaPV_100");
  Set_Nalfit_Parameter_Names(p, 2, 1);
  EXPECT_EQ(p.name[15], "");
}

}  // namespace
}  // namespace plotter::calc
