#include "engine/results/profile_results.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/data/resolution.h"
#include "engine/profile/cell_sigma.h"
#include "engine/refine/param_names.h"
#include "engine/results/bounded_shifts.h"
#include "engine/refine/cycle_state.h"
#include "engine/results/mode_results.h"
#include "engine/results/report_internal.h"
#include "engine/results/shifts.h"
#include "engine/model/flag_codes.h"
#include "engine/run/messages.h"
#include "engine/run/value_origins.h"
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

// A warning of the shifts: shown and written to the listing whatever the
// switches.
void warn(Run_Context& rc, const std::string& text) {
  run::Write_Msg(rc, text);
  if (std::fstream* out = run::Channel_Stream(rc, run::Listing_Channel)) *out << text << '\n';
}

struct Slot_Work {
  Run_Context& rc;
  model::Phase_Pattern_Record& pp;
  Cycle_Results_State& st;
  std::vector<float> before;  // the values before this cycle's shifts

  // Puts slot k to v (its multiplier kept) and records it again.
  void repair(int k, float v) {
    model::Param_Slot& s = pp.slot_at(k);
    s.value = v;
    const float applied = v - before[static_cast<std::size_t>(k)];
    if (s.number != 0) st.Slot_Shift[static_cast<std::size_t>(k)] = applied;
    Record_Again(rc, s, applied);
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
  const std::vector<Place_Bound> bounds;

  Profile_Shifts(Run_Context& rc_, int pattern_, int phase_, int& count_)
      : rc(rc_), pattern(pattern_), phase(phase_), count(count_), m(rc_.Model), pat(m.pattern(pattern_)),
        ph(m.phase(phase_)), pp(m.phase_pattern(phase_, pattern_)), st(Cycle_Results(rc_)), w(rc_.Arrays),
        sw{rc_, pp, st, std::vector<float>(model::MPAR + 1, 0.0f)}, tof(pat.Uni == model::uni::Time_Of_Flight), limits(m.Nre != 0),
        bounds(Profile_Bounds(rc_, pattern_, phase_)) {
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

  // The new values of S_L and D_L (Axial_Ratio_Step), worked out at the
  // first of the two that is refined: S_L comes first in slot order, so at
  // its turn D_L is not shifted yet, and when S_L is not refined it keeps
  // its value.
  std::array<float, 2> axial_values(std::size_t K) {
    using model::Phase_Slot;
    const std::size_t isl = index_of(Phase_Slot::S_L);
    const bool at_sl = K == isl;
    const model::Param_Slot &sls = pp.slot(Phase_Slot::S_L), &dls = pp.slot(Phase_Slot::D_L);
    const std::array<float, 2> before{sw.before[isl], at_sl ? dls.value : sw.before[K]};
    const std::array<float, 2> v{sls.value, at_sl ? solved_value(Phase_Slot::D_L) : dls.value};
    refine::Cycle_State::Axial_Split& state = Axial_Split_State(rc, pattern, phase);
    Axial_Step a = Axial_Ratio_Step(before, v, sls.number != 0 && dls.number != 0 && sls.number != dls.number,
                                    Axial_Exchange_Allowed(rc, pattern), state, Axial_Step_Chi2(rc));
    Sum_For_Split_Taken(rc, sls, dls, before, a);
    state = a.split;
    if (a.returned) {
      char split[32], share[16], from[32], to[32];
      std::snprintf(split, sizeof split, "%.3g", static_cast<double>(a.values[0] - a.values[1]));
      std::snprintf(share, sizeof share, "%.3g", 100.0 * Axial_Split_Floor);
      std::snprintf(from, sizeof from, "%.6g", static_cast<double>(a.split.Chi2_Before_Widening));
      std::snprintf(to, sizeof to, "%.6g", static_cast<double>(Axial_Step_Chi2(rc)));
      state.Held_Apart = true;
      warn(rc, " => S_L and D_L of phase " + std::to_string(phase) + " in pattern " + std::to_string(pattern) +
                   ": the step that widened their split from its floor raised the chi-square from " + from + " to " +
                   to + "; the split goes back to S_L - D_L = " + split + " (" + share +
                   " % of their sum) and stays there; give both one codeword to refine them as one");
    }
    if (a.held_apart && !state.Held_Apart) {
      state.Held_Apart = true;
      char split[32], share[16];
      std::snprintf(split, sizeof split, "%.3g", static_cast<double>(a.values[0] - a.values[1]));
      std::snprintf(share, sizeof share, "%.3g", 100.0 * Axial_Split_Floor);
      warn(rc, " => S_L and D_L of phase " + std::to_string(phase) + " in pattern " + std::to_string(pattern) +
                   " are held apart at S_L - D_L = " + split + " (" + share + " % of their sum): the data ask for S_L = D_L, where their derivatives, refined as two"
                   " parameters, are equal and the normal matrix is singular; give both one codeword to refine"
                   " them as one");
    }
    // A ratio the step took below 0 goes half-way to 0: said in the form of
    // every bound.
    for (std::size_t i = 0; i < 2; ++i)
      if (a.halved[i]) {
        const int slot = model::Slot_Number(i == 0 ? Phase_Slot::S_L : Phase_Slot::D_L);
        const Place_Bound zero{slot, 0.0f, false, std::numeric_limits<float>::quiet_NaN(), Bound_Check::In_Loop};
        const std::string name = refine::Phase_Param_Name(m, phase, slot, pattern);
        std::string line = Bound_Line(name, zero, a.asked[i], before[i], a.values[i]);
        // Refined apart, the pair's split rule may take it elsewhere.
        if (std::fabs(a.values[i] - 0.5f * before[i]) > 1.0e-6f * std::fabs(before[i])) {
          line = Bound_Line(name, zero, a.asked[i], before[i], 0.5f * before[i]);
          char taken[32];
          std::snprintf(taken, sizeof taken, "%.6g", static_cast<double>(a.values[i]));
          line.insert(line.rfind(" (its multiplier kept)"),
                      ", and the step of the pair S_L, D_L takes it to " + std::string(taken));
        }
        warn(rc, line);
      }
    return a.values;
  }

  // The new values of the pair, kept from the turn of the first refined one.
  std::optional<std::array<float, 2>> axial;

  // The step of an axial-divergence ratio.
  void limit_axial_step(std::size_t K, model::Param_Slot& s, float& shift) {
    if (!axial) axial = axial_values(K);
    s.value = (*axial)[K == index_of(model::Phase_Slot::S_L) ? 0 : 1];
    shift = s.value - sw.before[K];
  }

  // A place past its bound goes half-way there from its value before the
  // cycle, or takes its rule's reset value (bounded_shifts.h); one line says
  // what was done.
  void to_bound(const Place_Bound& b) {
    model::Param_Slot& s = pp.slot_at(b.slot);
    const float before = sw.before[static_cast<std::size_t>(b.slot)], asked = s.value;
    const float v = Toward_Bound(before, b);
    if (b.when == Bound_Check::In_Loop)
      s.value = v;
    else
      sw.repair(b.slot, v);
    warn(rc, Bound_Line(refine::Phase_Param_Name(m, phase, b.slot, pattern), b, asked, before, v));
  }

  // A shifted value without shift limits: a bounded one kept in its range,
  // and the axial-divergence ratios of a constant-wavelength pattern, which
  // are widths over a distance and on which the profile depends far from
  // linearly, stepped by Axial_Ratio_Step.  The multipliers are kept, so
  // that the next cycle can go back.
  void keep_in_range(int k, model::Param_Slot& s, float& shift) {
    const auto K = static_cast<std::size_t>(k);
    for (const Place_Bound& b : bounds)
      if (b.when == Bound_Check::In_Loop && b.slot == k && Past_Bound(s.value, b)) {
        to_bound(b);
        shift = s.value - sw.before[K];
        break;
      }
    using model::Phase_Slot;
    const auto slot = model::Place_Number<Phase_Slot>(k);
    if (Axial_Ratios_Stepped(rc, pattern, phase) && (slot == Phase_Slot::S_L || slot == Phase_Slot::D_L))
      limit_axial_step(K, s, shift);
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
        keep_in_range(k, s, shift);
      }
      Record_Parameter(rc, n, s.code, s.value, sigma, shift);
    }
  }

  // Scales, extinction, absorption and preferred orientation out of their
  // ranges after the slot loop, with warnings.
  void range_checks() {
    for (const Place_Bound& b : bounds)
      if (b.when == Bound_Check::After_Loop && Past_Bound(pp.slot_at(b.slot).value, b)) to_bound(b);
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
    // A cell none of whose parameters is refined keeps the values it was
    // given: the cell of its metric differs from them in the last bit, which
    // the control file written would then carry.
    bool refined = false;
    for (int i = 0; i < 6; ++i) refined = refined || pp.slot(model::Phase_Slot::Cell_A + i).number != 0;
    for (int i = 0; i < 6; ++i) {
      const auto I = static_cast<std::size_t>(i);
      st.Cell[I] = cell[I];
      st.Cell_Sigma[I] = cov[I][I];
      st.Slot_Shift[first + I] = cell[I] - pp.Phase_Cell[I];
      if (refined) pp.Phase_Cell[I] = cell[I];
      if (refined) rc.State<run::Value_Origins>().Sigma[&pp.Phase_Cell[I]] = cov[I][I];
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
