#include "engine/intensities/polarised_extinction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "engine/data/corrections.h"
#include "engine/intensities/flipping.h"

namespace engine::intensities {
namespace {

// One case of testdata/polarised_extinction.txt
// (tools/gen/polarised_extinction_fixtures.py).
struct Extinction_Case {
  Polarised_Extinction_Input in;
  double Pp = 0, Pm = 0;
  std::vector<double> want;  // y+ y- y0 R dR/dRe dR/dIm dR/dExt1..6
};

std::vector<Extinction_Case> read_cases() {
  std::ifstream f(std::string(QUORVANE_TESTDATA) + "/polarised_extinction.txt");
  EXPECT_TRUE(f.good());
  std::vector<Extinction_Case> all;
  std::string line;
  while (std::getline(f, line)) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "case") {
      Extinction_Case c;
      double re = 0, im = 0, fr = 0, fi = 0;
      s >> c.in.model;
      for (double& e : c.in.ext) s >> e;
      s >> c.in.lambda >> c.in.hkl[0] >> c.in.hkl[1] >> c.in.hkl[2] >> c.in.s2 >> c.in.G >> c.Pp >>
          c.Pm >> re >> im >> fr >> fi;
      c.in.FN = {re, im};
      c.in.FM = {fr, fi};
      all.push_back(c);
    } else if (key == "want") {
      double v = 0;
      while (s >> v) all.back().want.push_back(v);
    }
  }
  return all;
}

// The factors, the ratio and its slopes by F_M and by the extinction
// parameters (isotropic and anisotropic models) against the independent
// model, whose slopes are numerical.
TEST(PolarisedExtinction, FactorsAndRatioAgreeWithTheIndependentModel) {
  const std::vector<Extinction_Case> cases = read_cases();
  ASSERT_EQ(cases.size(), 5u);
  for (const Extinction_Case& c : cases) {
    ASSERT_EQ(c.want.size(), 12u);
    const Polarised_Extinction e = Polarised_Extinction_Factors(c.in);
    EXPECT_NEAR(e.y_plus, c.want[0], 1.0e-6);
    EXPECT_NEAR(e.y_minus, c.want[1], 1.0e-6);
    EXPECT_NEAR(e.y0, c.want[2], 1.0e-6);
    const Flip_Terms t = Flipping_Ratio_Terms(c.in.FN, c.in.FM, c.in.G, c.Pp, c.Pm, e);
    EXPECT_NEAR(t.R, c.want[3], 2.0e-6 * c.want[3]) << "model " << c.in.model;
    const double slopes[8] = {t.dR_re,     t.dR_im,     t.dR_ext[0], t.dR_ext[1],
                              t.dR_ext[2], t.dR_ext[3], t.dR_ext[4], t.dR_ext[5]};
    for (std::size_t j = 0; j < 8; ++j)
      EXPECT_NEAR(slopes[j], c.want[4 + j], 2.0e-5 * std::abs(c.want[4 + j]) + 2.0e-6)
          << "model " << c.in.model << " slope " << j;
  }
}

