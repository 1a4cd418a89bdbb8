/*
 * Moves each refined place by its relaxed share of the solved parameter shift and notes what was
 * done per parameter number. Reset_Cycle_Tables has to run before the places of a cycle, because
 * the tables and IANA decide which place of a parameter counts as first. Apply_Place then computes
 * shift and deviation, sends the move through Apply_Shift_Limits where limits are in force, and
 * hands the result to Record_Parameter. Record_Again corrects that record if the place is changed
 * later, and Write_Out_Of_Limits prints the clamped parameters. They share the Cycle_Results_State
 * held by the run context.
 */
#include "engine/results/shifts.h"

#include <cmath>
#include <fstream>

#include "engine/run/value_origins.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::results {

using orbelin::text::Write_F;
using orbelin::text::Write_I;
using run::Run_Context;

Cycle_Results_State& Cycle_Results(Run_Context& rc) { return rc.State<Cycle_Results_State>(); }

namespace {

// Parameter numbers count from 1, and testing k >= 1 first keeps a negative k from becoming a huge
// index in the casts.
bool in_arrays(const Run_Context& rc, int k) {
  return k >= 1 && static_cast<std::size_t>(k) < rc.Arrays.VALX.data.size() &&
         static_cast<std::size_t>(k) <= rc.Arrays.VX.data.size() &&
         static_cast<std::size_t>(k) <= rc.Arrays.RJAC.rows;
}

}  // namespace

void Reset_Cycle_Tables(Run_Context& rc) {
  Cycle_Results_State& st = Cycle_Results(rc);
  // One entry more than the largest number, so that k indexes the tables directly: with MaxPARAM
  // 10 and NPARAM 12 there are 13 entries and entry 0 stays unused.
  const std::size_t n = static_cast<std::size_t>(std::max(rc.Dims.MaxPARAM, rc.Model.NPARAM)) + 1;
  st.Param_Recorded.assign(n, 0);
  st.Recorder.assign(n, nullptr);
  st.Applied_Shift.assign(n, 0.0f);
  st.Applied_Multiplier.assign(n, 0.0f);
  st.LIMOUT.assign(n, 0);
  st.Out_Of_Limit_Count = 0;
  // The deviations of the places the cycle refines, recorded again.
  rc.State<run::Value_Origins>().Sigma.clear();
  st.Cycle_Shift.fill(0.0f);
  st.Cycle_Sigma.fill(0.0f);
  st.Slot_Shift.assign(model::MPAR + 1, 0.0f);
  st.Slot_Sigma.assign(model::MPAR + 1, 0.0f);
  for (auto& v : st.Kvec_Shift) v.fill(0.0f);
  for (auto& v : st.Kvec_Sigma) v.fill(0.0f);
  st.Cell.fill(0.0f);
  st.Cell_Sigma.fill(0.0f);
  auto& w = rc.Arrays;
  // A flag left at 1 would make the first place of the new cycle move by the old SHF(k), with no
  // limit test.
  if (rc.Model.Nre != 0 && rc.Model.NPARAM > 0)
    for (int k = 1; k <= rc.Model.NPARAM && static_cast<std::size_t>(k) <= w.IANA.data.size(); ++k)
      w.IANA(k) = 0;
}

float Apply_Shift_Limits(Run_Context& rc, float& value, float shift, float multiplier, int k,
                         int& count) {
  auto& w = rc.Arrays;
  const auto K = static_cast<std::size_t>(k);
  // The range tests come first because NUMPAR(k) may only be read for a k inside the array.
  if (k < 1 || K > w.NUMPAR.data.size() || w.NUMPAR(k) == 0) {
    value += shift;
    return shift;
  }
  // A later place ignores the shift passed in and is not tested against the limits itself.
  if (w.IANA(k) == 1) {
    const float change = w.SHF(k) * multiplier;
    value += change;
    return change;
  }
  w.IANA(k) = 1;
  const float old = value;
  const float t = value + shift;
  Cycle_Results_State& st = Cycle_Results(rc);
  // The count rises before the entry is stored, so entries start at 1; the table grows if the
  // caller's count runs past it.
  auto list = [&](int entry) {
    ++count;
    if (static_cast<std::size_t>(count) >= st.LIMOUT.size()) st.LIMOUT.resize(static_cast<std::size_t>(count) + 1, 0);
    st.LIMOUT[static_cast<std::size_t>(count)] = entry;
  };
  float change = shift;
  // With value 0.5, multiplier 0.5, shift 0.5 and upper limit 0.7, the place stops at 0.7, change
  // is 0.2 and SHF(k) becomes 0.4, so a later place of multiplier 1 moves by 0.4.
  if (w.VLIM1(k) > t) {
    value = w.VLIM1(k);
    change = value - old;
    list(-k);
  } else if (t > w.VLIM2(k)) {
    value = w.VLIM2(k);
    change = value - old;
    list(k);
  } else {
    value = t;
  }
  // The change of the parameter itself, which every later place of k
  // multiplies by its own multiplier.
  w.SHF(k) = multiplier != 0.0f ? change / multiplier : 0.0f;
  return change;
}

