// The pattern calculation of time-of-flight and energy-dispersive patterns:
// derivatives of every kind of parameter against central differences of
// the calculated profile, the peak shapes against numerical convolutions,
// and the refusals and fixed widths of the set-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/profile/pattern_pass.h"
#include "engine/profile/peak_functions.h"
#include "engine/profile/point_row.h"
#include "engine/profile/test_support_test.h"
#include "engine/refine/cycle_state.h"
#include "engine/refine/normal_equations.h"
#include "engine/model/flag_codes.h"

namespace engine::profile {
namespace {

using testing::Scratch_Folder;
using testing::number;
using testing::Test_Context;

int irefs(int phase, int h, int k, int l) {
  return run::Reflection_Code{phase, 1, h, k, l}.Encode();
}

constexpr int kSpecial = 120;  // the number of the special reflection's first place (its ICOD)

// One phase (profile matching) in a small pattern; uni 1 time of flight
// (microseconds), 2 energy (keV).  Reflection 3 is special (its five own
// parameters), the last one a satellite of the phase's propagation vector.
struct Dispersive_Pattern {
  Test_Context t{1, 1, 60, 800, 64, 64};
  model::PCR_Model& m = t.rc.Model;
  int uni, code, npts = 0, nref = 0;
  std::vector<std::pair<char, int>> refined;  // ('P' PAR | 'G' GLB | 'K' vector component, slot)

  model::Phase_Pattern_Record& pp() { return m.phase_pattern(1, 1); }
  model::Pattern_Record& pat() { return m.pattern(1); }

