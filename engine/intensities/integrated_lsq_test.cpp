#include "engine/intensities/integrated_lsq.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <memory>
#include <random>

#include "engine/control/control_file_test.h"
#include "engine/control/fixtures_test.h"
#include "engine/intensities/agreement.h"
#include "engine/intensities/laue.h"
#include "engine/refine/normal_equations.h"
#include "engine/run/test_support_test.h"

namespace engine::intensities {
namespace {

using model::Atom_Column;
using model::Phase_Slot;

// A neutron single-crystal data set of an orthorhombic Fe-O phase: the
// phase read from a control file, turned into integrated intensities
// (Irf 4) with its reflections in the rows from the top, the observations
// calculated from the true model (isotropic extinction included), and the
// refined places scale, Fe x, Fe B, O B and Ext1 as parameters 1..5.  With
// two phases the second is a copy of the first whose reflections h, k, l
// in 0..1 follow the first phase's rows.
struct Crystal {
  run::testing::Scratch_Folder dir;
  std::unique_ptr<control::testing::Reader_Context> c;
  run::Run_Context& rc() { return c->rc; }
  model::PCR_Model& m() { return c->rc.Model; }
  model::Phase_Pattern_Record& pp() { return m().phase_pattern(1, 1); }
  int nref = 0, nref2 = 0;
  static constexpr int nparam = 5;

  explicit Crystal(int iwg = 0, float noise = 0.0f, int nph = 1) {
    dir.write("phase.dat", "10 0.02 120\n");
    c = std::make_unique<control::testing::Reader_Context>(dir.folder());
    c->rc.Code = "sx";
    c->rc.Data_File[0] = "phase";
    c->rc.Data_Ext[0] = ".dat";
    control::testing::Control_File cf;
    cf.pattern = "   1   5   0   0   0   0   " + std::to_string(iwg) + "   0   0   0   0   0   0   0";
    cf.phase_pattern = "   4   5    1      0      0";
    cf.cell = "   4.100000   5.200000   6.300000  90.000000  90.000000  90.000000\n"
              "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000";
    std::string text;
    if (nph == 2) {
      cf.run = "   2   0   0   0   0   0   0";
      text = cf.text();
      text += text.substr(text.find("!-------\n"));
    } else {
      text = cf.text();
    }
    control::Read_PCR_Text(c->rc, text);
    EXPECT_EQ(c->code(), 0) << c->messages();
    // Neutron scattering lengths of Fe and O.
    model::Pattern_Record& p = m().pattern(1);
    p.Species[0] = model::Species_Record{};
    p.Species[0].Name = "FE";
    p.Species[0].Dfp = 0.945f;
    p.Species[1] = model::Species_Record{};
    p.Species[1].Name = "O";
    p.Species[1].Dfp = 0.5803f;
    p.Species_Count = 2;
    p.Atom_Species.assign(static_cast<std::size_t>(2 * nph), {0, 0});
    for (int a = 0; a < 2 * nph; ++a) p.Atom_Species[static_cast<std::size_t>(a)][0] = a % 2 + 1;
    m().phase(1).Ext_Model = 1;
    const auto& G = m().phase(1).Cell.GR;
    const float metric[6] = {G[0][0], G[1][1], G[2][2], 2 * G[1][2], 2 * G[0][2], 2 * G[0][1]};
    for (int k = 1; k <= nph; ++k) {
      model::Phase_Pattern_Record& q = m().phase_pattern(k, 1);
      q.Irf = 4;
      q.Int_Lambda = 1.2f;
      q.Rmub = 0.0f;
      for (int i = 0; i < 6; ++i) q.slot(Phase_Slot::Cell_A + i).value = metric[i];
    }
    auto& A = rc().Arrays;
    const int top = rc().Dims.MaxREFLX;
    const auto add = [&](int phase, int hmax, int kmax, int lmax, int& count) {
      for (int h = 0; h <= hmax; ++h)
        for (int k = 0; k <= kmax; ++k)
          for (int l = 0; l <= lmax; ++l) {
            if (h + k + l == 0) continue;
            const auto r = static_cast<std::size_t>(top - nref - nref2);
            ++count;
            A.IREFS(r, 1) = run::Reflection_Code{phase, 1, h, k, l}.Encode();
            A.ICOD(r, 1) = 1;
            A.IHKL(r, 1) = 0;
            const float s2 = 0.25f * (metric[0] * h * h + metric[1] * k * k + metric[2] * l * l);
            A.REFS(r, model::Refs_Column::Spacing, 1) = std::sqrt(s2);
          }
    };
    add(1, 3, 4, 5, nref);
    pp().Nrefl_Int = nref;
    if (nph == 2) {
      add(2, 1, 1, 1, nref2);
      m().phase_pattern(2, 1).Nrefl_Int = nref2;
    }
    set_truth();
    simulate(noise);
    m().NPARAM = nparam;
    int number = 0;
    for (model::Param_Slot* s : places()) {
      s->number = ++number;
      s->code = 1.0f;
    }
  }

