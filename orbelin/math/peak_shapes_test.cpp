#include "orbelin/math/peak_shapes.h"

#include "orbelin/math/fixture_table_test.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <fstream>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace orbelin::math {
namespace {

using testing::read_table;
using testing::central;

TEST(ErfcTest, MatchesReferenceWithinTheApproximationError) {
  const auto rows = read_table("erfc.tsv");
  ASSERT_GT(rows.size(), 20u);
  for (const auto& r : rows) {
    const double x = r[0], ref = r[1];
    EXPECT_NEAR(Erfc_Dp(x), ref, 1.2e-7 * ref) << "x = " << x;
    // Single precision: the exponent -x² carries a relative error of about
    // x²·6e-8, which the exponential passes on; beyond x = 9 it underflows.
    if (x > 9.0) continue;
    const float xf = static_cast<float>(x);
    EXPECT_NEAR(Erfc_Sp(xf), ref, (3.0e-7 + 1.2e-7 * x * x) * ref) << "x = " << x;
  }
}

TEST(ErfcTest, ReflectionUnderflowAndDerivative) {
  EXPECT_NEAR(Erfc_Dp(0.0), 1.0, 1.2e-7);
  EXPECT_NEAR(Erfc_Sp(0.0f), 1.0f, 1.2e-7f);
  for (double x : {0.1, 0.7, 1.9, 4.0}) {
    EXPECT_EQ(Erfc_Dp(-x), 2.0 - Erfc_Dp(x));
    EXPECT_EQ(Erfc_Sp(-static_cast<float>(x)), 2.0f - Erfc_Sp(static_cast<float>(x)));
  }
  EXPECT_EQ(Erfc_Dp(28.0), 0.0);
  EXPECT_EQ(Erfc_Dp(40.0), 0.0);
  EXPECT_EQ(Erfc_Sp(12.0f), 0.0f);
  EXPECT_EQ(Erfc_Dp(-40.0), 2.0);
  // From kErfcTwoBelow down the double form is 2 exactly, which the
  // exponential products take without forming it; just above it is not.
  EXPECT_LT(Erfc_Dp(-5.5), 2.0);
  double s = detail::kErfcTwoBelow;
  for (int i = 0; i < 100000; ++i, s = std::nextafter(s, 0.0)) ASSERT_EQ(Erfc_Dp(s), 2.0) << s;
  for (s = detail::kErfcTwoBelow; s > -40.0; s -= 1.0e-3) {
    ASSERT_EQ(Erfc_Dp(s), 2.0) << s;
    ASSERT_EQ(detail::Exp_Erfc_Product(-3.0, s, -3.0 - s * s), 2.0 * std::exp(-3.0)) << s;
  }
  for (double x : {-2.0, -0.3, 0.0, 0.5, 1.5, 3.0}) {
    const double exact = -2.0 / std::sqrt(std::numbers::pi) * std::exp(-x * x);
    EXPECT_NEAR(Erfc_Deriv_Dp(x), exact, 1e-12);
    EXPECT_NEAR(Erfc_Deriv_Sp(static_cast<float>(x)), exact, 2e-7);
    // The slope of the approximation agrees with it, away from x = 0 where
    // the reflection leaves a step of twice the error at 0.
    if (x != 0.0) {
      EXPECT_NEAR(central([](double t) { return Erfc_Dp(t); }, x, 1e-3), exact, 2e-5);
    }
  }
}

TEST(ExpE1ComplexTest, MatchesReferenceOnBothBranches) {
  const auto rows = read_table("exp_e1.tsv");
  ASSERT_GT(rows.size(), 20u);
  for (const auto& r : rows) {
    const std::complex<double> z(r[0], r[1]), ref(r[2], r[3]);
    const std::complex<double> w = Exp_E1_Complex(z);
    // The series loses a few digits to cancellation near |z| = 10.
    EXPECT_LE(std::abs(w - ref), 2e-8 * std::abs(ref)) << "z = " << z << " got " << w;
  }
}

TEST(ExpE1ComplexTest, OriginAndNegativeRealAxis) {
  EXPECT_EQ(Exp_E1_Complex({0.0, 0.0}), std::complex<double>(1e300, 0.0));
  // On the negative real axis beyond the series the continued fraction is
  // corrected by -i·pi·exp(z); just off the axis it is not.
  EXPECT_NEAR(Exp_E1_Complex({-25.0, 0.0}).imag(), -std::numbers::pi * std::exp(-25.0), 1e-20);
  EXPECT_NEAR(Exp_E1_Complex({-15.0, 0.0}).imag(), -std::numbers::pi * std::exp(-15.0), 1e-16);
  EXPECT_NEAR(Exp_E1_Complex({-25.0, 1e-10}).imag(), -std::numbers::pi * std::exp(-25.0), 1e-12);
  // The two branches meet at |z| = 10 and |z| = 20 without a visible step.
  for (std::complex<double> z : {std::complex<double>(10.0, 0.0), std::complex<double>(-20.0, 0.0),
                                 std::complex<double>(0.0, 10.0)}) {
    const auto a = Exp_E1_Complex(z), b = Exp_E1_Complex(z * (1.0 + 1e-12));
    EXPECT_LE(std::abs(a - b), 2e-8 * std::abs(a)) << "z = " << z;
  }
}

TEST(ExpE1ComplexTest, WideRangeAndNearTheNegativeRealAxis) {
  // Seeded points over |z| from 1e-3 to 1e4, many within 1e-12..20 of the
  // negative real axis, where 120 continued-fraction terms leave Im W wrong
  // by percents: each part is compared on its own scale.
  const auto rows = read_table("exp_e1_wide.tsv");
  ASSERT_GT(rows.size(), 150u);
  for (const auto& r : rows) {
    const std::complex<double> z(r[0], r[1]);
    const std::complex<double> w = Exp_E1_Complex(z);
    EXPECT_NEAR(w.real(), r[2], 1e-8 * std::abs(r[2])) << "z = " << z;
    EXPECT_NEAR(w.imag(), r[3], 1e-8 * std::abs(r[3])) << "z = " << z;
  }
}

TEST(ExpE1ComplexTest, TabulatedRegionEdgesCornersAndPairs) {
  // Where the tables serve: both edges of every band, the cell corners
  // farthest from their nodes, the negative real axis from above and seeded
  // points; each part on its own scale as well.  A pair equals two calls.
  const auto rows = read_table("exp_e1_grids.tsv");
  ASSERT_GT(rows.size(), 150u);
  for (std::size_t n = 0; n < rows.size(); ++n) {
    const auto& r = rows[n];
    const std::complex<double> z(r[0], r[1]), ref(r[2], r[3]);
    const std::complex<double> w = Exp_E1_Complex(z);
    EXPECT_LE(std::abs(w - ref), 1e-10 * std::abs(ref)) << "z = " << z;
    EXPECT_NEAR(w.imag(), ref.imag(), 1e-9 * std::abs(ref.imag())) << "z = " << z;
    const auto& o = rows[(n + 7) % rows.size()];
    std::complex<double> wa, wb;
    Exp_E1_Complex_Pair(z, {o[0], o[1]}, wa, wb);
    EXPECT_EQ(wa, w) << "z = " << z;
    EXPECT_EQ(wb, Exp_E1_Complex({o[0], o[1]})) << "z = " << z;
    // Two pairs at once equal the two pairs.
    const auto& o2 = rows[(n + 3) % rows.size()];
    const auto& o3 = rows[(n + 11) % rows.size()];
    double w1[4], w2[4], p2[4];
    Exp_E1_Quad_Parts({r[0], r[1], o[0], o[1], o2[0], o2[1], o3[0], o3[1]}, w1, w2);
    Exp_E1_Pair_Parts(o2[0], o2[1], o3[0], o3[1], p2);
    EXPECT_EQ(std::complex<double>(w1[0], w1[1]), w) << "z = " << z;
    EXPECT_EQ(std::complex<double>(w1[2], w1[3]), wb) << "z = " << z;
    EXPECT_EQ(std::vector<double>(w2, w2 + 4), std::vector<double>(p2, p2 + 4)) << "z = " << z;
  }
  // Below the real axis and outside the bands a pair, and two pairs, fall
  // back to single calls.
  std::complex<double> wa, wb;
  Exp_E1_Complex_Pair({3.0, -2.0}, {40.0, 1.0}, wa, wb);
  EXPECT_EQ(wa, Exp_E1_Complex({3.0, -2.0}));
  EXPECT_EQ(wb, Exp_E1_Complex({40.0, 1.0}));
  double w1[4], w2[4];
  Exp_E1_Quad_Parts({1.0, 0.5, 3.0, -2.0, 40.0, 1.0, 300.0, 2.0}, w1, w2);
  EXPECT_EQ(std::complex<double>(w1[0], w1[1]), Exp_E1_Complex({1.0, 0.5}));
  EXPECT_EQ(std::complex<double>(w1[2], w1[3]), wa);
  EXPECT_EQ(std::complex<double>(w2[0], w2[1]), wb);
  EXPECT_EQ(std::complex<double>(w2[2], w2[3]), Exp_E1_Complex({300.0, 2.0}));
}

struct ProfileCase {
  double d, H, eta;
};
const std::vector<ProfileCase> kProfileCases = {
    {0.0, 0.1, 0.3}, {0.03, 0.1, 0.3}, {-0.07, 0.1, 0.8}, {0.25, 0.1, 0.5},
    {-0.55, 0.1, 0.1}, {1.3, 0.4, 0.6}, {-2.1, 0.4, 0.0}, {0.9, 0.2, 1.0}};

TEST(PseudoVoigtTest, DerivativesMatchCentralDifferences) {
  for (const auto& c : kProfileCases) {
    auto value = [&](double d, double H, double eta) {
      double a, b, e, p;
      detail::PseudoVoigt<double>(d, eta, H, a, b, e, p);
      return p;
    };
    double dx0, dH, deta, P;
    detail::PseudoVoigt<double>(c.d, c.eta, c.H, dx0, dH, deta, P);
    // Relative agreement, with a floor far below the peak's own slope.
    const double floor = 1e-12 / (c.H * c.H);
    const double h = 1e-5 * c.H;
    // d = x - x0, so the derivative by x0 is minus that by d.
    const double n_x0 = -central([&](double d) { return value(d, c.H, c.eta); }, c.d, h);
    const double n_H = central([&](double H) { return value(c.d, H, c.eta); }, c.H, h);
    const double n_eta = central([&](double e) { return value(c.d, c.H, e); }, c.eta, 1e-4);
    EXPECT_NEAR(dx0, n_x0, 1e-6 * std::abs(n_x0) + floor) << "d = " << c.d;
    EXPECT_NEAR(dH, n_H, 1e-6 * std::abs(n_H) + floor) << "d = " << c.d;
    EXPECT_NEAR(deta, n_eta, 1e-9 * std::abs(n_eta) + floor) << "d = " << c.d;
    // The single-precision entry point evaluates the same formulas; its
    // error grows with the Gaussian exponent b.
    float fx0, fH, feta, fP;
    Prof_PseudoVoigt(static_cast<float>(c.d), 0.0f, static_cast<float>(c.eta),
                     static_cast<float>(c.H), fx0, fH, feta, fP);
    const double b = std::pow(1.6651093 * c.d / c.H, 2);
    const double rel = 1e-6 * (2.0 + b);
    EXPECT_NEAR(fP, P, rel * P);
    EXPECT_NEAR(fx0, dx0, rel * std::abs(dx0) + floor);
    EXPECT_NEAR(fH, dH, rel * std::abs(dH) + floor);
  }
}

// Far in the tail the squared denominator leaves the single (and, further
// out, the double) range: the values and derivatives stay finite and keep
// their size, checked against the formulas in long double.
TEST(PseudoVoigtTest, FarTailDerivativesStayFinite) {
  struct Tail {
    long double d, H;
  };
  const auto exact = [](long double d, long double H) {
    const long double q = H * H + 4 * d * d;
    return std::array<long double, 3>{0.63661975L * H / q, 5.092958L * H * d / (q * q),
                                      0.63661975L * (4 * d * d - H * H) / (q * q)};
  };
  const auto close = [](long double got, long double want) {
    // Subnormal results keep fewer digits; nothing may be NaN or infinite.
    return std::isfinite(got) &&
           std::fabs(got - want) <= 1e-5L * std::fabs(want) + 1e-44L;
  };
  for (const Tail& t : {Tail{1e19L, 1.0L}, Tail{-3e18L, 0.1L}, Tail{1e25L, 2e5L}, Tail{3e-16L, 1e-15L}}) {
    const auto want = exact(t.d, t.H);
    float fx0, fH, fL;
    Prof_Lorentzian(static_cast<float>(t.d), 0.0f, static_cast<float>(t.H), fx0, fH, fL);
    EXPECT_TRUE(close(fL, want[0])) << t.d << " " << fL;
    EXPECT_TRUE(close(fx0, want[1])) << t.d << " " << fx0;
    EXPECT_TRUE(close(fH, want[2])) << t.d << " " << fH;
    float px0, pH, peta, p;
    Prof_PseudoVoigt(static_cast<float>(t.d), 0.0f, 0.5f, static_cast<float>(t.H), px0, pH, peta,
                     p);
    EXPECT_TRUE(std::isfinite(pH) && std::isfinite(px0) && std::isfinite(p)) << t.d;
  }
  // d/H = 1e19: the width derivative is about 1.6e-39, a subnormal float.
  float a, b, L;
  Prof_Lorentzian(1e19f, 0.0f, 1.0f, a, b, L);
  EXPECT_NEAR(b, 1.5915494e-39f, 1e-44f);
  // Double precision overflows further out, and is handled alike.
  double dx0, dH, dL;
  detail::Lorentzian<double>(1e160, 1.0, dx0, dH, dL);
  EXPECT_NEAR(dH, 0.63661975 / 4.0 / 1e160 / 1e160, 2e-323);
  EXPECT_TRUE(std::isfinite(dx0) && std::isfinite(dL));
}

TEST(PseudoVoigtTest, WidthAreaAndMixing) {
  const float H = 0.2f;
  float a, b, G0, Gh, L0, Lh;
  Prof_Gaussian(1.0f, 1.0f, H, a, b, G0);
  EXPECT_FLOAT_EQ(G0, 0.93943727f / H);
  EXPECT_EQ(a, 0.0f);
  EXPECT_FLOAT_EQ(b, -G0 / H);
  Prof_Gaussian(1.1f, 1.0f, H, a, b, Gh);
  EXPECT_NEAR(Gh, G0 / 2, 2e-6 * G0);
  Prof_Lorentzian(1.0f, 1.0f, H, a, b, L0);
  EXPECT_FLOAT_EQ(L0, 0.63661975f / H);
  EXPECT_EQ(a, 0.0f);
  EXPECT_FLOAT_EQ(b, -0.63661975f / (H * H));
  Prof_Lorentzian(1.1f, 1.0f, H, a, b, Lh);
  EXPECT_NEAR(Lh, L0 / 2, 2e-6 * L0);

  // Unit area: the Gaussian within its cut-off, the Lorentzian over +-X less
  // its known tails.
  double sg = 0, sl = 0;
  const double step = 1e-3, X = 100.0;
  for (double x = -X; x <= X + step / 2; x += step) {
    double dx, dh, g, l;
    detail::Gaussian<double>(x, 0.2, dx, dh, g);
    detail::Lorentzian<double>(x, 0.2, dx, dh, l);
    sg += g * step;
    sl += l * step;
  }
  EXPECT_NEAR(sg, 1.0, 1e-6);
  EXPECT_NEAR(sl, 2.0 / std::numbers::pi * std::atan(2.0 * X / 0.2), 1e-6);

  // eta = 0 is the Gaussian, eta = 1 the Lorentzian; dP/deta = L - G.
  for (float x : {1.0f, 1.05f, 1.4f}) {
    float gx0, gH, g, lx0, lH, l, px0, pH, peta, p;
    Prof_Gaussian(x, 1.0f, H, gx0, gH, g);
    Prof_Lorentzian(x, 1.0f, H, lx0, lH, l);
    Prof_PseudoVoigt(x, 1.0f, 0.0f, H, px0, pH, peta, p);
    EXPECT_EQ(p, g);
    EXPECT_EQ(px0, gx0);
    EXPECT_EQ(pH, gH);
    EXPECT_EQ(peta, l - g);
    Prof_PseudoVoigt(x, 1.0f, 1.0f, H, px0, pH, peta, p);
    EXPECT_EQ(p, l);
    EXPECT_EQ(px0, lx0);
    EXPECT_EQ(pH, lH);
    EXPECT_EQ(peta, l - g);
  }
}

TEST(PseudoVoigtTest, GaussianCutOffAtSixWidths) {
  const float H = 0.25f;
  float dx0, dH, G;
  Prof_Gaussian(1.5f, 0.0f, H, dx0, dH, G);  // exactly 6 H away
  EXPECT_GT(G, 0.0f);
  EXPECT_GT(dx0, 0.0f);
  Prof_Gaussian(std::nextafter(1.5f, 2.0f), 0.0f, H, dx0, dH, G);
  EXPECT_EQ(G, 0.0f);
  EXPECT_EQ(dx0, 0.0f);
  EXPECT_EQ(dH, 0.0f);
  // The pseudo-Voigt keeps its Lorentzian part beyond the cut-off.
  float px0, pH, peta, P, lx0, lH, L;
  Prof_PseudoVoigt(-2.0f, 0.0f, 0.4f, H, px0, pH, peta, P);
  Prof_Lorentzian(-2.0f, 0.0f, H, lx0, lH, L);
  EXPECT_FLOAT_EQ(P, 0.4f * L);
  EXPECT_FLOAT_EQ(peta, L);
}

TEST(TofBtbGaussTest, MatchesNumericalConvolution) {
  const auto rows = read_table("tof_btb.tsv");
  ASSERT_GT(rows.size(), 5u);
  for (const auto& r : rows) {
    const float d = static_cast<float>(r[0]), a = static_cast<float>(r[1]),
                b = static_cast<float>(r[2]), H = static_cast<float>(r[3]);
    const float s2 = static_cast<float>(double(H) * H * 0.18033688011112042);
    float value = -1;
    Prof_TOF_Btb_Gauss(d, a, b, s2, value);
    // The erfc approximation limits the agreement to a few 1e-7.
    EXPECT_NEAR(value, r[4], 1e-6 * r[4] + 1e-9) << "delta = " << d;
  }
}

TEST(TofBtbGaussTest, DerivativesMatchCentralDifferences) {
  struct Case {
    double d, a, b, s2;
  };
  for (const Case& c : {Case{0, 0.2, 0.05, 18}, Case{-12, 0.2, 0.05, 18},
                        Case{30, 0.3, 0.04, 40}, Case{4, 1.0, 0.3, 3}}) {
    std::array<double, 5> der{};
    const double P = detail::Tof_Btb_Gauss_Dp(c.d, c.a, c.b, c.s2, &der);
    auto f = [&](double d, double a, double b, double s2) {
      return detail::Tof_Btb_Gauss_Dp(d, a, b, s2, nullptr);
    };
    const double tol = 1e-5 * P;
    EXPECT_NEAR(der[0], central([&](double x) { return f(c.d, x, c.b, c.s2); }, c.a, 1e-5 * c.a),
                tol / c.a);
    EXPECT_NEAR(der[1], central([&](double x) { return f(c.d, c.a, x, c.s2); }, c.b, 1e-5 * c.b),
                tol / c.b);
    EXPECT_NEAR(der[2], central([&](double x) { return f(x, c.a, c.b, c.s2); }, c.d, 1e-3),
                tol);
    EXPECT_NEAR(der[3], central([&](double x) { return f(c.d, c.a, c.b, x); }, c.s2, 1e-4 * c.s2),
                tol / c.s2);
    // By the FWHM, with sigma² = FWHM²/(8 ln 2).
    const double fw = std::sqrt(c.s2 / 0.18033688011112042);
    auto by_fwhm = [&](double x) { return f(c.d, c.a, c.b, x * x * 0.18033688011112042); };
    EXPECT_NEAR(der[4], central(by_fwhm, fw, 1e-5 * fw), tol / fw);
  }
}

TEST(TofBtbGaussTest, LargeExponentsAndNegligibleValues) {
  // u = (alpha/2)(alpha·sigma² + 2·delta) = 1000: exp(u) alone overflows,
  // while the product with erfc is finite.
  std::array<float, 5> der{};
  float value = -1;
  Prof_TOF_Btb_Gauss(100.0f, 2.0f, 0.05f, 400.0f, value, &der);
  EXPECT_TRUE(std::isfinite(value));
  EXPECT_GT(value, 0.0f);
  for (float d : der) EXPECT_TRUE(std::isfinite(d));
  // v = 1000 on the decaying side.
  Prof_TOF_Btb_Gauss(-100.0f, 0.05f, 2.0f, 400.0f, value, &der);
  EXPECT_TRUE(std::isfinite(value));
  for (float d : der) EXPECT_TRUE(std::isfinite(d));

  // Far in a tail the value is below 1e-30 and every derivative is 0.
  der.fill(1.0f);
  Prof_TOF_Btb_Gauss(-2000.0f, 0.2f, 0.05f, 18.0f, value, &der);
  EXPECT_LE(value, 1e-30f);
  for (float d : der) EXPECT_EQ(d, 0.0f);
}

}  // namespace
}  // namespace orbelin::math
