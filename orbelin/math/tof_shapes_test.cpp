#include "orbelin/math/tof_shapes.h"

#include "orbelin/math/fixture_table_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "orbelin/math/peak_shapes.h"

namespace orbelin::math {
namespace {

using testing::read_table;
using testing::central;

// Restores the module flag after each test.
class TofShapesTest : public ::testing::Test {
 protected:
  void TearDown() override { TOF_Lorentzian = false; }
};

constexpr double kVarPerH2 = 0.18033688011112042;

TEST_F(TofShapesTest, BackToBackMatchesNumericalConvolution) {
  const auto rows = read_table("tof_btb.tsv");
  ASSERT_GT(rows.size(), 5u);
  for (const auto& r : rows) {
    const float d = static_cast<float>(r[0]), a = static_cast<float>(r[1]),
                b = static_cast<float>(r[2]), H = static_cast<float>(r[3]);
    float v;
    TOF_Lorentzian = false;
    Prof_TOF_Btb(d, a, b, H, 0.7f, v);
    EXPECT_NEAR(v, r[4], 1e-6 * r[4]) << "delta = " << d;
    TOF_Lorentzian = true;
    Prof_TOF_Btb(d, a, b, H, 1.0f, v);
    EXPECT_NEAR(v, r[5], 1e-6 * r[5]) << "delta = " << d;
    Prof_TOF_Btb(d, a, b, H, 0.25f, v);
    EXPECT_NEAR(v, 0.75 * r[4] + 0.25 * r[5], 1e-6 * (r[4] + r[5])) << "delta = " << d;
  }
}

TEST_F(TofShapesTest, BackToBackGaussianPartAndMixing) {
  for (float d : {-30.0f, 0.0f, 12.0f}) {
    const float a = 0.2f, b = 0.05f, H = 10.0f;
    std::array<float, 6> der{};
    float off, gauss, on0;
    TOF_Lorentzian = false;
    Prof_TOF_Btb(d, a, b, H, 0.6f, off, &der);
    Prof_TOF_Btb_Gauss(d, a, b, static_cast<float>(double(H) * H * kVarPerH2), gauss);
    EXPECT_FLOAT_EQ(off, gauss);  // not scaled by 1 - eta
    EXPECT_EQ(der[5], 0.0f);
    TOF_Lorentzian = true;
    Prof_TOF_Btb(d, a, b, H, 0.0f, on0, &der);
    EXPECT_FLOAT_EQ(on0, off);
    float L;
    Prof_TOF_Btb(d, a, b, H, 1.0f, L);
    EXPECT_FLOAT_EQ(der[5], L - off);
  }
}

TEST_F(TofShapesTest, BackToBackDerivativesMatchCentralDifferences) {
  struct Case {
    double d, a, b, H, eta;
  };
  for (bool lor : {false, true}) {
    for (const Case& c : {Case{0, 0.2, 0.05, 10, 0.3}, Case{-18, 0.2, 0.05, 10, 0.6},
                          Case{35, 0.3, 0.04, 14, 0.5}, Case{3, 1.0, 0.3, 4, 0.9}}) {
      std::array<double, 6> der{};
      const double P = detail::Tof_Btb_Dp(c.d, c.a, c.b, c.H, c.eta, lor, &der);
      auto f = [&](double d, double a, double b, double H, double eta) {
        return detail::Tof_Btb_Dp(d, a, b, H, eta, lor, nullptr);
      };
      const double tol = 1e-6 * P;
      EXPECT_NEAR(der[0], central([&](double x) { return f(c.d, x, c.b, c.H, c.eta); }, c.a, 1e-5 * c.a),
                  tol / c.a);
      EXPECT_NEAR(der[1], central([&](double x) { return f(c.d, c.a, x, c.H, c.eta); }, c.b, 1e-5 * c.b),
                  tol / c.b);
      EXPECT_NEAR(der[2], central([&](double x) { return f(x, c.a, c.b, c.H, c.eta); }, c.d, 1e-3),
                  tol);
      EXPECT_NEAR(der[4], central([&](double x) { return f(c.d, c.a, c.b, x, c.eta); }, c.H, 1e-5 * c.H),
                  tol / c.H);
      EXPECT_NEAR(der[3] * 0.36067376022224085 * c.H, der[4], 1e-12 * std::abs(der[4]));
      EXPECT_NEAR(der[5], central([&](double x) { return f(c.d, c.a, c.b, c.H, x); }, c.eta, 1e-3),
                  1e-9 * P);
    }
  }
}

TEST_F(TofShapesTest, BackToBackNegligibleGaussianPart) {
  // Far below the peak the Gaussian part is under 1e-30: its derivatives are
  // 0, while the Lorentzian tail still gives its own.
  std::array<double, 6> der{};
  detail::Tof_Btb_Dp(-3000, 0.2, 0.05, 10, 0.0, false, &der);
  for (double d : der) EXPECT_EQ(d, 0.0);
  const double v = detail::Tof_Btb_Dp(-3000, 0.2, 0.05, 10, 0.5, true, &der);
  EXPECT_GT(v, 0.0);
  EXPECT_GT(der[2], 0.0);
  EXPECT_NE(der[0], 0.0);
  // u near 1000: the split exponential keeps the value finite.
  float value;
  std::array<float, 6> fder{};
  Prof_TOF_Btb(100.0f, 2.0f, 0.05f, 47.1f, 0.0f, value, &fder);
  EXPECT_TRUE(std::isfinite(value));
  for (float d : fder) EXPECT_TRUE(std::isfinite(d));
}

TEST_F(TofShapesTest, ModeratorMatchesNumericalConvolution) {
  const auto rows = read_table("tof_moderator.tsv");
  ASSERT_GT(rows.size(), 3u);
  for (const auto& r : rows) {
    const float d = static_cast<float>(r[0]), a = static_cast<float>(r[1]),
                b = static_cast<float>(r[2]), H = static_cast<float>(r[3]),
                kappa = static_cast<float>(r[4]), lam = static_cast<float>(r[5]);
    float v;
    TOF_Lorentzian = false;
    // The wavelength is the product of the two factors.
    Prof_TOF_Moderator(d, 0.5f * lam, a, b, H, 0.4f, kappa, 2.0f, v);
    // The four terms cancel to about 1/250 of their size, which scales the
    // erfc approximation's error up accordingly.
    EXPECT_NEAR(v, r[6], 3e-5 * r[6]) << "delta = " << d;
    TOF_Lorentzian = true;
    Prof_TOF_Moderator(d, lam, a, b, H, 1.0f, kappa, 1.0f, v);
    EXPECT_NEAR(v, r[7], 3e-6 * r[7]) << "delta = " << d;
  }
}

TEST_F(TofShapesTest, ModeratorUnitAreaForAnySwitch) {
  const double a = 0.3, b = 0.03, H = 8.0;
  for (double kappa : {1e-3, 5.0, 40.0, 1e6}) {
    double area = 0.0;
    const double step = 0.25;
    for (double d = -80.0; d <= 1500.0; d += step) {
      area += step * detail::Tof_Moderator_Dp(d, 1.5, a, b, H, 0.0, kappa, false, nullptr);
    }
    EXPECT_NEAR(area, 1.0, 2e-6) << "kappa = " << kappa;
  }
  // With R = 0 the slow decay drops out: neither beta nor kappa matters.
  std::array<double, 7> der{};
  const double v1 = detail::Tof_Moderator_Dp(10, 1.5, a, b, H, 0.3, 1e-3, true, &der);
  const double v2 = detail::Tof_Moderator_Dp(10, 1.5, a, 2 * b, H, 0.3, 1e-3, true, nullptr);
  EXPECT_EQ(v1, v2);
  EXPECT_EQ(der[1], 0.0);
  EXPECT_EQ(der[6], 0.0);
}

TEST_F(TofShapesTest, ModeratorDerivativesMatchCentralDifferences) {
  struct Case {
    double d, a, b, H, eta, kappa, lam;
  };
  // The last case has sharp fast decays (z of 30 to 33 at the peak), where
  // the terms of alpha come from the asymptotic form.  The analytic
  // derivatives are those of the exact convolution; the four terms cancel to
  // about 1/250 of their size, which scales the erfc approximation's error in
  // the differences up accordingly.
  for (bool lor : {false, true}) {
    for (const Case& c : {Case{0, 0.3, 0.03, 8, 0.3, 40, 1.5}, Case{25, 0.3, 0.03, 8, 0.6, 40, 1.5},
                          Case{-8, 0.5, 0.05, 15, 0.5, 120, 2.5}, Case{60, 0.2, 0.02, 6, 0.2, 2, 0.8},
                          Case{2, 14.0, 0.05, 8, 0.4, 30, 1.2}}) {
      std::array<double, 7> der{};
      const double P = detail::Tof_Moderator_Dp(c.d, c.lam, c.a, c.b, c.H, c.eta, c.kappa, lor, &der);
      auto f = [&](double d, double a, double b, double H, double eta, double kappa) {
        return detail::Tof_Moderator_Dp(d, c.lam, a, b, H, eta, kappa, lor, nullptr);
      };
      const double tol = 2e-5 * P;
      EXPECT_NEAR(der[0],
                  central([&](double x) { return f(c.d, x, c.b, c.H, c.eta, c.kappa); }, c.a, 1e-5 * c.a),
                  tol / c.a);
      EXPECT_NEAR(der[1],
                  central([&](double x) { return f(c.d, c.a, x, c.H, c.eta, c.kappa); }, c.b, 1e-5 * c.b),
                  tol / c.b);
      EXPECT_NEAR(der[2], central([&](double x) { return f(x, c.a, c.b, c.H, c.eta, c.kappa); }, c.d, 1e-3),
                  tol);
      EXPECT_NEAR(der[4],
                  central([&](double x) { return f(c.d, c.a, c.b, x, c.eta, c.kappa); }, c.H, 1e-5 * c.H),
                  tol / c.H);
      EXPECT_NEAR(der[3] * 0.36067376022224085 * c.H, der[4], 1e-12 * std::abs(der[4]));
      EXPECT_NEAR(der[5], central([&](double x) { return f(c.d, c.a, c.b, c.H, x, c.kappa); }, c.eta, 1e-3),
                  1e-9 * P);
      EXPECT_NEAR(der[6],
                  central([&](double x) { return f(c.d, c.a, c.b, c.H, c.eta, x); }, c.kappa, 1e-5 * c.kappa),
                  tol / c.kappa);
    }
  }
}

TEST_F(TofShapesTest, WideWidthsAndFarTailsMatchTheReference) {
  // Widths up to sigma = 1000 (alpha·sigma up to some 3000, where erfc(y)
  // underflows) and moderator tails whose Lorentzian arguments lie near the
  // negative real axis; both parts against mpmath's closed forms.
  const auto rows = read_table("tof_wide.tsv");
  ASSERT_GT(rows.size(), 80u);
  for (const auto& r : rows) {
    const double d = r[1], a = r[2], b = r[3], H = r[4], lam = r[5], kappa = r[6];
    const bool moderator = r[0] == 1.0;
    auto value = [&](bool lor) {
      return moderator ? detail::Tof_Moderator_Dp(d, lam, a, b, H, 1.0, kappa, lor, nullptr)
                       : detail::Tof_Btb_Dp(d, a, b, H, 1.0, lor, nullptr);
    };
    // The moderator's four terms cancel to about 1/250 of their size, which
    // scales the 1.2e-7 of the erfc approximation up.
    const double gtol = moderator ? 3e-5 : 1e-6;
    EXPECT_NEAR(value(false), r[7], gtol * std::abs(r[7]) + 1e-300)
        << "kind " << r[0] << " delta " << d << " alpha " << a << " beta " << b << " H " << H;
    EXPECT_NEAR(value(true), r[8], 1e-7 * std::abs(r[8]))
        << "kind " << r[0] << " delta " << d << " alpha " << a << " beta " << b << " H " << H;
  }
}

TEST_F(TofShapesTest, BackToBackUnitAreaAndDerivativesAtWideWidths) {
  // The points keep |y| and |z| above 1: the erfc approximation's own slope
  // is 2.6e-4 off at 0, which central differences of the value would show.
  struct Case {
    double a, b, sigma;
    std::array<double, 3> deltas;
  };
  for (const Case& c : {Case{1.0, 0.05, 40.0, {-80, 0, 150}}, Case{1.0, 0.5, 424.0, {-800, 25, 900}},
                        Case{2.0, 0.3, 1000.0, {-2000, 0, 1500}},
                        Case{0.5, 0.02, 100.0, {-200, 0, 400}}}) {
    const double H = c.sigma / std::sqrt(kVarPerH2);
    // The Gaussian part integrates to 1 over delta.
    double area = 0.0;
    const double lo = -12.0 * c.sigma - 40.0 / c.a, hi = 12.0 * c.sigma + 60.0 / c.b;
    const int steps = 20000;
    const double step = (hi - lo) / steps;
    for (int i = 0; i <= steps; ++i) {
      const double w = (i == 0 || i == steps) ? 0.5 : 1.0;
      area += w * step * detail::Tof_Btb_Dp(lo + i * step, c.a, c.b, H, 0.0, false, nullptr);
    }
    EXPECT_NEAR(area, 1.0, 1e-6) << "sigma = " << c.sigma;

    for (bool lor : {false, true}) {
      for (double d : c.deltas) {
        std::array<double, 6> der{};
        const double P = detail::Tof_Btb_Dp(d, c.a, c.b, H, 0.5, lor, &der);
        ASSERT_GT(P, 0.0);
        auto f = [&](double dd, double a, double b, double HH) {
          return detail::Tof_Btb_Dp(dd, a, b, HH, 0.5, lor, nullptr);
        };
        const double tol = 1e-5 * P;
        EXPECT_NEAR(der[0], central([&](double x) { return f(d, x, c.b, H); }, c.a, 1e-4 * c.a),
                    tol / c.a) << "sigma " << c.sigma << " delta " << d << " lor " << lor;
        EXPECT_NEAR(der[1], central([&](double x) { return f(d, c.a, x, H); }, c.b, 1e-4 * c.b),
                    tol / c.b) << "sigma " << c.sigma << " delta " << d << " lor " << lor;
        EXPECT_NEAR(der[2], central([&](double x) { return f(x, c.a, c.b, H); }, d, 1e-3 * c.sigma),
                    tol / c.sigma) << "sigma " << c.sigma << " delta " << d << " lor " << lor;
        EXPECT_NEAR(der[4], central([&](double x) { return f(d, c.a, c.b, x); }, H, 1e-4 * H),
                    tol / H) << "sigma " << c.sigma << " delta " << d << " lor " << lor;
      }
    }
  }
}

TEST_F(TofShapesTest, ModeratorUnitAreaAndDerivativesAtWideWidths) {
  struct Case {
    double a, b, sigma;
  };
  for (const Case& c : {Case{0.5, 0.05, 60.0}, Case{2.0, 0.1, 1000.0}}) {
    const double H = c.sigma / std::sqrt(kVarPerH2);
    double area = 0.0;
    const double lo = -12.0 * c.sigma, hi = 12.0 * c.sigma + 60.0 / c.b;
    const int steps = 20000;
    const double step = (hi - lo) / steps;
    for (int i = 0; i <= steps; ++i) {
      const double w = (i == 0 || i == steps) ? 0.5 : 1.0;
      area += w * step * detail::Tof_Moderator_Dp(lo + i * step, 1.5, c.a, c.b, H, 0.0, 40.0,
                                                  false, nullptr);
    }
    EXPECT_NEAR(area, 1.0, 3e-5) << "sigma = " << c.sigma;
    for (bool lor : {false, true}) {
      const double d = 0.5 * c.sigma;
      std::array<double, 7> der{};
      const double P = detail::Tof_Moderator_Dp(d, 1.5, c.a, c.b, H, 0.5, 40.0, lor, &der);
      auto f = [&](double dd, double a, double b, double HH) {
        return detail::Tof_Moderator_Dp(dd, 1.5, a, b, HH, 0.5, 40.0, lor, nullptr);
      };
      const double tol = 1e-4 * P;
      EXPECT_NEAR(der[0], central([&](double x) { return f(d, x, c.b, H); }, c.a, 1e-4 * c.a),
                  tol / c.a) << "sigma " << c.sigma << " lor " << lor;
      EXPECT_NEAR(der[1], central([&](double x) { return f(d, c.a, x, H); }, c.b, 1e-4 * c.b),
                  tol / c.b) << "sigma " << c.sigma << " lor " << lor;
      EXPECT_NEAR(der[2], central([&](double x) { return f(x, c.a, c.b, H); }, d, 1e-3 * c.sigma),
                  tol / c.sigma) << "sigma " << c.sigma << " lor " << lor;
      EXPECT_NEAR(der[4], central([&](double x) { return f(d, c.a, c.b, x); }, H, 1e-4 * H),
                  tol / H) << "sigma " << c.sigma << " lor " << lor;
    }
  }
}

TEST_F(TofShapesTest, ModeratorScaledFormJoinsTheErfcForm) {
  // alpha = 10, H = 8: z of the alpha term reaches the switch to the scaled
  // form at delta = alpha·sigma² - z·w.
  const double a = 10.0, H = 8.0, var = H * H * kVarPerH2, w = std::sqrt(2.0 * var);
  const double d0 = a * var - detail::kScaledErfcFrom * w;
  std::array<double, 7> lo{}, hi{};
  const double below = detail::Tof_Moderator_Dp(d0 + 1e-9, 1.5, a, 0.05, H, 0.0, 40, false, &lo);
  const double above = detail::Tof_Moderator_Dp(d0 - 1e-9, 1.5, a, 0.05, H, 0.0, 40, false, &hi);
  EXPECT_GT(below, 0.0);
  // Only the 1.2e-7 error of the erfc approximation shows at the switch.
  EXPECT_NEAR(above, below, 1e-6 * below);
  for (std::size_t i = 0; i < lo.size(); ++i)
    EXPECT_NEAR(hi[i], lo[i], 1e-5 * std::abs(lo[i]) + 1e-12 * below) << "derivative " << i;
}

TEST_F(TofShapesTest, ModeratorNegligibleGaussianPart) {
  std::array<double, 7> der{};
  detail::Tof_Moderator_Dp(-4000, 1.5, 0.3, 0.03, 8, 0.0, 40, false, &der);
  for (double d : der) EXPECT_EQ(d, 0.0);
  detail::Tof_Moderator_Dp(-4000, 1.5, 0.3, 0.03, 8, 0.5, 40, true, &der);
  EXPECT_GT(der[2], 0.0);  // the Lorentzian tail still rises towards the peak
}

// Two reflections evaluated at once give the numbers of two evaluations,
// values and derivatives, whichever of them has the Lorentzian part, in the
// peak, the tails and where a series argument leaves the tables.
TEST_F(TofShapesTest, TwoAtOnceEqualTwoEvaluations) {
  const detail::Btb_Reflection a = detail::Tof_Btb_Setup(0.09, 0.03, 22.0, 0.4);
  const detail::Btb_Reflection b = detail::Tof_Btb_Setup(0.21, 0.017, 9.0, 0.7);
  for (const double d1 : {-400.0, -60.0, -3.0, 0.0, 5.5, 80.0, 2500.0})
    for (const double d2 : {-150.0, -1.0, 0.5, 30.0, 9000.0})
      for (const int mask : {0, 1, 2, 3}) {
        const bool l1 = (mask & 1) != 0, l2 = (mask & 2) != 0;
        for (const bool deriv : {false, true}) {
          std::array<double, 6> e1{}, e2{}, t1{}, t2{};
          double v[2];
          detail::Tof_Btb_At_Two(a, d1, l1, deriv ? &t1 : nullptr, b, d2, l2, deriv ? &t2 : nullptr, v);
          EXPECT_EQ(v[0], detail::Tof_Btb_At(a, d1, l1, deriv ? &e1 : nullptr)) << d1 << " " << d2 << " " << mask;
          EXPECT_EQ(v[1], detail::Tof_Btb_At(b, d2, l2, deriv ? &e2 : nullptr)) << d1 << " " << d2 << " " << mask;
          EXPECT_EQ(t1, e1);
          EXPECT_EQ(t2, e2);
        }
      }
}

// The back-to-back shape, with and without its Lorentzian part, and its
// Gaussian part alone against the numbers of the earlier form of the same
// formula (one std::exp an exponential, divisions in place of the kept
// reciprocals; testdata/btb_reference.tsv, tools/gen/btb_shape_reference.cpp):
// eight reflections from a narrow to a wide peak, points from -9 to 9 widths
// (both tails past the scaled form, erfc 2 and the negative side between).
// Only the last bits may move: each number within 1e-12 of its size, or of
// the size of the value times the derivative's scale where a derivative
// passes through 0.
TEST_F(TofShapesTest, BackToBackWithinRoundingOfTheReference) {
  const auto rows = read_table("btb_reference.tsv");
  ASSERT_EQ(rows.size(), 456u);
  double worst = 0.0;
  for (const auto& r : rows) {
    ASSERT_EQ(r.size(), 13u);
    const int kind = static_cast<int>(r[0]);
    const double alpha = r[1], beta = r[2], H = r[3], eta = r[4], delta = r[5];
    std::array<double, 6> d{};
    double v;
    if (kind < 2) {
      v = detail::Tof_Btb_Dp(delta, alpha, beta, H, eta, kind == 0, &d);
    } else {
      std::array<double, 5> g{};
      v = detail::Tof_Btb_Gauss_Dp(delta, alpha, beta, H * H * kVarPerH2, &g);
      std::copy(g.begin(), g.end(), d.begin());
    }
    const auto close = [&](double got, double want, double scale, const char* what) {
      const double bound = 1e-12 * std::max(std::abs(want), scale);
      worst = std::max(worst, std::abs(got - want) / std::max(std::abs(want), scale));
      EXPECT_LE(std::abs(got - want), bound) << what << " kind " << kind << " alpha " << alpha << " H " << H
                                             << " delta " << delta;
    };
    close(v, r[6], 1e-300, "value");
    // A derivative's natural size: the value over the scale of its variable.
    const double sigma2 = H * H * kVarPerH2;
    const double scales[6] = {r[6] / alpha, r[6] / beta, r[6] / H, r[6] / sigma2, r[6] / H, r[6]};
    const char* names[6] = {"by alpha", "by beta", "by delta", "by sigma2", "by H", "by eta"};
    for (std::size_t i = 0; i < 6; ++i) close(d[i], r[7 + i], std::abs(scales[i]), names[i]);
  }
  std::ostringstream worst_text;
  worst_text << worst;
  RecordProperty("worst_relative_change", worst_text.str());
}

// Eight exponentials at once: within two units in the last place of
// std::exp over the lanes' range, and std::exp's own numbers outside it
// (underflow, overflow, infinities, not a number).
TEST_F(TofShapesTest, ExponentialLanesMatchTheLibrary) {
  const double inf = std::numeric_limits<double>::infinity();
  const double cases[][8] = {{0.0, -0.0, 1.0, -1.0, 0.3465735902799726, -0.3465735902799727, 1e-300, -1e-17},
                             {-707.9, 708.9, -350.25, 123.456, -88.7, 3.5e-5, -1.2655122, -36.0},
                             {-709.0, 709.8, -745.2, -800.0, 710.0, inf, -inf, std::nan("")}};
  for (const auto& row : cases) {
    double x[8];
    std::copy(std::begin(row), std::end(row), x);
    detail::Exp_Lanes(x);
    for (int i = 0; i < 8; ++i) {
      const double want = std::exp(row[i]);
      if (!(row[i] >= -708.0 && row[i] <= 709.0)) {
        EXPECT_TRUE(x[i] == want || (std::isnan(x[i]) && std::isnan(want))) << row[i];
        continue;
      }
      EXPECT_LE(std::abs(x[i] - want), 2.0 * (std::nextafter(want, inf) - want)) << row[i];
    }
  }
  // Seeded points across the range.
  std::uint64_t state = 12345;
  for (int k = 0; k < 2000; ++k) {
    double x[8], a[8];
    for (double& v : a) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      v = -708.0 + 1417.0 * static_cast<double>(state >> 11) * 0x1.0p-53;
    }
    std::copy(std::begin(a), std::end(a), x);
    detail::Exp_Lanes(x);
    for (int i = 0; i < 8; ++i) {
      const double want = std::exp(a[i]);
      EXPECT_LE(std::abs(x[i] - want), 2.0 * (std::nextafter(want, inf) - want)) << a[i];
    }
  }
}

}  // namespace
}  // namespace orbelin::math
