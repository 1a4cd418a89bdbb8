#include "engine/results/profile_results.h"

#include <array>
#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/data/resolution.h"
#include "engine/profile/cell_sigma.h"
#include "engine/refine/cycle_state.h"
#include "engine/results/mode_results.h"
#include "engine/results/report_internal.h"
#include "engine/results/shifts.h"
#include "engine/model/flag_codes.h"
#include "engine/run/messages.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/math/trig_bessel.h"

namespace engine::results {

using run::Run_Context;

Volume_Result Cell_Volume_Variance(const std::array<double, 6>& c,
                                   const std::array<std::array<double, 6>, 6>& cov) {
  const double ca = orbelin::math::Cos_Deg_Dp(c[3]), cb = orbelin::math::Cos_Deg_Dp(c[4]),
               cg = orbelin::math::Cos_Deg_Dp(c[5]);
  const double root = 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg;
  Volume_Result r;
  r.V = c[0] * c[1] * c[2] * std::sqrt(std::max(root, 0.0));
  // The direct metric is the inverse of the reciprocal one: G11 = a^2, ...,
  // G23 = b c cos(alpha); d ln det G* / dG*_ij = G_ji.
  const std::array<double, 6> g{-0.5 * r.V * c[0] * c[0], -0.5 * r.V * c[1] * c[1],
                                -0.5 * r.V * c[2] * c[2], -0.5 * r.V * c[1] * c[2] * ca,
                                -0.5 * r.V * c[0] * c[2] * cb, -0.5 * r.V * c[0] * c[1] * cg};
  double v = 0.0;
  for (std::size_t i = 0; i < 6; ++i)
    for (std::size_t j = 0; j < 6; ++j) v += g[i] * cov[i][j] * g[j];
  r.Variance = std::max(v, 0.0);
  return r;
}

namespace {

// A repair: the value set, the multiplier halved, the text shown and written
// to the listing whatever the switches.
void warn(Run_Context& rc, const std::string& text) {
  run::Write_Msg(rc, text);
  if (std::fstream* out = run::Channel_Stream(rc, run::Listing_Channel)) *out << text << '\n';
}

struct Slot_Work {
  Run_Context& rc;
  model::Phase_Pattern_Record& pp;
  Cycle_Results_State& st;
  std::vector<float> before;  // the values before this cycle's shifts

  // Puts slot k to v, halves its multiplier and records it again.
  void repair(int k, float v, const float* sigma = nullptr) {
    model::Param_Slot& s = pp.slot_at(k);
    s.value = v;
    s.code *= 0.5f;
    const float applied = v - before[static_cast<std::size_t>(k)];
    if (s.number != 0) st.Slot_Shift[static_cast<std::size_t>(k)] = applied;
    Record_Again(rc, s, applied, sigma);
  }
};

bool hexagonal_axes(int laue) { return laue >= 8 && laue <= 12; }

std::size_t index_of(model::Phase_Slot s) { return static_cast<std::size_t>(model::Slot_Number(s)); }

// The shifts of one phase's profile parameters in one pattern.
struct Profile_Shifts {
  Run_Context& rc;
  const int pattern, phase;
  int& count;
  model::PCR_Model& m;
  model::Pattern_Record& pat;
  model::Phase_Record& ph;
  model::Phase_Pattern_Record& pp;
  Cycle_Results_State& st;
  run::Work_Arrays& w;
  Slot_Work sw;
  const bool tof, limits;

  Profile_Shifts(Run_Context& rc_, int pattern_, int phase_, int& count_)
      : rc(rc_), pattern(pattern_), phase(phase_), count(count_), m(rc_.Model), pat(m.pattern(pattern_)),
        ph(m.phase(phase_)), pp(m.phase_pattern(phase_, pattern_)), st(Cycle_Results(rc_)), w(rc_.Arrays),
        sw{rc_, pp, st, std::vector<float>(model::MPAR + 1, 0.0f)}, tof(pat.Uni == model::uni::Time_Of_Flight), limits(m.Nre != 0) {
    if (st.Slot_Shift.size() < model::MPAR + 1) {
      st.Slot_Shift.assign(model::MPAR + 1, 0.0f);
      st.Slot_Sigma.assign(model::MPAR + 1, 0.0f);
    }
  }

  // The value a refined slot takes from this cycle's solution alone.
  float solved_value(model::Phase_Slot slot) const {
    const model::Param_Slot& s = pp.slot(slot);
    const int n = s.number;
    if (n == 0 || static_cast<std::size_t>(n) > w.VX.data.size() || static_cast<std::size_t>(n) > w.RJAC.rows)
      return s.value;
    return s.value + m.R_pr * s.code * w.VX(n);
  }