  // The calculator of a cycle, and the refined places when not the
  // default ones.
  std::function<void(run::Run_Context&, int, int)> calc = Calc_Integrated_LSQ;
  std::vector<model::Param_Slot*> custom;
  std::vector<model::Param_Slot*> places() {
    if (!custom.empty()) return custom;
    return {&pp().slot(Phase_Slot::Scale), &m().atom(1).slot(Atom_Column::X),
            &m().atom(1).slot(Atom_Column::Biso), &m().atom(2).slot(Atom_Column::Biso),
            &pp().slot(Phase_Slot::Ext1)};
  }
  static constexpr float truth[nparam] = {2.5f, 0.1234f, 0.45f, 0.80f, 0.30f};
  void set_truth() {
    int j = 0;
    for (model::Param_Slot* s : places()) s->value = truth[j++];
  }

  // Observations of the true model, with Gaussian noise of relative size
  // `noise` (fixed seed); sigma the noise's own size (or 1 % without).
  void simulate(float noise) {
    auto& A = rc().Arrays;
    refine::Normal_Equations(rc()).Reset(0);
    Calc_Integrated_LSQ(rc(), 1, 0);
    std::mt19937 gen(12345);
    std::normal_distribution<float> z(0.0f, 1.0f);
    auto& st = pp().Int_Stats;
    st = model::Intensity_Statistics{};
    for (int i = rc().Dims.MaxREFLX; i > rc().Dims.MaxREFLX - nref - nref2; --i) {
      const auto r = static_cast<std::size_t>(i);
      const int phase = i > rc().Dims.MaxREFLX - nref ? 1 : 2;
      const float scale = m().phase_pattern(phase, 1).value(Phase_Slot::Scale);
      const float I = scale * A.FF(r, 1) * A.CORR(r, 1);
      const float sigma = std::max(0.05f, (noise > 0.0f ? noise : 0.01f) * I);
      A.FOBS(r, 1) = I + (noise > 0.0f ? sigma * z(gen) : 0.0f);
      A.SIGM(r, 1) = sigma;
      if (A.FOBS(r, 1) >= 0.0f) {
        ++st.Nobserv;
        st.SumF2 += A.FOBS(r, 1);
        st.SumF += std::sqrt(A.FOBS(r, 1));
        st.MeanVariance += sigma * sigma;
      }
    }
    st.MeanVariance /= static_cast<float>(st.Nobserv);
  }

