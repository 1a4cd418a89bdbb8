#include "engine/results/bounded_shifts.h"

#include <algorithm>
#include <limits>
#include <sstream>

#include "engine/data/resolution.h"
#include "engine/model/flag_codes.h"
#include "engine/refine/normal_equations.h"

namespace engine::results {

using run::Run_Context;

namespace {

constexpr float previous_value = std::numeric_limits<float>::quiet_NaN();

Place_Bound at_zero(int slot, float reset, Bound_Check when) { return Place_Bound{slot, 0.0f, false, reset, when}; }
Place_Bound at_zero(model::Phase_Slot s, float reset, Bound_Check when) {
  return at_zero(model::Slot_Number(s), reset, when);
}

std::string number_text(float v) {
  std::ostringstream o;
  o.precision(6);
  o << v;
  return o.str();
}

}  // namespace

std::vector<Place_Bound> Profile_Bounds(const Run_Context& rc, int pattern, int phase) {
  using S = model::Phase_Slot;
  using C = Bound_Check;
  const model::Pattern_Record& pat = rc.Model.pattern(pattern);
  const model::Phase_Pattern_Record& pp = rc.Model.phase_pattern(phase, pattern);
  const bool tof = pat.Uni == model::uni::Time_Of_Flight;
  std::vector<Place_Bound> b;
  // In the slot loop, in slot order within each group.
  if (pp.Npr == model::npr::TCH_Pseudo_Voigt || pp.Npr == model::npr::Tripled_Pseudo_Voigt) {
    b.push_back(at_zero(S::X, 0.0001f, C::In_Loop));
    b.push_back(at_zero(S::Y, 0.0001f, C::In_Loop));
    b.push_back(at_zero(S::LorStr, 0.00001f, C::In_Loop));
  }
  if (tof) {
    if (pat.Iabscor == 4) b.push_back(at_zero(S::S_L, 0.0001f, C::In_Loop));
    if (pat.Res == model::res::None) {
      b.push_back(at_zero(S::Gam1, previous_value, C::In_Loop));
      b.push_back(at_zero(S::Sig1, previous_value, C::In_Loop));
    }
  }
  // After the slot loop.
  if (std::abs(pp.Irf) == model::irf::Integrated) {
    for (const int k : model::Integrated_Scale_Numbers) b.push_back(at_zero(k, 1.0e-10f, C::After_Loop));
    return b;
  }
  b.push_back(at_zero(S::Scale, 1.0e-10f, C::After_Loop));
  if (tof) {
    b.push_back(at_zero(S::Extinc, 0.0001f, C::After_Loop));
    if (pat.Iabscor == 4) b.push_back(at_zero(S::S_L, 0.0001f, C::After_Loop));
  }
  b.push_back(at_zero(S::Pref2, 0.0f, C::After_Loop));
  b.push_back(Place_Bound{model::Slot_Number(S::Pref2), 1.0f, true, 1.0f, C::After_Loop});
  if (pat.Nor == model::nor::Modified_March) b.push_back(at_zero(S::Pref1, 1.0f, C::After_Loop));
  // The ratios (0..3) and fractions (0..1) of the multi-axial orientation,
  // axis by axis.
  if (pat.Nor == model::nor::March_Dollase_Multiaxial || pat.Nor == model::nor::March_Dollase_Numeric)
    for (int i = 1; i <= std::clamp(pp.naxes, 0, 5); ++i) {
      const int ratio = model::Slot_Number(S::PO_Axes) + 2 * (i - 1), fraction = ratio + 1;
      b.push_back(at_zero(ratio, previous_value, C::Multi_Axial));
      b.push_back(Place_Bound{ratio, 3.0f, true, previous_value, C::Multi_Axial});
      b.push_back(at_zero(fraction, previous_value, C::Multi_Axial));
      b.push_back(Place_Bound{fraction, 1.0f, true, previous_value, C::Multi_Axial});
    }
  return b;
}

std::vector<Place_Bound> Pattern_Bounds(const Run_Context& rc, int pattern) {
  const model::Pattern_Record& p = rc.Model.pattern(pattern);
  if (p.Uni == model::uni::Laue || !(p.MORE == 1 || p.MORE == 3)) return {};
  using P = model::Pattern_Slot;
  const int p0 = model::Slot_Number(P::P0_mabs);
  // P0 at most 1, then P0, Cp and Tau at least 0.
  return {Place_Bound{p0, 1.0f, true, previous_value, Bound_Check::Pattern},
          at_zero(p0, previous_value, Bound_Check::Pattern),
          at_zero(model::Slot_Number(P::Cp_mabs), previous_value, Bound_Check::Pattern),
          at_zero(model::Slot_Number(P::Tau_mabs), previous_value, Bound_Check::Pattern)};
}

std::string Bound_Line(const std::string& name, const Place_Bound& b, float asked, float before, float value) {
  const std::string side = b.upper ? "above" : "below", bound = number_text(b.bound);
  // A place the cycle did not shift (not refined) that stands past its bound.
  if (asked == before)
    return " WARNING, " + name + " is " + number_text(before) + ", " + side + " its bound " + bound + "; " +
           (value == before ? std::string("it keeps that value") : "it is set to " + number_text(value));
  std::string line = " WARNING, " + name + ": the shift asks for " + number_text(asked) + ", " + side +
                     " its bound " + bound + "; ";
  const bool inside = b.upper ? before < b.bound : before > b.bound;
  if (inside)
    line += "it goes half-way there from its value before the cycle, " + number_text(before) + ", to " +
            number_text(value);
  else if (std::isnan(b.reset))
    line += "it is held at its value before the cycle, " + number_text(before) + ", which is " +
            (before == b.bound ? "at the bound" : "already " + side + " it");
  else
    line += "its value before the cycle, " + number_text(before) + ", is " +
            (before == b.bound ? "at the bound" : side + " it") + ", so it is set to " + number_text(value);
  return line + " (its multiplier kept)";
}

Axial_Step Axial_Ratio_Step(const std::array<float, 2>& before, const std::array<float, 2>& solved, bool apart,
                            bool exchange, refine::Cycle_State::Axial_Split split, float chi2) {
  Axial_Step r{solved, solved, {false, false}, solved, false, false, split};
  std::array<float, 2>& v = r.values;
  // The sum of the two and their split S_L - D_L move at most by half the
  // sum (0.01 at least), and so each ratio at most by the sum; the split
  // moves towards 0 at most by half its size, so that it never lands on
  // S_L = D_L.  (A bound of each ratio's step by the sum alone let the pair
  // triple at each cycle from a start far from the minimum, the widths
  // following it away.)
  const float bound = std::max(0.5f * (std::fabs(before[0]) + std::fabs(before[1])), 0.01f);
  auto clamp = [](float x, float b) { return std::fabs(x) > b ? std::copysign(b, x) : x; };
  const float split0 = before[0] - before[1], split_step = v[0] - v[1] - split0;
  const bool towards = split0 != 0.0f && (split_step < 0.0f) != (split0 < 0.0f);
  const float total = before[0] + before[1] + clamp(v[0] + v[1] - before[0] - before[1], bound);
  const float difference = split0 + clamp(split_step, towards ? std::min(bound, 0.5f * std::fabs(split0)) : bound);
  v = {0.5f * (total + difference), 0.5f * (total - difference)};
  // A ratio shifted below 0 (where the profile changes its form) goes
  // half-way there instead.
  r.asked = v;
  for (std::size_t i = 0; i < 2; ++i)
    if (v[i] < 0.0f) {
      v[i] = 0.5f * before[i];
      r.halved[i] = true;
    }
  r.profile = v;
  if (apart) {
    // Refined as two parameters, the split S_L - D_L is the part of the
    // pair the data fix least, and with a misfit of a few chi-square units
    // the linear step along it overshoots: its steps take a factor that is
    // halved each time a step reverses the last one (the optimum lies
    // between the last two values).  The profile is the same for (S_L, D_L)
    // and (D_L, S_L), with a kink where the two are equal (there the two
    // derivative columns coincide): a step that would carry the split across
    // 0 is taken to the exchanged pair, which makes the same profile, so the
    // ratios keep their order and the split never lands on the kink.  The
    // sum of the two keeps its step.
    refine::Cycle_State::Axial_Split& last = r.split;
    const float sum = v[0] + v[1], step = v[0] - v[1] - split0;
    if (last.Last_Step != 0.0f && step != 0.0f && (step < 0.0f) != (last.Last_Step < 0.0f)) last.Factor *= 0.5f;
    float split = split0 + step * last.Factor;
    // Where the data want S_L = D_L the split goes on shrinking, and within
    // about 1 % of the sum the two derivative columns are one in single
    // precision: the normal matrix is singular and the run stops.  A split
    // that has been wider (half the floor at least: the floor moves with the
    // sum) stops at its floor, on its own side.
    const float floor = Axial_Split_Floor * std::fabs(sum);
    // From its floor (held there, or started there by the run before) the
    // linear step of the split is that of two nearly equal columns: it can
    // throw the split out by half the sum.  Such a step is kept only when
    // the next cycle's chi-square is not above the one before it; otherwise
    // the split goes back to its floor and stays there, so that a hold never
    // ends worse than where it started.
    if (last.Widened && !std::isnan(chi2)) {
      last.Widened = false;
      if (chi2 > last.Chi2_Before_Widening) last.Kept_At_Floor = r.returned = true;
    }
    const bool at_floor = std::fabs(split0) <= 1.001f * Axial_Split_Floor * std::fabs(before[0] + before[1]);
    if (last.Kept_At_Floor) {
      split = std::copysign(floor, split0);
      r.held_apart = true;
    } else if (std::fabs(split) < floor && !(std::fabs(split0) < 0.5f * floor)) {
      split = std::copysign(floor, split0);
      r.held_apart = true;
    } else if (at_floor && std::fabs(split) > 2.0f * std::fabs(split0)) {
      split = std::copysign(2.0f * std::fabs(split0), split);
      if (!std::isnan(chi2)) {
        last.Widened = true;
        last.Chi2_Before_Widening = chi2;
      }
    }
    r.profile = {0.5f * (sum + split), 0.5f * (sum - split)};
    if (exchange && split0 != 0.0f && (split < 0.0f) != (split0 < 0.0f)) split = -split;
    v = {0.5f * (sum + split), 0.5f * (sum - split)};
    last.Last_Step = split - split0;
  }
  return r;
}

void Sum_For_Split_Taken(const Run_Context& rc, const model::Param_Slot& sl, const model::Param_Slot& dl,
                         const std::array<float, 2>& before, Axial_Step& a) {
  const run::Work_Arrays& w = rc.Arrays;
  const int ns = sl.number, nd = dl.number;
  if (!a.held_apart || ns < 1 || nd < 1 || ns == nd || static_cast<std::size_t>(std::max(ns, nd)) > w.RJAC.rows ||
      static_cast<std::size_t>(std::max(ns, nd)) > w.VX.data.size())
    return;
  auto vx = [&](int n) { return static_cast<double>(w.VX(n)); };
  auto c = [&](int i, int j) { return static_cast<double>(w.RJAC(static_cast<std::size_t>(i), static_cast<std::size_t>(j))); };
  // The split of the values is a . x for the parameters' steps x.
  const double R = rc.Model.R_pr, a1 = R * sl.code, a2 = -R * dl.code;
  const double target = static_cast<double>(a.profile[0]) - a.profile[1] - (before[0] - before[1]);
  const double ca1 = c(ns, ns) * a1 + c(ns, nd) * a2, ca2 = c(nd, ns) * a1 + c(nd, nd) * a2;
  const double q = a1 * ca1 + a2 * ca2;
  if (!(q > 0.0)) return;
  const double g = (target - (a1 * vx(ns) + a2 * vx(nd))) / q;
  const double xs = vx(ns) + ca1 * g, xd = vx(nd) + ca2 * g;
  const double bound = std::max(0.5 * (std::fabs(before[0]) + std::fabs(before[1])), 0.01);
  const double step = std::clamp(R * sl.code * xs + R * dl.code * xd, -bound, bound);
  const double sum = static_cast<double>(before[0]) + before[1] + step;
  const double split = static_cast<double>(a.profile[0]) - a.profile[1];
  const std::array<float, 2> profile{static_cast<float>(0.5 * (sum + split)), static_cast<float>(0.5 * (sum - split))};
  if (profile[0] < 0.0f || profile[1] < 0.0f) return;
  const bool exchanged = (a.values[0] - a.values[1] < 0.0f) != (split < 0.0);
  a.values = exchanged ? std::array<float, 2>{profile[1], profile[0]} : profile;
  a.profile = profile;
}

bool Axial_Ratios_Stepped(const Run_Context& rc, int pattern, int phase) {
  const model::Phase_Pattern_Record& pp = rc.Model.phase_pattern(phase, pattern);
  return (pp.Npr == model::npr::TCH_Pseudo_Voigt || pp.Npr == model::npr::Axial_Pseudo_Voigt) &&
         rc.Model.pattern(pattern).Uni != model::uni::Time_Of_Flight;
}

// The exchange gives the same profile only when the phase's ratios are the
// whole asymmetry: a resolution file that adds S_L and D_L of the instrument
// (Res 8, or its ASYM line) moves the kink elsewhere.
bool Axial_Exchange_Allowed(Run_Context& rc, int pattern) {
  return !(rc.Model.pattern(pattern).Res == model::res::Width_Table_Asymmetry ||
           data::Pattern_Resolution(rc, pattern).Given.Asym);
}

float Axial_Step_Chi2(Run_Context& rc) {
  const refine::Cycle_State& cs = rc.State<refine::Cycle_State>();
  return cs.Statistics_Option == 123 ? std::numeric_limits<float>::quiet_NaN() : cs.Chi2;
}

refine::Cycle_State::Axial_Split& Axial_Split_State(Run_Context& rc, int pattern, int phase) {
  auto& steps = rc.State<refine::Cycle_State>().Axial_Split_Steps;
  if (steps.size() < static_cast<std::size_t>(phase)) steps.resize(static_cast<std::size_t>(phase));
  auto& row = steps[static_cast<std::size_t>(phase - 1)];
  if (row.size() < static_cast<std::size_t>(pattern)) row.resize(static_cast<std::size_t>(pattern));
  return row[static_cast<std::size_t>(pattern - 1)];
}

namespace {

struct Bounded_Pass {
  Run_Context& rc;
  model::PCR_Model& m;
  run::Work_Arrays& w;
  const int nparam;
  std::vector<float> solved;  // VX as the solution left it
  std::vector<Held_Shift> held;