  Dispersive_Pattern(int kind, int npr) : uni(kind), code(npr) {
    model::Pattern_Record& p = pat();
    p.Uni = uni;
    p.Job = 0;
    // Energy peaks are cut at Wdt widths: a wide range keeps every peak
    // whole over the pattern, so that a moving peak changes YC smoothly.
    p.Wdt = uni == 1 ? 8.0f : 100.0f;
    p.Const_Step = 1;
    p.Nba = 0;
    p.Iwg = 0;
    p.Cnorm = 1.0f;
    model::Phase_Pattern_Record& q = pp();
    q.Contribution = 1;
    q.Npr = code;
    q.slot(model::Phase_Slot::Scale).value = 0.5f;
    const float cell[6] = {0.30f, 0.27f, 0.24f, 0.004f, 0.003f, 0.005f};
    for (int s = 0; s < 6; ++s) q.slot(model::Phase_Slot::Cell_A + s).value = cell[s];
    float lo, hi;
    if (uni == 1) {
      p.Thmin = 1650.0f;
      p.Step = 1.75f;
      npts = 400;
      p.slot(model::Pattern_Slot::Zero).value = 3.0f;      // Zero
      p.slot(model::Pattern_Slot::Dtt1).value = 1500.0f;   // Dtt1
      p.slot(model::Pattern_Slot::Dtt2).value = -2.0f;     // Dtt2
      p.slot(model::Pattern_Slot::TOF_2Theta).value = 1.8f;      // 2 sin(theta) of the bank
      q.slot(model::Phase_Slot::Sig2).value = 0.5f;      // Sig-2, Sig-1, Sig-0
      q.slot(model::Phase_Slot::Sig1).value = 8.0f;
      q.slot(model::Phase_Slot::Sig0).value = 5.0f;
      q.slot(model::Phase_Slot::Z1).value = 0.3f;     // Z1
      q.slot(model::Phase_Slot::Gam2).value = 0.4f;     // Gam-2, Gam-1, Gam-0, LStr
      q.slot(model::Phase_Slot::Gam1).value = 1.5f;
      q.slot(model::Phase_Slot::Gam0).value = 0.8f;
      q.slot(model::Phase_Slot::LStr).value = 0.2f;
      if (code == 9 || code == 10) {
        q.slot(model::Phase_Slot::Alph0).value = 0.05f;  // Alpha0, Beta0, Alpha1, Beta1
        q.slot(model::Phase_Slot::Beta0).value = 0.03f;
        q.slot(model::Phase_Slot::Alph1).value = 0.10f;
        q.slot(model::Phase_Slot::Beta1).value = 0.02f;
      }
      if (code == 10) {
        q.slot(model::Phase_Slot::Alph0t).value = 0.5f;   // Alph0t, Beta0t, Alph1t, Beta1t
        q.slot(model::Phase_Slot::Beta0t).value = 15.0f;
        q.slot(model::Phase_Slot::Alph1t).value = 0.4f;
        q.slot(model::Phase_Slot::Beta1t).value = 6.0f;
        p.slot(model::Pattern_Slot::Ztherm).value = 10.0f;   // Zerot, Dtt1t, Dtt2t, x-cross, Width
        p.slot(model::Pattern_Slot::Dtt1t).value = 1490.0f;
        p.slot(model::Pattern_Slot::Dtt2t).value = 3.0f;
        p.slot(model::Pattern_Slot::Xcross).value = 0.75f;
        p.slot(model::Pattern_Slot::Wcross).value = 12.0f;
      }
      if (code == 13) {
        q.slot(model::Phase_Slot::Alph0).value = 6.0f;   // Alpha0, Beta0, Alpha1, Kappa
        q.slot(model::Phase_Slot::Beta0).value = 40.0f;
        q.slot(model::Phase_Slot::Alph1).value = 1.5f;
        q.slot(model::Phase_Slot::Beta1).value = 9.0f;
      }
      lo = 1700.0f, hi = 2350.0f;
    } else {
      p.Thmin = 15.0f;
      p.Step = 0.025f;
      npts = 600;
      p.slot(model::Pattern_Slot::Zero).value = 0.01f;   // Zero
      p.slot(model::Pattern_Slot::Dtt1).value = 40.0f;   // StE1
      p.slot(model::Pattern_Slot::Dtt2).value = 0.05f;   // StE2
      q.slot(model::Phase_Slot::Sig2).value = 5e-5f;   // U, V, W
      q.slot(model::Phase_Slot::Sig1).value = 1e-3f;
      q.slot(model::Phase_Slot::Sig0).value = 0.004f;
      q.slot(model::Phase_Slot::Z1).value = 0.001f; // GauSiz
      q.slot(model::Phase_Slot::Xt).value = code == 5 ? 0.012f : 0.002f;  // X
      q.slot(model::Phase_Slot::Yt).value = 0.01f;  // Y
      q.slot(model::Phase_Slot::Extinc).value = 0.2f;   // Shape1
      lo = 16.0f, hi = 29.0f;
    }
    p.Thmax = p.Thmin + p.Step * static_cast<float>(npts - 1);
    p.NPTS = npts;
    p.Bkpos = p.Thmin;
    p.slot(model::Pattern_Slot::Bck).value = 10.0f;
    auto& w = t.rc.Arrays;
    for (int i = 1; i <= npts; ++i) {
      const auto I = static_cast<std::size_t>(i);
      w.TXV(I, 1) = p.Thmin + p.Step * static_cast<float>(i - 1);
      w.VAR(I, 1) = 1.0f;
      w.Y(I, 1) = 100.0f;
    }
    Refresh_Instrument_Constants(t.rc, 1);
    m.phase(1).Jbt = 2;
    model::Phase_Record& ph = m.phase(1);
    ph.Vectors.resize(1);
    ph.Vectors[0].K = {0.1f, 0.05f, 0.05f};
    // Reflections in increasing position.
    std::vector<std::pair<float, std::array<int, 3>>> list;
    for (int h = 0; h <= 4; ++h)
      for (int k = -4; k <= 4; ++k)
        for (int l = -4; l <= 4; ++l) {
          if (!(h > 0 || (h == 0 && k > 0) || (h == 0 && k == 0 && l > 0))) continue;
          const float Q = cell[0] * h * h + cell[1] * k * k + cell[2] * l * l + cell[3] * k * l +
                          cell[4] * h * l + cell[5] * h * k;
          const float x = uni == 1 ? 1500.0f / std::sqrt(Q) : 40.0f * std::sqrt(Q);
          if (x > lo && x < hi) list.push_back({x, {h, k, l}});
        }
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (list.size() > 7) list.resize(7);
    nref = static_cast<int>(list.size()) + 1;
    q.Reflection_Count = nref;
    for (int r = 1; r <= nref; ++r) {
      const auto& e = list[static_cast<std::size_t>(r == nref ? 2 : r - 1)].second;
      const auto R = static_cast<std::size_t>(r);
      w.IREFS(R, 1) = irefs(1, e[0], e[1], e[2]);
      w.REFS(R, model::Refs_Column::Factor, 1) = 1.0f + 0.1f * static_cast<float>(r);
      w.FF(R, 1) = 200.0f + 37.0f * static_cast<float>(r % 5);
      w.CORR(R, 1) = 1.0f;
    }
    w.IHKL(static_cast<std::size_t>(nref), 1) = 1;  // the satellite
    w.SPEC_REF(3, 1) = 1;
    w.ICOD(3, 1) = kSpecial;
    const float own[5] = {uni == 1 ? 4.0f : 0.002f, uni == 1 ? 1.0f : 0.01f, uni == 1 ? 2.0f : 0.01f,
                          uni == 1 ? 1.0f : 0.0f, uni == 1 ? 0.5f : 0.0f};
    for (int j = 0; j < 5; ++j) q.slot_at(kSpecial + j).value = own[j];
  }

