// The pattern pass of a time-of-flight pattern: 10 000 points (1 500 to
// 12 000 microseconds), 1 000 reflections of profile code 9 (back-to-back
// exponentials convolved with a pseudo-Voigt), Wdt 6: the value with and
// without the Lorentzian part, and with 20 refined parameters.  Printed per
// point-reflection contribution, as ratios to one exp() and one division,
// and to the floor of the pass, one exp() and one erfc() in double (the
// precision the pass forms its shapes in), on the same number of inputs,
// timed in the same run: the median of the per-repetition ratios.  The same
// for an energy-dispersive pattern below.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

#include "bench/peer_process.h"
#include "bench/profile_bench_support.h"
#include "engine/control/model.h"
#include "engine/profile/pattern_pass.h"
#include "engine/profile/point_row.h"
#include "engine/refine/normal_equations.h"
#include "engine/run/run_context.h"
#include "engine/run/work_arrays.h"

namespace {

using namespace engine;

constexpr int kPoints = 10000;
constexpr int kReflections = 1000;

std::unique_ptr<run::Run_Context> make_tof_pattern(int nparam, bool lorentzian) {
  auto rc = bench_support::one_pattern_context(kPoints, kReflections, 1024);
  model::Pattern_Record& p = rc->Model.pattern(1);
  p.Uni = 1;
  p.Wdt = 6.0f;
  p.Const_Step = 1;
  p.Thmin = 1500.0f;
  p.Step = 10500.0f / (kPoints - 1);
  p.Thmax = 12000.0f;
  p.NPTS = kPoints;
  p.Bkpos = 5000.0f;
  p.slot(model::Pattern_Slot::Zero).value = 5.0f;      // Zero
  p.slot(model::Pattern_Slot::SyCos).value = 6000.0f;   // Dtt1
  p.slot(model::Pattern_Slot::SySin).value = -1.0f;     // Dtt2
  auto& w = rc->Arrays;
  for (int i = 1; i <= kPoints; ++i) {
    const auto I = static_cast<std::size_t>(i);
    w.TXV(I, 1) = p.Thmin + p.Step * static_cast<float>(i - 1);
    w.Y(I, 1) = 100.0f;
    w.VAR(I, 1) = 100.0f;
  }
  rc->Model.phase(1).Jbt = 2;
  model::Phase_Pattern_Record& q = rc->Model.phase_pattern(1, 1);
  q.Contribution = 1;
  q.Npr = 9;
  q.Reflection_Count = kReflections;
  const float cell[6] = {1.0f / 100.0f, 1.0f / 121.0f, 1.0f / 144.0f, 0.0f, 0.0f, 0.0f};
  for (int k = 0; k < 6; ++k) q.slot(model::Phase_Slot::Cell_A + k).value = cell[k];
  using S = model::Phase_Slot;
  const std::pair<S, float> par[] = {{S::Scale, 1.0f}, {S::Sig2, 2.0f},  {S::Sig1, 40.0f}, {S::Sig0, 10.0f},
                                     {S::Gam2, 0.5f},  {S::Gam1, 3.0f},  {S::Gam0, 1.0f},  {S::Alph0, 0.02f},
                                     {S::Beta0, 0.015f}, {S::Alph1, 0.05f}, {S::Beta1, 0.01f}};
  for (const auto& [s, v] : par) q.slot(s).value = v;
  if (!lorentzian)  // gamma 0: the Gaussian part only
    for (const S s : {S::Gam2, S::Gam1, S::Gam0}) q.slot(s).value = 0.0f;
  // Reflections of an orthorhombic cell of 10, 11 and 12 A with d from 0.26
  // to 1.95 A, 1 000 of them taken evenly from the list sorted by d.
  std::vector<std::pair<float, std::array<int, 3>>> all;
  for (int h = 0; h <= 38; ++h)
    for (int k = 0; k <= 42; ++k)
      for (int l = 0; l <= 46; ++l) {
        const double Q = h * h * cell[0] + k * k * cell[1] + l * l * cell[2];
        if (Q <= 0.0) continue;
        const double t = 6000.0 / std::sqrt(Q);
        if (t > 1600.0 && t < 11700.0) all.push_back({static_cast<float>(t), {h, k, l}});
      }
  std::sort(all.begin(), all.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  for (int r = 1; r <= kReflections; ++r) {
    const auto R = static_cast<std::size_t>(r);
    const auto& e = all[static_cast<std::size_t>(r - 1) * all.size() / kReflections].second;
    w.IREFS(R, 1) = run::Reflection_Code{1, 1, e[0], e[1], e[2]}.Encode();
    w.REFS(R, model::Refs_Column::Factor, 1) = 1.0f;
    w.FF(R, 1) = 100.0f;
    w.CORR(R, 1) = 1.0f;
  }
  // Refined: scale, the widths, the pulse constants, the cell, Zero, Dtt1,
  // Dtt2 and background coefficients up to nparam.
  using S = model::Phase_Slot;
  const S phase_slots[] = {S::Scale, S::Sig2,  S::Sig1,  S::Sig0,   S::Gam2,   S::Gam1,  S::Gam0,
                           S::Alph0, S::Beta0, S::Alph1, S::Beta1, S::Cell_A, S::Cell_B, S::Cell_C};
  bench_support::number_refined(q, p, phase_slots, nparam);
  rc->Model.NPARAM = nparam;
  return rc;
}

void run_tof_pass(benchmark::State& state, int nparam, bool lorentzian) {
  auto rc = make_tof_pattern(nparam, lorentzian);
  refine::Normal_Equations(*rc).Reset(nparam);
  bool g = false, l = false;
  profile::Refresh_Instrument_Constants(*rc, 1);
  profile::Prepare_Profile_State(*rc, nparam);
  for (int r = 1; r <= kReflections; ++r) profile::Calc_Reflections_TOF(*rc, r, 1, g, l);  // widths
  profile::Order_Reflections(*rc, 1, kPoints);
  long long n = 0;
  for (int i = 1; i <= kPoints; ++i) {
    const auto kr = rc->Arrays.KR(static_cast<std::size_t>(i), 1);
    if (kr.First > 0) n += kr.Last - kr.First + 1;
  }
  // One pass before the timing: the exp(z) E1(z) tables of the Lorentzian
  // part are built on first use, once for the program (some 7 ms), not once
  // a pass.
  profile::Pattern_Pass(*rc, 1, g, l);
  double ours = 0.0;
  std::vector<double> to_exp_div, to_floor, to_cw;
  for (auto _ : state) {
    refine::Normal_Equations(*rc).Reset(nparam);
    const double a = bench_support::cpu_seconds();
    profile::Pattern_Pass(*rc, 1, g, l);
    const double t = bench_support::cpu_seconds() - a;
    ours += t;
    to_exp_div.push_back(t / bench_support::exp_div_floor_seconds(n));
    to_floor.push_back(t / bench_support::exp_erfc_floor_seconds(n));
    to_cw.push_back(t / (bench_support::cw_seconds_per_contribution(nparam) * static_cast<double>(n)));
  }
  state.counters["contributions"] = static_cast<double>(n);
  state.counters["cpu_ns_per_contribution"] = 1e9 * ours / (static_cast<double>(n) * state.iterations());
  state.counters["ratio_to_exp_div"] = bench_support::Median(to_exp_div);
  state.counters["ratio_to_exp_erfc_floor"] = bench_support::Median(to_floor);
  // The goal against the constant-wavelength pair (the symmetric pass with
  // as many refined parameters): at most three times it.
  state.counters["ratio_to_cw_pair"] = bench_support::Median(to_cw);
  state.counters["cw_pair_goal"] = 3.0;
}

// The pattern pass of an energy-dispersive pattern: 10 000 points (10 to
// 100 keV), 1 000 reflections of the same cell (E = StE1 / d with StE1 30),
// profile code 7 (the Thompson-Cox-Hastings pseudo-Voigt of U, V, W, X, Y in
// energy), Wdt 6.  Its floor: one scalar pseudo-Voigt a pair.
std::unique_ptr<run::Run_Context> make_eds_pattern(int nparam) {
  auto rc = bench_support::one_pattern_context(kPoints, kReflections, 1024);
  model::Pattern_Record& p = rc->Model.pattern(1);
  p.Uni = 2;
  p.Wdt = 6.0f;
  p.Const_Step = 1;
  p.Thmin = 10.0f;
  p.Step = 90.0f / (kPoints - 1);
  p.Thmax = 100.0f;
  p.NPTS = kPoints;
  p.Bkpos = 50.0f;
  p.slot(model::Pattern_Slot::Dtt1).value = 30.0f;
  auto& w = rc->Arrays;
  for (int i = 1; i <= kPoints; ++i) {
    const auto I = static_cast<std::size_t>(i);
    w.TXV(I, 1) = p.Thmin + p.Step * static_cast<float>(i - 1);
    w.Y(I, 1) = 100.0f;
    w.VAR(I, 1) = 100.0f;
  }
  rc->Model.phase(1).Jbt = 2;
  model::Phase_Pattern_Record& q = rc->Model.phase_pattern(1, 1);
  q.Contribution = 1;
  q.Npr = 7;
  q.Reflection_Count = kReflections;
  const float cell[6] = {1.0f / 100.0f, 1.0f / 121.0f, 1.0f / 144.0f, 0.0f, 0.0f, 0.0f};
  for (int k = 0; k < 6; ++k) q.slot(model::Phase_Slot::Cell_A + k).value = cell[k];
  using S = model::Phase_Slot;
  const std::pair<S, float> par[] = {{S::Scale, 1.0f}, {S::U, 2.0e-5f}, {S::V, 1.0e-4f}, {S::W, 0.02f},
                                     {S::X, 1.0e-3f},  {S::Y, 0.05f}};
  for (const auto& [s, v] : par) q.slot(s).value = v;
  std::vector<std::pair<float, std::array<int, 3>>> all;
  for (int h = 0; h <= 38; ++h)
    for (int k = 0; k <= 42; ++k)
      for (int l = 0; l <= 46; ++l) {
        const double Q = h * h * cell[0] + k * k * cell[1] + l * l * cell[2];
        if (Q <= 0.0) continue;
        const double e = 30.0 * std::sqrt(Q);
        if (e > 11.0 && e < 99.0) all.push_back({static_cast<float>(e), {h, k, l}});
      }
  std::sort(all.begin(), all.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  for (int r = 1; r <= kReflections; ++r) {
    const auto R = static_cast<std::size_t>(r);
    const auto& e = all[static_cast<std::size_t>(r - 1) * all.size() / kReflections].second;
    w.IREFS(R, 1) = run::Reflection_Code{1, 1, e[0], e[1], e[2]}.Encode();
    w.REFS(R, model::Refs_Column::Factor, 1) = 1.0f;
    w.FF(R, 1) = 100.0f;
    w.CORR(R, 1) = 1.0f;
  }
  const S phase_slots[] = {S::Scale, S::U, S::V, S::W, S::X, S::Y, S::Cell_A, S::Cell_B, S::Cell_C};
  bench_support::number_refined(q, p, phase_slots, nparam);
  rc->Model.NPARAM = nparam;
  return rc;
}

void run_eds_pass(benchmark::State& state, int nparam) {
  auto rc = make_eds_pattern(nparam);
  refine::Normal_Equations(*rc).Reset(nparam);
  bool g = false, l = false;
  profile::Refresh_Instrument_Constants(*rc, 1);
  profile::Prepare_Profile_State(*rc, nparam);
  for (int r = 1; r <= kReflections; ++r) profile::Calc_Reflections_EDS(*rc, r, 1, g, l);  // widths
  profile::Order_Reflections(*rc, 1, kPoints);
  long long n = 0;
  for (int i = 1; i <= kPoints; ++i) {
    const auto kr = rc->Arrays.KR(static_cast<std::size_t>(i), 1);
    if (kr.First > 0) n += kr.Last - kr.First + 1;
  }
  double ours = 0.0, pv = 0.0, cw = 0.0;
  for (auto _ : state) {
    refine::Normal_Equations(*rc).Reset(nparam);
    const double a = bench_support::cpu_seconds();
    profile::Pattern_Pass(*rc, 1, g, l);
    ours += bench_support::cpu_seconds() - a;
    pv += bench_support::pseudo_voigt_floor_seconds(n);
    cw += bench_support::cw_seconds_per_contribution(nparam) * static_cast<double>(n);
  }
  state.counters["contributions"] = static_cast<double>(n);
  state.counters["cpu_ns_per_contribution"] = 1e9 * ours / (static_cast<double>(n) * state.iterations());
  state.counters["ratio_to_pseudo_voigt"] = ours / pv;
  state.counters["ratio_to_cw_pair"] = ours / cw;
}

void BM_PatternPass_EDS_Value(benchmark::State& state) { run_eds_pass(state, 0); }
void BM_PatternPass_EDS_20Parameters(benchmark::State& state) { run_eds_pass(state, 20); }
BENCHMARK(BM_PatternPass_EDS_Value)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PatternPass_EDS_20Parameters)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PatternPass_TOF_Value(benchmark::State& state) { run_tof_pass(state, 0, true); }
void BM_PatternPass_TOF_GaussianValue(benchmark::State& state) { run_tof_pass(state, 0, false); }
void BM_PatternPass_TOF_20Parameters(benchmark::State& state) { run_tof_pass(state, 20, true); }

BENCHMARK(BM_PatternPass_TOF_Value)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PatternPass_TOF_GaussianValue)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PatternPass_TOF_20Parameters)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
