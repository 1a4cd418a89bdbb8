#include "orbelin/math/axial_asymmetry.h"

#include "orbelin/math/fixture_table_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "orbelin/math/peak_shapes.h"

namespace orbelin::math {
namespace {

using testing::read_table;

struct Result {
  float d_tth0, d_H, d_eta, d_S_L, d_D_L, value;
};

Result asym(float eta, float H, float S_L, float D_L, float tth, float tth0, bool sum_diff,
            bool use = true) {
  Result r{};
  Prof_Axial_Asym(eta, H, S_L, D_L, tth, tth0, r.d_tth0, r.d_H, r.d_eta, r.d_S_L, r.d_D_L,
                  r.value, use, sum_diff);
  return r;
}

// Runs first: the rules are in place before any set-up call.
TEST(AxialAsymmetryTest, RulesAreAvailableWithoutSetUp) {
  ASSERT_FALSE(Gauss_Legendre_Set);
  EXPECT_FLOAT_EQ(Gauss_Legendre_Tables.abscissae[0], 0.23861919f);
  const Result r = asym(0.3f, 0.1f, 0.03f, 0.02f, 9.9f, 10.0f, false);
  EXPECT_NEAR(r.value, 2.9468, 0.03);
  Set_Gauss_Legendre_Tables();
  EXPECT_TRUE(Gauss_Legendre_Set);
  EXPECT_EQ(asym(0.3f, 0.1f, 0.03f, 0.02f, 9.9f, 10.0f, false).value, r.value);
}

TEST(AxialAsymmetryTest, GaussLegendreRules) {
  const auto& x = Gauss_Legendre_Tables.abscissae;
  const auto& w = Gauss_Legendre_Tables.weights;
  EXPECT_EQ(Gauss_Legendre_Start,
            (std::array<int, 14>{0, 3, 8, 18, 38, 68, 108, 158, 233, 333, 483, 683, 983, 1383}));
  EXPECT_EQ(x[0], 0.23861919f);
  EXPECT_EQ(x[1], 0.6612094f);
  EXPECT_EQ(x[2], 0.93246949f);
  EXPECT_EQ(w[0], 0.4679139f);
  EXPECT_EQ(w[1], 0.36076161f);
  EXPECT_EQ(w[2], 0.17132451f);
  for (std::size_t i = 0; i < 14; ++i) {
    const int n = Gauss_Legendre_Points[i];
    const auto start = static_cast<std::size_t>(Gauss_Legendre_Start[i]);
    double sum = 0;
    for (std::size_t j = start; j < start + static_cast<std::size_t>(n / 2); ++j) {
      if (j > start) {
        EXPECT_LT(x[j - 1], x[j]);
      }
      sum += w[j];
      // Each abscissa is a root of P_n and its weight 2/((1 - x²)·P_n'(x)²),
      // P_n by the three-term recurrence in double precision.
      const double t = x[j];
      double p0 = 1, p1 = t;
      for (int k = 2; k <= n; ++k) {
        const double p2 = ((2 * k - 1) * t * p1 - (k - 1) * p0) / k;
        p0 = p1;
        p1 = p2;
      }
      const double dp = n * (t * p1 - p0) / (t * t - 1);
      EXPECT_LE(std::abs(p1), 2.0 * std::abs(dp) * 6e-8 * t) << "n = " << n << ", j = " << j;
      // The weight at the rounded abscissa moves by 2x/(1 - x²) per unit of x.
      const double sens = 2.0 * t / (1.0 - t * t) * 6e-8 * t;
      EXPECT_NEAR(w[j], 2.0 / ((1 - t * t) * dp * dp), w[j] * (2e-7 + 2.0 * sens))
          << "n = " << n << ", j = " << j;
    }
    EXPECT_NEAR(sum, 1.0, 2e-6) << "n = " << n;
  }
}

TEST(AxialAsymmetryTest, WithoutAsymmetryIsThePseudoVoigt) {
  const Axial_Asym_Geometry before = Axial_Asym_Cache;
  for (float tth : {29.7f, 30.0f, 30.04f}) {
    const Result r = asym(0.4f, 0.12f, 0.03f, 0.02f, tth, 30.0f, false, false);
    float dx0, dH, deta, P;
    Prof_PseudoVoigt(tth, 30.0f, 0.4f, 0.12f, dx0, dH, deta, P);
    EXPECT_EQ(r.value, P);
    EXPECT_EQ(r.d_tth0, dx0);
    EXPECT_EQ(r.d_H, dH);
    EXPECT_EQ(r.d_eta, deta);
    EXPECT_EQ(r.d_S_L, 0.0f);
    EXPECT_EQ(r.d_D_L, 0.0f);
  }
  EXPECT_EQ(Axial_Asym_Cache.tth0, before.tth0);
  EXPECT_EQ(Axial_Asym_Cache.h, before.h);
}

TEST(AxialAsymmetryTest, MatchesTheAxialDivergenceIntegral) {
  // References by adaptive quadrature of the weighted average; the rules
  // used here lose up to about 1 % near the singular end of the weight.
  const auto rows = read_table("axial_asym.tsv");
  ASSERT_GT(rows.size(), 6u);
  for (const auto& c : rows) {
    const float eta = static_cast<float>(c[0]), H = static_cast<float>(c[1]),
                S_L = static_cast<float>(c[2]), D_L = static_cast<float>(c[3]);
    const bool sum_diff = c[6] != 0;
    const Result r = asym(eta, H, S_L, D_L, static_cast<float>(c[4]), static_cast<float>(c[5]), sum_diff);
    const double v = c[7];
    const std::string where = "row 2theta = " + std::to_string(c[4]) + ", 2theta0 = " + std::to_string(c[5]);
    // Peaks above 90 degrees always take the 6-point rule.
    const double vtol = c[5] > 90 ? 0.05 : 0.015;
    EXPECT_NEAR(r.value, v, vtol * v) << where;
    const double scale_angle = v / H;  // size of a derivative by an angle
    EXPECT_NEAR(r.d_tth0, c[8], 0.02 * (std::abs(c[8]) + scale_angle)) << where;
    EXPECT_NEAR(r.d_H, c[9], 0.02 * (std::abs(c[9]) + scale_angle)) << where;
    EXPECT_NEAR(r.d_eta, c[10], 0.02 * (std::abs(c[10]) + v)) << where;
    if (D_L == 0.0f || c[5] > 90) continue;  // see EqualRatios below
    const double scale_ratio = v / (S_L + D_L);
    EXPECT_NEAR(r.d_S_L, c[11], 0.02 * (std::abs(c[11]) + scale_ratio)) << where;
    EXPECT_NEAR(r.d_D_L, c[12], 0.02 * (std::abs(c[12]) + scale_ratio)) << where;
  }
}

TEST(AxialAsymmetryTest, EqualRatiosWhenDetectorRatioIsZero) {
  // D_L = 0 takes A = B = S_L/2 and the sum-and-difference derivatives: the
  // profile is symmetric in A and B, so the D_L derivative vanishes.
  const Result r = asym(0.5f, 0.08f, 0.02f, 0.0f, 19.9f, 20.0f, false);
  EXPECT_EQ(Axial_Asym_Cache.a, Axial_Asym_Cache.b);
  EXPECT_FLOAT_EQ(Axial_Asym_Cache.a, 0.01f);
  EXPECT_EQ(Axial_Asym_Cache.tth_infl, 20.0f);
  EXPECT_NEAR(r.d_D_L, 0.0f, 1e-3f * std::abs(r.d_S_L));
  // The flag changes nothing then.
  const Result s = asym(0.5f, 0.08f, 0.02f, 0.0f, 19.9f, 20.0f, true);
  EXPECT_EQ(s.value, r.value);
  EXPECT_EQ(s.d_S_L, r.d_S_L);
}

TEST(AxialAsymmetryTest, AsymmetryShiftsTheCentroidTowardsLowAngles) {
  // Unit area is kept, and the centroid moves below 2theta0 at low angles
  // and above it beyond 90 degrees.
  for (const float tth0 : {15.0f, 150.0f}) {
    double area = 0, first = 0;
    const float step = 0.002f;
    for (float t = tth0 - 3.0f; t <= tth0 + 3.0f; t += step) {
      const float v = asym(0.0f, 0.1f, 0.03f, 0.02f, t, tth0, false).value;
      area += v * step;
      first += v * (t - tth0) * step;
    }
    EXPECT_NEAR(area, 1.0, 2e-3) << tth0;
    if (tth0 < 90) {
      EXPECT_LT(first, -0.01);
    } else {
      EXPECT_GT(first, 0.01);
    }
  }
}

TEST(AxialAsymmetryTest, CacheFollowsItsKeyIncludingTheFlag) {
  asym(0.3f, 0.1f, 0.03f, 0.02f, 9.9f, 10.0f, false);
  EXPECT_EQ(Axial_Asym_Cache.s_l, 0.03f);
  asym(0.3f, 0.1f, 0.03f + 5e-7f, 0.02f, 9.9f, 10.0f, false);
  EXPECT_EQ(Axial_Asym_Cache.s_l, 0.03f);  // reused
  asym(0.3f, 0.1f, 0.03f, 0.02f, 9.9f, 10.0f + 5e-7f, false);
  EXPECT_EQ(Axial_Asym_Cache.tth0, 10.0f);
  asym(0.3f, 0.1f, 0.03f, 0.02f + 2e-6f, 9.9f, 10.0f, false);
  EXPECT_EQ(Axial_Asym_Cache.d_l, 0.02f + 2e-6f);  // recomputed

  // A change of the sum-and-difference flag alone recomputes the geometry:
  // the result equals that of a fresh evaluation.
  const Result plain = asym(0.3f, 0.1f, 0.03f, 0.01f, 9.9f, 10.0f, false);
  EXPECT_FLOAT_EQ(Axial_Asym_Cache.a, 0.03f);
  const Result flagged = asym(0.3f, 0.1f, 0.03f, 0.01f, 9.9f, 10.0f, true);
  EXPECT_FLOAT_EQ(Axial_Asym_Cache.a, 0.01f);
  EXPECT_FLOAT_EQ(Axial_Asym_Cache.b, 0.02f);
  asym(0.3f, 0.1f, 0.03f, 0.01f, 9.9f, 25.0f, true);  // move the cache away
  const Result fresh = asym(0.3f, 0.1f, 0.03f, 0.01f, 9.9f, 10.0f, true);
  EXPECT_EQ(flagged.value, fresh.value);
  EXPECT_EQ(flagged.d_S_L, fresh.d_S_L);
  EXPECT_NE(flagged.value, plain.value);
}

TEST(AxialAsymmetryTest, RuleFollowsTheAsymmetricRange) {
  // With D_L = 0 the ratios sum to S_L; choose S_L for a wanted range
  // 2theta0 - 2phi_min at 2theta0 = 30.
  const double tth0 = 30.0, rad = 0.017453292519943295;
  auto s_l_for = [&](double range) {
    const double ratio = std::cos((tth0 - range) * rad) / std::cos(tth0 * rad);
    return static_cast<float>(std::sqrt(ratio * ratio - 1.0));
  };
  struct Case {
    double range;
    int points;
  };
  for (const Case& c : {Case{0.0065, 6}, Case{0.0071, 10}, Case{0.05, 60}, Case{0.5, 600},
                        Case{1.5, 1000}}) {
    asym(0.3f, 0.1f, s_l_for(c.range), 0.0f, 29.9f, static_cast<float>(tth0), false);
    EXPECT_NEAR(tth0 - Axial_Asym_Cache.tth_min, c.range, 2e-5);
    EXPECT_EQ(Axial_Asym_Cache.points, c.points) << "range " << c.range;
    EXPECT_EQ(Axial_Asym_Cache.half, c.points / 2);
  }
  // Above 90 degrees 2phi_min lies above 2theta0: the 6-point rule.
  asym(0.3f, 0.1f, 0.03f, 0.02f, 120.1f, 120.0f, false);
  EXPECT_GT(Axial_Asym_Cache.tth_min, 120.0f);
  EXPECT_EQ(Axial_Asym_Cache.points, 6);
  EXPECT_EQ(Axial_Asym_Cache.start, 0);
}

TEST(AxialAsymmetryTest, ClosedFormTerms) {
  const float pi = 3.14159265f;
  EXPECT_EQ(Axial_Asin_Term(0.3f, 0.3f + 5e-6f), 1.5707964f);
  // The log term is half the integral of 1/cos from 0 to x.
  for (float x : {0.1f, 0.5f, 1.2f}) {
    EXPECT_NEAR(Axial_Log_Term(x), 0.5 * std::log(std::tan(pi / 4 + x / 2)), 1e-6);
  }
  EXPECT_EQ(Axial_Log_Term(0.0f), 0.0f);
  // The arcsine term of x below y lies between 0 and pi.
  const float a = Axial_Asin_Term(0.15f, 0.17f);
  EXPECT_GT(a, 0.0f);
  EXPECT_LT(a, pi);
}


// The caller's geometry gives the global form's results exactly and leaves
// the global cache alone; two reflections interleaved point by point, each
// with its own geometry, get what each gets alone.  The node table gives the
// same results to single-precision rounding.
TEST(AxialAsymmetryTest, CallersGeometryAndNodeTables) {
  struct Case {
    float eta, H, S_L, D_L, tth0;
    bool sum_diff;
  };
  const Case cases[] = {{0.3f, 0.1f, 0.03f, 0.02f, 10.0f, false},
                        {0.6f, 0.25f, 0.02f, 0.02f, 25.0f, false},
                        {0.1f, 0.05f, 0.05f, 0.0f, 8.0f, false},
                        {0.5f, 0.3f, 0.04f, 0.01f, 40.0f, true},
                        {0.4f, 0.2f, 0.01f, 0.03f, 120.0f, false}};
  for (const Case& c : cases) {
    Axial_Asym_Geometry mine;
    Axial_Asym_Nodes nodes;
    EXPECT_TRUE(Set_Axial_Asym_Nodes(nodes, c.S_L, c.D_L, c.tth0, c.sum_diff));
    EXPECT_FALSE(Set_Axial_Asym_Nodes(nodes, c.S_L, c.D_L, c.tth0, c.sum_diff));
    EXPECT_EQ(nodes.count, nodes.geometry.points);
    for (float off = -3.0f; off <= 1.5f; off += 0.125f) {
      const float tth = c.tth0 + off * c.H;
      Axial_Asym_Cache = Axial_Asym_Geometry{};
      const Result ref = asym(c.eta, c.H, c.S_L, c.D_L, tth, c.tth0, c.sum_diff);
      const Axial_Asym_Geometry cache = Axial_Asym_Cache;
      Axial_Asym_Cache = Axial_Asym_Geometry{};
      Result r{};
      Prof_Axial_Asym(mine, c.eta, c.H, c.S_L, c.D_L, tth, c.tth0, r.d_tth0, r.d_H, r.d_eta,
                      r.d_S_L, r.d_D_L, r.value, true, c.sum_diff);
      EXPECT_FALSE(Axial_Asym_Cache.filled);
      EXPECT_EQ(r.value, ref.value);
      EXPECT_EQ(r.d_tth0, ref.d_tth0);
      EXPECT_EQ(r.d_S_L, ref.d_S_L);
      EXPECT_EQ(r.d_D_L, ref.d_D_L);
      EXPECT_EQ(mine.points, cache.points);
      Result n{};
      Prof_Axial_Asym(nodes, c.eta, c.H, 1.0f / c.H, tth, n.d_tth0, n.d_H, n.d_eta, n.d_S_L,
                      n.d_D_L, n.value);
      // Tolerances relative to the size of each quantity at the peak; the
      // global form rounds the node's distance (tth + tth0 - delta) - tth0
      // to the spacing of floats near 2theta, about 8e-6 degrees at 120.
      const float peak = 1.0f / c.H;
      const float ulp = 4.0f * std::nextafter(c.tth0, 200.0f) - 4.0f * c.tth0;
      EXPECT_NEAR(n.value, ref.value, (2e-5f + 4.0f * ulp / c.H) * peak) << tth;
      EXPECT_NEAR(n.d_tth0, ref.d_tth0, (2e-5f + 8.0f * ulp / c.H) * peak / c.H) << tth;
      EXPECT_NEAR(n.d_H, ref.d_H, (2e-5f + 8.0f * ulp / c.H) * peak / c.H) << tth;
      EXPECT_NEAR(n.d_eta, ref.d_eta, (2e-5f + 4.0f * ulp / c.H) * peak) << tth;
      EXPECT_NEAR(n.d_S_L, ref.d_S_L, 2e-4f * peak / c.S_L) << tth;
      EXPECT_NEAR(n.d_D_L, ref.d_D_L, 2e-4f * peak / c.S_L) << tth;
    }
  }
  // Interleaved reflections.
  Axial_Asym_Geometry g1, g2;
  for (float tth = 9.8f; tth < 10.2f; tth += 0.02f) {
    Result a{}, b{};
    Prof_Axial_Asym(g1, 0.3f, 0.1f, 0.03f, 0.02f, tth, 10.0f, a.d_tth0, a.d_H, a.d_eta,
                    a.d_S_L, a.d_D_L, a.value, true, false);
    Prof_Axial_Asym(g2, 0.3f, 0.12f, 0.03f, 0.02f, tth, 10.1f, b.d_tth0, b.d_H, b.d_eta,
                    b.d_S_L, b.d_D_L, b.value, true, false);
    Axial_Asym_Cache = Axial_Asym_Geometry{};
    EXPECT_EQ(a.value, asym(0.3f, 0.1f, 0.03f, 0.02f, tth, 10.0f, false).value);
    Axial_Asym_Cache = Axial_Asym_Geometry{};
    EXPECT_EQ(b.value, asym(0.3f, 0.12f, 0.03f, 0.02f, tth, 10.1f, false).value);
  }
}

}  // namespace
}  // namespace orbelin::math

