/*
 * Checks the factor against formulas written out again in the tests. One test runs a table of
 * constant-wavelength geometries, each on a fresh job, another covers the other abscissae with a
 * spectrum curve, and the last follows absorption through two layers. The expected values of the
 * first and last tests hold no spectrum factor, so the fixture's default pattern must give 1 for
 * it.
 */
#include "engine/data/lorentz_factor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/data/data_fixture_test.h"

namespace engine::data {
namespace {

constexpr double deg = M_PI / 180.0;

TEST(LorentzFactor, GeometriesAgainstTheirFormulas) {
  const double tth = 40.0, th = tth / 2 * deg;
  // At theta = 20 degrees s2 is about 0.117 and p2, the squared cosine of 2theta, about 0.587,
  // which makes the Lorentz term about 4.549.
  const double s = std::sin(th), c = std::cos(th), s2 = s * s, p2 = std::pow(1 - 2 * s2, 2);
  const double lorentz = 1.0 / (2 * s2 * c);
  struct Case {
    const char* name;
    std::function<void(model::Pattern_Record&)> set;
    double want;
  };
  // The loop below copies both into the pattern, so the expected values and the factor use the
  // same polarisation constants.
  const double C = 0.8, K = 0.9;
  const Case cases[] = {
      {"Bragg-Brentano X-rays",
       [](model::Pattern_Record& p) {
         p.Job = 0;
         p.Ilo = 0;
       },
       lorentz * (1 + C * p2)},
      {"fixed slit",
       [](model::Pattern_Record& p) {
         p.Job = 0;
         p.Ilo = 0;
         // Half of 60 is 30 degrees, above theta = 20, so the ratio is 0.684 and the cap at 1 is
         // not reached.
         p.Sent0 = 60;
       },
       lorentz * (s / std::sin(30 * deg)) * (1 + C * p2)},
      {"neutrons: no polarisation",
       [](model::Pattern_Record& p) {
         // Cthm is still 0.8 here, so a polarisation term applied by mistake would show.
         p.Job = 1;
         p.Ilo = 0;
       },
       lorentz},
      {"Ins 4",
       [](model::Pattern_Record& p) {
         p.Job = 0;
         p.Ilo = 0;
         // Ilo stays 0, which alone would give 1 + C * p2 = 1.469; the expected 0.628 shows that
         // Ins is looked at first.
         p.Ins = 4;
       },
       lorentz * ((1 - K) + K * p2)},
      {"synchrotron",
       [](model::Pattern_Record& p) {
         p.Job = 0;
         p.Ilo = 3;
       },
       lorentz * ((1 - K) + K * p2)},
      {"transmission",
       [](model::Pattern_Record& p) {
         p.Job = 0;
         p.Ilo = 2;
       },
       lorentz *
           (K * (1 + C * p2) / (1 + C) + (1 - K) * (1 + std::sqrt(C) * p2) / (1 + std::sqrt(C)))},
      {"no factor",
       [](model::Pattern_Record& p) {
         p.Job = 0;
         p.Ilo = -1;
       },
       1.0},
      {"PSD",
       [](model::Pattern_Record& p) {
         p.Job = 1;
         p.Ilo = 1;
         p.PSD = 10;
       },
       lorentz / (1 + std::sin(10 * deg) / std::sin((tth - 10) * deg))},
      {"flat-plate absorption",
       [](model::Pattern_Record& p) {
         p.Job = 1;
         p.Ilo = 0;
         p.muR = 0.4f;
         p.Iabscor = 2;
       },
       lorentz * std::exp((-1.7133 + 0.0368 * s2) * 0.4 + (0.0927 + 0.375 * s2) * 0.16)},
      {"transmission absorption",
       [](model::Pattern_Record& p) {
         p.Job = 1;
         p.Ilo = 2;
         p.muR = 0.4f;
       },
       lorentz * std::exp(-0.4 / c) / c},
      {"second-wavelength absorption",
       [](model::Pattern_Record& p) {
         p.Job = 1;
         p.Ilo = 2;
         p.muR = 0.4f;
         // muR stays at 0.4, so the bare Lorentz term comes out only if the second wavelength
         // reads muR2.
         p.muR2 = 0.0f;
       },
       lorentz},
  };
  for (const Case& k : cases) {
    testing::Data_Job job;
    auto& p = job.m.pattern(1);
    p.Cthm = static_cast<float>(C);
    p.Rpolarz = static_cast<float>(K);
    // Runs after the shared constants are set, so a case can override them.
    k.set(p);
    // The wavelength is picked by the case's name: renaming that case without this string would
    // run it with w = 1.
    const int w = std::string(k.name) == "second-wavelength absorption" ? 2 : 1;
    const float R =
        Lorentz_Absorption_Factor(job.rc, 1, 1, static_cast<float>(s2), static_cast<float>(s),
                                  static_cast<float>(c), static_cast<float>(tth), w);
    // The tolerance is relative, as the factor is computed in single precision and the expected
    // value in double.
    EXPECT_NEAR(R, k.want, 2e-5 * std::fabs(k.want)) << k.name;
  }
}

TEST(LorentzFactor, OtherScatteringVariablesAndTheSpectrum) {
  testing::Data_Job job;
  auto& p = job.m.pattern(1);
  p.Cor = 1;
  p.Correction.Count = 2;
  // The curve rises in proportion to x, so linear interpolation gives 2 at 2000 and 2.5 at 2500.
  p.Correction.X[0] = 1000;
  p.Correction.X[1] = 3000;
  p.Correction.Y[0] = 1;
  p.Correction.Y[1] = 3;
  p.Uni = 2;  // energy: d^2 whatever the curve
  EXPECT_FLOAT_EQ(Lorentz_Absorption_Factor(job.rc, 1, 1, 1.5f, 0, 1, 2000, 1), 2.25f);
  p.Uni = 1;  // time of flight: B d^4 / 2 times the curve
  // The factor reads this value through the TOF_2Theta slot, so the expected 8.1 needs both slot
  // names to reach the same value.
  p.slot(model::Pattern_Slot::Lambda).value = 1.6f;
  EXPECT_FLOAT_EQ(Lorentz_Absorption_Factor(job.rc, 1, 1, 1.5f, 0, 1, 2000, 1),
                  0.5f * 1.6f * 5.0625f * 2.0f);
  p.Uni = 0;  // no geometric factor: the curve alone
  p.Ilo = -1;
  p.Job = 0;
  EXPECT_FLOAT_EQ(Lorentz_Absorption_Factor(job.rc, 1, 1, 0.1f, 0.316f, 0.948f, 2500, 1), 2.5f);
}

TEST(LorentzFactor, LayeredSample) {
  testing::Data_Job job(1, 2);
  auto& p = job.m.pattern(1);
  p.Ilo = 5;
  p.Job = 0;
  // With C at 0 a factor 1 + C * p2 is 1, so the expected values carry no polarisation.
  p.Cthm = 0;
  job.m.phase_pattern(1, 1).Rmua = 0.3f;
  job.m.phase_pattern(2, 1).Rmua = 0.2f;
  const float s = 0.5f, c = std::sqrt(0.75f), s2 = 0.25f;
  const float lorentz = 1 / (2 * s2 * c);
  const float first = Lorentz_Absorption_Factor(job.rc, 1, 1, s2, s, c, 60, 1);
  EXPECT_NEAR(first, lorentz * 0.5f * (1 - std::exp(-2 * 0.3f / s)) / 0.3f, 1e-5f);
  // The layer above passes exp(-1.2) = 0.301 and the layer's own term is 1.377, so A is about
  // 0.415.
  const float second = Lorentz_Absorption_Factor(job.rc, 2, 1, s2, s, c, 60, 1);
  EXPECT_NEAR(second,
              lorentz * std::exp(-2 * 0.3f / s) * 0.5f * (1 - std::exp(-2 * 0.2f / s)) / 0.2f,
              1e-5f);
  job.m.phase_pattern(2, 1).Rmua = 0.0f;  // no self-absorption term, only the layer above
  EXPECT_NEAR(Lorentz_Absorption_Factor(job.rc, 2, 1, s2, s, c, 60, 1),
              lorentz * std::exp(-2 * 0.3f / s), 1e-5f);
  // Phase 1 keeps its Rmua of 0.3, so the bare Lorentz term shows that the absorption is skipped
  // and not merely zero.
  p.Job = 1;  // neutrons: no absorption
  EXPECT_NEAR(Lorentz_Absorption_Factor(job.rc, 2, 1, s2, s, c, 60, 1), lorentz, 1e-5f);
}

}  // namespace
}  // namespace engine::data