// The limits: factors 1 at the origin (|h| + |k| + |l| rounds to 0), for
// peak clusters and for a model outside 1..4; Ext1 = 0 keeps the slope by
// Ext1 (-V I / 2); F_M = 0 makes y+ = y- and y0 = 1 with no slope by F_M of
// the spin-flip part; the anisotropic slopes of (1 2 -1) stand as
// 1 : 4 : 1 : 2 : -1 : -2; the mosaic models pass the part's intensity and
// the reflection's coefficients to the mosaic formula, and differ only by
// its distribution.
TEST(PolarisedExtinction, Limits) {
  Polarised_Extinction_Input in;
  in.model = 1;
  in.ext = {0.8, 0, 0, 0, 0, 0};
  in.lambda = 0.84;
  in.hkl = {1, 0, 2};
  in.s2 = 0.0434;
  in.G = 0.7;
  in.FN = {2.0, 0.3};
  in.FM = {0.6, -0.1};
  auto is_one = [](const Polarised_Extinction& e) {
    return e.y_plus == 1.0 && e.y_minus == 1.0 && e.y0 == 1.0 && e.dy_plus[0] == 0.0 &&
           e.dyF[0] == 0.0;
  };
  EXPECT_FALSE(is_one(Polarised_Extinction_Factors(in)));
  for (const auto& change : std::vector<std::function<void(Polarised_Extinction_Input&)>>{
           [](Polarised_Extinction_Input& x) {
             x.hkl = {0.2, 0.1, -0.1};
           },
           [](Polarised_Extinction_Input& x) { x.ipow = -2; },
           [](Polarised_Extinction_Input& x) { x.model = 5; },
           [](Polarised_Extinction_Input& x) { x.model = 0; }}) {
    Polarised_Extinction_Input x = in;
    change(x);
    EXPECT_TRUE(is_one(Polarised_Extinction_Factors(x)));
  }

  const double l2 = in.s2 * in.lambda * in.lambda;
  const double V = std::pow(in.lambda, 3) * 0.001 / (2.0 * std::sqrt(l2 * (1.0 - l2)));
  const double X = in.FN.real() * in.FM.real() + in.FN.imag() * in.FM.imag();
  const double Ip = std::norm(in.FN) + in.G * (std::norm(in.FM) + 2.0 * X);
  Polarised_Extinction_Input zero = in;
  zero.ext[0] = 0.0;
  const Polarised_Extinction z = Polarised_Extinction_Factors(zero);
  EXPECT_EQ(z.y_plus, 1.0);
  EXPECT_NEAR(z.dy_plus[0], -0.5 * V * Ip, 1.0e-6 * V * Ip);

  Polarised_Extinction_Input no_m = in;
  no_m.FM = {};
  for (const int model : {1, 4}) {
    no_m.model = model;
    no_m.ext = {0.8, 0.3, 0.2, 0.1, 0.1, 0.1};
    const Polarised_Extinction e = Polarised_Extinction_Factors(no_m);
    EXPECT_EQ(e.y_plus, e.y_minus);
    EXPECT_EQ(e.y0, 1.0);
    EXPECT_EQ(e.dyF[4], 0.0);
    EXPECT_EQ(e.dyF[5], 0.0);
  }

  Polarised_Extinction_Input aniso = in;
  aniso.model = 4;
  aniso.hkl = {1, 2, -1};
  aniso.ext = {0.3, 0.5, 0.2, 0.1, -0.05, 0.08};
  const Polarised_Extinction a = Polarised_Extinction_Factors(aniso);
  const double ratio[6] = {1, 4, 1, 2, -1, -2};
  for (std::size_t j = 0; j < 6; ++j) EXPECT_NEAR(a.dy_minus[j], ratio[j] * a.dy_minus[0], 1.0e-12);

  Polarised_Extinction_Input mosaic = in;
  mosaic.ext = {0.4, 0.2, 0, 0, 0, 0};
  mosaic.refs = {1.3, 0.2, 0.1};
  mosaic.mosaic_derivatives = true;
  const double sin2t = 2.0 * std::sqrt(l2 * (1.0 - l2));
  for (const int model : {2, 3}) {
    mosaic.model = model;
    const Polarised_Extinction e = Polarised_Extinction_Factors(mosaic);
    double dB = 0, dC = 0;
    const double y = data::Extinction_Mosaic(Ip, {1.3, in.lambda / sin2t, 0.2, 0.1}, 0.4, 0.2,
                                             model - 1, &dB, &dC);
    EXPECT_DOUBLE_EQ(e.y_plus, y);
    EXPECT_DOUBLE_EQ(e.dy_plus[0], dB);
    EXPECT_DOUBLE_EQ(e.dy_plus[1], dC);
    EXPECT_EQ(e.dyF[0], 0.0);
    EXPECT_LT(e.y_plus, 1.0);
  }
}

}  // namespace
}  // namespace engine::intensities
