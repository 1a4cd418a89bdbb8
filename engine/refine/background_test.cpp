#include "engine/refine/background.h"
#include "engine/refine/fourier_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/refine/test_support_test.h"

namespace engine::refine {
namespace {

using testing::read_fixture;
using testing::Test_Context;

// A pattern of the fixture's abscissae with constant step.
struct Bkg : Test_Context {
  model::Pattern_Record& p = rc.Model.pattern(1);
  testing::Fixture f = read_fixture("background.txt");
  Bkg() : Test_Context(1, 1, 40, 400) {
    const auto& x = f["bkg"]["x"].v;
    const auto& c = f["bkg"]["c"].v;
    const auto& lim = f["bkg"]["limits"].v;
    p.NPTS = static_cast<int>(x.size());
    p.Const_Step = 1;
    p.Thmin = static_cast<float>(lim[0]);
    p.Thmax = static_cast<float>(lim[1]);
    p.Step = static_cast<float>(x[1] - x[0]);
    p.Bkpos = static_cast<float>(lim[2]);
    p.Lambda1 = static_cast<float>(lim[3]);
    p.Job = 2;  // simulation: no clamp
    for (std::size_t i = 0; i < x.size(); ++i) rc.Arrays.TXV(i + 1, 1) = static_cast<float>(x[i]);
    for (int k = 1; k <= 24; ++k) p.background(k).value = static_cast<float>(c[static_cast<std::size_t>(k - 1)]);
  }
  // Within tol of the curve's largest value (the sums are single precision).
  void expect(const std::string& key, double tol) {
    const auto& e = f["bkg"][key].v;
    double scale = 1.0;
    for (double v : e) scale = std::max(scale, std::abs(v));
    for (int i = 1; i <= p.NPTS; ++i)
      EXPECT_NEAR(rc.Arrays.BK(static_cast<std::size_t>(i), 1), e[static_cast<std::size_t>(i - 1)],
                  tol * scale)
          << key << " point " << i;
  }
};

// The refreshed models against numpy's chebval, a cosine series, polyval
// with inverse terms, sinc and interp.
TEST(Background, ModelsAgainstNumpy) {
  struct Case {
    int nba, sign;
    const char* key;
    double tol;
  };
  const Case cases[] = {{5, -1, "chebyshev", 2e-5}, {4, -1, "cosine", 2e-5},
                        {0, 1, "polynomial", 2e-5}, {3, -1, "polynomial", 2e-5},
                        {1, -1, "debye", 2e-5}};
  for (const Case& c : cases) {
    Bkg t;
    t.p.Nba = c.nba;
    t.p.Nba_Sign = c.sign;
    EXPECT_TRUE(Background_Refresh_Flag(t.p)) << c.key;
    Refresh_Background(t.rc, 1);
    t.expect(c.key, c.tol);
  }
  Bkg t;
  const auto& nodes = t.f["bkg"]["nodes"];
  t.p.Nba = nodes.rows;
  t.p.Nba_Sign = 1;
  t.p.Bkg_Refined = true;
  t.p.Bkg_Positions.clear();
  for (int k = 0; k < nodes.rows; ++k) {
    t.p.Bkg_Positions.push_back(static_cast<float>(nodes(k, 0)));
    t.p.background(k + 1).value = static_cast<float>(nodes(k, 1));
  }
  Refresh_Background(t.rc, 1);
  t.expect("interp", 1e-5);
  EXPECT_EQ(t.p.Bkg_Positions.size(), 4u);  // the extra node stays local
}

TEST(Background, RefreshFlagsAndClamp) {
  Bkg t;
  t.p.Nba = 5;
  t.p.Nba_Sign = 1;  // five fixed nodes: not refreshed
  EXPECT_FALSE(Background_Refresh_Flag(t.p));
  t.p.Nba = 2;
  t.p.Nba_Sign = -1;  // Fourier filtering
  EXPECT_FALSE(Background_Refresh_Flag(t.p));
  // A refinement run clamps values below 0 and above the largest observed
  // intensity of the pattern's own points to 0 (not to the maximum).
  t.p.Nba = 0;
  t.p.Nba_Sign = 1;
  t.p.Job = 0;
  for (int k = 1; k <= 24; ++k) t.p.background(k).value = 0.0f;
  t.p.slot(model::Pattern_Slot::Bck).value = 100.0f;
  t.p.slot(model::Pattern_Slot::Bck + 1).value = 150.0f;  // 100 + 150 u
  for (int i = 1; i <= t.p.NPTS; ++i) t.rc.Arrays.Y(static_cast<std::size_t>(i), 1) = 120.0f;
  t.rc.Arrays.Y(static_cast<std::size_t>(t.p.NPTS + 1), 1) = 1.0e6f;  // beyond NPTS: not read
  Refresh_Background(t.rc, 1);
  for (int i = 1; i <= t.p.NPTS; ++i) {
    const float u = t.rc.Arrays.TXV(static_cast<std::size_t>(i), 1) / 40.0f - 1.0f;
    const float v = 100.0f + 150.0f * u;
    const float e = (v < 0.0f || v > 120.0f) ? 0.0f : v;
    EXPECT_NEAR(t.rc.Arrays.BK(static_cast<std::size_t>(i), 1), e, 1e-3f) << i;
  }
  // Two nodes closer than 1e-4: a flat segment at the left node's height.
  Bkg s;
  s.p.Nba = 3;
  s.p.Bkg_Refined = true;
  s.p.Bkg_Positions = {4.0f, 6.99995f, 7.00001f};
  s.p.slot(model::Pattern_Slot::Bck).value = 10.0f;
  s.p.slot(model::Pattern_Slot::Bck + 1).value = 20.0f;
  s.p.slot(model::Pattern_Slot::Bck + 2).value = 50.0f;
  s.p.NPTS = 3;
  s.p.Thmin = 5.0f;
  s.p.Thmax = 7.0f;
  s.p.Step = 1.0f;
  for (int i = 1; i <= 3; ++i) s.rc.Arrays.TXV(static_cast<std::size_t>(i), 1) = 4.0f + float(i);
  s.rc.Arrays.TXV(3, 1) = 6.99998f;
  Refresh_Background(s.rc, 1);
  EXPECT_NEAR(s.rc.Arrays.BK(1, 1), 10.0f + 1.0f * 10.0f / 2.99995f, 1e-4f);
  EXPECT_FLOAT_EQ(s.rc.Arrays.BK(3, 1), 20.0f);
}

// A background read from a file: resampled at (1 + c3) x + c4, scaled by c1
// and offset by c2; extrapolated beyond the ends; tabulated abscissae use
// the point number scaled by the abscissa ratio; the derivatives.
TEST(Background, FileBackgroundAtPoint) {
  Test_Context t(1, 1, 40, 50);
  auto& p = t.rc.Model.pattern(1);
  p.Nba = 1;
  p.Nba_Sign = 1;
  p.NPTS = 5;
  p.Const_Step = 1;
  p.Thmin = 10.0f;
  p.Step = 0.5f;
  const float bk[5] = {100, 110, 130, 160, 200};
  for (int i = 1; i <= 5; ++i) {
    t.rc.Arrays.BK(static_cast<std::size_t>(i), 1) = bk[i - 1];
    t.rc.Arrays.TXV(static_cast<std::size_t>(i), 1) = 10.0f + 0.5f * float(i - 1);
  }
  p.slot(model::Pattern_Slot::Bck).value = 1.0f;
  for (int i = 1; i <= 5; ++i) EXPECT_FLOAT_EQ(Background_At_Point(t.rc, i, 1), bk[i - 1]);
  p.slot(model::Pattern_Slot::Bck + 3).value = -0.25f;  // c4: half a step down
  EXPECT_FLOAT_EQ(Background_At_Point(t.rc, 1, 1), 95.0f);  // extrapolated from points 1, 2
  EXPECT_FLOAT_EQ(Background_At_Point(t.rc, 3, 1), 120.0f);
  p.slot(model::Pattern_Slot::Bck + 3).value = 0.5f;
  EXPECT_FLOAT_EQ(Background_At_Point(t.rc, 5, 1), 240.0f);  // beyond the last point
  p.slot(model::Pattern_Slot::Bck).value = 2.0f;
  p.slot(model::Pattern_Slot::Bck + 1).value = 3.0f;
  p.slot(model::Pattern_Slot::Bck + 2).value = 0.01f;
  std::array<float, 4> d{};
  const float v = Background_At_Point(t.rc, 3, 1, d);
  auto at = [&](int k, float h) {
    float& c = p.background(k).value;
    const float keep = c;
    c += h;
    const float up = Background_At_Point(t.rc, 3, 1);
    c = keep - h;
    const float down = Background_At_Point(t.rc, 3, 1);
    c = keep;
    return (up - down) / (2.0f * h);
  };
  EXPECT_NEAR(d[0], at(1, 1e-2f), 1e-2f);
  EXPECT_FLOAT_EQ(d[1], 1.0f);
  EXPECT_NEAR(d[2], at(3, 1e-4f), 2e-2f * std::abs(d[2]));
  EXPECT_NEAR(d[3], at(4, 1e-3f), 2e-2f * std::abs(d[3]));
  EXPECT_GT(v, 0.0f);
  // Tabulated abscissae: the point number scaled by (xc - Thmin)/(x - Thmin).
  p.Const_Step = 0;
  p.slot(model::Pattern_Slot::Bck).value = 1.0f;
  p.slot(model::Pattern_Slot::Bck + 1).value = 0.0f;
  p.slot(model::Pattern_Slot::Bck + 2).value = 0.0f;
  p.slot(model::Pattern_Slot::Bck + 3).value = 0.0f;
  t.rc.Arrays.TXV(3, 1) = 11.2f;  // not on the step: still point 3
  EXPECT_FLOAT_EQ(Background_At_Point(t.rc, 3, 1), 130.0f);
  EXPECT_FLOAT_EQ(Background_At_Point(t.rc, 1, 1), 100.0f);
}

// The Fourier-filtered background: the residual with excluded regions
// blanked (a region below Thmin skipped; one given after a region that
// reaches past the last point blanked too, as the run leaves it out),
// filtered, twice added.
TEST(Background, FourierFilter) {
  Test_Context t(1, 1, 40, 50);
  auto& p = t.rc.Model.pattern(1);
  p.NPTS = 20;
  p.Const_Step = 1;
  p.Thmin = 10.0f;
  p.Step = 1.0f;
  p.FWINDOW = 2.4f;
  p.Excluded = {{2.0f, 5.0f}, {12.0f, 13.0f}, {27.0f, 40.0f}, {14.0f, 15.0f}};
  for (int i = 1; i <= 20; ++i) {
    const auto I = static_cast<std::size_t>(i);
    t.rc.Arrays.Y(I, 1) = 10.0f + float(i);
    t.rc.Arrays.YC(I, 1) = 3.0f;
    t.rc.Arrays.BK(I, 1) = 5.0f;
  }
  // The residual the filter must receive: the excluded points blanked, the
  // rest of the padded work vector empty.
  const int m = 4 * (2 + 20);
  std::vector<float> residual(static_cast<std::size_t>(m), 0.0f);
  for (int i = 1; i <= 20; ++i) {
    const bool blank = (i >= 3 && i <= 6) || i >= 18;  // 12-13, 14-15 and 27-40
    residual[static_cast<std::size_t>(i - 1)] = blank ? 0.0f : 2.0f + float(i);
  }
  std::vector<float> filtered = residual;
  Fourier_Filter(t.rc, filtered, 40, 2.4f, m);
  Background_Fourier_Filter(t.rc, 1, m);
  for (int i = 1; i <= 20; ++i)
    EXPECT_FLOAT_EQ(t.rc.Arrays.BK(static_cast<std::size_t>(i), 1),
                    5.0f + 2.0f * filtered[static_cast<std::size_t>(i - 1)])
        << i;
  // The filter smooths: a blanked point takes a share of its neighbours.
  EXPECT_NE(t.rc.Arrays.BK(3, 1), 5.0f);
}

// The polynomial taken four points at a time is, bit for bit, the one-point
// sum in single precision, for every remainder of the four and below the
// 0.1 floor of the abscissa, with and without Bkpos.
TEST(Background, PolynomialFourAtATimeAsOnePoint) {
  const std::array<float, 12> c = {270.5f, -20.25f, 15.125f, -3.0f, 0.5f, 0.01f, 0.0f, -1e-3f, 2e-4f, 30.0f, -12.0f, 7.0f};
  std::vector<float> x;
  for (int i = 0; i < 9; ++i) x.push_back(i == 0 ? 0.05f : -1.0f + 17.3f * static_cast<float>(i));
  for (float bkpos : {70.0f, 0.0f}) {
    for (int n = 1; n <= 9; ++n) {
      std::vector<float> yb(static_cast<std::size_t>(n) + 1, -7.0f);
      Polynomial_Background(x.data(), yb.data(), n, c, bkpos);
      EXPECT_EQ(yb[static_cast<std::size_t>(n)], -7.0f) << "written past the points";
      for (int i = 0; i < n; ++i) {
        const float xc = std::max(x[static_cast<std::size_t>(i)], 0.1f);
        const float u = bkpos != 0.0f ? xc / bkpos - 1.0f : 0.0f;
        float s = 0.0f, up = 1.0f;
        for (std::size_t k = 0; k < 9; ++k) {
          s += c[k] * up;
          up *= u;
        }
        s += c[9] / xc + c[10] / (xc * xc) + c[11] / (xc * xc * xc);
        EXPECT_EQ(yb[static_cast<std::size_t>(i)], s) << "n " << n << " point " << i << " bkpos " << bkpos;
      }
    }
  }
}

}  // namespace
}  // namespace engine::refine