namespace orbelin::math {
namespace {

// The ratio derivatives are those of the value the quadrature returns:
// central differences of the value in S_L and in D_L agree to 1e-3 of the
// largest derivative over the profile.  The steps keep the rule (a change of
// rule is a step in the value); they are a per cent of S_L or less, but not
// much less, since the value has small kinks wherever a node crosses the
// inflection of the weight and single-precision rounding below that.  The cases cover
// both orders of the ratios, the sum-and-difference form, a zero D_L (equal
// ratios, differenced in the sum-and-difference form) and a peak beyond 90
// degrees.
TEST(AxialAsymmetryTest, RatioDerivativesFollowTheValue) {
  struct Case {
    float eta, H, S_L, D_L, tth0;
    bool sum_diff;
    float step;  // relative to S_L
  };
  const Case cases[] = {{0.3f, 0.1f, 0.03f, 0.02f, 10.0f, false, 1e-2f},
                        {0.1f, 0.2f, 0.01f, 0.04f, 40.0f, false, 1e-2f},
                        {0.5f, 0.08f, 0.05f, 0.02f, 20.0f, true, 1e-3f},
                        {0.5f, 0.08f, 0.02f, 0.0f, 20.0f, false, 1e-2f},
                        {0.4f, 0.15f, 0.03f, 0.02f, 120.0f, false, 1e-2f}};
  for (const Case& c : cases) {
    const bool sd_step = c.sum_diff || c.D_L == 0.0f;
    auto value = [&](float S_L, float D_L, float tth, int& points) {
      Axial_Asym_Geometry g;
      Result r{};
      Prof_Axial_Asym(g, c.eta, c.H, S_L, D_L, tth, c.tth0, r.d_tth0, r.d_H, r.d_eta, r.d_S_L,
                      r.d_D_L, r.value, true, sd_step);
      points = g.points;
      return r;
    };
    // Central difference in S_L (ratio 0) or D_L (ratio 1).
    auto difference = [&](int ratio, float tth, int points) {
      for (float h = c.step * c.S_L;; h *= 0.5f) {
        int up_points, down_points;
        const float up = ratio == 0 ? value(c.S_L + h, c.D_L, tth, up_points).value
                                    : value(c.S_L, c.D_L + h, tth, up_points).value;
        const float down = ratio == 0 ? value(c.S_L - h, c.D_L, tth, down_points).value
                                      : value(c.S_L, c.D_L - h, tth, down_points).value;
        if ((up_points == points && down_points == points) || h < 1e-6f * c.S_L) {
          EXPECT_EQ(up_points, points);
          EXPECT_EQ(down_points, points);
          return (static_cast<double>(up) - down) / (2.0 * h);
        }
      }
    };
    double worst_s = 0, worst_d = 0, scale = 0;
    for (float off = -4.0f; off <= 1.5f; off += 0.25f) {
      const float tth = c.tth0 + off * c.H;
      int points;
      const Result r = value(c.S_L, c.D_L, tth, points);
      const double cs = difference(0, tth, points), cd = difference(1, tth, points);
      worst_s = std::max(worst_s, std::abs(r.d_S_L - cs));
      worst_d = std::max(worst_d, std::abs(r.d_D_L - cd));
      scale = std::max({scale, std::abs(cs), std::abs(cd)});
    }
    EXPECT_LE(worst_s, 1e-3 * scale) << "S_L " << c.S_L << ", D_L " << c.D_L << ", 2theta0 " << c.tth0;
    EXPECT_LE(worst_d, 1e-3 * scale) << "S_L " << c.S_L << ", D_L " << c.D_L << ", 2theta0 " << c.tth0;
  }
}

// A ratio a refinement has shifted below 0 gives the profile of its size,
// with the derivative by it turned over.  Taken with its sign it put the
// inflection below 2phi_min, so that the derivatives by S_L and D_L were one
// and the normal matrix of a refinement of both singular.
TEST(AxialAsymmetryTest, NegativeRatiosActByTheirSize) {
  struct Case {
    float S_L, D_L;
    bool sum_diff;
  };
  const Case cases[] = {{-0.062f, 0.306f, false}, {0.03f, -0.02f, false}, {-0.03f, -0.02f, false},
                        {-0.04f, 0.0f, false}};
  for (const Case& c : cases) {
    const float tth0 = 30.0f, H = 0.1f, eta = 0.3f;
    for (float off = -3.0f; off <= 1.0f; off += 0.5f) {
      const float tth = tth0 + off * H;
      const Result n = asym(eta, H, c.S_L, c.D_L, tth, tth0, c.sum_diff);
      const Result p = asym(eta, H, std::abs(c.S_L), std::abs(c.D_L), tth, tth0, c.sum_diff);
      const float ss = c.S_L < 0.0f ? -1.0f : 1.0f, sd = c.D_L < 0.0f ? -1.0f : 1.0f;
      const float tol = 1e-5f * std::max(1.0f, std::abs(p.value));
      EXPECT_NEAR(n.value, p.value, tol) << c.S_L << " " << c.D_L << " at " << tth;
      EXPECT_NEAR(n.d_tth0, p.d_tth0, 1e-4f * std::max(1.0f, std::abs(p.d_tth0)));
      if (c.D_L != 0.0f) {
        EXPECT_NEAR(n.d_S_L, ss * p.d_S_L, 1e-4f * std::max(1.0f, std::abs(p.d_S_L)));
        EXPECT_NEAR(n.d_D_L, sd * p.d_D_L, 1e-4f * std::max(1.0f, std::abs(p.d_D_L)));
      }
    }
    if (c.D_L != 0.0f) {
      // Below the peak the two ratios move the profile differently.
      const Result n = asym(eta, H, c.S_L, c.D_L, tth0 - 2.0f * H, tth0, c.sum_diff);
      EXPECT_GT(std::abs(std::abs(n.d_S_L) - std::abs(n.d_D_L)), 1e-3f * std::abs(n.d_S_L))
          << c.S_L << " " << c.D_L;
    }
  }
}

}  // namespace
}  // namespace orbelin::math