  // One least-squares cycle: the normal equations, solved here in double
  // precision, and the shifts applied.  Returns the normal matrix.
  std::array<std::array<double, nparam>, nparam> cycle(bool apply = true) {
    refine::Normal_Accumulator& eq = refine::Normal_Equations(rc());
    eq.Reset(nparam);
    calc(rc(), 1, nparam);
    eq.Flush();
    std::array<std::array<double, nparam>, nparam> a{};
    std::array<double, nparam> b{};
    for (int i = 0; i < nparam; ++i) {
      b[static_cast<std::size_t>(i)] = eq.Vector(i + 1);
      for (int j = 0; j < nparam; ++j)
        a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = eq.Matrix(std::min(i, j) + 1, std::max(i, j) + 1);
    }
    if (!apply) return a;
    auto x = b;
    auto g = a;
    for (std::size_t k = 0; k < nparam; ++k)
      for (std::size_t i = k + 1; i < nparam; ++i) {
        const double f = g[i][k] / g[k][k];
        for (std::size_t j = k; j < nparam; ++j) g[i][j] -= f * g[k][j];
        x[i] -= f * x[k];
      }
    for (std::size_t k = nparam; k-- > 0;) {
      for (std::size_t j = k + 1; j < nparam; ++j) x[k] -= g[k][j] * x[j];
      x[k] /= g[k][k];
    }
    int j = 0;
    for (model::Param_Slot* s : places()) s->value += static_cast<float>(x[static_cast<std::size_t>(j++)]);
    return a;
  }
};

// The gradient b = sum w r d that the calculator hands to the normal
// equations against minus half the central difference of the weighted
// residual sum, for every place of `places` (parameters 1..n in order).
void Check_Gradient(Crystal& x, const std::vector<model::Param_Slot*>& places, const std::string& what) {
  const int n = static_cast<int>(places.size());
  for (auto* s : x.places()) s->number = 0;
  int number = 0;
  for (model::Param_Slot* s : places) {
    s->number = ++number;
    s->code = 1.0f;
  }
  refine::Normal_Accumulator& eq = refine::Normal_Equations(x.rc());
  const auto residual_sum = [&] {
    eq.Reset(n);
    x.calc(x.rc(), 1, n);
    eq.Flush();
    return eq.Residual_Sum();
  };
  residual_sum();
  std::vector<double> b(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) b[static_cast<std::size_t>(i)] = eq.Vector(i + 1);
  for (int j = 0; j < n; ++j) {
    model::Param_Slot* s = places[static_cast<std::size_t>(j)];
    const float keep = s->value, dx = 2.0e-3f * std::max(0.1f, std::fabs(keep));
    s->value = keep + dx;
    const double up = residual_sum();
    s->value = keep - dx;
    const double down = residual_sum();
    s->value = keep;
    const double numeric = -(up - down) / (4.0 * dx);
    EXPECT_NEAR(b[static_cast<std::size_t>(j)], numeric, 0.02 * std::fabs(numeric) + 1.0e-3)
        << what << ": parameter " << j + 1;
  }
}

// The derivatives of the plain model, of twin domains (three domains, the
// last one taking the rest: its reflections move intensity away from every
// refined fraction) and of the half-wavelength companions with their
// fraction.
TEST(IntegratedLSQ, GradientMatchesCentralDifferencesOfTheResidualSum) {
  {
    Crystal x(0);
    const float start[Crystal::nparam] = {2.3f, 0.1200f, 0.55f, 0.70f, 0.25f};
    int j = 0;
    for (model::Param_Slot* s : x.places()) s->value = start[j++];
    Check_Gradient(x, x.places(), "plain");
  }
  {
    Crystal x(0);
    x.m().phase(1).N_Domains = 3;
    auto& A = x.rc().Arrays;
    for (int i = x.rc().Dims.MaxREFLX, c = 0; c < x.nref; --i, ++c) A.ICOD(static_cast<std::size_t>(i), 1) = 1 + c % 3;
    x.pp().slot(Phase_Slot::Bov).value = 0.3f;  // Scale2: the fraction of domain 1
    x.pp().slot(Phase_Slot::U).value = 0.5f;    // Scale3: domain 2
    Check_Gradient(x, {&x.pp().slot(Phase_Slot::Scale), &x.pp().slot(Phase_Slot::Bov),
                       &x.pp().slot(Phase_Slot::U), &x.m().atom(1).slot(Atom_Column::X)},
                   "domains");
  }
  {
    Crystal x(0);
    auto& A = x.rc().Arrays;
    for (int i = x.rc().Dims.MaxREFLX, c = 0; c < x.nref; --i, ++c)
      A.IWW(static_cast<std::size_t>(i), 1) = c % 2 == 0 ? 1 : 0;
    x.pp().slot(Phase_Slot::Asy2).value = 0.08f;
    Check_Gradient(x, {&x.pp().slot(Phase_Slot::Scale), &x.pp().slot(Phase_Slot::Asy2),
                       &x.m().atom(1).slot(Atom_Column::X), &x.m().atom(2).slot(Atom_Column::Biso)},
                   "half wavelength");
    // The companions sit below all reflections of the pattern.
    const auto below = static_cast<std::size_t>(x.rc().Dims.MaxREFLX - x.nref - 1);
    EXPECT_GT(A.FF(below, 1), 0.0f);
  }
}

// Laue or monochromatic single-crystal data (Uni 10) with twin domains are
// refined against their observed rows: the same normal equations as the
// single-crystal walk when every observation is single, no half-wavelength
// companion, the gradient of the domain fractions, and every negative
// observation a member of the group the next one closes.
TEST(IntegratedLSQ, TwinDomainsOfLauePatterns) {
  Crystal x(0);
  x.m().phase(1).N_Domains = 2;
  auto& A = x.rc().Arrays;
  for (int i = x.rc().Dims.MaxREFLX, c = 0; c < x.nref; --i, ++c) A.ICOD(static_cast<std::size_t>(i), 1) = 1 + c % 2;
  x.pp().slot(Phase_Slot::Bov).value = 0.3f;  // the fraction of domain 1
  const auto normal = [&](bool laue) {
    x.m().pattern(1).Uni = laue ? 10 : 0;
    refine::Normal_Accumulator& eq = refine::Normal_Equations(x.rc());
    eq.Reset(Crystal::nparam);
    (laue ? Calc_Laue_Intensities_LSQ : Calc_Integrated_LSQ)(x.rc(), 1, Crystal::nparam);
    eq.Flush();
    std::vector<double> v;
    for (int i = 1; i <= Crystal::nparam; ++i) {
      v.push_back(eq.Vector(i));
      for (int j = i; j <= Crystal::nparam; ++j) v.push_back(eq.Matrix(i, j));
    }
    return v;
  };
  const std::vector<double> sx = normal(false), laue = normal(true);
  for (std::size_t k = 0; k < sx.size(); ++k) EXPECT_NEAR(laue[k], sx[k], 1.0e-9 + 1.0e-9 * std::fabs(sx[k])) << k;
  // No companion, whatever the half-wavelength fraction.
  const auto below = static_cast<std::size_t>(x.rc().Dims.MaxREFLX - x.nref - 1);
  for (int i = x.rc().Dims.MaxREFLX, c = 0; c < x.nref; --i, ++c) A.IWW(static_cast<std::size_t>(i), 1) = 1;
  x.pp().slot(Phase_Slot::Asy2).value = 0.08f;
  A.FF(below, 1) = 0.0f;
  normal(true);
  EXPECT_EQ(A.FF(below, 1), 0.0f);
  x.pp().slot(Phase_Slot::Asy2).value = 0.0f;
  x.m().pattern(1).Uni = 10;
  x.calc = Calc_Laue_Intensities_LSQ;
  Check_Gradient(x, {&x.pp().slot(Phase_Slot::Scale), &x.pp().slot(Phase_Slot::Bov),
                     &x.m().atom(1).slot(Atom_Column::X)},
                 "Laue domains");
  // A negative observation joins the next one: one equation fewer.
  const auto top = static_cast<std::size_t>(x.rc().Dims.MaxREFLX);
  A.FOBS(top, 1) = -1.0f;
  const std::vector<double> grouped = normal(true);
  A.FOBS(top, 1) = 0.0f;  // weak: dropped
  const std::vector<double> dropped = normal(true);
  EXPECT_GT(std::fabs(grouped[1] - dropped[1]), 1.0e-6 * std::fabs(dropped[1]));
}

// The observed-to-calculated ratio of a Uni 10 pattern: 1 for the true
// scale, 1/2 for twice the scale, 0 when every observation is below the
// threshold; code-0 rows count as calculated nothing.
TEST(IntegratedLSQ, PhaseScaleRatiosOfLauePatterns) {
  Crystal x(0);
  x.m().pattern(1).Uni = 10;
  auto& A = x.rc().Arrays;
  for (int i = x.rc().Dims.MaxREFLX, c = 0; c < x.nref; --i, ++c)
    A.REFS(static_cast<std::size_t>(i), model::Refs_Column::Alpha, 1) = x.pp().Int_Lambda;
  std::vector<float> ratio;
  Estimate_Phase_Scale_Ratios(x.rc(), 1, ratio);
  ASSERT_EQ(ratio.size(), 1u);
  EXPECT_NEAR(ratio[0], 1.0f, 1.0e-4f);
  x.pp().slot(Phase_Slot::Scale).value *= 2.0f;
  Estimate_Phase_Scale_Ratios(x.rc(), 1, ratio);
  EXPECT_NEAR(ratio[0], 0.5f, 1.0e-4f);
  x.pp().Rmub = 1.0e9f;
  Estimate_Phase_Scale_Ratios(x.rc(), 1, ratio);
  EXPECT_EQ(ratio[0], 0.0f);
}

// A pattern whose companions do not fit below its reflections stops the run
// with a message instead of writing outside the rows.
TEST(IntegratedLSQ, CompanionsBeyondTheRowsStop) {
  Crystal x(0);
  auto& A = x.rc().Arrays;
  for (int i = x.rc().Dims.MaxREFLX, c = 0; c < x.nref; --i, ++c) A.IWW(static_cast<std::size_t>(i), 1) = 1;
  x.pp().slot(Phase_Slot::Asy2).value = 0.08f;
  // The phase's list reaches 5 rows above the bottom (the rows below its
  // reflections are empty, with code 0).
  x.pp().Nrefl_Int = x.rc().Dims.MaxREFLX - 5;
  EXPECT_THROW(Calc_Integrated_LSQ(x.rc(), 1, Crystal::nparam), run::Program_Stop);
  EXPECT_NE(x.c->out.str().find("Too many reflections with half-wavelength contributions"), std::string::npos);
}

// Started away from the model, the cycles return to it, for each weighting
// scheme; the agreement factors then vanish.
TEST(IntegratedLSQ, RefinementReturnsToTheModel) {
  for (int iwg : {0, 1, 2}) {
    Crystal x(iwg);
    const float start[Crystal::nparam] = {2.2f, 0.1180f, 0.60f, 0.65f, 0.20f};
    int j = 0;
    for (model::Param_Slot* s : x.places()) s->value = start[j++];
    for (int c = 0; c < 8; ++c) x.cycle();
    j = 0;
    for (model::Param_Slot* s : x.places()) {
      EXPECT_NEAR(s->value, Crystal::truth[j], 2.0e-3 * std::fabs(Crystal::truth[j]))
          << "Iwg " << iwg << " parameter " << j + 1;
      ++j;
    }
    x.cycle(false);
    const Integrated_Agreement a = Integrated_Fit_Agreement(x.rc(), 1, 1);
    EXPECT_LT(a.RF2, 0.05f) << "Iwg " << iwg;
    EXPECT_EQ(a.P, Crystal::nparam);
  }
}

// The chi-square the agreement reports is the sum the least squares
// minimise, for Iwg 0 and 1 and with Rmuc above 0.9: the variances take
// the phase's last chi-square when it is above 0.1 (4 here), and not when
// it is below (0.05), in both.  With Iwg 2 the agreement weighs by sigma^2
// + 0.04 P^2 where the normal equations take 0.01 P^2, P = (Iobs + 2
// Icalc) / 3.
TEST(IntegratedLSQ, ReportedChiSquareIsTheMinimisedSumButForIwg2) {
  for (int iwg : {0, 1, 2}) {
    Crystal x(iwg, 0.03f);
    x.pp().slot(Phase_Slot::Scale).value = 2.4f;  // a misfit
    x.pp().Rmuc = 1.0f;
    for (const float last : {4.0f, 0.05f}) {
      x.pp().Chi2_Intens = last;
      refine::Normal_Accumulator& eq = refine::Normal_Equations(x.rc());
      eq.Reset(Crystal::nparam);
      Calc_Integrated_LSQ(x.rc(), 1, Crystal::nparam);
      eq.Flush();
      double expected = eq.Residual_Sum();
      if (iwg == 2) {
        const auto& A = x.rc().Arrays;
        expected = 0.0;
        for (int i = x.rc().Dims.MaxREFLX; i > x.rc().Dims.MaxREFLX - x.nref; --i) {
          const auto r = static_cast<std::size_t>(i);
          const double Io = A.FOBS(r, 1), Ic = 2.4 * A.FF(r, 1) * A.CORR(r, 1), P = (Io + 2.0 * Ic) / 3.0;
          if (Io < 0.0) continue;  // below Rmub sigma (Rmub 0): not fitted
          const double v = (A.SIGM(r, 1) * static_cast<double>(A.SIGM(r, 1)) + 0.04 * P * P) * (last > 0.1f ? last : 1.0);
          expected += (Io - Ic) * (Io - Ic) / v;
        }
        EXPECT_LT(expected, 0.8 * eq.Residual_Sum());
      }
      x.pp().Chi2_Intens = last;
      const Integrated_Agreement a = Integrated_Fit_Agreement(x.rc(), 1, 1);
      EXPECT_NEAR(a.Chi2 * (a.N - a.P), expected, 1.0e-4 * expected) << "Iwg " << iwg << " last chi2 " << last;
    }
  }
}

// With noise of known size the chi-square after refinement is near 1 and
// every parameter lies within 4 of its standard deviations of the truth.
TEST(IntegratedLSQ, NoisyDataRefineWithinTheirUncertainties) {
  Crystal x(0, 0.03f);
  for (int c = 0; c < 6; ++c) x.cycle();
  const auto a = x.cycle(false);
  const Integrated_Agreement agr = Integrated_Fit_Agreement(x.rc(), 1, 1);
  EXPECT_GT(agr.Chi2, 0.6f);
  EXPECT_LT(agr.Chi2, 1.5f);
  // The variances: the diagonal of the inverse of the normal matrix.
  auto inv = a;
  std::array<std::array<double, Crystal::nparam>, Crystal::nparam> id{};
  for (std::size_t i = 0; i < Crystal::nparam; ++i) id[i][i] = 1.0;
  for (std::size_t k = 0; k < Crystal::nparam; ++k) {
    const double d = inv[k][k];
    for (std::size_t j = 0; j < Crystal::nparam; ++j) {
      inv[k][j] /= d;
      id[k][j] /= d;
    }
    for (std::size_t i = 0; i < Crystal::nparam; ++i) {
      if (i == k) continue;
      const double f = inv[i][k];
      for (std::size_t j = 0; j < Crystal::nparam; ++j) {
        inv[i][j] -= f * inv[k][j];
        id[i][j] -= f * id[k][j];
      }
    }
  }
  int j = 0;
  for (model::Param_Slot* s : x.places()) {
    const double sd = std::sqrt(id[static_cast<std::size_t>(j)][static_cast<std::size_t>(j)] * agr.Chi2);
    EXPECT_LT(std::fabs(s->value - Crystal::truth[j]), 4.0 * sd) << "parameter " << j + 1;
    ++j;
  }
}

// The normal equations of three reflections (scale, Fe x and O B refined)
// against numpy (testdata/normal_equations_sx.txt,
// tools/gen/normal_equations_sx_fixture.py: the analytic Jacobian of the
// same model): F^2 and I at the start, J^T W J, J^T W r and the shift of
// lstsq of the weighted problem.
TEST(IntegratedLSQ, ThreeReflectionNormalEquationsAgreeWithNumpy) {
  Crystal x(0);
  for (auto* s : x.places()) s->number = 0;
  x.custom = {&x.pp().slot(Phase_Slot::Scale), &x.m().atom(1).slot(Atom_Column::X),
              &x.m().atom(2).slot(Atom_Column::Biso)};
  constexpr int n = 3;
  int number = 0;
  for (auto* s : x.custom) {
    s->number = ++number;
    s->code = 1.0f;
  }
  x.m().NPARAM = n;
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/normal_equations_sx.txt");
  ASSERT_TRUE(in) << "normal_equations_sx.txt";
  auto& A = x.rc().Arrays;
  const int top = x.rc().Dims.MaxREFLX;
  std::vector<double> F2, I, matrix, vector, shift;
  int rows = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string key;
    w >> key;
    std::vector<double>* into = key == "matrix" ? &matrix : key == "vector" ? &vector : key == "shift" ? &shift : nullptr;
    if (into) {
      for (double v; w >> v;) into->push_back(v);
    } else if (key == "start") {
      for (auto* s : x.custom) w >> s->value;
    } else if (key == "refl") {
      int h = 0, k = 0, l = 0;
      double obs = 0, sigma = 0, f2 = 0, i = 0;
      ASSERT_TRUE(w >> h >> k >> l >> obs >> sigma >> f2 >> i) << line;
      const auto r = static_cast<std::size_t>(top - rows++);
      A.IREFS(r, 1) = run::Reflection_Code{1, 1, h, k, l}.Encode();
      A.ICOD(r, 1) = 1;
      A.IHKL(r, 1) = 0;
      A.REFS(r, model::Refs_Column::Spacing, 1) =
          0.5f * std::sqrt(h * h / (4.1f * 4.1f) + k * k / (5.2f * 5.2f) + l * l / (6.3f * 6.3f));
      A.FOBS(r, 1) = static_cast<float>(obs);
      A.SIGM(r, 1) = static_cast<float>(sigma);
      F2.push_back(f2);
      I.push_back(i);
    }
  }
  ASSERT_EQ(rows, 3);
  ASSERT_EQ(matrix.size(), 9u);
  x.pp().Nrefl_Int = rows;
  refine::Normal_Accumulator& eq = refine::Normal_Equations(x.rc());
  eq.Reset(n);
  Calc_Integrated_LSQ(x.rc(), 1, n);
  eq.Flush();
  const double scale = x.pp().value(Phase_Slot::Scale);
  for (int j = 0; j < rows; ++j) {
    const auto r = static_cast<std::size_t>(top - j);
    const auto J = static_cast<std::size_t>(j);
    EXPECT_NEAR(A.FF(r, 1), F2[J], 1.0e-5 * F2[J]) << "reflection " << j + 1;
    EXPECT_NEAR(scale * A.FF(r, 1) * A.CORR(r, 1), I[J], 1.0e-5 * I[J]) << "reflection " << j + 1;
  }
  double a[n][n], b[n];
  for (int i = 0; i < n; ++i) {
    b[i] = eq.Vector(i + 1);
    EXPECT_NEAR(b[i], vector[static_cast<std::size_t>(i)], 1.0e-3 * std::fabs(vector[static_cast<std::size_t>(i)]))
        << "vector " << i + 1;
    for (int j = 0; j < n; ++j) {
      a[i][j] = eq.Matrix(std::min(i, j) + 1, std::max(i, j) + 1);
      const double ref = matrix[static_cast<std::size_t>(n * i + j)];
      EXPECT_NEAR(a[i][j], ref, 1.0e-4 * std::fabs(ref)) << "matrix " << i + 1 << "," << j + 1;
    }
  }
  // The shift by Cramer's rule in double precision.
  const auto det = [](const double m[n][n]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  };
  const double D = det(a);
  for (int k = 0; k < n; ++k) {
    double c[n][n];
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) c[i][j] = j == k ? b[i] : a[i][j];
    const double ref = shift[static_cast<std::size_t>(k)];
    EXPECT_NEAR(det(c) / D, ref, 2.0e-3 * std::fabs(ref)) << "shift " << k + 1;
  }
}

