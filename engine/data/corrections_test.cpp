/*
 * Checks the intensity corrections against references worked out separately: central differences
 * for the extinction derivatives, a numerical integral for the cylinder absorption, and
 * hand-computed values for the curves. The curve test changes one pattern step by step, so its
 * expectations depend on the order of the edits.
 */
#include "engine/data/corrections.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/data/data_fixture_test.h"

namespace engine::data {
namespace {

TEST(ExtinctionMosaic, DerivativesMatchCentralDifferences) {
  struct Case {
    double A, B, C;
    Extinction_Coefs R;
    int model;
  };
  const Case cases[] = {
      {120.0, 0.8, 0.3, {0.02, 1.4, 0.0, 0.0}, 1},
      {120.0, 0.8, 0.3, {0.02, 1.4, 0.7, 0.4}, 1},
      {45.0, 2.5, 1.1, {0.05, 0.9, 1.2, 2.5}, 2},
      {45.0, 0.0, 1.1, {0.05, 0.9, 1.2, 2.5}, 2},  // B = 0 keeps its slope
      {300.0, 1.3, 0.05, {0.01, 1.0, 0.4, 0.1}, 1},
  };
  for (const Case& c : cases) {
    double dB = 0, dC = 0;
    Extinction_Mosaic(c.A, c.R, c.B, c.C, c.model, &dB, &dC);
    const double h = 1e-6;
    // At B = 0 this steps to a slightly negative B, which the formula accepts because it never
    // divides by B.
    const double nB = (Extinction_Mosaic(c.A, c.R, c.B + h, c.C, c.model) -
                       Extinction_Mosaic(c.A, c.R, c.B - h, c.C, c.model)) /
                      (2 * h);
    const double nC = (Extinction_Mosaic(c.A, c.R, c.B, c.C + h, c.model) -
                       Extinction_Mosaic(c.A, c.R, c.B, c.C - h, c.model)) /
                      (2 * h);
    EXPECT_NEAR(dB, nB, 1e-7 + 1e-6 * std::fabs(nB)) << c.model << " B " << c.B;
    EXPECT_NEAR(dC, nC, 1e-7 + 1e-6 * std::fabs(nC)) << c.model << " C " << c.C;
    // A zero slope would let the comparison in B pass without testing anything. The slope in C
    // gets no such check, as it is truly 0 in the B = 0 case.
    EXPECT_NE(nB, 0.0);
  }
}

TEST(ExtinctionMosaic, NoExtinctionCases) {
  const Extinction_Coefs R{0.02, 1.4, 0.5, 0.5};
  // Starting at 1 shows that the function stores the zeros itself.
  double dB = 1, dC = 1;
  EXPECT_DOUBLE_EQ(Extinction_Mosaic(0.0, R, 0.8, 0.3, 1, &dB, &dC), 1.0);
  EXPECT_EQ(dB, 0.0);
  EXPECT_EQ(dC, 0.0);
  dB = dC = 1;
  // Model 3 is neither distribution, so the mosaic term stays 0 and the extinction argument
  // vanishes whatever A is.
  EXPECT_DOUBLE_EQ(Extinction_Mosaic(50.0, R, 0.8, 0.3, 3, &dB, &dC), 1.0);
  EXPECT_EQ(dB, 0.0);
  EXPECT_EQ(dC, 0.0);
  // R2 = 0: (1 + 2x)^(-1/2).
  const Extinction_Coefs R0{0.02, 1.4, 0.0, 0.0};
  const double f = 1.5 * 0.8 / 1.4, hh = 1.0 / (1.0 + f / (1.5 * 0.3));
  // B / R1 equals f / 1.5, hence the division; here f = 0.857, hh = 0.344 and x = 0.197, giving E
  // of about 0.847.
  const double x = 0.02 * 50.0 / 1.5 * f * hh;
  EXPECT_NEAR(Extinction_Mosaic(50.0, R0, 0.8, 0.3, 2), 1.0 / std::sqrt(1.0 + 2.0 * x), 1e-14);
}

// The absorption of a cylinder of radius 1 at 2theta, by midpoint
// integration over its cross-section (beam along +x).
double cylinder_absorption_numeric(double mu, double theta, int n = 600) {
  double sum = 0.0;
  int count = 0;
  const double dx = std::cos(2 * theta), dy = std::sin(2 * theta);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const double x = -1 + (i + 0.5) * 2.0 / n, y = -1 + (j + 0.5) * 2.0 / n;
      if (x * x + y * y >= 1) continue;
      // The beam enters at -sqrt(1 - y^2), so this is the path from there to the point.
      const double lin = x + std::sqrt(1 - y * y);
      const double b = x * dx + y * dy, c = x * x + y * y - 1;
      // The way out is the positive root of t^2 + 2bt + c = 0; c is negative inside the circle, so
      // the root is real. From the centre both paths are 1.
      const double lout = -b + std::sqrt(b * b - c);
      sum += std::exp(-mu * (lin + lout));
      ++count;
    }
  return sum / count;
}

TEST(CylinderAbsorption, CoefficientsFollowTheCylinder) {
  const Cylinder_Coefs k0 = Cylinder_Absorption_Coefs(0.0f);
  EXPECT_FLOAT_EQ(k0.a0, 1.71133f);
  EXPECT_FLOAT_EQ(k0.a1, -0.0927f);
  EXPECT_FLOAT_EQ(k0.c0, 1.697653f);
  EXPECT_FLOAT_EQ(k0.c3, 0.003045f);
  EXPECT_FLOAT_EQ(k0.P, 0.01433902f);
  // Both forms against the cylinder itself, thin (the quadratic form) and
  // thick (the polynomial and power form), at several angles.
  for (double th_deg : {10.0, 30.0, 60.0, 85.0}) {
    const double th = th_deg * M_PI / 180.0;
    const Cylinder_Coefs k = Cylinder_Absorption_Coefs(static_cast<float>(std::sin(th)));
    // With radius 1, mu is also muR, the h of the formulas.
    for (double mu : {0.3, 1.0, 2.0}) {
      const double exact = cylinder_absorption_numeric(mu, th);
      const double poly = std::exp(-mu * (k.c0 + mu * (k.c1 + mu * (k.c2 + mu * k.c3))));
      EXPECT_NEAR(poly / exact, 1.0, 0.015) << th_deg << " " << mu;
      if (mu <= 0.3) {
        EXPECT_NEAR(std::exp(-(k.a0 * mu + k.a1 * mu * mu)) / exact, 1.0, 0.01) << th_deg;
      }
    }
    // The thick form is an approximation of a few per cent at low angles.
    if (th_deg < 30.0) continue;
    for (double mu : {4.0, 6.0}) {
      const double exact = cylinder_absorption_numeric(mu, th);
      // At mu = 3 the power is 1 and the form gives P, the value where the thick branch starts.
      const double thick = k.Ainf + (k.P - k.Ainf) / std::pow(1.0 + (mu - 3.0) * k.q, k.e);
      EXPECT_NEAR(thick / exact, 1.0, 0.02) << th_deg << " " << mu;
    }
  }
}

TEST(CorrectionCurve, TablePolynomialAndClamp) {
  testing::Data_Job job;
  auto& p = job.m.pattern(1);
  p.Cor = 1;
  p.Correction.Count = 3;
  p.Correction.X = {};
  p.Correction.Y = {};
  p.Correction.X[0] = 10;
  p.Correction.X[1] = 20;
  p.Correction.X[2] = 40;
  p.Correction.Y[0] = 1.0f;
  p.Correction.Y[1] = 2.0f;
  p.Correction.Y[2] = 0.0f;
  EXPECT_FLOAT_EQ(Correction_Curve(job.rc, 1, 10.0f), 1.0f);
  EXPECT_FLOAT_EQ(Correction_Curve(job.rc, 1, 15.0f), 1.5f);
  EXPECT_FLOAT_EQ(Correction_Curve(job.rc, 1, 30.0f), 1.0f);
  EXPECT_FLOAT_EQ(Correction_Curve(job.rc, 1, 40.0f), 0.0f);  // last row
  EXPECT_FLOAT_EQ(Correction_Curve(job.rc, 1, 55.0f), 0.0f);  // clamped beyond it
  // The scaled curve reads this value under the name TOF_2Theta, so the check below also needs
  // both names to reach the same slot.
  p.slot(model::Pattern_Slot::Lambda).value = 0.5f;                                     // G9
  EXPECT_FLOAT_EQ(Correction_Curve_Scaled(job.rc, 1, 2.0f, 15.0f), 0.5f * 16 * 0.5f * 1.5f);
  // Polynomial 2 + 0.5 x - 0.01 x^2; one coefficient is a constant.
  p.Cor = 0;
  // Correction_Curve takes the polynomial for any Cor other than the table's, but Spectrum_Factor
  // also needs this flag.
  p.Correction.Poly = true;
  p.Correction.Y[0] = 2.0f;
  p.Correction.Y[1] = 0.5f;
  p.Correction.Y[2] = -0.01f;
  // 2 + 0.5 * 10 - 0.01 * 100 = 6.
  EXPECT_FLOAT_EQ(Correction_Curve(job.rc, 1, 10.0f), 6.0f);
  EXPECT_FLOAT_EQ(Spectrum_Factor(job.rc, 1, 10.0f), 6.0f);
  p.Correction.Count = 1;
  EXPECT_FLOAT_EQ(Correction_Curve(job.rc, 1, 123.0f), 2.0f);
  p.Correction.Poly = false;
  // Y[0] is still 2, so a result of 1 shows that the leftover coefficients are ignored.
  EXPECT_FLOAT_EQ(Spectrum_Factor(job.rc, 1, 10.0f), 1.0f);
  EXPECT_FLOAT_EQ(Correction_Curve_Scaled(job.rc, 1, 2.0f, 15.0f), 0.5f * 16 * 0.5f);
}

TEST(CylinderAbsorption, OneSetPerPattern) {
  testing::Data_Job job(2);
  Cylinder_Absorption_Coefs(job.rc, 1, 0.3f);
  // Storing pattern 2 may grow the vector that holds the sets, so the set of pattern 1 has to
  // survive the move.
  Cylinder_Absorption_Coefs(job.rc, 2, 0.9f);
  EXPECT_FLOAT_EQ(Pattern_Cylinder_Coefs(job.rc, 1).a0, Cylinder_Absorption_Coefs(0.3f).a0);
  EXPECT_FLOAT_EQ(Pattern_Cylinder_Coefs(job.rc, 2).a0, Cylinder_Absorption_Coefs(0.9f).a0);
}

}  // namespace
}  // namespace engine::data