  // The split S_L - D_L of this phase in this pattern as the cycles left it.
  refine::Cycle_State::Axial_Split& split_state() {
    auto& steps = rc.State<refine::Cycle_State>().Axial_Split_Steps;
    if (steps.size() < static_cast<std::size_t>(phase)) steps.resize(static_cast<std::size_t>(phase));
    auto& row = steps[static_cast<std::size_t>(phase - 1)];
    if (row.size() < static_cast<std::size_t>(pattern)) row.resize(static_cast<std::size_t>(pattern));
    return row[static_cast<std::size_t>(pattern - 1)];
  }

  // The new values of S_L and D_L (see keep_in_range), worked out at the
  // first of the two that is refined: S_L comes first in slot order, so at
  // its turn D_L is not shifted yet, and when S_L is not refined it keeps
  // its value.
  std::array<float, 2> axial_values(std::size_t K) {
    using model::Phase_Slot;
    const std::size_t isl = index_of(Phase_Slot::S_L);
    const bool at_sl = K == isl;
    const model::Param_Slot &sls = pp.slot(Phase_Slot::S_L), &dls = pp.slot(Phase_Slot::D_L);
    const std::array<float, 2> before{sw.before[isl], at_sl ? dls.value : sw.before[K]};
    std::array<float, 2> v{sls.value, at_sl ? solved_value(Phase_Slot::D_L) : dls.value};
    // Each ratio moves at most by the sum of the two (0.01 at least).
    const float bound = std::max(std::fabs(before[0]) + std::fabs(before[1]), 0.01f);
    for (std::size_t i = 0; i < 2; ++i)
      if (std::fabs(v[i] - before[i]) > bound) v[i] = before[i] + std::copysign(bound, v[i] - before[i]);
    // A ratio shifted below 0 (where the profile changes its form) goes
    // half-way there instead.
    for (std::size_t i = 0; i < 2; ++i)
      if (v[i] < 0.0f) {
        v[i] = 0.5f * before[i];
        warn(rc, std::string(" WARNING, parameter ") + (i == 0 ? "S_L" : "D_L") +
                     " < 0, set to half its previous value");
      }
    if (sls.number != 0 && dls.number != 0 && sls.number != dls.number) {
      // Refined as two parameters, the split S_L - D_L is the part of the
      // pair the data fix least, and with a misfit of a few chi-square
      // units the linear step along it overshoots: its steps take a factor
      // that is halved each time a step reverses the last one (the optimum
      // lies between the last two values).  The profile is the same for
      // (S_L, D_L) and (D_L, S_L), with a kink where the two are equal
      // (there the two derivative columns coincide): a step that would
      // carry the split across 0 is taken to the exchanged pair, which
      // makes the same profile, so the ratios keep their order and the
      // split never lands on the kink.  The sum of the two keeps its step.
      refine::Cycle_State::Axial_Split& last = split_state();
      const float split0 = before[0] - before[1], sum = v[0] + v[1];
      float step = v[0] - v[1] - split0;
      if (last.Last_Step != 0.0f && step != 0.0f && (step < 0.0f) != (last.Last_Step < 0.0f)) last.Factor *= 0.5f;
      float split = split0 + step * last.Factor;
      // The exchange gives the same profile only when the phase's ratios are
      // the whole asymmetry: a resolution file that adds S_L and D_L of the
      // instrument (Res 8, or its ASYM line) moves the kink elsewhere.
      const bool instrument_ratios =
          rc.Model.pattern(pattern).Res == model::res::Width_Table_Asymmetry || data::Pattern_Resolution(rc, pattern).Given.Asym;
      if (!instrument_ratios && split0 != 0.0f && (split < 0.0f) != (split0 < 0.0f)) split = -split;
      v = {0.5f * (sum + split), 0.5f * (sum - split)};
      last.Last_Step = split - split0;
    }
    return v;
  }

  // The new values of the pair, kept from the turn of the first refined one.
  std::optional<std::array<float, 2>> axial;

  // The step of an axial-divergence ratio.
  void limit_axial_step(std::size_t K, model::Param_Slot& s, float& shift) {
    if (!axial) axial = axial_values(K);
    s.value = (*axial)[K == index_of(model::Phase_Slot::S_L) ? 0 : 1];
    shift = s.value - sw.before[K];
  }