// Overlap groups: two negative observations above one of 250 + the
// calculated sum of the three form one observation in powder data (iPow 1);
// in single-crystal data (iPow 0) the negative ones are weak observations of
// their own and the third is compared with its own intensity; a weak
// non-negative observation closing the group drops it whole.
TEST(IntegratedLSQ, OverlapGroupsOnlyInPowderData) {
  struct Row {
    int ipow;
    float second;  // the observation of the second row (-1: a group mark)
    double expected;  // the weighted residual sum / (10^2 / sigma^2); -1: the third alone
  };
  const Row rows[] = {{1, -1.0f, 1.0}, {0, -1.0f, -1.0}, {1, 0.0f, -1.0}};
  for (const Row& t : rows) {
    Crystal x(0);
    auto& A = x.rc().Arrays;
    const int top = x.rc().Dims.MaxREFLX;
    const auto r0 = static_cast<std::size_t>(top), r1 = r0 - 1, r2 = r0 - 2;
    const double I0 = A.FOBS(r0, 1), I1 = A.FOBS(r1, 1), I2 = A.FOBS(r2, 1);
    x.pp().iPow = t.ipow;
    x.pp().Rmub = 1.0f;
    A.FOBS(r0, 1) = -1.0f;
    A.FOBS(r1, 1) = t.second;
    A.FOBS(r2, 1) = static_cast<float>(I0 + I1 + I2 + 10.0);
    refine::Normal_Accumulator& eq = refine::Normal_Equations(x.rc());
    eq.Reset(Crystal::nparam);
    Calc_Integrated_LSQ(x.rc(), 1, Crystal::nparam);
    eq.Flush();
    const double s2 = static_cast<double>(A.SIGM(r2, 1)) * A.SIGM(r2, 1);
    const double expected = t.expected >= 0.0 ? t.expected * 100.0 / s2 : (I0 + I1 + 10.0) * (I0 + I1 + 10.0) / s2;
    EXPECT_NEAR(eq.Residual_Sum(), expected, 1.0e-3 * expected + 1.0e-3) << "iPow " << t.ipow << " second " << t.second;
  }
}