  bool is_held(int k) const {
    return std::any_of(held.begin(), held.end(), [k](const Held_Shift& h) { return h.number == k; });
  }
  // A place shifted by the rules of the slot loop (no box limit), not held yet.
  bool free_place(const model::Param_Slot& s) const {
    const int k = s.number;
    return k > 0 && k <= nparam && s.code != 0.0f && !(m.Nre != 0 && k <= m.NPARAM) && !is_held(k);
  }
  // The step of a place of a phase (R_pr) or of a pattern (R_gl), as the
  // shifts will apply it.
  float step(const model::Param_Slot& s) const { return m.R_pr * s.code * w.VX(s.number); }
  float pattern_step(const model::Param_Slot& s) const { return m.R_gl * w.VX(s.number) * s.code; }
  void hold(const model::Param_Slot& s, float value, float R) {
    held.push_back({s.number, w.VX(s.number), (value - s.value) / (R * s.code)});
  }

  void bounds(int pattern, int phase) {
    model::Phase_Pattern_Record& pp = m.phase_pattern(phase, pattern);
    for (const Place_Bound& b : Profile_Bounds(rc, pattern, phase)) {
      const model::Param_Slot& s = pp.slot_at(b.slot);
      if (free_place(s) && Past_Bound(s.value + step(s), b)) hold(s, Toward_Bound(s.value, b), m.R_pr);
    }
    if (!Axial_Ratios_Stepped(rc, pattern, phase)) return;
    const model::Param_Slot &sl = pp.slot(model::Phase_Slot::S_L), &dl = pp.slot(model::Phase_Slot::D_L);
    const bool fl = free_place(sl), fd = free_place(dl);
    if ((sl.number != 0 && !fl) || (dl.number != 0 && !fd) || (!fl && !fd)) return;
    const std::array<float, 2> before{sl.value, dl.value};
    const std::array<float, 2> to{fl ? sl.value + step(sl) : sl.value, fd ? dl.value + step(dl) : dl.value};
    Axial_Step a = Axial_Ratio_Step(before, to, fl && fd && sl.number != dl.number,
                                    Axial_Exchange_Allowed(rc, pattern), Axial_Split_State(rc, pattern, phase),
                                    Axial_Step_Chi2(rc));
    Sum_For_Split_Taken(rc, sl, dl, before, a);
    if (a.profile == to) return;
    if (fl) hold(sl, a.profile[0], m.R_pr);
    if (fd && dl.number != sl.number) hold(dl, a.profile[1], m.R_pr);
  }

