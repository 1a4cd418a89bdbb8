#include "engine/profile/peak_functions.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/widths.h"
#include "engine/profile/test_support_test.h"

namespace engine::profile {
namespace {

using testing::read_rows;
using testing::Test_Context;

// Evaluates code `code` at Delta with the shape parameters of a fixture row.
float shape_at(Test_Context& t, int code, const std::vector<double>& r, float H, float delta) {
  Peak_Shape_State& s = Peak_Shapes(t.rc);
  Profile_Context& c = s.Context;
  c.Cur_Phase = 1;
  c.Fwhm = H;
  c.Delta = delta;
  float x = (delta / H) * (delta / H);
  switch (code) {
    case 4:
      c.Trip_X = static_cast<float>(r[1]);
      c.Trip_Y = static_cast<float>(r[2]);
      c.Trip_D = static_cast<float>(r[3]);
      s.eta(1, 1) = static_cast<float>(r[4]);
      break;
    case 5:
      s.eta(1, 1) = static_cast<float>(r[1]);
      break;
    case 6:
      s.eta(1, 1) = static_cast<float>(r[1]);
      PearsonVII_M(t.rc, 1);
      break;
    case 11: {
      s.eta(1, 1) = static_cast<float>(r[1]);
      s.eta_right(1, 1) = static_cast<float>(r[2]);
      c.Fwhm_Right = static_cast<float>(r[3]);
      const float hs = delta <= 0.0f ? H : c.Fwhm_Right;
      x = (delta / hs) * (delta / hs);
      break;
    }
    default:
      break;
  }
  return Profile_Function(t.rc, 1, code, x, 0.0f);
}

// Values at five distances and the area over +-40 H of every analytic code
// against the formulas evaluated and integrated by mpmath.
TEST(PeakFunctionsTest, ValuesAndAreasAgainstQuadrature) {
  Test_Context t;
  for (const auto& r : read_rows("peak_shapes.tsv")) {
    const int code = static_cast<int>(r[0]);
    const auto H = static_cast<float>(r[5]), delta = static_cast<float>(r[6]);
    const float v = shape_at(t, code, r, H, delta);
    EXPECT_NEAR(v, r[7], 5e-6 * r[7] + 2e-7 / H) << "code " << code << " at " << delta;
    // Area by the trapezoid rule on a fine grid over the fixture's range.
    const double L = r[8];
    const int n = 40000;
    double area = 0.0;
    for (int i = 0; i <= n; ++i) {
      const double d = -L + 2.0 * L * i / n;
      area += (i == 0 || i == n ? 0.5 : 1.0) * shape_at(t, code, r, H, static_cast<float>(d));
    }
    area *= 2.0 * L / n;
    EXPECT_NEAR(area, r[9], 3e-5) << "code " << code;
  }
}

TEST(PeakFunctionsTest, PearsonVIIAgainstGammaFunctions) {
  for (const auto& r : read_rows("pearson_vii.tsv")) {
    const auto m = static_cast<float>(r[0]);
    const PVII_Values v = Pearson_VII_Values(m);
    EXPECT_NEAR(v[6], r[1], 2e-6 * r[1]) << "C(" << m << ")";
    // dlnC/dm = R'/R - a/m^2.
    const double rr = v[4] + v[1] / (static_cast<double>(m) * m);
    EXPECT_NEAR(rr, r[2], 1e-5 * std::abs(r[2]) + 1e-7) << "R'/R(" << m << ")";
  }
  // The factor of m is the derivative of ln C itself (no jump at the
  // table's nodes, m = 2.22 among them).
  for (const float m : {0.7f, 1.3f, 2.22f, 3.7f, 60.0f}) {
    const double h = 1e-3;
    const double num = (std::log(Pearson_VII_Values(static_cast<float>(m + h))[6]) -
                        std::log(Pearson_VII_Values(static_cast<float>(m - h))[6])) /
                       (static_cast<float>(m + h) - static_cast<float>(m - h));
    EXPECT_NEAR(Pearson_VII_Values(m)[4], num, 2e-3 * std::abs(num) + 2e-5) << m;
  }
}

TEST(PeakFunctionsTest, TchPseudoVoigtAgainstVoigt) {
  for (const auto& r : read_rows("voigt.tsv")) {
    float h, eta;
    physics::TCH_FWHM_Eta(static_cast<float>(r[0]), static_cast<float>(r[1]), h, eta);
    const float x = static_cast<float>(r[2] * r[2]) / (h * h);
    const float v = PV_Value(eta, x) / h;
    const double peak = PV_Value(eta, 0.0f) / h;
    // The width combination's own largest departure from the Voigt is 1.25 %
    // of the peak, at equal Gaussian and Lorentzian widths.
    EXPECT_NEAR(v, r[3], 0.013 * peak) << r[0] << " " << r[1] << " " << r[2];
  }
}

// The edge cases of the shapes and width routines, one row each.
TEST(PeakFunctionsTest, EdgeCases) {
  Test_Context t;
  Peak_Shape_State& s = Peak_Shapes(t.rc);
  Profile_Context& c = s.Context;
  c.Cur_Phase = 1;
  c.Fwhm = 0.5f;
  c.Delta = 0.0f;
  const float H = 0.5f;
  struct Row {
    int code;
    float eta, expected;
  };
  for (const Row& r : {Row{0, 0, 0.93943727f / H}, Row{1, 0, 0.63661975f / H},
                       Row{2, 0, 0.81944966f / H}, Row{3, 0, 0.76642096f / H},
                       Row{5, 0.3f, (0.3f * 0.63661975f + 0.7f * 0.93943727f) / H}}) {
    s.eta(1, 1) = r.eta;
    EXPECT_FLOAT_EQ(Profile_Function(t.rc, 1, r.code, 0.0f, 0.0f), r.expected) << r.code;
  }
  // Pearson VII with m = 1 is the Lorentzian.
  s.eta(1, 1) = 1.0f;
  PearsonVII_M(t.rc, 1);
  EXPECT_NEAR(s.pvii(1, 1)[6], 0.63661975f, 1e-6f);
  for (float x : {0.0f, 0.3f, 2.0f}) {
    const float lor = Profile_Function(t.rc, 1, 1, x, 0.0f);
    EXPECT_NEAR(Profile_Function(t.rc, 1, 6, x, 0.0f), lor, 1e-6f * lor);
  }
  // m = 1.26 interpolates R(1.26) = 0.745996.
  const float w = std::sqrt(std::exp2(1.0f / 1.26f) - 1.0f);
  EXPECT_NEAR(Pearson_VII_Values(1.26f)[6], 2.0f * 0.745996f * w / std::sqrt(3.14159265f), 2e-6f);
  // Split pseudo-Voigt with equal sides: its mixing weighs the heights, so
  // it equals code 5 for the pure shapes (eta 0 and 1).
  c.Fwhm_Right = H;
  for (float e : {0.0f, 1.0f}) {
    s.eta(1, 1) = s.eta_right(1, 1) = e;
    for (float d : {-0.3f, 0.0f, 0.2f}) {
      c.Delta = d;
      const float x = d * d / (H * H);
      EXPECT_NEAR(Profile_Function(t.rc, 1, 11, x, 0.0f), Profile_Function(t.rc, 1, 5, x, 0.0f), 2e-6f);
    }
  }
  // At Delta = 0 it takes the left side's values.
  s.eta(1, 1) = 0.4f;
  s.eta_right(1, 1) = 0.9f;
  c.Delta = 0.0f;
  const float at0 = Profile_Function(t.rc, 1, 11, 0.0f, 0.0f);
  const float n4 = 0.25f * ((1.0126586f * 0.4f + 2.128934f) * H + (1.0126586f * 0.9f + 2.128934f) * H);
  EXPECT_FLOAT_EQ(at0, 1.0f / n4);  // P(0) = 1 whatever eta
  // Tripled pseudo-Voigt with X = Y = 0 is code 5.
  c.Trip_X = c.Trip_Y = 0.0f;
  c.Trip_D = 0.1f;
  c.Delta = 0.17f;
  EXPECT_FLOAT_EQ(Profile_Function(t.rc, 1, 4, 0.1156f, 0.0f), Profile_Function(t.rc, 1, 5, 0.1156f, 0.0f));
  // Width combination limits.
  float h, eta;
  physics::TCH_FWHM_Eta(0.3f, 0.0f, h, eta);
  EXPECT_FLOAT_EQ(h, 0.3f);
  EXPECT_FLOAT_EQ(eta, 1e-6f);
  physics::TCH_FWHM_Eta(0.0f, 0.3f, h, eta);
  EXPECT_FLOAT_EQ(h, 0.3f);
  EXPECT_NEAR(eta, 1.0f, 1e-5f);
  // Asymmetry functions.
  float fa, fb, fa2, fb2;
  Asymmetry_Fa_Fb(0.0f, fa, fb);
  EXPECT_EQ(fb, 0.0f);
  Asymmetry_Fa_Fb(0.7f, fa, fb);
  Asymmetry_Fa_Fb(-0.7f, fa2, fb2);
  EXPECT_EQ(fa, -fa2);
  EXPECT_FLOAT_EQ(fb, fa * (4.0f * 0.49f - 3.0f));
}

// The width derivatives and the asymmetry derivatives against central
// differences of the functions themselves.
TEST(PeakFunctionsTest, DerivativesOfWidthAndAsymmetryFunctions) {
  for (auto [hg, hl] : {std::pair{0.2f, 0.05f}, std::pair{0.05f, 0.3f}, std::pair{0.1f, 0.1f}}) {
    float h, eta, dg, dl, eg, el;
    physics::TCH_FWHM_Eta(hg, hl, h, eta);
    physics::TCH_FWHM_Eta_Derivs(hg, hl, h, dg, dl, eg, el);
    const float e = 1e-3f;
    float hp, ep, hm, em;
    physics::TCH_FWHM_Eta(hg + e, hl, hp, ep);
    physics::TCH_FWHM_Eta(hg - e, hl, hm, em);
    EXPECT_NEAR(dg, (hp - hm) / (2 * e), 2e-3);
    EXPECT_NEAR(eg, (ep - em) / (2 * e), 2e-2);
    physics::TCH_FWHM_Eta(hg, hl + e, hp, ep);
    physics::TCH_FWHM_Eta(hg, hl - e, hm, em);
    EXPECT_NEAR(dl, (hp - hm) / (2 * e), 2e-3);
    EXPECT_NEAR(el, (ep - em) / (2 * e), 2e-2);
  }
  for (float z : {-1.3f, -0.4f, 0.0f, 0.25f, 0.9f, 2.0f}) {
    float da, db, ap, bp, am, bm;
    Asymmetry_Fa_Fb_Derivs(z, da, db);
    Asymmetry_Fa_Fb(z + 1e-3f, ap, bp);
    Asymmetry_Fa_Fb(z - 1e-3f, am, bm);
    EXPECT_NEAR(da, (ap - am) / 2e-3f, 1e-3f);
    EXPECT_NEAR(db, (bp - bm) / 2e-3f, 3e-3f);
  }
}

// Code 8: interpolation between two angles, the last angle clamped instead
// of read past the table, zero beyond the last abscissa.
TEST(PeakFunctionsTest, NumericalProfile) {
  Test_Context t;
  Peak_Shape_State& s = Peak_Shapes(t.rc);
  s.Shapes.U = {-2.0f, 0.0f, 2.0f};
  s.Shapes.T = {20.0f, 60.0f};
  s.Shapes.V = {0.0f, 1.0f, 0.0f, 0.0f, 3.0f, 0.0f};
  Profile_Context& c = s.Context;
  c.Fwhm = 1.0f;
  c.Delta = -1.0f;
  EXPECT_FLOAT_EQ(Profile_Function(t.rc, 1, 8, 1.0f, 40.0f), 1.0f);   // (0.5 + 1.5) / 2
  EXPECT_FLOAT_EQ(Profile_Function(t.rc, 1, 8, 1.0f, 60.0f), 1.5f);   // the last angle
  EXPECT_FLOAT_EQ(Profile_Function(t.rc, 1, 8, 1.0f, 90.0f), 1.5f);   // beyond it: clamped
  EXPECT_FLOAT_EQ(Profile_Function(t.rc, 1, 8, 1.0f, 10.0f), 0.25f);  // extended below the first
  c.Delta = 2.5f;
  EXPECT_EQ(Profile_Function(t.rc, 1, 8, 6.25f, 40.0f), 0.0f);
}

TEST(PeakFunctionsTest, RefusalsStopTheRun) {
  Test_Context t;
  Peak_Shapes(t.rc).Context.Fwhm = 1.0f;
  EXPECT_THROW(Profile_Function(t.rc, 1, 14, 0.0f, 0.0f), run::Program_Stop);
  EXPECT_THROW(Profile_Function(t.rc, 1, -1, 0.0f, 0.0f), run::Program_Stop);
  EXPECT_NE(t.out.str().find("Illegal profile function request"), std::string::npos);
  Peak_Shapes(t.rc).eta(1, 1) = 0.55f;
  EXPECT_THROW(PearsonVII_M(t.rc, 1), run::Program_Stop);
  EXPECT_NE(t.out.str().find("Pearson VII M-value unacceptable!"), std::string::npos);
}

}  // namespace
}  // namespace engine::profile