  // A shifted value out of its range without shift limits: the value set,
  // the multiplier halved.
  void keep_in_range(int k, model::Param_Slot& s, float& sigma, float& shift) {
    const auto K = static_cast<std::size_t>(k);
    auto fix = [&](float v, float sig, const char* text) {
      s.value = v;
      s.code *= 0.5f;
      sigma = sig;
      shift = v - sw.before[K];
      warn(rc, text);
    };
    using model::Phase_Slot;
    const auto slot = model::Place_Number<Phase_Slot>(k);
    if (pp.Npr == model::npr::TCH_Pseudo_Voigt || pp.Npr == model::npr::Tripled_Pseudo_Voigt) {
      if (slot == Phase_Slot::X && s.value < 0.0f)
        fix(0.0001f, 1.0f, " WARNING, parameter X < 0, fixed to 0.0001: Multiplier divided by 2");
      else if (slot == Phase_Slot::Y && s.value < 0.0f)
        fix(0.0001f, 1.0f, " WARNING, parameter Y < 0, fixed to 0.0001: Multiplier divided by 2");
      else if (slot == Phase_Slot::LorStr && s.value < 0.0f)
        fix(0.00001f, 1.0f,
            " WARNING, parameter L_Aniso_Strain < 0, fixed to 0.00001: Multiplier divided by 2");
    }
    // The axial-divergence ratios of a constant-wavelength pattern are
    // widths over a distance, and the profile depends on them far from
    // linearly: one cycle moves a ratio at most by the sum of the two (or
    // 0.01 when that is smaller), and a shift that would take it below 0
    // (where the profile changes its form) takes it half-way there instead;
    // refined apart, their split is held as axial_values says.  The
    // multipliers are kept, so that the next cycle can go back.
    if ((pp.Npr == model::npr::TCH_Pseudo_Voigt || pp.Npr == model::npr::Axial_Pseudo_Voigt) && !tof &&
        (slot == Phase_Slot::S_L || slot == Phase_Slot::D_L))
      limit_axial_step(K, s, shift);
    if (tof) {
      if (slot == Phase_Slot::S_L && pat.Iabscor == 4 && s.value < 0.0f)
        fix(0.0001f, 1.0f, " WARNING, Absorption parameter < 0, fixed to 0.0001: Multiplier divided by 2");
      else if (slot == Phase_Slot::Gam1 && pat.Res == model::res::None && s.value < 0.0f)
        fix(sw.before[K], 0.0f,
            " WARNING, Lorentzian gamma-1 < 0, fixed to previous value: Multiplier divided by 2");
      else if (slot == Phase_Slot::Sig1 && pat.Res == model::res::None && s.value < 0.0f)
        fix(sw.before[K], 0.0f,
            " WARNING, Gaussian sigma-1 < 0, fixed to previous value: Multiplier divided by 2");
    }
  }

  // Every refined place gets its shift and deviation.
  void slots() {
    for (int k = 1; k <= model::MPAR; ++k) {
      model::Param_Slot& s = pp.slot_at(k);
      const auto K = static_cast<std::size_t>(k);
      sw.before[K] = s.value;
      const int n = s.number;
      if (n == 0 || static_cast<std::size_t>(n) > w.VX.data.size() ||
          static_cast<std::size_t>(n) > w.RJAC.rows) {
        st.Slot_Shift[K] = 0.0f;
        st.Slot_Sigma[K] = 0.0f;
        continue;
      }
      float& sigma = st.Slot_Sigma[K];
      float& shift = st.Slot_Shift[K];
      sigma = std::abs(std::sqrt(std::abs(w.RJAC(static_cast<std::size_t>(n), static_cast<std::size_t>(n)))) * s.code);
      const float delta = m.R_pr * s.code * w.VX(n);
      // Under box limits the shift shown and recorded is the one computed,
      // also when the limit rule applied another change.
      shift = delta;
      if (limits && n <= m.NPARAM) {
        Apply_Shift_Limits(rc, s.value, delta, s.code, n, count);
      } else {
        s.value += delta;
        shift = delta;
        keep_in_range(k, s, sigma, shift);
      }
      Record_Parameter(rc, n, s.code, s.value, sigma, shift);
    }
  }