void Write_Out_Of_Limits(Run_Context& rc, bool summary, int count, int /*nparam*/) {
  std::fstream* out = run::Channel_Stream(rc, run::Listing_Channel);
  std::fstream* sum = summary ? run::Channel_Stream(rc, run::Summary_Channel) : nullptr;
  const std::string head = "\n => WARNING!! the following parameters have gone out of limits!\n\n";
  if (out) *out << head;
  if (sum) *sum << head;
  const Cycle_Results_State& st = Cycle_Results(rc);
  const auto& w = rc.Arrays;
  for (int i = 1; i <= count && static_cast<std::size_t>(i) < st.LIMOUT.size(); ++i) {
    const int e = st.LIMOUT[static_cast<std::size_t>(i)];
    const int k = std::abs(e);
    // The sign of the entry picks the limit: -2 prints VLIM1(2), +2 prints VLIM2(2).
    const float L = e > 0 ? w.VLIM2(k) : w.VLIM1(k);
    const std::string line = "  -> Parameter no.: " + Write_I(k, 3) + " Fixed to: " + Write_F(L, 10, 4) + "\n";
    if (sum) *sum << line;
    if (out) *out << line;
  }
  if (out) *out << " \n";
  if (sum) *sum << " \n";
}

void Record_Parameter(Run_Context& rc, int k, float multiplier, const float& value, float sigma,
                      float applied) {
  // Every refined place passes here with its deviation: the control file
  // written at the end gives its value the digits that deviation asks.
  if (k != 0) rc.State<run::Value_Origins>().Sigma[&value] = sigma;
  Cycle_Results_State& st = Cycle_Results(rc);
  if (!in_arrays(rc, k) || static_cast<std::size_t>(k) >= st.Param_Recorded.size()) return;
  // Written as a negated test so that a NaN multiplier is refused along with zero and negative
  // ones.
  if (st.Param_Recorded[static_cast<std::size_t>(k)] || !(multiplier > 0.0f)) return;
  auto& w = rc.Arrays;
  st.Param_Recorded[static_cast<std::size_t>(k)] = 1;
  st.Recorder[static_cast<std::size_t>(k)] = &value;
  w.VALX(k) = value;
  w.SVALX(k) = sigma;
  st.Applied_Shift[static_cast<std::size_t>(k)] = applied;
  st.Applied_Multiplier[static_cast<std::size_t>(k)] = multiplier;
}

void Record_Again(Run_Context& rc, const model::Param_Slot& place, float applied, const float* sigma) {
  Cycle_Results_State& st = Cycle_Results(rc);
  const int k = place.number;
  if (k < 1 || static_cast<std::size_t>(k) >= st.Recorder.size()) return;
  // Places are matched by address, not by value, so a tied place that did not make the record
  // leaves it untouched.
  if (st.Recorder[static_cast<std::size_t>(k)] != &place.value) return;
  auto& w = rc.Arrays;
  w.VALX(k) = place.value;
  st.Applied_Shift[static_cast<std::size_t>(k)] = applied;
  if (sigma) w.SVALX(k) = *sigma;
}

void Apply_Place(Run_Context& rc, model::Param_Slot& place, float R, float& shift, float& sigma,
                 bool pattern_order) {
  const int k = place.number;
  if (k == 0 || !in_arrays(rc, k)) {
    shift = 0.0f;
    sigma = 0.0f;
    return;
  }
  auto& w = rc.Arrays;
  const float m = place.code;
  // The inner abs keeps the root real for a negative diagonal; RJAC 1e-6 with m -0.5 gives 0.0005.
  sigma = std::abs(std::sqrt(std::abs(w.RJAC(static_cast<std::size_t>(k), static_cast<std::size_t>(k)))) * m);
  // The two orders can round differently in the last float digits.
  const float delta = pattern_order ? R * w.VX(k) * m : R * m * w.VX(k);
  Cycle_Results_State& st = Cycle_Results(rc);
  if (rc.Model.Nre != 0 && k <= rc.Model.NPARAM)
    shift = Apply_Shift_Limits(rc, place.value, delta, m, k, st.Out_Of_Limit_Count);
  else {
    place.value += delta;
    shift = delta;
  }
  // Comes after the move, so that VALX and the applied shift hold the clamped result.
  Record_Parameter(rc, k, m, place.value, sigma, shift);
}

}  // namespace engine::results