// The observation of a reflection of code 0 (not calculated) closes the
// group above it: a member and the uncalculated reflection observed at the
// member's intensity + 10 give one observation of residual 10, alone it
// adds no row of derivatives.  The agreement leaves it out.
TEST(IntegratedLSQ, UncalculatedReflectionClosesItsGroup) {
  const auto gradient = [](Crystal& x) {
    refine::Normal_Accumulator& eq = refine::Normal_Equations(x.rc());
    eq.Reset(Crystal::nparam);
    Calc_Integrated_LSQ(x.rc(), 1, Crystal::nparam);
    eq.Flush();
    return eq.Vector(1);
  };
  Crystal plain(0);
  plain.pp().iPow = 1;
  const double baseline = gradient(plain);  // the rounding of exact data
  for (const bool member : {true, false}) {
    Crystal x(0);
    auto& A = x.rc().Arrays;
    const auto r0 = static_cast<std::size_t>(x.rc().Dims.MaxREFLX), r1 = r0 - 1;
    x.pp().iPow = 1;
    const double I0 = A.FOBS(r0, 1);
    if (member) A.FOBS(r0, 1) = -1.0f;
    A.ICOD(r1, 1) = 0;
    A.FOBS(r1, 1) = static_cast<float>(I0 + 10.0);
    const double s2 = static_cast<double>(A.SIGM(r1, 1)) * A.SIGM(r1, 1);
    // The gradient of the scale: the member's intensity / scale times w r.
    const double b1 = member ? 10.0 / s2 * I0 / x.pp().value(Phase_Slot::Scale) : 0.0;
    EXPECT_GT(10.0 / s2 * I0, 1.0);
    EXPECT_NEAR(gradient(x) - baseline, b1, 1.0e-3 * std::fabs(b1) + 1.0e-3) << "member " << member;
    std::vector<Listed_Reflection> rows;
    Integrated_Fit_Agreement(x.rc(), 1, 1, &rows);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_TRUE(rows[1].excluded);
  }
}