  // Scales, extinction, absorption and preferred orientation out of their
  // ranges are repaired, with warnings.
  void range_checks() {
    if (std::abs(pp.Irf) == model::irf::Integrated) {
      for (std::size_t i = 0; i < model::Integrated_Scale_Numbers.size(); ++i) {
        const int k = model::Integrated_Scale_Numbers[i];
        if (!(pp.slot_at(k).value < 0.0f)) continue;
        // The message counts the first six scales by their rank, the others
        // by their place.
        const int number = i < 6 ? static_cast<int>(i) + 1 : k;
        run::Write_Msg_Num(rc, " WARNING, Negative Scale factor number:", number, 0.0f, 1);
        run::Write_Msg(rc, " Program is fixing SCALE to 1.E-10 and dividing by 2 the multiplier of shifts");
        if (std::fstream* out = run::Channel_Stream(rc, run::Listing_Channel))
          *out << " WARNING, Scale factor <0, fixed to 1.E-10: Multiplier divided by 2\n";
        sw.repair(k, 1.0e-10f);
      }
      return;
    }
    if (pp.slot(model::Phase_Slot::Scale).value < 0.0f) {
      run::Write_Msg_Num(rc, " WARNING, Negative Scale factor for phase:", phase, 0.0f, 1);
      run::Write_Msg(rc, " Program is fixing SCALE to 1.E-10 and dividing by 2 the multiplier of shifts");
      if (std::fstream* out = run::Channel_Stream(rc, run::Listing_Channel))
        *out << " WARNING, Scale factor <0, fixed to 1.E-10: Multiplier divided by 2\n";
      sw.repair(model::Slot_Number(model::Phase_Slot::Scale), 1.0e-10f);
    }
    if (tof) {
      if (pp.slot(model::Phase_Slot::Extinc).value < 0.0f) {
        run::Write_Msg_Num(rc, " WARNING, Negative Extinction for phase:", phase, 0.0f, 1);
        run::Write_Msg(rc, " Program is fixing Extinction to 0.0001 and dividing by 2 the multiplier of shifts");
        if (std::fstream* out = run::Channel_Stream(rc, run::Listing_Channel))
          *out << " WARNING, Extinction <0, fixed to 0.0001: Multiplier divided by 2\n";
        sw.repair(model::Slot_Number(model::Phase_Slot::Extinc), 0.0001f);
      }
      if (pat.Iabscor == 4 && pp.slot(model::Phase_Slot::S_L).value < 0.0f) {
        run::Write_Msg(rc, " WARNING, Absorption parameter < 0, fixed to 0.0001: Multiplier divided by 2");
        if (std::fstream* out = run::Channel_Stream(rc, run::Listing_Channel))
          *out << " WARNING, Absorption <0, fixed to 0.0001: Multiplier divided by 2\n";
        sw.repair(model::Slot_Number(model::Phase_Slot::S_L), 0.0001f);
      }
    }
    if (pp.slot(model::Phase_Slot::Pref2).value < 0.0f) {
      warn(rc, " WARNING, Pref. Or. parameter < 0, fixed to 0.0: Multiplier divided by 2");
      sw.repair(model::Slot_Number(model::Phase_Slot::Pref2), 0.0f);
    }
    if (pp.slot(model::Phase_Slot::Pref2).value > 1.0f) {
      warn(rc, " WARNING, Fraction Pref. Or. parameter > 1, fixed to 1.0: Multiplier divided by 2");
      sw.repair(model::Slot_Number(model::Phase_Slot::Pref2), 1.0f);
    }
    if (pat.Nor == model::nor::Modified_March && pp.slot(model::Phase_Slot::Pref1).value < 0.0f) {
      warn(rc, " WARNING, M-D Pref. Or. parameter < 0, fixed to 1.0: Multiplier divided by 2");
      sw.repair(model::Slot_Number(model::Phase_Slot::Pref1), 1.0f);
    }
  }

  void propagation_vectors() {
    for (int j = 1; j <= std::min<int>(ph.Nvk, static_cast<int>(std::min<std::size_t>(ph.Vectors.size(), 24))); ++j) {
      model::Propagation_Vector& v = ph.Vectors[static_cast<std::size_t>(j - 1)];
      for (int c = 0; c < 3; ++c) {
        const auto C = static_cast<std::size_t>(c);
        float& shift = st.Kvec_Shift[static_cast<std::size_t>(j - 1)][C];
        float& sigma = st.Kvec_Sigma[static_cast<std::size_t>(j - 1)][C];
        const int n = v.Number[C];
        if (n == 0 || static_cast<std::size_t>(n) > w.VX.data.size() ||
            static_cast<std::size_t>(n) > w.RJAC.rows) {
          shift = sigma = 0.0f;
          continue;
        }
        const float mult = v.Code[C];
        sigma = std::abs(std::sqrt(std::abs(w.RJAC(static_cast<std::size_t>(n), static_cast<std::size_t>(n)))) * mult);
        const float delta = m.R_pr * mult * w.VX(n);
        shift = delta;
        if (limits && n <= m.NPARAM)
          Apply_Shift_Limits(rc, v.K[C], delta, mult, n, count);
        else
          v.K[C] += delta;
        Record_Parameter(rc, n, mult, v.K[C], sigma, shift);
      }
    }
  }