namespace orbelin::math {
namespace {

// The terms of a window leave out the Gaussian part only where it cannot
// change the sum: over the whole window, and densely on both sides of the
// cut, the value is the same number as with the Gaussian part formed out to
// 6 widths.  A mixing of 0 or 1, or one so small that the Gaussian part
// outweighs the Lorentzian to the last digit, keeps the elementary 6.
TEST(AxialAsymmetryTest, WindowTermsGiveTheSameValues) {
  struct Case {
    float eta, H, wdt;
    bool cut;  // the Gaussian part stops within the window, before 6 widths
  };
  const Case cases[] = {
      {0.5f, 0.1f, 8.0f, true},    {0.3f, 0.05f, 8.0f, true},  {0.9f, 1.3f, 5.0f, true},
      {0.05f, 0.2f, 30.0f, true},  {1.0e-6f, 0.1f, 8.0f, true},  {1.0e-36f, 0.1f, 8.0f, false},
      {0.0f, 0.1f, 8.0f, false},   {1.0f, 0.1f, 8.0f, false},  {0.7f, 3.0e-3f, 4.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "eta " << c.eta << " H " << c.H << " Wdt " << c.wdt);
    const float inv_H = 1.0f / c.H;
    const detail::PV_Value_Terms plain = detail::PseudoVoigt_Value_Terms(c.eta, c.H, inv_H);
    const detail::PV_Value_Terms window = detail::PseudoVoigt_Window_Terms(c.eta, c.H, inv_H, c.wdt);
    EXPECT_EQ(window.gauss_within < std::min(6.0f, c.wdt), c.cut) << window.gauss_within;
    const auto same_at = [&](float d) {
      if (d * d > c.wdt * c.wdt * (c.H * c.H)) return;  // beyond the window
      ASSERT_EQ(detail::PseudoVoigt_Value_Inv(d, window), detail::PseudoVoigt_Value_Inv(d, plain)) << "d " << d;
    };
    const int n = 40000;
    for (int i = -n; i <= n; ++i) same_at(c.wdt * c.H * static_cast<float>(i) / n);
    // Both sides of the cut, a few thousand single-precision steps.
    for (const float side : {-1.0f, 1.0f}) {
      float d = side * window.gauss_within * c.H;
      for (int i = 0; i < 2000; ++i) d = std::nextafter(d, 0.0f);
      for (int i = 0; i < 4000; ++i, d = std::nextafter(d, side * 1.0e30f)) same_at(d);
    }
  }
}

}  // namespace
}  // namespace orbelin::math