// A group open at the last reflection of a phase ends there: the first
// observation of the next phase is compared with its own intensity, not
// with the sum of the two phases' reflections.
TEST(IntegratedLSQ, OverlapGroupsEndAtThePhaseBoundary) {
  Crystal x(0, 0.0f, 2);
  auto& A = x.rc().Arrays;
  const int top = x.rc().Dims.MaxREFLX;
  const auto last1 = static_cast<std::size_t>(top - x.nref + 1), first2 = last1 - 1;
  ASSERT_GT(x.nref2, 0);
  const double I_last1 = A.FOBS(last1, 1);
  ASSERT_GT(I_last1, 1.0);
  for (int k = 1; k <= 2; ++k) {
    x.m().phase_pattern(k, 1).iPow = 1;
    x.m().phase_pattern(k, 1).Rmub = 1.0f;
  }
  A.FOBS(last1, 1) = -1.0f;
  A.FOBS(first2, 1) += 10.0f;
  refine::Normal_Accumulator& eq = refine::Normal_Equations(x.rc());
  eq.Reset(Crystal::nparam);
  Calc_Integrated_LSQ(x.rc(), 1, Crystal::nparam);
  eq.Flush();
  const double s2 = static_cast<double>(A.SIGM(first2, 1)) * A.SIGM(first2, 1);
  EXPECT_NEAR(eq.Residual_Sum(), 100.0 / s2, 1.0e-3 * 100.0 / s2);
}

}  // namespace
}  // namespace engine::intensities

