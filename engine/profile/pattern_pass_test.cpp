// The pattern calculation of a constant-wavelength pattern: derivatives of
// every kind of parameter against central differences of the calculated
// profile, the reflections that reach each point, and the pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine/profile/pattern_pass.h"
#include "engine/profile/peak_functions.h"
#include "engine/profile/test_support_test.h"
#include "engine/refine/cycle_state.h"
#include "engine/refine/normal_equations.h"

namespace engine::profile {
namespace {

using testing::Scratch_Folder;
using testing::number;
using testing::Test_Context;

int irefs(int phase, int h, int k, int l, int w = 1) {
  return run::Reflection_Code{phase, w, h, k, l}.Encode();
}

// One phase in a small 2theta pattern, intensities given (profile matching).
struct Small_Pattern {
  Test_Context t{1, 1, 60, 700, 64, 64};
  model::PCR_Model& m = t.rc.Model;
  int npts = 0;
  int nref = 0;
  std::vector<std::pair<char, int>> refined;  // ('P' PAR slot | 'G' GLB slot | 'L' wavelength, slot)

  model::Phase_Pattern_Record& pp() { return m.phase_pattern(1, 1); }
  model::Pattern_Record& pat() { return m.pattern(1); }

  explicit Small_Pattern(int code) {
    model::Pattern_Record& p = pat();
    p.Uni = 0;
    p.Job = 0;
    p.Lambda1 = 1.5406f;
    p.Lambda2 = 1.5444f;
    p.Wdt = 200.0f;  // every reflection reaches every point: no window edge moves
    p.AsyLim = 90.0f;
    p.Const_Step = 1;
    p.Thmin = 20.0f;
    p.Step = 0.05f;
    npts = 600;
    p.Thmax = p.Thmin + p.Step * static_cast<float>(npts - 1);
    p.NPTS = npts;
    p.Nba = 0;
    p.Bkpos = 40.0f;
    p.Iwg = 0;
    p.Cnorm = 1.0f;
    p.slot(model::Pattern_Slot::Zero).value = 0.02f;    // Zero
    p.slot(model::Pattern_Slot::SyCos).value = 0.01f;    // SyCos
    p.slot(model::Pattern_Slot::SySin).value = -0.008f;  // SySin
    p.slot(model::Pattern_Slot::Bck).value = 10.0f;   // background
    auto& w = t.rc.Arrays;
    for (int i = 1; i <= npts; ++i) {
      w.TXV(static_cast<std::size_t>(i), 1) = p.Thmin + p.Step * static_cast<float>(i - 1);
      w.VAR(static_cast<std::size_t>(i), 1) = 1.0f;
      w.Y(static_cast<std::size_t>(i), 1) = 100.0f;
    }
    model::Phase_Record& ph = m.phase(1);
    ph.Jbt = 2;
    model::Phase_Pattern_Record& q = pp();
    q.Contribution = 1;
    q.Npr = code;
    q.slot(model::Phase_Slot::Scale).value = 0.5f;  // Scale
    q.slot(model::Phase_Slot::U).value = 0.02f;
    q.slot(model::Phase_Slot::V).value = -0.015f;
    q.slot(model::Phase_Slot::W).value = 0.05f;
    q.slot(model::Phase_Slot::Cell_A).value = 0.040f;
    q.slot(model::Phase_Slot::Cell_B).value = 0.035f;
    q.slot(model::Phase_Slot::Cell_C).value = 0.030f;
    q.slot(model::Phase_Slot::Cell_D).value = 0.002f;
    q.slot(model::Phase_Slot::Cell_E).value = 0.001f;
    q.slot(model::Phase_Slot::Cell_F).value = 0.003f;
    q.slot(model::Phase_Slot::GauSiz).value = 0.001f;  // GauSiz
    if (code == 7 || code == 12) {
      q.slot(model::Phase_Slot::S_L).value = 0.02f;  // S_L, D_L: the axial divergence
      q.slot(model::Phase_Slot::D_L).value = 0.015f;
    }
    if (code == 7) {
      q.slot(model::Phase_Slot::X).value = 0.03f;  // X
      q.slot(model::Phase_Slot::Y).value = 0.02f;  // Y
    } else {
      q.slot(model::Phase_Slot::Shape1).value = code == 6 ? 1.9f : 0.4f;  // eta0 or m0
      q.slot(model::Phase_Slot::X).value = code == 6 ? 0.05f : 0.004f;
      q.slot(model::Phase_Slot::Y).value = code == 6 ? 0.005f : 0.0f;
      if (code == 11) {
        q.slot(model::Phase_Slot::Ur).value = 0.03f;
        q.slot(model::Phase_Slot::Vr).value = -0.01f;
        q.slot(model::Phase_Slot::Wr).value = 0.02f;
        q.slot(model::Phase_Slot::Etar0).value = 0.6f;
        q.slot(model::Phase_Slot::Xr).value = 0.002f;
      }
    }
    q.slot(model::Phase_Slot::Asy1).value = 0.05f;
    q.slot(model::Phase_Slot::Asy2).value = 0.02f;
    q.slot(model::Phase_Slot::Asy3).value = 0.03f;
    q.slot(model::Phase_Slot::Asy4).value = 0.01f;
    // Reflections in increasing position, from 22 to 46 degrees.
    std::vector<std::pair<float, std::array<int, 3>>> list;
    for (int h = 0; h <= 4; ++h)
      for (int k = -4; k <= 4; ++k)
        for (int l = -4; l <= 4; ++l) {
          const float Q = 0.04f * h * h + 0.035f * k * k + 0.03f * l * l + 0.002f * k * l +
                          0.001f * h * l + 0.003f * h * k;
          const float s = std::sqrt(Q) * p.Lambda1 / 2.0f;
          if (!(s < 1.0f)) continue;
          const float tth = 2.0f * std::asin(s) * 57.29578f;
          if (tth > 22.0f && tth < 46.0f && (h > 0 || (h == 0 && k > 0) || (h == 0 && k == 0 && l > 0)))
            list.push_back({tth, {h, k, l}});
        }
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (list.size() > 12) list.resize(12);
    nref = static_cast<int>(list.size());
    q.Reflection_Count = nref;
    for (int r = 1; r <= nref; ++r) {
      const auto& e = list[static_cast<std::size_t>(r - 1)].second;
      const auto R = static_cast<std::size_t>(r);
      w.IREFS(R, 1) = irefs(1, e[0], e[1], e[2]);
      w.REFS(R, model::Refs_Column::Factor, 1) = 1.0f + 0.1f * static_cast<float>(r);
      w.FF(R, 1) = 200.0f + 37.0f * static_cast<float>(r % 5);
      w.CORR(R, 1) = 1.0f;
    }
  }

  void refine(char kind, int slot) {
    const int j = static_cast<int>(refined.size()) + 1;
    model::Param_Slot& s = kind == 'P' ? pp().slot_at(slot) : pat().slot_at(kind == 'L' ? number(model::Pattern_Slot::Lambda) : slot);
    s.number = j;
    s.code = 1.0f;
    refined.push_back({kind, slot});
  }
  float& value(char kind, int slot) {
    return kind == 'P' ? pp().slot_at(slot).value : kind == 'G' ? pat().slot_at(slot).value : pat().Lambda1;
  }

