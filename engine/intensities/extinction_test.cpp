#include "engine/intensities/extinction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/data/intensity_lists.h"
#include "engine/intensities/test_support_test.h"
#include "engine/refine/cycle_state.h"

namespace engine::intensities {
namespace {

using model::Phase_Slot;

// One reflection of one phase with the extinction model and parameters of a
// case; the prefactor c0 comes from REFS column 6 of a per-reflection
// wavelength (Jtyp -1), which models 2 and 3 then use in their path factor.
struct Case {
  int model;
  float c0;
  std::array<float, 6> ext;
};

struct Ext_Job : testing::Job {
  explicit Ext_Job(const Case& c) {
    m.phase(1).Ext_Model = c.model;
    auto& w = rc.Arrays;
    w.FF(1, 1) = 850.0f;
    w.REFS_at(1, 1, 1) = 0.9f;
    w.REFS_at(1, 2, 1) = 0.58f;
    w.REFS_at(1, 3, 1) = 0.29f;
    pp().Jtyp = 1;  // neutrons: model 4 in its larger unit
    if (c.c0 != 1.0f) {
      pp().Jtyp = -1;
      w.REFS_at(1, 6, 1) = c.c0;
    }
    for (int j = 0; j < 6; ++j) {
      pp().slot_at(model::Slot_Number(Phase_Slot::Ext1) + j).value = c.ext[static_cast<std::size_t>(j)];
      refine(model::Place_Number<Phase_Slot>(model::Slot_Number(Phase_Slot::Ext1) + j), j + 1);
    }
  }
  // F^2 CORR with Ext_j moved by dx, and the derivative the routine gives.
  float intensity(int j, float dx) {
    const int place = model::Slot_Number(Phase_Slot::Ext1) + j;
    const float keep = pp().slot_at(place).value;
    pp().slot_at(place).value = keep + dx;
    for (int q = 1; q <= 12; ++q) rc.Arrays.DERIV(q) = 0.0f;
    Extinction_Factor(rc, 1, 1, 1, h, s2, 1.2f);
    pp().slot_at(place).value = keep;
    return rc.Arrays.FF(1, 1) * rc.Arrays.CORR(1, 1);
  }
  std::array<float, 3> h{2.0f, -1.0f, 3.0f};
  float s2 = 0.09f;
};

TEST(ExtinctionFactor, DerivativesMatchCentralDifferences) {
  const Case cases[] = {
      {1, 1.0f, {0.4f}},          {1, 2.0f, {0.4f}},
      {2, 1.0f, {0.6f, 0.3f}},    {2, 2.0f, {0.6f, 0.3f}},
      {3, 1.0f, {0.6f, 0.3f}},    {3, 2.0f, {0.6f, 0.3f}},
      {4, 1.0f, {0.2f, 0.5f, 0.3f, 0.05f, -0.04f, 0.1f}},
      {4, 2.0f, {0.2f, 0.5f, 0.3f, 0.05f, -0.04f, 0.1f}},
  };
  for (const Case& c : cases) {
    Ext_Job job(c);
    const int used = c.model == 1 ? 1 : c.model == 4 ? 6 : 2;
    for (int j = 0; j < used; ++j) {
      const float dx = 1.0e-3f * std::max(0.05f, std::fabs(c.ext[static_cast<std::size_t>(j)]));
      const double numeric = (static_cast<double>(job.intensity(j, dx)) - job.intensity(j, -dx)) / (2.0 * dx);
      job.intensity(j, 0.0f);
      const double analytic = static_cast<double>(job.rc.Arrays.DERIV(j + 1)) * job.rc.Arrays.CORR(1, 1);
      EXPECT_NEAR(analytic, numeric, 2.0e-3 * std::fabs(numeric) + 1.0e-3)
          << "model " << c.model << " c0 " << c.c0 << " Ext" << j + 1;
    }
    // The structural derivatives take the factor 1 + (F^2 / y) dy/dF^2:
    // d(F^2 CORR)/dF^2 by central differences in F^2.
    {
      float& F2 = job.rc.Arrays.FF(1, 1);
      const float keep = F2, dF = 1.0e-3f * keep;
      F2 = keep + dF;
      const double up = job.intensity(0, 0.0f);
      F2 = keep - dF;
      const double down = job.intensity(0, 0.0f);
      F2 = keep;
      // A structural derivative dF^2/dq = 1 in an unrefined slot.
      for (int q = 1; q <= 12; ++q) job.rc.Arrays.DERIV(q) = 0.0f;
      job.rc.Arrays.DERIV(12) = 1.0f;
      Extinction_Factor(job.rc, 1, 1, 1, job.h, job.s2, 1.2f);
      const double numeric = (up - down) / (2.0 * dF);
      const double analytic = static_cast<double>(job.rc.Arrays.DERIV(12)) * job.rc.Arrays.CORR(1, 1);
      EXPECT_NEAR(analytic, numeric, 2.0e-3 * std::fabs(numeric)) << "model " << c.model << " c0 " << c.c0 << " F^2";
    }
    // The correction keeps the prefactor.
    EXPECT_LT(job.rc.Arrays.CORR(1, 1), c.c0) << "model " << c.model;
  }
}

TEST(ExtinctionFactor, ShortCutsAndTheAngleFailure) {
  {  // 0 0 0: c0, whatever the model.
    Ext_Job job({1, 2.0f, {0.4f}});
    job.h = {0.0f, 0.0f, 0.0f};
    job.intensity(0, 0.0f);
    EXPECT_FLOAT_EQ(job.rc.Arrays.CORR(1, 1), 2.0f);
    EXPECT_EQ(job.rc.Arrays.DERIV(1), 0.0f);
  }
  {  // Powder integrated data: REFS column 1, without the prefactor.
    Ext_Job job({0, 2.0f, {}});
    job.pp().iPow = 2;
    job.intensity(0, 0.0f);
    EXPECT_FLOAT_EQ(job.rc.Arrays.CORR(1, 1), 0.9f);
  }
  {  // No model: c0 and no derivative.
    Ext_Job job({5, 1.0f, {0.4f}});
    job.intensity(0, 0.0f);
    EXPECT_FLOAT_EQ(job.rc.Arrays.CORR(1, 1), 1.0f);
    EXPECT_EQ(job.rc.Arrays.DERIV(1), 0.0f);
  }
  {  // A negative Ext1 of model 1 becomes 1e-5 and stays.
    Ext_Job job({1, 1.0f, {-0.2f}});
    Extinction_Factor(job.rc, 1, 1, 1, job.h, job.s2, 1.2f);
    EXPECT_FLOAT_EQ(job.pp().value(Phase_Slot::Ext1), 1.0e-5f);
    EXPECT_LT(job.rc.Arrays.CORR(1, 1), 1.0f);
  }
  {  // sin(theta) > 1: CORR = c0, no derivative, the deferred warning.
    Ext_Job job({1, 1.0f, {0.4f}});
    job.s2 = 1.0f;
    job.intensity(0, 0.0f);
    EXPECT_FLOAT_EQ(job.rc.Arrays.CORR(1, 1), 1.0f);
    EXPECT_EQ(job.rc.Arrays.DERIV(1), 0.0f);
    const auto& w = job.rc.State<refine::Run_Warnings>();
    EXPECT_TRUE(w.Ext_Warning_Pending);
    EXPECT_EQ(w.Ext_Warning_Text,
              " ----> WARNING!: Extinction correction fixed to 1.0 for reflection:     2.00   -1.00    3.00"
              "  Check cell parameters !!!");
  }
}

// The models against independent forms (testdata/extinction_models.txt,
// tools/gen/extinction_fixtures.py): model 1 against cctbx's SHELX
// correction, y and d(F^2 y)/dE1, up to 2theta beyond 90 degrees; models 2
// and 3 against the Becker-Coppens closed forms in numpy, with the mosaic
// coefficients A and B the reader stores from the signed cos(2 theta), on
// both sides of 2theta = 90 and with either path factor.
TEST(ExtinctionFactor, ModelsAgainstCctbxAndBeckerCoppens) {
  std::ifstream file(std::string(QUORVANE_TESTDATA) + "/extinction_models.txt");
  ASSERT_TRUE(file) << "extinction_models.txt";
  int shelx = 0, mosaic = 0;
  for (std::string line; std::getline(file, line);) {
    std::istringstream w(line);
    std::string kind;
    w >> kind;
    Extinction_Input in;
    if (kind == "M1") {
      double y = 0, grad = 0;
      ASSERT_TRUE(w >> in.h[0] >> in.h[1] >> in.h[2] >> in.lambda >> in.s2 >> in.F2 >> in.ext[0] >> y >> grad)
          << line;
      in.model = 1;
      const Extinction_Result r = Extinction_Model_Factor(in);
      EXPECT_NEAR(r.y, y, 2.0e-6) << line;
      EXPECT_NEAR(in.F2 * r.dlny[0] * r.y, grad, 2.0e-5 * std::fabs(grad)) << line;
      ++shelx;
    } else if (kind == "BC") {
      int per_lambda = 0;
      double c = 0, A = 0, B = 0, y = 0;
      ASSERT_TRUE(w >> in.model >> per_lambda >> in.lambda >> in.s2 >> in.refs1 >> in.F2 >> in.ext[0] >> in.ext[1] >>
                  c >> A >> B >> y)
          << line;
      // cos(2 theta) as the reader forms it from the reflection's angle.
      const float sth = std::sqrt(in.s2) * in.lambda;
      const float cos2t = 1.0f - 2.0f * sth * sth;
      ASSERT_NEAR(cos2t, c, 1.0e-5) << line;
      in.A = in.model == 2 ? data::Extinction_Coef_A_Gauss(cos2t) : data::Extinction_Coef_A_Lor(cos2t);
      in.B = in.model == 2 ? data::Extinction_Coef_B_Gauss(cos2t) : data::Extinction_Coef_B_Lor(cos2t);
      EXPECT_NEAR(in.A, A, 1.0e-5) << line;
      EXPECT_NEAR(in.B, B, 1.0e-5) << line;
      in.per_reflection_lambda = per_lambda != 0;
      EXPECT_NEAR(Extinction_Model_Factor(in).y, y, 5.0e-6) << line;
      ++mosaic;
    }
  }
  EXPECT_GT(shelx, 0);
  EXPECT_GT(mosaic, 0);
}

// Model 4 works in 1e-6 for X-rays and 1e-3 for neutrons: the same
// parameters give the same y when the X-ray ones are 1000 times larger.
TEST(ExtinctionFactor, AnisotropicUnitsOfXraysAndNeutrons) {
  Extinction_Input in;
  in.model = 4;
  in.F2 = 500.0f;
  in.s2 = 0.1f;
  in.lambda = 1.0f;
  in.h = {1.0f, 2.0f, 1.0f};
  in.ext = {0.3f, 0.2f, 0.1f, 0.0f, 0.0f, 0.0f};
  const float neutron = Extinction_Model_Factor(in).y;
  in.xray = true;
  for (float& e : in.ext) e *= 1000.0f;
  EXPECT_NEAR(Extinction_Model_Factor(in).y, neutron, 1.0e-5f);
  EXPECT_LT(neutron, 1.0f);
}

}  // namespace
}  // namespace engine::intensities