namespace engine::intensities {
namespace {

// The crystal measured as a Laue pattern: every reflection at its own
// wavelength in 0.9..2.9, beta 20 degrees, a Chebyshev spectrum
// exp(-(0.5 d1 - 0.2 d2)) normalised at 1.6, efficiency 1/cos(beta),
// observations of the true model; the observations matched to the
// generated reflections.
struct Laue_Crystal : Crystal {
  Laue_Crystal() {
    auto& p = m().pattern(1);
    p.Uni = 10;
    p.Inc_Spect = 1;
    p.Lambda_min = 0.8f;
    p.Lambda_max = 3.0f;
    p.Lambda_norm = 1.6f;
    p.Thmin = 0.0f;
    p.Thmax = 0.8f;
    p.Delta_SinT_Lamb = 0.001f;
    p.slot(model::Pattern_Slot::Laue_Flux).value = 0.5f;
    p.slot(model::Pattern_Slot::Laue_Flux + 1).value = -0.2f;
    pp().Contribution = 1;
    auto& A = rc().Arrays;
    int k = 0;
    for (int i = rc().Dims.MaxREFLX; i > rc().Dims.MaxREFLX - nref; --i, ++k) {
      const auto r = static_cast<std::size_t>(i);
      const float s = A.REFS(r, model::Refs_Column::Spacing, 1);
      const float lambda = std::min(0.9f + 0.037f * static_cast<float>(k % 55), 0.95f / s);
      A.REFS(r, model::Refs_Column::Alpha, 1) = lambda;
      A.REFS(r, model::Refs_Column::Factor, 1) = 1.0f / ((lambda * s) * (lambda * s));
      A.BETI(r, 1) = 20.0f;
      A.IWW(r, 1) = 1;
    }
    Setup_Laue_Spectrum(rc());
    calc = Calc_Laue_Intensities_LSQ;
    for (auto* s : places()) s->number = 0;
    custom = {&pp().slot(Phase_Slot::Scale), &m().atom(1).slot(Atom_Column::X),
              &m().atom(1).slot(Atom_Column::Biso), &pp().slot(Phase_Slot::Ext1),
              &p.slot(model::Pattern_Slot::Laue_Flux)};
    int number = 0;
    for (auto* s : custom) {
      s->number = ++number;
      s->code = 1.0f;
    }
    refine::Normal_Equations(rc()).Reset(0);
    Calc_Laue_Intensities_LSQ(rc(), 1, 0);
    for (int i = rc().Dims.MaxREFLX; i > rc().Dims.MaxREFLX - nref; --i) {
      const auto r = static_cast<std::size_t>(i);
      A.FOBS(r, 1) = pp().value(Phase_Slot::Scale) * A.FF(r, 1) * A.CORR(r, 1);
      A.SIGM(r, 1) = std::max(0.05f, 0.01f * A.FOBS(r, 1));
    }
  }
};

// Every observation is matched; the correction is G Ext Flux Eff with the
// flux of the Chebyshev model; the gradient agrees with central
// differences; a perturbed model refines back.
TEST(LaueLSQ, MatchesCorrectsAndRefinesBack) {
  Laue_Crystal x;
  const Laue_Tables& T = x.rc().State<Laue_Tables>();
  int matched = 0;
  for (int i = x.rc().Dims.MaxREFLX; i > x.rc().Dims.MaxREFLX - x.nref; --i)
    matched += T.match[0][static_cast<std::size_t>(i)] != 0;
  EXPECT_EQ(matched, x.nref);
  {
    // One reflection's correction against its factors.
    auto& A = x.rc().Arrays;
    const auto r = static_cast<std::size_t>(x.rc().Dims.MaxREFLX);
    const float lambda = A.REFS(r, model::Refs_Column::Alpha, 1), s = A.REFS(r, model::Refs_Column::Spacing, 1);
    const double xs = (lambda - 1.9) / 1.1, x0 = (1.6 - 1.9) / 1.1;
    const double flux = std::exp(-(0.5 * (xs - x0) - 0.2 * ((2 * xs * xs - 1) - (2 * x0 * x0 - 1))));
    const double sin2t = std::sin(2.0 * std::asin(lambda * s));
    const double E = 0.001 * A.FF(r, 1) * lambda * lambda * lambda / sin2t;
    const double y = 1.0 / std::sqrt(1.0 + 0.30 * E);
    const double G = 1.0 / ((lambda * s) * (lambda * s));
    EXPECT_NEAR(A.CORR(r, 1), G * y * flux / std::cos(20.0 * 3.14159265358979 / 180.0), 1e-4 * A.CORR(r, 1));
  }
  const float keep[5] = {x.custom[0]->value, x.custom[1]->value, x.custom[2]->value, x.custom[3]->value,
                         x.custom[4]->value};
  const float shift[5] = {0.2f, 0.004f, 0.1f, 0.05f, 0.05f};
  for (int i = 0; i < 5; ++i) x.custom[static_cast<std::size_t>(i)]->value += shift[i];
  Check_Gradient(x, x.custom, "Laue");
  for (int c = 0; c < 6; ++c) x.cycle();
  for (int i = 0; i < 5; ++i)
    EXPECT_NEAR(x.custom[static_cast<std::size_t>(i)]->value, keep[i], 1e-3 * std::fabs(keep[i]) + 1e-4) << i;
}

}  // namespace
}  // namespace engine::intensities