  // The volume and its variance from the whole covariance of the metric.
  void cell_volume(const std::array<float, 6>& cell) {
    std::array<double, 6> c{};
    std::array<std::array<double, 6>, 6> mc{};
    for (int i = 0; i < 6; ++i) {
      c[static_cast<std::size_t>(i)] = cell[static_cast<std::size_t>(i)];
      const model::Param_Slot& si = pp.slot(model::Phase_Slot::Cell_A + i);
      for (int j = 0; j < 6; ++j) {
        const model::Param_Slot& sj = pp.slot(model::Phase_Slot::Cell_A + j);
        if (si.number > 0 && sj.number > 0 && static_cast<std::size_t>(si.number) <= w.RJAC.rows &&
            static_cast<std::size_t>(sj.number) <= w.RJAC.rows)
          mc[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
              static_cast<double>(si.code) * sj.code *
              w.RJAC(static_cast<std::size_t>(si.number), static_cast<std::size_t>(sj.number));
      }
    }
    const Volume_Result vol = Cell_Volume_Variance(c, mc);
    pp.Cell_Volume = static_cast<float>(vol.V);
    pp.Cell_Volume_Var = static_cast<float>(vol.Variance);
  }

  // The cell from the refined metric, with its deviations and volume.
  void cell() {
    const std::size_t scale = index_of(model::Phase_Slot::Scale);
    const std::size_t first = index_of(model::Phase_Slot::Cell_A);
    profile::Cell_Covariance cov{};
    std::array<float, 6> cell{};
    if (!profile::Covariance_Sigma(rc, pattern, cov, cell, phase)) {
      for (int i = 0; i < 6; ++i) {
        st.Cell[static_cast<std::size_t>(i)] = pp.Phase_Cell[static_cast<std::size_t>(i)];
        st.Cell_Sigma[static_cast<std::size_t>(i)] = 0.0f;
        st.Slot_Shift[first + static_cast<std::size_t>(i)] = 0.0f;
      }
      pp.Scale_Var = st.Slot_Sigma[scale] * st.Slot_Sigma[scale];
      return;
    }
    for (int i = 3; i < 6; ++i) {
      float& a = cell[static_cast<std::size_t>(i)];
      if (std::abs(a - 90.0f) < 2.0e-5f) a = 90.0f;
      else if (std::abs(a - 120.0f) < 2.0e-5f) a = 120.0f;
    }
    for (int i = 0; i < 6; ++i) {
      const auto I = static_cast<std::size_t>(i);
      st.Cell[I] = cell[I];
      st.Cell_Sigma[I] = cov[I][I];
      st.Slot_Shift[first + I] = cell[I] - pp.Phase_Cell[I];
      pp.Phase_Cell[I] = cell[I];
    }
    const bool hex = hexagonal_axes(ph.Laue);
    for (int i = 0; i < 6; ++i) {
      if (hex && i != 0 && i != 2) continue;
      const int n = pp.slot(model::Phase_Slot::Cell_A + i).number;
      if (n == 0 || static_cast<std::size_t>(n) >= w.VALX.data.size()) continue;
      w.VALX(n) = cell[static_cast<std::size_t>(i)];
      w.SVALX(n) = st.Cell_Sigma[static_cast<std::size_t>(i)];
    }
    cell_volume(cell);
    pp.Scale_Var = st.Slot_Sigma[scale] * st.Slot_Sigma[scale];
    orbelin::crystal::Build_Crystal_Cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]},
                                         ph.Cell, 'A');
    for (int i = 0; i < 3; ++i) {
      const auto I = static_cast<std::size_t>(i);
      ph.Cell.Lengths_Sigma[I] = st.Cell_Sigma[I];
      ph.Cell.Angles_Sigma[I] = hex ? 0.0f : st.Cell_Sigma[I + 3];
    }
  }
};

}  // namespace

void Write_Profile_Results(Run_Context& rc, int pattern, int phase, int& count, bool listing,
                           bool summary) {
  Profile_Shifts sh(rc, pattern, phase, count);
  sh.slots();
  Write_Further_Results(rc, pattern, phase, listing, summary);
  // The section header comes before the warnings of the range checks.
  Write_Profile_Header(rc, pattern, phase, listing, summary);
  sh.range_checks();
  sh.propagation_vectors();
  sh.cell();
  Write_Profile_Report(rc, pattern, phase, listing, summary);
  Write_Profile_Sections(rc, pattern, phase, listing, summary, sh.sw.before);
}

}  // namespace engine::results