  void pattern_bounds(int pattern) {
    model::Pattern_Record& p = m.pattern(pattern);
    for (const Place_Bound& b : Pattern_Bounds(rc, pattern)) {
      const model::Param_Slot& s = p.slot_at(b.slot);
      if (free_place(s) && Past_Bound(s.value + pattern_step(s), b)) hold(s, Toward_Bound(s.value, b), m.R_gl);
    }
  }

  // The least-squares step with the held components given.
  void resolve() {
    std::vector<refine::Given_Step> given;
    for (const Held_Shift& h : held) given.push_back({h.number, h.taken});
    refine::Condition_Steps(w, nparam, solved, given);
  }
};

}  // namespace

std::vector<Held_Shift> Hold_Bounded_Shifts(Run_Context& rc, int nparam) {
  run::Work_Arrays& w = rc.Arrays;
  Bounded_Pass p{rc, rc.Model, w, nparam, {}, {}};
  if (nparam < 1 || static_cast<std::size_t>(nparam) > w.VX.data.size() ||
      static_cast<std::size_t>(nparam) > w.RJAC.rows)
    return {};
  p.solved.assign(static_cast<std::size_t>(nparam) + 1, 0.0f);
  for (int k = 1; k <= nparam; ++k) p.solved[static_cast<std::size_t>(k)] = w.VX(k);
  // Steps another rule has given keep their values.
  for (const int k : rc.State<refine::Cycle_State>().Steps_Given)
    if (k >= 1 && k <= nparam && !p.is_held(k)) p.held.push_back({k, w.VX(k), w.VX(k)});
  // A re-solved shift may take another place past its bound: a few rounds.
  for (int round = 0; round < 4; ++round) {
    const std::size_t count = p.held.size();
    for (int o = 1; o <= rc.Model.Nph; ++o) {
      if (rc.Model.phase(o).Phase_Inactive) continue;
      for (int n = 1; n <= rc.Model.NPATT; ++n)
        if (rc.Model.pattern(n).Flag != 0 && rc.Model.phase_pattern(o, n).Contribution == 1) p.bounds(n, o);
    }
    for (int n = 1; n <= rc.Model.NPATT; ++n) {
      const model::Pattern_Record& pat = rc.Model.pattern(n);
      if (pat.Flag != 0 && !(pat.Int && pat.Uni != model::uni::Laue)) p.pattern_bounds(n);
    }
    if (p.held.size() == count) break;
    p.resolve();
  }
  return p.held;
}

void Taken_Shifts(Run_Context& rc, const std::vector<Held_Shift>& held) {
  for (const Held_Shift& h : held) rc.Arrays.VX(h.number) = h.taken;
}

}  // namespace engine::results