  void refine(char kind, int slot) {
    const int j = static_cast<int>(refined.size()) + 1;
    if (kind == 'K') {
      m.phase(1).Vectors[0].Number[static_cast<std::size_t>(slot)] = j;
      m.phase(1).Vectors[0].Code[static_cast<std::size_t>(slot)] = 1.0f;
    } else {
      model::Param_Slot& s = kind == 'P' ? pp().slot_at(slot) : pat().slot_at(slot);
      s.number = j;
      s.code = 1.0f;
    }
    refined.push_back({kind, slot});
  }
  float& value(char kind, int slot) {
    if (kind == 'K') return m.phase(1).Vectors[0].K[static_cast<std::size_t>(slot)];
    return kind == 'P' ? pp().slot_at(slot).value : pat().slot_at(slot).value;
  }

  void calculate(int n) {
    Refresh_Instrument_Constants(t.rc, 1);
    Prepare_Profile_State(t.rc, n);
    bool g = false, l = false;
    for (int r = 1; r <= nref; ++r)
      (uni == 1 ? Calc_Reflections_TOF : Calc_Reflections_EDS)(t.rc, r, 1, g, l);
  }
  // One calculation of every reflection and point; with derivatives the
  // points' derivative rows.
  std::vector<std::vector<double>> run(bool derivatives, bool order = false) {
    const int n = derivatives ? static_cast<int>(refined.size()) : 0;
    refine::Normal_Equations(t.rc).Reset(n);
    calculate(n);
    if (order) Order_Reflections(t.rc, 1, npts);
    std::vector<std::vector<double>> rows;
    auto& w = t.rc.Arrays;
    for (int i = 1; i <= npts; ++i) {
      const run::Point_Reflections kr = w.KR(static_cast<std::size_t>(i), 1);
      (uni == 1 ? Profile_Sum_TOF : Profile_Sum_EDS)(t.rc, i, 1, w.TXV(static_cast<std::size_t>(i), 1), kr.First,
                                                      kr.Last);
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

struct Case {
  char kind;
  int slot;
  float step;
};

struct Kind_Code {
  int uni, code;
};

std::string name(const Kind_Code& k, const Case& c) {
  return std::string(k.uni == 1 ? "TOF" : "EDS") + " code " + std::to_string(k.code) + " " + c.kind +
         std::to_string(c.slot);
}

std::vector<Case> cases_of(const Kind_Code& k) {
  std::vector<Case> c{{'P', number(model::Phase_Slot::Scale), 1e-2f}};
  // Steps that move the peaks by a few hundredths of a width: large enough
  // for the single precision of the positions, small for the differences.
  const float cs = k.uni == 1 ? (k.code == 13 || k.code == 10 ? 2e-4f : 1e-4f) : 8e-5f;
  for (int i = 0; i < 6; ++i)
    c.push_back({'P', number(model::Phase_Slot::Cell_A + i), i < 3 ? cs : (k.uni == 1 ? 2.0f : 8.0f) * cs});
  c.push_back({'K', 0, k.uni == 1 ? 5e-4f : 4e-4f});
  c.push_back({'K', 2, k.uni == 1 ? 5e-4f : 1.6e-3f});
  if (k.uni == 1) {
    // The moderator pulse is smooth to about 1e-5 of its peak: larger steps.
    const float sg = k.code == 13 ? 8.0f : 1.0f;
    const std::vector<Case> common{{'P', number(model::Phase_Slot::Sig2), 0.2f * sg}, {'P', number(model::Phase_Slot::Sig1), 0.3f * sg}, {'P', number(model::Phase_Slot::Sig0), 0.5f * sg}, {'P', number(model::Phase_Slot::Z1), 0.2f * sg},
                                   {'P', number(model::Phase_Slot::Gam2), 0.2f}, {'P', number(model::Phase_Slot::Gam1), 0.2f}, {'P', number(model::Phase_Slot::Gam0), 0.3f}, {'P', number(model::Phase_Slot::LStr), 0.2f},
                                   {'G', number(model::Pattern_Slot::Zero), 0.3f},  {'G', number(model::Pattern_Slot::Dtt1), 0.2f}};
    c.insert(c.end(), common.begin(), common.end());
    if (k.code != 10) c.push_back({'G', number(model::Pattern_Slot::Dtt2), 0.3f});
    if (k.code == 9 || k.code == 10) {
      c.push_back({'P', number(model::Phase_Slot::Alph0), 5e-3f});
      c.push_back({'P', number(model::Phase_Slot::Beta0), 3e-3f});
      c.push_back({'P', number(model::Phase_Slot::Alph1), 1e-2f});
      c.push_back({'P', number(model::Phase_Slot::Beta1), 2e-3f});
    }
    if (k.code == 10) {
      const std::vector<Case> cross{{'P', number(model::Phase_Slot::Alph0t), 0.05f}, {'P', number(model::Phase_Slot::Beta0t), 1.0f}, {'P', number(model::Phase_Slot::Alph1t), 0.04f}, {'P', number(model::Phase_Slot::Beta1t), 0.5f},
                                    {'G', number(model::Pattern_Slot::Ztherm), 0.3f},   {'G', number(model::Pattern_Slot::Dtt1t), 0.2f},  {'G', number(model::Pattern_Slot::Dtt2t), 0.3f},  {'G', number(model::Pattern_Slot::Xcross), 5e-3f},
                                    {'G', number(model::Pattern_Slot::Wcross), 2.0f}};
      c.insert(c.end(), cross.begin(), cross.end());
    }
    if (k.code == 13) {
      c.push_back({'P', number(model::Phase_Slot::Alph0), 0.3f});
      c.push_back({'P', number(model::Phase_Slot::Beta0), 2.0f});
      c.push_back({'P', number(model::Phase_Slot::Alph1), 0.1f});
      c.push_back({'P', number(model::Phase_Slot::Beta1), 0.5f});
    }
    const float own[5] = {0.5f * sg, 0.3f, 0.3f, 0.3f * sg, 0.2f};
    for (int j = 0; j < 5; ++j) c.push_back({'P', kSpecial + j, own[j]});
  } else {
    const std::vector<Case> common{{'P', number(model::Phase_Slot::Sig2), 5e-6f}, {'P', number(model::Phase_Slot::Sig1), 1e-4f}, {'P', number(model::Phase_Slot::Sig0), 4e-4f}, {'P', number(model::Phase_Slot::Z1), 4e-4f},
                                   {'G', number(model::Pattern_Slot::Zero), 3e-3f}, {'G', number(model::Pattern_Slot::Dtt1), 2e-2f}, {'G', number(model::Pattern_Slot::Dtt2), 3e-3f}};
    c.insert(c.end(), common.begin(), common.end());
    if (k.code == 7) {
      c.push_back({'P', number(model::Phase_Slot::Xt), 2e-4f});
      c.push_back({'P', number(model::Phase_Slot::Yt), 1e-3f});
    }
    if (k.code == 5) {
      c.push_back({'P', number(model::Phase_Slot::Xt), 1e-3f});
      c.push_back({'P', number(model::Phase_Slot::Extinc), 2e-2f});
    }
  }
  return c;
}

class Dispersive_Derivatives : public ::testing::TestWithParam<Kind_Code> {};

// DERIV of every point against central differences of YC, per kind of
// pattern, profile code and parameter: within 1e-3 of the largest
// derivative of that parameter.
TEST_P(Dispersive_Derivatives, MatchCentralDifferencesOfTheProfile) {
  const Kind_Code k = GetParam();
  const std::vector<Case> cases = cases_of(k);
  Dispersive_Pattern f(k.uni, k.code);
  for (const auto& c : cases) f.refine(c.kind, c.slot);
  f.run(false, true);  // the reflections that reach each point
  const auto rows = f.run(true);
  for (std::size_t j = 0; j < cases.size(); ++j) {
    const Case& c = cases[j];
    float& v = f.value(c.kind, c.slot);
    const float v0 = v;
    // Fourth-order differences: steps large enough for the single
    // precision of YC, no truncation error to speak of.
    std::array<std::vector<double>, 4> y;
    const float at_step[4] = {v0 - 2.0f * c.step, v0 - c.step, v0 + c.step, v0 + 2.0f * c.step};
    for (std::size_t s = 0; s < 4; ++s) {
      v = at_step[s];
      y[s] = f.yc();
    }
    v = v0;
    const double h1 = (static_cast<double>(at_step[2]) - at_step[1]) / 2.0;
    const double h2 = (static_cast<double>(at_step[3]) - at_step[0]) / 4.0;
    double big = 0.0, worst = 0.0;
    int at = 0;
    for (int i = 0; i < f.npts; ++i) {
      const auto I = static_cast<std::size_t>(i);
      const double d1 = (y[2][I] - y[1][I]) / (2.0 * h1), d2 = (y[3][I] - y[0][I]) / (4.0 * h2);
      const double num = (4.0 * d1 - d2) / 3.0;
      big = std::max(big, std::abs(num));
      const double e = std::abs(rows[I][j] - num);
      if (e > worst) {
        worst = e;
        at = i;
      }
    }
    EXPECT_GT(big, 0.0) << name(k, c);
    EXPECT_LE(worst, 1e-3 * big) << name(k, c) << " worst at point " << at + 1 << ": analytic "
                                 << rows[static_cast<std::size_t>(at)][j] << " of largest " << big;
  }
}

INSTANTIATE_TEST_SUITE_P(Codes, Dispersive_Derivatives,
                         ::testing::Values(Kind_Code{1, 7}, Kind_Code{1, 9}, Kind_Code{1, 10}, Kind_Code{1, 13},
                                           Kind_Code{2, 0}, Kind_Code{2, 5}, Kind_Code{2, 7}));

// One reflection (1 0 0) of d-spacing d; the parameters of the fixture's
// cases (tools/gen/dispersive_profile_fixtures.py).
struct Single_Reflection {
  Test_Context t{1, 1, 10, 10, 4, 4};
  model::Pattern_Record& p = t.rc.Model.pattern(1);
  model::Phase_Pattern_Record& q = t.rc.Model.phase_pattern(1, 1);
  void setup(int uni, int code, float d) {
    p.Uni = uni;
    p.Wdt = 100.0f;
    q.Contribution = 1;
    q.Npr = code;
    q.slot(model::Phase_Slot::Scale).value = 1.0f;
    q.slot(model::Phase_Slot::Cell_A).value = 1.0f / (d * d);
    q.Reflection_Count = 1;
    t.rc.Model.phase(1).Jbt = 2;
    t.rc.Arrays.IREFS(1, 1) = irefs(1, 1, 0, 0);
    t.rc.Arrays.REFS(1, model::Refs_Column::Factor, 1) = 1.0f;
    t.rc.Arrays.FF(1, 1) = 1.0f;
  }
  float at(float x) { return Reflection_Profile_At(t.rc, 1, 1, x); }
  void calculate() {
    Refresh_Instrument_Constants(t.rc, 1);
    Prepare_Profile_State(t.rc, 0);
    bool g = false, l = false;
    (p.Uni == model::uni::Time_Of_Flight ? Calc_Reflections_TOF : Calc_Reflections_EDS)(t.rc, 1, 1, g, l);
  }
};

void fixture_case(Single_Reflection& f, int id) {
  struct Tof {
    int code;
    float a0, b0, a1, b1, g2, g1, g0;
  };
  if (id <= 4) {
    const Tof c[4] = {{9, 0.05f, 0.03f, 0.10f, 0.02f, 0.4f, 1.5f, 0.8f},
                      {9, 0.05f, 0.03f, 0.10f, 0.02f, 0.0f, 0.0f, 0.0f},
                      {13, 6.0f, 40.0f, 1.5f, 9.0f, 0.4f, 1.5f, 0.8f},
                      {7, 0.0f, 0.0f, 0.0f, 0.0f, 0.4f, 1.5f, 0.8f}};
    const Tof& k = c[id - 1];
    f.setup(1, k.code, 1.35f);
    f.p.slot(model::Pattern_Slot::Zero).value = 3.0f;
    f.p.slot(model::Pattern_Slot::Dtt1).value = 1500.0f;
    f.p.slot(model::Pattern_Slot::Dtt2).value = -2.0f;
    f.p.slot(model::Pattern_Slot::TOF_2Theta).value = 1.8f;
    using S = model::Phase_Slot;
    const std::pair<S, float> par[] = {{S::Sig2, 0.5f}, {S::Sig1, 8.0f}, {S::Sig0, 5.0f}, {S::Gam2, k.g2},
                                       {S::Gam1, k.g1}, {S::Gam0, k.g0}, {S::Alph0, k.a0}, {S::Beta0, k.b0},
                                       {S::Alph1, k.a1}, {S::Beta1, k.b1}};
    for (const auto& [slot, v] : par) f.q.slot(slot).value = v;
    return;
  }
  f.setup(2, 7, 1.8f);
  f.p.slot(model::Pattern_Slot::Zero).value = 0.01f;
  f.p.slot(model::Pattern_Slot::Dtt1).value = 40.0f;
  f.p.slot(model::Pattern_Slot::Dtt2).value = 0.05f;
  using S = model::Phase_Slot;
  const std::pair<S, float> par[] = {{S::U, 5e-5f}, {S::V, 1e-3f}, {S::W, 0.004f}, {S::X, 0.002f}, {S::Y, 0.01f}};
  for (const auto& [slot, v] : par) f.q.slot(slot).value = v;
}

// The profile of each case against the numerical convolution of its pulse
// with the pseudo-Voigt of its widths (within 1e-3 of the peak; the
// moderator pulse, whose fast-decay term the library forms by a difference,
// within 3e-3), and unit area.  The energy peak is evaluated after a
// constant-wavelength reflection left its axial divergence in the context.
TEST(Dispersive_Profiles, AgainstNumericalConvolutionWithUnitArea) {
  const auto rows = testing::read_rows("dispersive_profiles.tsv");
  ASSERT_FALSE(rows.empty());
  for (int id = 1; id <= 5; ++id) {
    Single_Reflection f;
    fixture_case(f, id);
    Peak_Shapes(f.t.rc).Context.Axial_SL = 0.03f;
    Peak_Shapes(f.t.rc).Context.Axial_DL = 0.02f;
    f.calculate();
    double peak = 0.0, lo = 1e30, hi = -1e30;
    for (const auto& r : rows)
      if (static_cast<int>(r[0]) == id) {
        peak = std::max(peak, r[2]);
        lo = std::min(lo, r[1]);
        hi = std::max(hi, r[1]);
      }
    ASSERT_GT(peak, 0.0) << id;
    const double tol = (id == 3 ? 3e-3 : 1e-3) * peak;
    for (const auto& r : rows) {
      if (static_cast<int>(r[0]) != id) continue;
      EXPECT_NEAR(f.at(static_cast<float>(r[1])), r[2], tol) << "case " << id << " at " << r[1];
    }
    // Unit area over a range of forty times the fixture's span (the
    // Lorentzian tails beyond it hold a few parts in a thousand).
    const double span = hi - lo, a = lo - 20.0 * span, b = hi + 20.0 * span;
    const int steps = 40000;
    const double h = (b - a) / steps;
    double area = 0.0;
    for (int i = 0; i <= steps; ++i)
      area += (i == 0 || i == steps ? 0.5 : 1.0) * f.at(static_cast<float>(a + h * i));
    area *= h;
    EXPECT_NEAR(area, 1.0, 4e-3) << "case " << id;
  }
}

// Which profile codes and structure models each kind of pattern takes.
TEST(Dispersive_Pass, SetUpRefusals) {
  struct Row {
    int uni, code, jbt;
    const char* fault;  // empty: accepted
  };
  const Row rows[] = {{1, 7, 2, ""},          {1, 9, 2, ""},
                      {1, 10, -3, ""},        {1, 13, 2, ""},
                      {1, 5, 2, "time-of-flight peak shape"},
                      {1, 13, 7, "Jbt = 7 has no time-of-flight"},
                      {2, 0, 2, ""},          {2, 5, 3, ""},
                      {2, 7, 2, ""},          {2, 9, 2, "energy-dispersive peak shape"},
                      {2, 6, 2, "energy-dispersive peak shape"},
                      {2, 7, 1, "Jbt = 1 has no energy-dispersive"},
                      {3, 7, 2, "kind of abscissa"}};
  for (const Row& r : rows) {
    Single_Reflection f;
    f.setup(r.uni, r.code, 1.5f);
    f.t.rc.Model.pattern(1).Flag = 1;
    f.t.rc.Model.phase(1).Jbt = r.jbt;
    const std::string fault = Profile_Setup_Fault(f.t.rc);
    if (*r.fault == 0)
      EXPECT_EQ(fault, "") << r.uni << " " << r.code << " " << r.jbt;
    else
      EXPECT_NE(fault.find(r.fault), std::string::npos) << fault;
  }
}

// The pass over a time-of-flight pattern: each reflection once, the same
// profile as the sums called point by point; a negative variance fixed,
// listed and flagged; code 7 keeps no rise and decay.
TEST(Dispersive_Pass, ReflectionsOnceAndFixedWidths) {
  for (const int code : {9, 7}) {
    Dispersive_Pattern f(1, code);
    f.pp().slot(model::Phase_Slot::Alph0).value = 0.05f;  // Alpha0 and Beta0 given also for code 7
    f.pp().slot(model::Phase_Slot::Beta0).value = 0.03f;
    f.run(false, true);
    const auto y = f.yc();
    Profile(f.t.rc).reflections_calculated = 0;
    bool g = false, l = false;
    Pattern_Pass(f.t.rc, 1, g, l);
    EXPECT_EQ(Profile(f.t.rc).reflections_calculated, f.nref);
    EXPECT_FALSE(g || l);
    auto& w = f.t.rc.Arrays;
    for (int i = 1; i <= f.npts; i += 13) {
      const auto I = static_cast<std::size_t>(i);
      EXPECT_NEAR(w.YC(I, 1), y[I - 1], 1e-5 * std::max(1.0, y[I - 1])) << i;
    }
    if (code == 7)
      for (int r = 1; r <= f.nref; ++r) {
        EXPECT_EQ(w.REFS(static_cast<std::size_t>(r), model::Refs_Column::Alpha, 1), 0.0f);
        EXPECT_EQ(w.REFS(static_cast<std::size_t>(r), model::Refs_Column::Beta, 1), 0.0f);
      }
  }
  Dispersive_Pattern f(1, 9);
  Scratch_Folder dir;
  f.t.open_listing(dir.folder() + "tof.out");
  f.pp().slot(model::Phase_Slot::Sig0).value = -1000.0f;  // Sig-0
  for (int k = 0; k < 4; ++k) f.pp().slot(model::Phase_Slot::Gam2 + k).value = 0.0f;  // no Lorentzian: H is HG
  Prepare_Profile_State(f.t.rc, 0);
  bool g = false, l = false;
  Calc_Reflections_TOF(f.t.rc, 1, 1, g, l);
  EXPECT_TRUE(g);
  EXPECT_FALSE(l);
  EXPECT_EQ(f.t.rc.Arrays.HALFG(1, 1), 1.0e-10f);
  EXPECT_NEAR(f.t.rc.Arrays.REFS(1, model::Refs_Column::Width, 1), 2.35482e-5f, 1e-10f);
  EXPECT_EQ(Profile(f.t.rc).fixes(1).gauss.count, 1);
  Report_Width_Fixes(f.t.rc, 1);
  EXPECT_NE(f.t.listing().find(" => Square of Gaussian-FWHM <0 at 1 of "), std::string::npos) << f.t.listing();
  EXPECT_NE(f.t.listing().find("made negative by: Sig-0 = -1000"), std::string::npos) << f.t.listing();
}

// A pass without derivatives gives the same numbers, bit for bit, as one
// with them: the energy pseudo-Voigts from their kept window terms (Wdt 6,
// where the Gaussian part is left out towards the window's edges), the
// back-to-back reflections evaluated two at a time.
TEST(Dispersive_Pass, ValuePassEqualsTheDerivativePass) {
  for (const auto& [uni, code] : {std::pair{2, 7}, {2, 5}, {1, 9}, {1, 10}, {1, 13}}) {
    SCOPED_TRACE(::testing::Message() << "uni " << uni << " code " << code);
    Dispersive_Pattern f(uni, code);
    if (uni == 2) f.pat().Wdt = 6.0f;
    f.refine('P', number(model::Phase_Slot::Scale));
    auto& w = f.t.rc.Arrays;
    const auto yc = [&](bool derivatives) {
      f.run(derivatives, true);
      std::vector<float> y;
      for (int i = 1; i <= f.npts; ++i) y.push_back(w.YC(static_cast<std::size_t>(i), 1));
      return y;
    };
    const std::vector<float> value = yc(false), general = yc(true);
    int overlaps = 0;
    for (int i = 1; i <= f.npts; ++i) {
      const run::Point_Reflections kr = w.KR(static_cast<std::size_t>(i), 1);
      overlaps += kr.First > 0 && kr.Last > kr.First;
      ASSERT_EQ(value[static_cast<std::size_t>(i - 1)], general[static_cast<std::size_t>(i - 1)]) << "point " << i;
    }
    EXPECT_GT(overlaps, 20);
  }
}

}  // namespace
}  // namespace engine::profile
