/*
 * Checks the correction of a reflection at two levels: the double-precision evaluation on
 * hand-filled input records, and the three operations on a small job with a model, a metric and
 * the DERIV array. The evaluation tests start from one record filled by cw_inputs and change the
 * fields they are about. Derivatives are compared with central differences of the value, so the
 * two branches of the evaluation check each other. Limits, an average over the sphere, fault codes
 * and the text of a stopped run cover the rest.
 */
#include "engine/data/preferred_orientation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/data/data_fixture_test.h"
#include "engine/data/reflection_setup.h"
#include "engine/physics/metric.h"

namespace engine::data {
namespace {

using Field = std::function<double&(Correction_Inputs&)>;
using Result_Field = std::function<double(const Correction_Result&)>;

// The relative derivative of the correction by one input, against central
// differences of the double-precision evaluation.
void expect_derivative(const Correction_Inputs& base, const Field& field, const Result_Field& d,
                       const std::string& name) {
  const Correction_Result r = Evaluate_Correction(base, true);
  // ASSERT returns from this helper only; the calling test goes on with its next parameter.
  ASSERT_EQ(r.fault, Correction_Fault::none) << name;
  Correction_Inputs up = base, down = base;
  // The step is relative for inputs above 1 and absolute below: 2.0 gives 2e-6, while 0.05 and 0
  // both give 1e-6.
  const double h = 1e-6 * std::max(1.0, std::fabs(field(up)));
  field(up) += h;
  field(down) -= h;
  // The result holds derivatives divided by CORR, so the difference quotient is divided by corr as
  // well.
  const double num = (Evaluate_Correction(up, false).corr - Evaluate_Correction(down, false).corr) /
                     (2 * h) / r.corr;
  EXPECT_NEAR(d(r), num, 1e-6 + 1e-5 * std::fabs(num)) << name;
  // Without this, a parameter that the evaluation ignores would pass as zero against zero. Callers
  // may therefore name only parameters that act in the chosen model.
  EXPECT_GT(std::fabs(num), 1e-8) << name << " does not act";
}

// Fills the fields of the single-axis and the multi-axial models together, so a test can change
// Nor or kind without further set-up. G1_refined and G2_refined stay false, which lets zero G1 and
// G2 switch a single-axis model off.
Correction_Inputs cw_inputs(int nor) {
  Correction_Inputs in;
  in.kind = Correction_Kind::constant_wavelength;
  in.Nor = nor;
  in.G1 = nor == 0 ? 0.3 : 0.85;
  in.G2 = 0.2;
  in.Bov = 0.4;
  in.s2 = 0.08;
  in.c_H = 0.37;
  in.n_eq = 6;
  const double cs[6] = {0.1, 0.35, 0.5, 0.77, 0.92, 0.02};
  for (int i = 0; i < 6; ++i) in.c_eq[static_cast<std::size_t>(i)] = cs[i];
  in.naxes = 3;
  in.r = {0.8, 1.2, 0.6, 0, 0};
  // The third fraction is not an independent input: the last axis carries what the others leave,
  // here 1 - 0.3 - 0.5 = 0.2.
  in.f = {0.3, 0.5, 0.0, 0, 0};
  // Each axis gets the same six values shifted by its index, so the second starts at 0.35 and the
  // third at 0.5. A mean over the equivalents ignores their order, so there the axes differ
  // through r alone.
  for (int a = 0; a < 3; ++a)
    for (int i = 0; i < 6; ++i)
      in.c_axis[static_cast<std::size_t>(a)][static_cast<std::size_t>(i)] =
          cs[static_cast<std::size_t>((i + a) % 6)];
  in.NOrstp = 7;
  in.sin2_theta = 0.3;
  in.microabsorption = true;
  in.P0 = 0.05;
  in.Cp = 0.3;
  in.Tau = 0.4;
  in.sin_theta = 0.55;
  // Ratio acts on the second wavelength only; with w = 1 its derivative is zero and the check that
  // it acts would fail.
  in.w = 2;
  in.Ratio = 0.5;
  return in;
}

TEST(PreferredOrientation, DerivativesOfEveryParameterClass) {
  // Single-axis models with the pattern's own factors.
  for (int nor : {0, 1}) {
    const Correction_Inputs in = cw_inputs(nor);
    const std::string tag = " Nor " + std::to_string(nor);
    expect_derivative(
        in, [](auto& i) -> double& { return i.G1; }, [](auto& r) { return r.dG1; }, "G1" + tag);
    expect_derivative(
        in, [](auto& i) -> double& { return i.G2; }, [](auto& r) { return r.dG2; }, "G2" + tag);
    expect_derivative(
        in, [](auto& i) -> double& { return i.Bov; }, [](auto& r) { return r.dBov; }, "Bov" + tag);
    expect_derivative(
        in, [](auto& i) -> double& { return i.Ratio; }, [](auto& r) { return r.dRatio; },
        "Ratio" + tag);
    expect_derivative(
        in, [](auto& i) -> double& { return i.P0; }, [](auto& r) { return r.dP0; }, "P0" + tag);
    expect_derivative(
        in, [](auto& i) -> double& { return i.Cp; }, [](auto& r) { return r.dCp; }, "Cp" + tag);
    expect_derivative(
        in, [](auto& i) -> double& { return i.Tau; }, [](auto& r) { return r.dTau; }, "Tau" + tag);
  }
  // Multi-axial models: every r, every fraction but the last.
  for (int nor : {2, 3}) {
    const Correction_Inputs in = cw_inputs(nor);
    for (int a = 0; a < 3; ++a) {
      const auto ua = static_cast<std::size_t>(a);
      const std::string tag = " Nor " + std::to_string(nor) + " axis " + std::to_string(a + 1);
      expect_derivative(
          in, [ua](auto& i) -> double& { return i.r[ua]; }, [ua](auto& r) { return r.dr[ua]; },
          "r" + tag);
      if (a < 2)
        expect_derivative(
            in, [ua](auto& i) -> double& { return i.f[ua]; }, [ua](auto& r) { return r.df[ua]; },
            "f" + tag);
    }
  }
  // Time of flight: the absorption models and the extinction on both sides
  // of x = 1 (and of the cylinder form's x = 3).
  for (int model : {1, 2, 3, 4}) {
    for (double abscor1 : {0.2, 2.0}) {
      Correction_Inputs in = cw_inputs(1);
      in.kind = Correction_Kind::time_of_flight;
      in.Iabscor = model;
      in.ABSCOR1 = abscor1;
      in.ABSCOR2 = 0.1;
      // In model 4 the larger case needs the longer wavelength: 2.0 * 1.1 = 2.2 stays below 3,
      // while 2.0 * 2.0 = 4 lies above it.
      in.lambda = model == 4 && abscor1 > 1 ? 2.0 : 1.1;
      in.cylinder = Cylinder_Absorption_Coefs(0.7f);
      in.Extinc = abscor1;
      in.FF = 150.0;
      in.V = 20.0;
      in.s2b = 0.4;
      const std::string tag = " model " + std::to_string(model) + " " + std::to_string(abscor1);
      expect_derivative(
          in, [](auto& i) -> double& { return i.ABSCOR1; }, [](auto& r) { return r.dABSCOR1; },
          "ABSCOR1" + tag);
      // Of these four models only the first uses ABSCOR2; the others must return exactly zero, so
      // no tolerance is given.
      if (model == 1)
        expect_derivative(
            in, [](auto& i) -> double& { return i.ABSCOR2; }, [](auto& r) { return r.dABSCOR2; },
            "ABSCOR2" + tag);
      else
        EXPECT_EQ(Evaluate_Correction(in, true).dABSCOR2, 0.0) << tag;
      expect_derivative(
          in, [](auto& i) -> double& { return i.Extinc; }, [](auto& r) { return r.dExtinc; },
          "Extinc" + tag);
      expect_derivative(
          in, [](auto& i) -> double& { return i.G1; }, [](auto& r) { return r.dG1; }, "G1" + tag);
    }
  }
  // A small argument of model 1 takes the series.
  Correction_Inputs in = cw_inputs(1);
  in.kind = Correction_Kind::time_of_flight;
  in.Iabscor = 1;
  in.ABSCOR1 = 0.0002;
  in.ABSCOR2 = 0.0001;
  in.lambda = 1.0;
  // Zero G1 and G2 switch the preferred orientation off and Extinc keeps its default 0, so
  // dividing by the temperature factor exp(-2 Bov s2) leaves the absorption alone.
  in.G1 = in.G2 = 0.0;
  // With lambda 1, x is the sum of both parameters and the expected value is 1 - 0.0003 +
  // 0.00000006 = 0.99970006. The tolerance is tight: x cubed is 2.7e-11, so even a cubic term with
  // coefficient 0.1 would be noticed.
  const double x = 0.0003;
  EXPECT_NEAR(Evaluate_Correction(in, false).corr / std::exp(-2 * 0.4 * 0.08),
              1 - x + 2 * x * x / 3, 1e-12);
}

TEST(PreferredOrientation, MarchDollaseAveragesOneOverTheSphere) {
  // The mean of the March-Dollase term over directions uniform on the
  // sphere (cos(alpha) uniform in 0..1) is 1 for every r.
  for (double r : {0.5, 0.8, 1.0, 1.4}) {
    const int n = 4000;
    double sum = 0.0;
    Correction_Inputs in = cw_inputs(1);
    in.G1 = r;
    in.G2 = 0.0;
    // With one equivalent and G2 = 0, PO is the bare March-Dollase term at a single angle.
    in.n_eq = 1;
    in.microabsorption = false;
    in.w = 1;
    in.Bov = 0.0;
    for (int i = 0; i < n; ++i) {
      // Midpoint rule in cos(alpha), from 0.000125 to 0.999875; the record takes the squared
      // cosine, hence mu * mu.
      const double mu = (i + 0.5) / n;
      in.c_eq[0] = mu * mu;
      sum += Evaluate_Correction(in, false).PO;
    }
    EXPECT_NEAR(sum / n, 1.0, 1e-5) << r;
  }
}

TEST(PreferredOrientation, ModelEdgeCases) {
  // Exponential model perpendicular to the direction: (pi/2)^2.
  Correction_Inputs in = cw_inputs(0);
  in.c_H = 0.0;
  in.microabsorption = false;
  in.w = 1;
  in.Bov = 0;
  // G2 is the constant part and 1 - G2 weights the exponential: 0.2 + 0.8 * exp(0.740) is about
  // 1.877. At a tolerance of 1e-12 the rounded constant 2.4674013 has to match the one in the
  // evaluation.
  EXPECT_NEAR(Evaluate_Correction(in, false).corr, 0.2 + 0.8 * std::exp(2.4674013 * 0.3), 1e-12);
  // No model with both parameters zero and fixed.
  in.G1 = in.G2 = 0.0;
  EXPECT_DOUBLE_EQ(Evaluate_Correction(in, false).PO, 1.0);
  // A PO of 1 could also come from a model that happens to give it, so the flag is checked too.
  EXPECT_FALSE(Evaluate_Correction(in, false).po_evaluated);
  // Multi-axial with every fraction zero but the last: that axis's mean.
  Correction_Inputs ma = cw_inputs(2);
  ma.f = {0, 0, 0, 0, 0};
  ma.G1 = ma.G2 = 0.0;  // still evaluated (Nor 2)
  Correction_Inputs single = ma;
  // The single-axis record takes r and the cosines of the third axis, so both sides average the
  // same six terms.
  single.Nor = 1;
  single.G1 = ma.r[2];
  single.c_eq = ma.c_axis[2];
  EXPECT_NEAR(Evaluate_Correction(ma, false).PO, Evaluate_Correction(single, false).PO, 1e-12);
  // The second wavelength carries the ratio, the first does not.
  Correction_Inputs w1 = cw_inputs(1), w2 = cw_inputs(1);
  w1.w = 1;
  EXPECT_NEAR(Evaluate_Correction(w2, false).corr / Evaluate_Correction(w1, false).corr, 0.5,
              1e-12);
  EXPECT_EQ(Evaluate_Correction(w1, true).dRatio, 0.0);
  // Faults by model and kind.
  struct Fault_Case {
    Correction_Kind kind;
    int nor;
    bool zero_g, derivatives;
    Correction_Fault fault;
  };
  // Some models are refused even with zero G1 and G2 (time of flight, Nor 3), others then only
  // when derivatives are asked for (constant wavelength with Nor -1, energy with Nor 2).
  const Fault_Case faults[] = {
      {Correction_Kind::constant_wavelength, 4, false, false, Correction_Fault::illegal_nori},
      {Correction_Kind::constant_wavelength, -1, true, true, Correction_Fault::model_not_available},
      {Correction_Kind::constant_wavelength, -1, true, false, Correction_Fault::none},
      {Correction_Kind::time_of_flight, 3, true, false, Correction_Fault::illegal_nori_tof},
      {Correction_Kind::energy, 2, true, false, Correction_Fault::none},
      {Correction_Kind::energy, 2, true, true, Correction_Fault::model_not_available},
      {Correction_Kind::energy, 2, false, false, Correction_Fault::model_not_available},
      {Correction_Kind::energy, 3, false, false, Correction_Fault::illegal_nori},
  };
  for (const Fault_Case& f : faults) {
    Correction_Inputs c = cw_inputs(1);
    c.kind = f.kind;
    c.Nor = f.nor;
    if (f.zero_g) c.G1 = c.G2 = 0.0;
    EXPECT_EQ(Evaluate_Correction(c, f.derivatives).fault, f.fault)
        << static_cast<int>(f.kind) << " Nor " << f.nor;
  }
  Correction_Inputs wright = cw_inputs(3);
  wright.NOrstp = 0;
  EXPECT_EQ(Evaluate_Correction(wright, false).fault, Correction_Fault::no_integration_steps);
}

TEST(PreferredOrientation, OperationsStoreTheCorrectionAndAddDerivatives) {
  testing::Data_Job job;
  job.phase_cell(1, 5.0f, 5.0f, 7.0f, 90, 90, 90, "P 4/m m m");
  auto& m = job.m;
  auto& pat = m.pattern(1);
  auto& pp = m.phase_pattern(1, 1);
  pat.Nor = 1;
  pat.Ratio = 0.5f;
  pp.Pr1 = 0;
  pp.Pr2 = 0;
  pp.Pr3 = 1;
  pp.slot(model::Phase_Slot::Pref1) = {0.8f, 1.0f, 3};   // G1, parameter 3, multiplier 1
  pp.slot(model::Phase_Slot::Pref2) = {0.1f, -0.5f, 5};  // G2, parameter 5, multiplier -0.5
  pp.slot(model::Phase_Slot::Bov) = {0.3f, 1.0f, 7};    // Bov
  pat.slot(model::Pattern_Slot::Lambda_rat) = {0.5f, 1.0f, 9};  // Ratio
  m.NPARAM = 10;
  m.Codewords_Decoded = true;
  auto& A = job.rc.Arrays;
  // Starting parameter i at i separates the two effects on DERIV: the old entry is multiplied by
  // CORR, then the new derivative is added.
  for (int i = 1; i <= 10; ++i) A.DERIV(i) = static_cast<float>(i);
  const Mat3F G = physics::Quadratic_Metric(pp);
  const Vec3F H{1, 0, 2};
  // 1/d^2 = 0.04 + 0.0816 = 0.1216 for this cell, and s2 is a quarter of it because
  // sin(theta)/lambda = 1/(2d).
  const float q2 = 1.0f / 25 + 4.0f / 49, s2 = q2 / 4;
  float factor = 100.0f;
  PO_CW(job.rc, 1, 2, 4, 1, q2, s2, H, G, 0.3f, factor, 1);
  const float corr = A.CORR(4, 1);
  EXPECT_FLOAT_EQ(factor, 100.0f * corr);
  // The same from the inputs: equivalents of (1 0 2) under 4/mmm.
  Correction_Inputs in;
  in.Nor = 1;
  in.G1 = 0.8;
  in.G2 = 0.1;
  in.G1_refined = in.G2_refined = true;
  in.Bov = 0.3;
  in.s2 = s2;
  in.w = 2;
  in.Ratio = 0.5;
  // The tetragonal equivalents of this reflection all make the same angle with the 0 0 1
  // direction, so one entry gives the mean of the full set: 0.0816 / 0.1216 = 0.671.
  in.n_eq = 1;
  in.c_eq[0] = (4.0 / 49) / q2;
  const Correction_Result r = Evaluate_Correction(in, true);
  EXPECT_NEAR(corr, r.corr, 1e-6 * r.corr);
  // No slot set above refers to parameter 1, so its entry is scaled and nothing is added.
  EXPECT_FLOAT_EQ(A.DERIV(1), 1.0f * corr);
  // factor already contains CORR and dG1 is relative to CORR, so their product is the full
  // derivative; the slot's multiplier, -0.5 for G2, scales it further.
  EXPECT_NEAR(A.DERIV(3), 3 * corr + factor * r.dG1, 1e-4 * std::fabs(factor * r.dG1) + 1e-4);
  EXPECT_NEAR(A.DERIV(5), 5 * corr + factor * r.dG2 * -0.5, 1e-3);
  EXPECT_NEAR(A.DERIV(7), 7 * corr + factor * r.dBov, 1e-3);
  EXPECT_NEAR(A.DERIV(9), 9 * corr + factor * 2.0f, 1e-3);  // F / Ratio
}

TEST(PreferredOrientation, UnsupportedModelsStopWithTheirText) {
  struct Case {
    int uni, nor;
    bool derivatives;
    const char* text;
  };
  const Case cases[] = {{0, 5, false, " Illegal value of NORI  "},
                        {1, 3, false, " Illegal value of NORI for TOF "},
                        {2, 2, true, " P.Orient. Model not available "}};
  for (const Case& c : cases) {
    testing::Data_Job job;
    job.phase_cell(1, 5, 5, 5, 90, 90, 90, "P m -3 m");
    auto& pat = job.m.pattern(1);
    pat.Uni = c.uni;
    pat.Nor = c.nor;
    auto& pp = job.m.phase_pattern(1, 1);
    pp.Pr3 = 1;
    // The energy case keeps G1 at zero, so its stop depends on the request for derivatives.
    if (c.uni != 2) pp.slot(model::Phase_Slot::Pref1).value = 0.9f;
    job.m.NPARAM = 1;
    const Mat3F G = physics::Quadratic_Metric(pp);
    float f = 1;
    const std::string out = job.stop_text([&] {
      if (c.uni == 0) PO_CW(job.rc, 1, 1, 1, 1, 0.04f, 0.01f, {1, 0, 0}, G, 0.2f, f, c.derivatives);
      if (c.uni == 1) PO_TOF(job.rc, 1, 1, 1, 0.04f, 0.01f, {1, 0, 0}, G, f, c.derivatives);
      if (c.uni == 2) PO_Energy(job.rc, 1, 1, 1, 0.04f, 0.01f, {1, 0, 0}, G, f, c.derivatives);
    });
    // The table keeps the trailing blanks of the messages, but the output line ends without them.
    std::string text(c.text);
    while (text.back() == ' ') text.pop_back();
    EXPECT_NE(out.find(" => " + text + "\n"), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace engine::data