  // One calculation of every reflection and point; with derivatives the
  // points' derivative rows.
  std::vector<std::vector<double>> run(bool derivatives, bool order = false) {
    const int n = derivatives ? static_cast<int>(refined.size()) : 0;
    refine::Normal_Equations(t.rc).Reset(n);
    Prepare_Profile_State(t.rc, n);
    bool g = false, l = false;
    const CW_Calculators pair = CW_Calculators_For(pat().Calc_Mode);
    for (int r = 1; r <= nref; ++r) pair.calc(t.rc, r, 1, g, l);
    if (order) Order_Reflections(t.rc, 1, npts);
    std::vector<std::vector<double>> rows;
    auto& w = t.rc.Arrays;
    for (int i = 1; i <= npts; ++i) {
      const run::Point_Reflections kr = w.KR(static_cast<std::size_t>(i), 1);
      pair.sum(t.rc, i, 1, w.TXV(static_cast<std::size_t>(i), 1), kr.First, kr.Last);
      if (derivatives) rows.push_back(Profile(t.rc).point_deriv);
    }
    return rows;
  }
  std::vector<double> yc() {
    run(false);
    std::vector<double> y;
    for (int i = 1; i <= npts; ++i) y.push_back(t.rc.Arrays.YC(static_cast<std::size_t>(i), 1));
    return y;
  }
};

struct Derivative_Case {
  int code;
  char kind;
  int slot;
  float step;
  double tolerance = 2e-3;  // of the largest derivative
};

std::string case_name(const Derivative_Case& c) {
  return "code " + std::to_string(c.code) + " " + c.kind + std::to_string(c.slot);
}

// A profile code calculated in a calculation mode (0 the general pair, 1
// and 5 the simple pair, 10 and above the pseudo-Voigt pair).
struct Code_In_Mode {
  int code, mode;
};
std::ostream& operator<<(std::ostream& o, const Code_In_Mode& c) {
  return o << "code " << c.code << " mode " << c.mode;
}

class Profile_Derivatives : public ::testing::TestWithParam<Code_In_Mode> {};

// DERIV of every point against central differences of YC, per calculator
// pair, profile code and parameter: within 2e-3 of the largest derivative
// of that parameter (1e-3 for the axial-divergence ratios of codes 7 and
// 12, which carry it).  The pseudo-Voigt pair takes a phase of code 5 as
// one of code 7.
TEST_P(Profile_Derivatives, MatchCentralDifferencesOfTheProfile) {
  const int given = GetParam().code, mode = GetParam().mode;
  const int code = mode >= 10 ? 7 : given;
  std::vector<Derivative_Case> cases;
  auto add = [&](char k, int s, float h, double tol = 2e-3) { cases.push_back({code, k, s, h, tol}); };
  add('P', 1, 1e-3f);   // scale
  add('P', 3, 2e-4f);   // U, V, W
  add('P', 4, 2e-4f);
  add('P', 5, 2e-4f);
  add('P', 34, 2e-5f);  // GauSiz
  for (int s = 6; s <= 11; ++s) add('P', s, 5e-6f);  // cell
  add('G', 1, 2e-3f);  // Zero, SyCos, SySin
  add('G', 2, 2e-3f);
  add('G', 3, 5e-3f);
  add('L', 9, 1e-4f);  // wavelength
  add('P', 14, 2e-3f);  // Asy1..Asy4
  add('P', 35, 2e-3f);
  add('P', 36, 2e-3f);
  add('P', 37, 2e-3f);
  if (code == 7 || code == 12) {
    // S_L, D_L: steps that keep every reflection's quadrature rule.
    add('P', 41, 5e-5f, 1e-3);
    add('P', 42, 5e-5f, 1e-3);
  }
  if (code == 7) {
    add('P', 15, 2e-3f);  // X
    add('P', 16, 2e-3f);  // Y
  } else if (code == 6) {
    add('P', 17, 2e-3f);  // m0, X, Y
    add('P', 15, 2e-3f);
    add('P', 16, 5e-4f);
  } else if (code != 0) {
    add('P', 17, 1e-2f);  // eta0, X
    add('P', 15, 2e-4f);
  }
  if (code == 11) {
    add('P', 46, 2e-4f);  // Ur, Vr, Wr, Etar0, Xr
    add('P', 47, 2e-4f);
    add('P', 48, 2e-4f);
    add('P', 49, 1e-2f);
    add('P', 50, 2e-4f);
  }
  Small_Pattern f(given);
  f.pat().Calc_Mode = mode;
  if (code != given) {  // the Lorentzian width and axial divergence of code 7
    f.pp().slot(model::Phase_Slot::X).value = 0.03f;
    f.pp().slot(model::Phase_Slot::Y).value = 0.02f;
    f.pp().slot(model::Phase_Slot::S_L).value = 0.02f;
    f.pp().slot(model::Phase_Slot::D_L).value = 0.015f;
  }
  for (const auto& c : cases) f.refine(c.kind, c.slot);
  f.run(false, true);  // the reflections that reach each point
  const auto rows = f.run(true);
  for (std::size_t j = 0; j < cases.size(); ++j) {
    const auto& c = cases[j];
    float& v = f.value(c.kind, c.slot);
    const float v0 = v;
    const float lam2 = f.pat().Lambda2;
    auto set = [&](float x) {
      v = x;
      if (c.kind == 'L') f.pat().Lambda2 = lam2 * x / v0;
    };
    set(v0 + c.step);
    const auto yp = f.yc();
    set(v0 - c.step);
    const auto ym = f.yc();
    set(v0);
    const double dx = static_cast<double>(v0 + c.step) - static_cast<double>(v0 - c.step);
    double big = 0.0, worst = 0.0;
    int at = 0;
    for (int i = 0; i < f.npts; ++i) {
      const double num = (yp[static_cast<std::size_t>(i)] - ym[static_cast<std::size_t>(i)]) / dx;
      big = std::max(big, std::abs(num));
      const double e = std::abs(rows[static_cast<std::size_t>(i)][j] - num);
      if (e > worst) {
        worst = e;
        at = i;
      }
    }
    EXPECT_GT(big, 0.0) << case_name(c) << " mode " << mode;
    EXPECT_LE(worst, c.tolerance * big) << case_name(c) << " mode " << mode << " worst at point " << at + 1 << ": analytic "
                                 << rows[static_cast<std::size_t>(at)][j];
  }
}

INSTANTIATE_TEST_SUITE_P(Codes, Profile_Derivatives,
                         ::testing::Values(Code_In_Mode{0, 0}, Code_In_Mode{5, 0}, Code_In_Mode{6, 0},
                                           Code_In_Mode{7, 0}, Code_In_Mode{11, 0}, Code_In_Mode{12, 0},
                                           Code_In_Mode{5, 1}, Code_In_Mode{7, 5}, Code_In_Mode{12, 1},
                                           Code_In_Mode{7, 10}, Code_In_Mode{5, 15}));

// The Pearson VII factor of the exponent, x b / u + d ln C/dm - ln u,
// against the difference of ln Omega, at the peak and in the tail.
TEST(Profile_Derivatives_PearsonVII, ExponentFactor) {
  Test_Context t;
  Peak_Shape_State& ps = Peak_Shapes(t.rc);
  ps.Context.Cur_Phase = 1;
  ps.Context.Fwhm = 0.2f;
  auto value = [&](float m, float x) {
    ps.eta(1, 1) = m;
    PearsonVII_M(t.rc, 1);
    return Profile_Function(t.rc, 1, 6, x, 30.0f);
  };
  for (const float m : {1.3f, 2.2f, 3.7f, 8.0f})
    for (const float x : {0.0f, 0.1f, 1.0f, 10.0f}) {
      value(m, x);
      const PVII_Values a = ps.pvii(1, 1);
      const float u = 1.0f + a[5] * x;
      const double phi = x * a[2] / u + a[4] - std::log(u);
      const double num = (std::log(value(m + 1e-3f, x)) - std::log(value(m - 1e-3f, x))) / 2e-3;
      EXPECT_NEAR(phi, num, 2e-3 * std::max(1.0, std::abs(num))) << "m " << m << " x " << x;
    }
}

// Codes 7 and 12 with the axial divergence: the quadrature's nodes follow
// the peak, which the position derivative takes as a rigid shift; one
// reflection, within 1e-3 of the largest derivative.
TEST(Profile_Derivatives_Axial, PositionAndWidthsWithTheAxialDivergence) {
  for (const Code_In_Mode cm : {Code_In_Mode{7, 0}, Code_In_Mode{12, 0}, Code_In_Mode{12, 5},
                                Code_In_Mode{7, 10}}) {
    const int code = cm.code;
    Small_Pattern f(code);
    f.pat().Calc_Mode = cm.mode;
    f.nref = 1;
    f.pp().Reflection_Count = 1;
    f.pp().slot(model::Phase_Slot::S_L).value = 0.02f;
    f.pp().slot(model::Phase_Slot::D_L).value = 0.015f;
    const std::vector<Derivative_Case> cases{{code, 'G', 1, 2e-3f}, {code, 'P', 6, 5e-6f},
                                             {code, 'P', 5, 2e-4f}, {code, 'P', 14, 2e-3f},
                                             {code, 'P', 1, 1e-3f}};
    for (const auto& c : cases) f.refine(c.kind, c.slot);
    f.run(false, true);
    const auto rows = f.run(true);
    for (std::size_t j = 0; j < cases.size(); ++j) {
      const auto& c = cases[j];
      float& v = f.value(c.kind, c.slot);
      const float v0 = v;
      v = v0 + c.step;
      const auto yp = f.yc();
      v = v0 - c.step;
      const auto ym = f.yc();
      v = v0;
      double big = 0.0, worst = 0.0;
      for (int i = 0; i < f.npts; ++i) {
        const double num = (yp[static_cast<std::size_t>(i)] - ym[static_cast<std::size_t>(i)]) / (2.0 * c.step);
        big = std::max(big, std::abs(num));
        worst = std::max(worst, std::abs(rows[static_cast<std::size_t>(i)][j] - num));
      }
      EXPECT_LE(worst, 1e-3 * big) << case_name(c) << " mode " << cm.mode;
    }
    EXPECT_GT(Profile(f.t.rc).geometry_fills, 0);
  }
}

// The derivatives that reach the normal matrix for the asymmetry, the axial
// divergence and the Lorentzian width where a refinement starts them: the
// ratios near 0, D_L above S_L, narrow peaks, Asy1-Asy4 at 0 and X = Y = 0;
// DERIV of every point against central differences of YC (forward ones for
// a width at 0), within 2e-2 of the largest derivative of each parameter.
// The quadrature's weight has a kink at its inflection, which moves across
// the nodes with the ratios: its value is smooth only piecewise, and near a
// narrow peak's centre the differences stand up to about 1e-2 off the
// derivative, where a missing or misplaced term is off by its whole size.
TEST(Profile_Derivatives_Axial, RatiosAsymmetryAndLorentzianWidthFromNearZero) {
  struct State {
    const char* what;
    float sl, dl, asy, x, y, u, v, w;
  };
  const std::vector<State> states = {
      {"ratios near 0", 0.002f, 0.001f, 0.0f, 0.0f, 0.0f, 0.02f, -0.015f, 0.05f},
      {"narrow peaks", 0.02f, 0.01f, 0.0f, 0.0f, 0.02f, 0.02f, -0.02f, 0.01f},
      {"D_L above S_L", 0.01f, 0.03f, 0.02f, 0.01f, 0.01f, 0.02f, -0.015f, 0.05f},
      {"ratio below 0", -0.004f, 0.012f, 0.0f, 0.03f, 0.0f, 0.02f, -0.015f, 0.05f},
  };
  for (const Code_In_Mode cm : {Code_In_Mode{7, 0}, Code_In_Mode{12, 0}, Code_In_Mode{7, 10}}) {
    for (const State& s : states) {
      // The pair of mode 10 in one state, code 12 in the first two.
      const auto k = static_cast<std::size_t>(&s - states.data());
      if ((cm.mode == 10 && k > 0) || (cm.code == 12 && k > 1)) continue;
      Small_Pattern f(cm.code);
      f.pat().Calc_Mode = cm.mode;
      f.nref = f.pp().Reflection_Count = 6;  // 22 to 33 degrees, on the points up to 34
      f.npts = f.pat().NPTS = 280;
      using model::Phase_Slot;
      auto& q = f.pp();
      q.slot(Phase_Slot::S_L).value = s.sl;
      q.slot(Phase_Slot::D_L).value = s.dl;
      for (const Phase_Slot a : {Phase_Slot::Asy1, Phase_Slot::Asy2, Phase_Slot::Asy3, Phase_Slot::Asy4})
        q.slot(a).value = s.asy;
      q.slot(Phase_Slot::X).value = cm.code == 7 ? s.x : 0.002f;
      q.slot(Phase_Slot::Y).value = cm.code == 7 ? s.y : 0.0f;
      q.slot(Phase_Slot::U).value = s.u;
      q.slot(Phase_Slot::V).value = s.v;
      q.slot(Phase_Slot::W).value = s.w;
      std::vector<Derivative_Case> cases{{cm.code, 'P', 41, 5e-5f}, {cm.code, 'P', 42, 5e-5f},
                                         {cm.code, 'P', 14, 2e-3f}, {cm.code, 'P', 35, 2e-3f},
                                         {cm.code, 'P', 36, 2e-3f}, {cm.code, 'P', 37, 2e-3f},
                                         {cm.code, 'P', 15, 2e-4f}, {cm.code, 'G', 1, 2e-3f}};
      if (cm.code == 7) cases.push_back({cm.code, 'P', 16, 2e-4f});
      for (const auto& c : cases) f.refine(c.kind, c.slot);
      f.run(false, true);
      const auto rows = f.run(true);
      for (std::size_t j = 0; j < cases.size(); ++j) {
        const auto& c = cases[j];
        float& v = f.value(c.kind, c.slot);
        const float v0 = v;
        // A width at 0 has no values below it: a forward difference there.
        const bool forward = v0 == 0.0f && (c.slot == 15 || c.slot == 16);
        v = v0 + c.step;
        const auto yp = f.yc();
        v = forward ? v0 : v0 - c.step;
        const auto ym = f.yc();
        v = v0;
        const double dx = static_cast<double>(v0 + c.step) - static_cast<double>(forward ? v0 : v0 - c.step);
        double big = 0.0, worst = 0.0;
        int at = 0;
        for (int i = 0; i < f.npts; ++i) {
          const auto I = static_cast<std::size_t>(i);
          const double num = (yp[I] - ym[I]) / dx;
          big = std::max(big, std::abs(num));
          if (std::abs(rows[I][j] - num) > worst) {
            worst = std::abs(rows[I][j] - num);
            at = i;
          }
        }
        EXPECT_GT(big, 0.0) << s.what << " " << case_name(c) << " mode " << cm.mode;
        EXPECT_LE(worst, 2e-2 * big) << s.what << " " << case_name(c) << " mode " << cm.mode << " worst at point "
                                     << at + 1 << ": analytic " << rows[static_cast<std::size_t>(at)][j]
                                     << " of largest " << big;
      }
    }
  }
}

// The reflections that reach each point: windows clipped to the pattern,
// excluded regions, the start of the first range at reflection 1, and the
// stops.
struct Order_Fixture {
  Test_Context t;
  model::Pattern_Record& p = t.rc.Model.pattern(1);
  explicit Order_Fixture(const std::vector<float>& positions, float fwhm = 0.1f, int max_reflx = 20,
                         int max_overl = 3)
      : t(1, 1, 10, 40, max_reflx, max_overl) {
    p.Uni = 0;
    p.Const_Step = 1;
    p.Step = 0.1f;
    p.Thmin = 10.0f;
    p.NPTS = 30;
    p.Wdt = 2.0f;
    p.AsyLim = 90.0f;
    for (int i = 1; i <= 30; ++i) t.rc.Arrays.TXV(static_cast<std::size_t>(i), 1) = 10.0f + 0.1f * static_cast<float>(i - 1);
    auto& q = t.rc.Model.phase_pattern(1, 1);
    q.Contribution = 1;
    q.Npr = 5;
    q.Reflection_Count = static_cast<int>(positions.size());
    for (std::size_t r = 1; r <= positions.size(); ++r) {
      t.rc.Arrays.IREFS(r, 1) = irefs(1, 1, 0, 0);
      t.rc.Arrays.REFS(r, model::Refs_Column::Width, 1) = fwhm;
      t.rc.Arrays.REFS(r, model::Refs_Column::Position, 1) = positions[r - 1];
    }
  }
  run::Point_Reflections kr(int i) { return t.rc.Arrays.KR(static_cast<std::size_t>(i), 1); }
};

TEST(Order_Reflections, RangesOfThePoints) {
  // Windows of +-0.2: reflection 1 at 9.5 ends more than half a step below
  // the first point, reflection 2 covers points 4 to 8, reflection 3 points
  // 6 to 10, reflection 4 lies above the pattern (clipped to the last point).
  Order_Fixture f({9.5f, 10.5f, 10.7f, 20.0f});
  f.p.Nex = 1;
  f.p.Excluded = {{{10.75f, 10.85f}}};
  Order_Reflections(f.t.rc, 1, 30);
  EXPECT_EQ(f.kr(1).First, 0);
  EXPECT_EQ(f.kr(2).Last, 0);
  // The first point whose range starts above reflection 1 starts it there.
  EXPECT_EQ(f.kr(4).First, 1);
  EXPECT_EQ(f.kr(4).Last, 2);
  EXPECT_EQ(f.kr(5).First, 2);
  EXPECT_EQ(f.kr(5).Last, 2);
  EXPECT_EQ(f.kr(7).First, 2);
  EXPECT_EQ(f.kr(7).Last, 3);
  // Points 9 and 10 (10.8, 10.9) lie in the excluded region.
  EXPECT_TRUE(f.kr(9).Excluded);
  EXPECT_EQ(f.kr(9).First, 0);
  EXPECT_FALSE(f.kr(11).Excluded);
  EXPECT_EQ(f.kr(11).First, 0);
  EXPECT_EQ(f.kr(30).First, 4);
  EXPECT_EQ(f.kr(30).Last, 4);
}

// A broad reflection whose window holds narrower later ones: each point
// takes the lowest and the highest reflection that reach it.
TEST(Order_Reflections, BroadWindowAroundNarrowOnes) {
  // Windows (Wdt 2): 1 at 10.6 +- 0.1 (points 6-8), 2 at 10.8 +- 1.2 (points
  // 1-21), 3 at 11.0 +- 0.1 (points 10-12), 4 at 11.2 +- 0.1 (points 12-14).
  Order_Fixture f({10.6f, 10.8f, 11.0f, 11.2f}, 0.05f);
  f.t.rc.Arrays.REFS(2, model::Refs_Column::Width, 1) = 0.6f;
  Order_Reflections(f.t.rc, 1, 30);
  struct Case {
    int point, first, last;
  };
  // Point 1 starts at reflection 1 (the first point whose range starts above it).
  const Case cases[] = {{1, 1, 2},   {2, 2, 2},   {5, 2, 2},   {6, 1, 2},   {8, 1, 2},  {9, 2, 2},
                        {10, 2, 3},  {12, 2, 4},  {13, 2, 4},  {14, 2, 4},  {15, 2, 2}, {21, 2, 2},
                        {22, 0, 0},  {30, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(f.kr(c.point).First, c.first) << "point " << c.point;
    EXPECT_EQ(f.kr(c.point).Last, c.last) << "point " << c.point;
  }
}

// A split pseudo-Voigt reaches as far as its right width on the high side;
// tabulated abscissae clip a window below the first point to point 1.
// The two listings of the ordering: every reflection with a header before
// reflections 1, 101, ... (the vector index after l for a phase with
// propagation vectors), and every point with its background, net counts,
// variance and range (an excluded point as 0 and 1).
TEST(Order_Reflections, ReflectionAndPointListings) {
  std::vector<float> positions;
  for (int r = 0; r < 120; ++r) positions.push_back(10.5f + 0.02f * static_cast<float>(r));
  Order_Fixture f(positions, 0.1f, 200, 200);
  Scratch_Folder dir;
  f.t.open_listing(dir.folder() + "order.out");
  f.p.Ls1 = 1;
  f.p.Ls2 = 1;
  f.p.Thmin = 10.0f;
  f.p.Thmax = 12.9f;
  f.p.Nex = 1;
  f.p.Excluded = {{{12.75f, 12.85f}}};
  for (int i = 1; i <= 30; ++i) {
    f.t.rc.Arrays.Y(static_cast<std::size_t>(i), 1) = 100.0f + static_cast<float>(i);
    f.t.rc.Arrays.VAR(static_cast<std::size_t>(i), 1) = 50.0f;
  }
  f.t.rc.Arrays.REFS(101, model::Refs_Column::Factor, 1) = 2.5f;
  Order_Reflections(f.t.rc, 1, 30);
  std::vector<std::string> lines;
  {
    std::istringstream s(f.t.listing());
    for (std::string l; std::getline(s, l);) lines.push_back(l);
  }
  const std::string header = " No.  Code    H   K   L  Phase      Hw           2THETA/TOF   ";
  auto at = std::find(lines.begin(), lines.end(), header);
  ASSERT_NE(at, lines.end());
  const auto h0 = static_cast<std::size_t>(at - lines.begin());
  EXPECT_EQ(lines[h0 + 101], header);  // before reflection 101
  std::istringstream r101(lines[h0 + 102]);
  int r, code, h, k, l, phase;
  float hw, tth, v3;
  r101 >> r >> code >> h >> k >> l >> phase >> hw >> tth >> v3;
  EXPECT_EQ(r, 101);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(h, 1);
  EXPECT_EQ(phase, 1);
  EXPECT_FLOAT_EQ(hw, 0.1f);
  EXPECT_NEAR(tth, 12.5, 1e-4);
  EXPECT_FLOAT_EQ(v3, 2.5f);
  // The point listing follows the reflections.
  const std::size_t p0 = h0 + 122;
  EXPECT_EQ(lines[p0].substr(0, 13), "Pattern from ");
  EXPECT_NE(lines[p0].find(" in steps of "), std::string::npos);
  EXPECT_EQ(lines[p0].substr(lines[p0].size() - 10), "  2theta  ");
  EXPECT_EQ(lines[p0 + 1], "     2theta         Ytotal         Backg         Ynet      Variance  K11  K21");
  ASSERT_GE(lines.size(), p0 + 32);
  auto point = [&](int i) {
    std::istringstream s(lines[p0 + 1 + static_cast<std::size_t>(i)]);
    std::array<double, 7> v{};
    for (double& e : v) s >> e;
    return v;
  };
  const auto p5 = point(5);
  EXPECT_NEAR(p5[0], 10.4, 1e-4);
  EXPECT_NEAR(p5[1], 105.0, 1e-2);
  EXPECT_NEAR(p5[3], p5[1] - p5[2], 2e-2);
  EXPECT_NEAR(p5[4], 50.0, 1e-2);
  EXPECT_EQ(p5[5], f.kr(5).First);
  EXPECT_EQ(p5[6], f.kr(5).Last);
  EXPECT_GT(p5[6], p5[5]);
  const auto p29 = point(29);  // 12.8, excluded
  EXPECT_EQ(p29[5], 0);
  EXPECT_EQ(p29[6], 1);
}

TEST(Order_Reflections, RightWidthAndTabulatedAbscissae) {
  {
    Order_Fixture f({11.0f});
    f.t.rc.Model.phase_pattern(1, 1).Npr = 11;
    f.t.rc.Arrays.HALFL(1, 1) = 0.3f;  // right width: +-0.6 against -0.2
    Order_Reflections(f.t.rc, 1, 30);
    EXPECT_EQ(f.kr(8).Last, 0);    // 10.7
    EXPECT_EQ(f.kr(10).Last, 1);   // 10.9, within 0.2 below
    EXPECT_EQ(f.kr(17).Last, 1);   // 11.6, within 0.6 above
    EXPECT_EQ(f.kr(18).Last, 0);
  }
  // The same points given as abscissae reach the same points, excluded
  // regions and windows that end below the first point among them: the
  // window 9.3..9.7 ends more than half a step below it and reaches none.
  for (const bool split : {false, true}) {
    const std::vector<float> positions = {9.5f, 10.06f, 11.0f, 12.85f};
    Order_Fixture constant(positions), tabulated(positions);
    for (Order_Fixture* f : {&constant, &tabulated}) {
      f->p.Excluded = {{9.0f, 10.04f}, {11.27f, 11.33f}, {12.6f, 13.0f}};
      f->p.Nex = 3;
      if (split) {
        f->t.rc.Model.phase_pattern(1, 1).Npr = 11;
        f->t.rc.Arrays.HALFL(1, 1) = 0.3f;
      }
    }
    tabulated.p.Const_Step = 0;
    Order_Reflections(constant.t.rc, 1, 30);
    Order_Reflections(tabulated.t.rc, 1, 30);
    EXPECT_EQ(tabulated.kr(1).First, 0);
    EXPECT_TRUE(tabulated.kr(1).Excluded);  // 10.0, within the first region
    EXPECT_TRUE(tabulated.kr(14).Excluded);  // 11.3
    for (int i = 1; i <= 30; ++i) {
      EXPECT_EQ(tabulated.kr(i).First, constant.kr(i).First) << i;
      EXPECT_EQ(tabulated.kr(i).Last, constant.kr(i).Last) << i;
      EXPECT_EQ(tabulated.kr(i).Excluded, constant.kr(i).Excluded) << i;
    }
  }
}

TEST(Order_Reflections, Stops) {
  {
    // MaxOVERL is 3: three reflections on one point pass, four stop the run.
    Order_Fixture ok({11.0f, 11.01f, 11.02f});
    EXPECT_NO_THROW(Order_Reflections(ok.t.rc, 1, 30));
    Order_Fixture f({11.0f, 11.01f, 11.02f, 11.03f});
    Scratch_Folder dir;
    f.t.open_listing(dir.folder() + "overlap.out");
    EXPECT_THROW(Order_Reflections(f.t.rc, 1, 30), run::Program_Stop);
    EXPECT_NE(f.t.listing().find("th step there are      4 reflections"), std::string::npos);
  }
  {
    Order_Fixture f({5.0f});
    EXPECT_THROW(Order_Reflections(f.t.rc, 1, 30), run::Program_Stop);
  }
  {
    // The lowest reflection above AsyLim while Asy1 is refined.
    Order_Fixture f({11.0f});
    f.p.AsyLim = 10.5f;
    f.t.rc.Model.phase_pattern(1, 1).slot(model::Phase_Slot::Asy1).number = 1;
    EXPECT_THROW(Order_Reflections(f.t.rc, 1, 30), run::Program_Stop);
  }
}

// The pass: each reflection once, before the first point that it reaches;
// points without reflections get YC 0; excluded points are not counted.
TEST(Pattern_Pass, ReflectionsOnceAndTheCounters) {
  Small_Pattern f(5);
  f.pat().Wdt = 4.0f;
  f.pat().Nex = 1;
  f.pat().Excluded = {{{49.0f, 51.0f}}};
  auto& w = f.t.rc.Arrays;
  for (int i = 1; i <= f.npts; ++i) w.YC(static_cast<std::size_t>(i), 1) = 123.0f;
  f.refine('P', number(model::Phase_Slot::Scale));
  f.run(false, true);  // widths for the windows
  refine::Normal_Equations(f.t.rc).Reset(1);
  Profile(f.t.rc).reflections_calculated = 0;
  bool g = false, l = false;
  Pattern_Pass(f.t.rc, 1, g, l);
  EXPECT_EQ(Profile(f.t.rc).reflections_calculated, f.nref);
  const auto& pc = f.t.rc.State<refine::Cycle_State>().pattern(1);
  int used = 0, bragg = 0;
  for (int i = 1; i <= f.npts; ++i) {
    const auto kr = w.KR(static_cast<std::size_t>(i), 1);
    if (kr.Excluded) continue;
    ++used;
    if (kr.First != 0) ++bragg;
    else EXPECT_EQ(w.YC(static_cast<std::size_t>(i), 1), 0.0f) << i;
  }
  EXPECT_EQ(pc.Points_Used_Count, used);
  EXPECT_EQ(pc.Bragg_Points_Count, bragg);
  EXPECT_LT(used, f.npts);
  EXPECT_LT(bragg, used);
  // The scale's normal-matrix element: the sum of w (dYC/dScale)^2 = sum of (YC/Scale)^2.
  double a = 0.0;
  for (int i = 1; i <= f.npts; ++i) {
    if (w.KR(static_cast<std::size_t>(i), 1).Excluded) continue;
    const double d = w.YC(static_cast<std::size_t>(i), 1) / 0.5;
    a += d * d;
  }
  auto& acc = refine::Normal_Equations(f.t.rc);
  acc.Flush();
  EXPECT_NEAR(acc.Matrix(1, 1), a, 1e-4 * a);
}

// A structure model without a kernel in the table is refused, naming the
// phase; independent atoms and symmetry modes have theirs.
TEST(Pattern_Pass, RefusesAPhaseWithoutItsKernel) {
  Small_Pattern f(5);
  f.m.phase(1).Jbt = 7;
  EXPECT_NE(Profile_Setup_Fault(f.t.rc).find("Phase 1: no structure-factor calculation for Jbt = 7"),
            std::string::npos);
  for (int jbt : {0, 6, -6}) {
    f.m.phase(1).Jbt = jbt;
    EXPECT_EQ(Profile_Setup_Fault(f.t.rc), "") << jbt;
  }
}

}  // namespace
}  // namespace engine::profile

namespace engine::profile {
namespace {

// The profile value of each reflection, as the results writers take it:
// their sum times scale, intensity factor and intensity is the point's YC,
// also for reflections whose ring-buffer slots were taken by later ones.
TEST(Reflection_Profile_At, SumsToTheCalculatedProfile) {
  Small_Pattern f(7);
  f.pat().Wdt = 6.0f;
  f.pp().slot(model::Phase_Slot::S_L).value = 0.02f;
  f.pp().slot(model::Phase_Slot::D_L).value = 0.015f;
  f.run(false, true);
  bool g = false, l = false;
  Pattern_Pass(f.t.rc, 1, g, l);
  auto& w = f.t.rc.Arrays;
  for (const bool taken : {false, true}) {
    // Then as if later reflections had taken every slot.
    if (taken)
      for (Reflection_Slot& s : Profile(f.t.rc).slots) s.reflection = 0;
    for (int i = 1; i <= f.npts; i += 7) {
      const auto I = static_cast<std::size_t>(i);
      double y = 0.0;
      for (int r = 1; r <= f.nref; ++r) {
        const auto R = static_cast<std::size_t>(r);
        y += Reflection_Profile_At(f.t.rc, 1, r, w.TXV(I, 1)) * f.pp().slot(model::Phase_Slot::Scale).value * w.REFS(R, model::Refs_Column::Factor, 1) *
             w.FF(R, 1) * w.CORR(R, 1);
      }
      EXPECT_NEAR(y, w.YC(I, 1), 1e-4 * std::max(1.0, static_cast<double>(w.YC(I, 1))))
          << "point " << i << (taken ? ", slots taken" : "");
    }
  }
}

}  // namespace
}  // namespace engine::profile

namespace engine::profile {
namespace {

// Least squares through the pass: from a start away from the true values,
// the cycles of the normal equations that the pass accumulates recover
// the scale, W, Zero and the first metric coefficient of a code-7 pattern
// with axial divergence and asymmetry.
TEST(Pattern_Pass, CyclesRecoverThePattern) {
  Small_Pattern f(7);
  f.pat().Wdt = 10.0f;
  f.pp().slot(model::Phase_Slot::S_L).value = 0.02f;
  f.pp().slot(model::Phase_Slot::D_L).value = 0.015f;
  auto& w = f.t.rc.Arrays;
  const std::vector<std::pair<char, int>> places{{'P', number(model::Phase_Slot::Scale)}, {'P', number(model::Phase_Slot::W)}, {'G', number(model::Pattern_Slot::Zero)}, {'P', number(model::Phase_Slot::Cell_A)}};
  std::vector<float> truth;
  for (const auto& [k, s] : places) truth.push_back(f.value(k, s));
  f.run(false, true);  // the reflections of each point
  const auto y = f.yc();
  for (int i = 1; i <= f.npts; ++i) {
    const auto I = static_cast<std::size_t>(i);
    w.BK(I, 1) = 10.0f;
    w.Y(I, 1) = static_cast<float>(y[I - 1]) + 10.0f;
    w.VAR(I, 1) = w.Y(I, 1);
  }
  for (const auto& [k, s] : places) f.refine(k, s);
  const int n = static_cast<int>(places.size());
  f.value('P', 1) *= 1.1f;
  f.value('P', 5) *= 1.3f;
  f.value('G', 1) += 0.01f;
  f.value('P', 6) *= 1.0002f;
  std::vector<float> history(static_cast<std::size_t>(n), 0.0f);
  // The solution halves a negative shift when the previous one was not
  // negative (the first cycle's included), so the cycles approach the
  // values by halves.
  for (int cycle = 1; cycle <= 16; ++cycle) {
    auto& acc = refine::Normal_Equations(f.t.rc);
    acc.Reset(n);
    Prepare_Profile_State(f.t.rc, n);
    bool g = false, l = false;
    for (int r = 1; r <= f.nref; ++r) Calc_Reflections_CW(f.t.rc, r, 1, g, l);
    if (cycle == 1) Order_Reflections(f.t.rc, 1, f.npts);
    Pattern_Pass(f.t.rc, 1, g, l);
    for (int a = 1; a <= n; ++a) {
      for (int b = 1; b <= n; ++b) w.RJAC(static_cast<std::size_t>(a), static_cast<std::size_t>(b)) = 0.0f;
      w.VX(a) = 0.0f;
    }
    acc.Store(w);
    float condition = 0.0f;
    ASSERT_EQ(refine::Solve_Normal_Equations(f.t.rc, n, 1.0f, history, condition),
              refine::Solve_Result::Solved);
    for (int j = 0; j < n; ++j) f.value(places[j].first, places[j].second) += w.VX(j + 1);
  }
  for (int j = 0; j < n; ++j)
    EXPECT_NEAR(f.value(places[j].first, places[j].second), truth[j], 1e-4 * std::max(1.0f, std::abs(truth[j])))
        << places[j].first << places[j].second;
}

}  // namespace
}  // namespace engine::profile

namespace engine::profile {
namespace {

// What a pass leaves: YC of every point, each point's derivative row, and
// the normal matrix and vector that the pass accumulates.
struct Pass_Result {
  std::vector<double> yc;
  std::vector<std::vector<double>> rows;
  std::vector<double> matrix, vector;
};

Pass_Result pass_in_mode(Small_Pattern& f, int mode) {
  f.pat().Calc_Mode = mode;
  const int n = static_cast<int>(f.refined.size());
  Pass_Result out;
  out.rows = f.run(true);  // every point's row, the windows as KR holds them
  auto& acc = refine::Normal_Equations(f.t.rc);
  acc.Reset(n);
  bool g = false, l = false;
  Profile(f.t.rc).setup_checked = true;
  Pattern_Pass(f.t.rc, 1, g, l);
  acc.Flush();
  for (int i = 1; i <= f.npts; ++i) out.yc.push_back(f.t.rc.Arrays.YC(static_cast<std::size_t>(i), 1));
  for (int a = 1; a <= n; ++a) {
    out.vector.push_back(acc.Vector(a));
    for (int b = a; b <= n; ++b) out.matrix.push_back(acc.Matrix(a, b));
  }
  return out;
}

void expect_same(const std::vector<double>& a, const std::vector<double>& b, const std::string& what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  double big = 0.0;
  for (double v : a) big = std::max(big, std::abs(v));
  for (std::size_t i = 0; i < a.size(); ++i)
    ASSERT_NEAR(a[i], b[i], 1e-6 * big + 1e-30) << what << " at " << i;
}

// The optimised modes give the general pair's YC, derivatives, normal
// matrix and vector: Opt does not change the fit, under every weighting
// scheme, with asymmetry, axial divergence, zero and displacements,
// the phase's own shifts and a refined background.
TEST(Calculation_Modes, OptimisedModesGiveTheGeneralResults) {
  struct Case {
    int code, mode, iwg;
    bool axial, own_shift;
  };
  const std::vector<Case> cases{{5, 1, 0, false, false}, {5, 5, 2, false, true}, {7, 1, 3, true, false},
                                {12, 5, 1, true, false}, {12, 1, 2, false, false}, {7, 10, 2, true, true},
                                {7, 11, 0, false, false}, {7, 15, 3, true, false}};
  for (const Case& c : cases) {
    const std::string name = "code " + std::to_string(c.code) + " mode " + std::to_string(c.mode) + " Iwg " +
                             std::to_string(c.iwg);
    Small_Pattern f(c.code);
    f.pat().Wdt = 8.0f;
    f.pat().Iwg = c.iwg;
    if (c.iwg == 3) {
      auto& v = f.t.rc.Arrays.WGHT(1).Values;
      v[0] = 0.05f, v[1] = 0.3f, v[3] = 2.0f, v[5] = 0.5f;
    }
    if (c.axial) {
      f.pp().slot(model::Phase_Slot::S_L).value = 0.02f;
      f.pp().slot(model::Phase_Slot::D_L).value = 0.015f;
    }
    if (c.own_shift) {
      f.pp().Ph_Shift = 1;
      f.pp().slot(model::Phase_Slot::Zero_ph).value = -0.01f;
      f.pp().slot(model::Phase_Slot::SyCos_ph).value = 0.004f;
    }
    for (const auto& [k, s] : std::vector<std::pair<char, int>>{
             {'P', number(model::Phase_Slot::Scale)}, {'P', number(model::Phase_Slot::U)}, {'P', number(model::Phase_Slot::W)}, {'P', number(model::Phase_Slot::GauSiz)}, {'P', number(model::Phase_Slot::Cell_A)}, {'P', number(model::Phase_Slot::Cell_E)}, {'G', number(model::Pattern_Slot::Zero)}, {'G', number(model::Pattern_Slot::SyCos)}, {'L', number(model::Pattern_Slot::Lambda)},
             {'P', number(model::Phase_Slot::Asy1)}, {'P', number(model::Phase_Slot::Asy3)}, {'P', number(model::Phase_Slot::X)}, {'P', c.code == 7 ? number(model::Phase_Slot::Y) : number(model::Phase_Slot::Shape1)}})
      if (std::find(f.refined.begin(), f.refined.end(), std::make_pair(k, s)) == f.refined.end()) f.refine(k, s);
    if (c.axial) {
      f.refine('P', number(model::Phase_Slot::S_L));
      f.refine('P', number(model::Phase_Slot::D_L));
    }
    f.pat().slot(model::Pattern_Slot::Bck).number = static_cast<int>(f.refined.size()) + 1;  // the background
    f.pat().slot(model::Pattern_Slot::Bck).code = 1.0f;
    f.refined.push_back({'B', number(model::Pattern_Slot::Bck)});
    f.run(false, true);
    // Observed counts away from the model, so that the residuals count.
    auto& w = f.t.rc.Arrays;
    for (int i = 1; i <= f.npts; ++i) {
      const auto I = static_cast<std::size_t>(i);
      w.BK(I, 1) = 10.0f;
      w.Y(I, 1) = 1.07f * w.YC(I, 1) + 12.0f + static_cast<float>(i % 7);
      w.VAR(I, 1) = w.Y(I, 1);
    }
    const Pass_Result general = pass_in_mode(f, 0);
    const Pass_Result optimised = pass_in_mode(f, c.mode);
    expect_same(general.yc, optimised.yc, name + " YC");
    for (std::size_t i = 0; i < general.rows.size(); i += 3)
      expect_same(general.rows[i], optimised.rows[i], name + " DERIV of point " + std::to_string(i + 1));
    expect_same(general.matrix, optimised.matrix, name + " RJAC");
    expect_same(general.vector, optimised.vector, name + " VX");
  }
}

// The pair of each mode: modes 11 and 15 go to the pseudo-Voigt pair, not
// to the simple one; the pseudo-Voigt pair gives a phase of another code
// the code-7 widths; the simple sum refuses a code it does not have.
TEST(Calculation_Modes, PairsOfTheModes) {
  EXPECT_EQ(CW_Calculators_For(1).calc, &Calc_Reflections_CW_B);
  EXPECT_EQ(CW_Calculators_For(5).sum, &Profile_Sum_CW_B);
  for (const int m : {0, 2, 3, 4, 6, 7, 8, 9}) EXPECT_EQ(CW_Calculators_For(m).calc, &Calc_Reflections_CW) << m;
  for (const int m : {10, 11, 15, 18}) {
    EXPECT_EQ(CW_Calculators_For(m).calc, &Calc_Reflections_CW_C) << m;
    EXPECT_EQ(CW_Calculators_For(m).sum, &Profile_Sum_CW_C) << m;
  }
  {
    Small_Pattern f(5);
    f.pp().slot(model::Phase_Slot::X).value = 0.03f;  // X and Y of the code-7 Lorentzian width
    f.pp().slot(model::Phase_Slot::Y).value = 0.02f;
    bool g = false, l = false;
    Prepare_Profile_State(f.t.rc, 0);
    Calc_Reflections_CW_C(f.t.rc, 3, 1, g, l);
    Small_Pattern s(7);
    Prepare_Profile_State(s.t.rc, 0);
    Calc_Reflections_CW(s.t.rc, 3, 1, g, l);
    auto& a = f.t.rc.Arrays;
    auto& b = s.t.rc.Arrays;
    EXPECT_FLOAT_EQ(a.HALFL(3, 1), b.HALFL(3, 1));
    EXPECT_FLOAT_EQ(a.GAM(3, 1), b.GAM(3, 1));
    EXPECT_FLOAT_EQ(a.REFS(3, model::Refs_Column::Width, 1), b.REFS(3, model::Refs_Column::Width, 1));
  }
  {
    Small_Pattern f(6);
    f.pat().Calc_Mode = 1;
    EXPECT_THROW(f.run(false, true), run::Program_Stop);
    EXPECT_NE(f.t.out.str().find("Illegal profile function request"), std::string::npos);
  }
}

// The pseudo-Voigt pair takes a D_L below 1e-5 as none (S_L standing for
// both ratios), as the general pair does with D_L = 0; a larger D_L on the
// next reflection is used as given.
TEST(Calculation_Modes, SmallAxialRatioTakenAsNone) {
  auto yc = [](int mode, float dl, float dl_last) {
    Small_Pattern f(7);
    f.pat().Calc_Mode = mode;
    f.pp().slot(model::Phase_Slot::S_L).value = 0.02f;
    f.pp().slot(model::Phase_Slot::D_L).value = dl;
    f.t.rc.Arrays.DL_I(static_cast<std::size_t>(f.nref), 1) = dl_last;  // the last reflection's own D_L
    f.run(false, true);
    return f.yc();
  };
  const auto pv = yc(10, 5e-6f, 0.01f), general = yc(0, 0.0f, 0.01f + 5e-6f);
  expect_same(pv, general, "D_L 5e-6");
  const auto plain = yc(0, 5e-6f, 0.01f);
  double differ = 0.0;
  for (std::size_t i = 0; i < pv.size(); ++i) differ = std::max(differ, std::abs(pv[i] - plain[i]));
  EXPECT_GT(differ, 0.0);  // the general pair keeps the ratio
}

// A phase of independent atoms in a pseudo-Voigt mode takes its F^2 from the
// kernel of its model (0 for a phase without atoms), where a
// profile-matching phase keeps the intensities it holds.
TEST(Calculation_Modes, PseudoVoigtModeCallsTheKernelOfItsPhase) {
  for (const int jbt : {2, 0}) {
    Small_Pattern f(7);
    f.pat().Calc_Mode = 10;
    f.m.phase(1).Jbt = jbt;
    f.run(false);
    for (int r = 1; r <= f.nref; ++r)
      EXPECT_FLOAT_EQ(f.t.rc.Arrays.FF(static_cast<std::size_t>(r), 1),
                      jbt == 0 ? 0.0f : 200.0f + 37.0f * static_cast<float>(r % 5))
          << jbt;
  }
}

// Negative widths of every pair are fixed, listed one line a reflection
// (the forms of the general and of the simple pair) and tallied: the report
// of the pattern's pass gives their number, the most negative one's terms
// and the parameters that make it negative.
TEST(Calculation_Modes, NegativeWidthsAreReportedOnce) {
  for (const int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    Small_Pattern f(7);
    f.pat().Calc_Mode = mode;
    f.pp().slot(model::Phase_Slot::W).value = -5.0f;   // W: HG^2 < 0
    f.pp().slot(model::Phase_Slot::Y).value = -5.0f;  // Y: HL < 0
    Scratch_Folder dir;
    f.t.open_listing(dir.folder() + "widths.out");
    bool g = false, l = false;
    Prepare_Profile_State(f.t.rc, 0);
    for (int r = 1; r <= f.nref; ++r) CW_Calculators_For(mode).calc(f.t.rc, r, 1, g, l);
    EXPECT_TRUE(g && l);
    const std::string lines = f.t.listing();
    EXPECT_EQ(static_cast<int>(std::count(lines.begin(), lines.end(), '\n')), 2 * f.nref) << lines;
    EXPECT_EQ(lines.substr(0, lines.find('\n')),
              mode == 0 ? " => Square of FWHM(G) < 0 at 2theta:    22.2960 for phase no.   1 -> Fixing to HG=1.0e-10"
                        : " => Square of FWHM(G) < 0 at 2theta:    22.2960 for phase no.   1  Fixing to HG=1.0e-10");
    EXPECT_NE(lines.find(mode == 0 ? " => Lorentzian FWHM < 0 at 2theta:    22.2960 for phase no.   1 -> Fixing to HL=1.0e-10\n"
                                   : " => Lorentzian FWHM <0 at 2theta:    22.2960 for phase no.   1  Fixing to HL=1.0e-10\n"),
              std::string::npos)
        << lines;
    Profile(f.t.rc).fixes(1).reflections = f.nref;  // as the pass counts them
    Report_Width_Fixes(f.t.rc, 1);
    const std::string out = f.t.listing();
    const std::string count = std::to_string(f.nref) + " of " + std::to_string(f.nref) + " reflections of pattern 1";
    EXPECT_NE(out.find(" => Square of FWHM(G) < 0 at " + count), std::string::npos) << out;
    EXPECT_NE(out.find(" => Lorentzian FWHM < 0 at " + count), std::string::npos) << out;
    EXPECT_NE(out.find("Fixing to HG=1.0e-10\n    the most negative, "), std::string::npos) << out;
    EXPECT_NE(out.find("    made negative by: V = -0.015; W = -5\n"), std::string::npos) << out;
    EXPECT_NE(out.find("    made negative by: Y = -5\n"), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace engine::profile

namespace engine::profile {
namespace {

// A phase of independent atoms in a simple mode: its F^2 comes from the
// mode's own kernel (one atom and the inversion: F = 2 f Occ D cos(2 pi h.x)),
// and the derivatives by the atom's x and Biso that the pass forms match
// central differences of YC.
TEST(Calculation_Modes, SimpleModeStructureFactors) {
  Small_Pattern f(5);
  f.pat().Calc_Mode = 5;
  f.pat().Wdt = 8.0f;
  model::Phase_Record& ph = f.m.phase(1);
  ph.Jbt = 0;
  ph.Nat = 1;
  ph.Nsym = 2;
  ph.Cen = 1;
  ph.Operators.assign(2, {});
  ph.Operators[0].Rot_Code = 1;
  ph.Operators[1].Rot_Code = -1;
  f.m.Atoms.assign(1, {});
  model::Atom_Record& a = f.m.Atoms[0];
  a.P(model::Atom_Column::X) = 0.11f, a.P(model::Atom_Column::Y) = 0.23f, a.P(model::Atom_Column::Z) = 0.37f, a.P(model::Atom_Column::Biso) = 0.6f, a.P(model::Atom_Column::Occ) = 0.8f;
  model::Species_Record& sp = f.pat().Species[0];
  sp.Coef[0] = 3.0f, sp.Coef[1] = 10.0f, sp.Coef[8] = 2.0f;  // f = 3 exp(-10 s^2) + 2
  f.pat().Atom_Species.assign(1, {1, 0});
  const int n0 = static_cast<int>(f.refined.size());
  for (int k : {1, 4}) {
    a.slot_at(k).number = n0 + (k == 1 ? 1 : 2);
    a.slot_at(k).code = 1.0f;
  }
  f.m.NPARAM = 2;
  f.refined.push_back({'A', 1});
  f.refined.push_back({'A', 4});
  f.run(false, true);
  auto& w = f.t.rc.Arrays;
  for (int r = 1; r <= f.nref; ++r) {
    const run::Reflection_Code c = run::Reflection_Code::Decode(w.IREFS(static_cast<std::size_t>(r), 1));
    const double Q = 0.04 * c.h * c.h + 0.035 * c.k * c.k + 0.03 * c.l * c.l + 0.002 * c.k * c.l +
                     0.001 * c.h * c.l + 0.003 * c.h * c.k;
    const double s2 = Q / 4.0;
    const double ff = 3.0 * std::exp(-10.0 * s2) + 2.0;
    const double F = 2.0 * ff * 0.8 * std::exp(-0.6 * s2) *
                     std::cos(6.283185307179586 * (0.11 * c.h + 0.23 * c.k + 0.37 * c.l));
    EXPECT_NEAR(w.FF(static_cast<std::size_t>(r), 1), F * F, 1e-4 * std::max(1.0, F * F)) << r;
  }
  const auto rows = f.run(true);
  for (const auto& [slot, step] : std::vector<std::pair<model::Atom_Column, float>>{
           {model::Atom_Column::X, 2e-4f}, {model::Atom_Column::Biso, 1e-2f}}) {
    const std::size_t j = static_cast<std::size_t>(slot == model::Atom_Column::X ? n0 : n0 + 1);
    float& v = a.P(slot);
    const float v0 = v;
    v = v0 + step;
    const auto yp = f.yc();
    v = v0 - step;
    const auto ym = f.yc();
    v = v0;
    double big = 0.0, worst = 0.0;
    for (int i = 0; i < f.npts; ++i) {
      const auto I = static_cast<std::size_t>(i);
      const double num = (yp[I] - ym[I]) / (2.0 * step);
      big = std::max(big, std::abs(num));
      worst = std::max(worst, std::abs(rows[I][j] - num));
    }
    EXPECT_GT(big, 0.0) << "atom slot " << model::Slot_Number(slot);
    EXPECT_LE(worst, 2e-3 * big) << "atom slot " << model::Slot_Number(slot);
  }
}

}  // namespace
}  // namespace engine::profile

namespace engine::profile {
namespace {

// A reflection's profile read as one row (the writers' partition and
// shares) gives the numbers of one point at a time to the last bit, and so
// does a Scratch_Memo that keeps the records of reflections whose slots
// were taken: the symmetric pseudo-Voigt (codes 7 and 12 without axial
// divergence or asymmetry, the short road), with asymmetry, with axial
// divergence, and code 5; slots held and taken.
TEST(Reflection_Profile_Row, SameNumbersAsOnePointAtATime) {
  struct Case {
    int code;
    bool axial, asymmetry;
  };
  const Case cases[] = {{7, false, false}, {12, false, false}, {7, false, true}, {7, true, false}, {5, false, true}};
  for (const Case& c : cases) {
    Small_Pattern f(c.code);
    f.pat().Wdt = 6.0f;
    if (!c.axial)
      for (const model::Phase_Slot s : {model::Phase_Slot::S_L, model::Phase_Slot::D_L}) f.pp().slot(s).value = 0.0f;
    if (!c.asymmetry)
      for (const model::Phase_Slot s : {model::Phase_Slot::Asy1, model::Phase_Slot::Asy2, model::Phase_Slot::Asy3, model::Phase_Slot::Asy4})
        f.pp().slot(s).value = 0.0f;
    f.run(false, true);
    bool g = false, l = false;
    Pattern_Pass(f.t.rc, 1, g, l);
    auto& w = f.t.rc.Arrays;
    std::vector<float> x;
    for (int i = 1; i <= f.npts; ++i) x.push_back(w.TXV(static_cast<std::size_t>(i), 1));
    for (const bool taken : {false, true}) {
      if (taken)
        for (Reflection_Slot& s : Profile(f.t.rc).slots) s.reflection = 0;
      for (int r = 1; r <= f.nref; ++r) {
        std::vector<float> one(x.size()), row(x.size()), kept(x.size());
        for (std::size_t i = 0; i < x.size(); ++i) one[i] = Reflection_Profile_At(f.t.rc, 1, r, x[i]);
        Reflection_Profile_Row(f.t.rc, 1, r, x.data(), row.data(), static_cast<int>(x.size()));
        {
          const Scratch_Memo memo(f.t.rc);
          Reflection_Profile_Row(f.t.rc, 1, r, x.data(), kept.data(), static_cast<int>(x.size()));
          Reflection_Profile_Row(f.t.rc, 1, r, x.data(), kept.data(), static_cast<int>(x.size()));
        }
        int differ = 0, nonzero = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
          differ += std::memcmp(&one[i], &row[i], sizeof(float)) != 0;
          differ += std::memcmp(&one[i], &kept[i], sizeof(float)) != 0;
          nonzero += one[i] != 0.0f;
        }
        EXPECT_EQ(differ, 0) << "code " << c.code << " reflection " << r << (taken ? ", slots taken" : "");
        EXPECT_GT(nonzero, 10) << "code " << c.code << " reflection " << r;
      }
    }
  }
}

// What a pass with derivatives keeps for the cycle's results is, to the
// last bit, the profile evaluated again from the pass's quantities: each
// kept multiplier over the scale and the intensity factor is
// Reflection_Profile_At at that point (0 beyond the reflection's window),
// in each calculator pair, with the asymmetry, the axial divergence and
// without (the short road of the symmetric pseudo-Voigt), and an excluded
// region.  A pass without refined parameters, and a new order of the
// reflections, leave none.
TEST(Kept_Pass_Profile, SameNumbersAsTheProfileEvaluatedAgain) {
  struct Case {
    int code, mode;
    bool axial, asymmetry;
  };
  const Case cases[] = {{7, 0, false, false}, {7, 0, true, true},  {12, 0, false, true}, {5, 0, false, true},
                        {6, 0, false, true},  {7, 1, true, false}, {5, 5, false, false}, {7, 10, false, false},
                        {7, 10, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code) + " mode " + std::to_string(c.mode) + (c.axial ? " axial" : "") +
                 (c.asymmetry ? " asymmetry" : ""));
    Small_Pattern f(c.code);
    f.pat().Wdt = 6.0f;
    f.pat().Calc_Mode = c.mode;
    f.pat().Nex = 1;
    f.pat().Excluded = {{{30.0f, 31.0f}}};
    if (!c.axial)
      for (const model::Phase_Slot s : {model::Phase_Slot::S_L, model::Phase_Slot::D_L}) f.pp().slot(s).value = 0.0f;
    if (!c.asymmetry)
      for (const model::Phase_Slot s : {model::Phase_Slot::Asy1, model::Phase_Slot::Asy2, model::Phase_Slot::Asy3, model::Phase_Slot::Asy4})
        f.pp().slot(s).value = 0.0f;
    f.refine('G', number(model::Pattern_Slot::Zero));
    f.refine('P', number(model::Phase_Slot::U));
    f.run(false, true);
    refine::Normal_Equations(f.t.rc).Reset(static_cast<int>(f.refined.size()));
    Profile(f.t.rc).setup_checked = true;
    bool g = false, l = false;
    Pattern_Pass(f.t.rc, 1, g, l);
    const Kept_Profile* kept = Kept_Pass_Profile(f.t.rc, 1);
    ASSERT_NE(kept, nullptr);
    auto& w = f.t.rc.Arrays;
    int differ = 0, compared = 0, excluded = 0;
    for (int i = 1; i <= f.npts; ++i) {
      const auto I = static_cast<std::size_t>(i);
      const run::Point_Reflections kr = w.KR(I, 1);
      const int length = kept->length(i);
      if (kr.Excluded || kr.First == 0) {
        excluded += kr.Excluded;
        EXPECT_EQ(length, 0) << i;
        continue;
      }
      ASSERT_EQ(length, kr.Last - kr.First + 1) << i;
      for (int r = kr.First; r <= kr.Last; ++r) {
        const float M = kept->row(i)[r - kr.First];
        const float factor = f.pp().value(model::Phase_Slot::Scale) * w.REFS(static_cast<std::size_t>(r), model::Refs_Column::Factor, 1);
        const float kept_value = M == 0.0f ? 0.0f : M / factor;
        const float again = Reflection_Profile_At(f.t.rc, 1, r, w.TXV(I, 1));
        differ += std::memcmp(&kept_value, &again, sizeof(float)) != 0 && !(kept_value == 0.0f && again == 0.0f);
        compared += again != 0.0f;
      }
    }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(compared, 300);
    EXPECT_GT(excluded, 0);
    Order_Reflections(f.t.rc, 1, f.npts);
    EXPECT_EQ(Kept_Pass_Profile(f.t.rc, 1), nullptr);
  }
  Small_Pattern f(7);
  f.run(false, true);
  refine::Normal_Equations(f.t.rc).Reset(0);
  Profile(f.t.rc).setup_checked = true;
  bool g = false, l = false;
  Pattern_Pass(f.t.rc, 1, g, l);
  EXPECT_EQ(Kept_Pass_Profile(f.t.rc, 1), nullptr);
}

}  // namespace
}  // namespace engine::profile
