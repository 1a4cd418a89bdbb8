// The pattern pass of a constant-wavelength pattern: 20 000 points (2theta
// 5 to 125 degrees), 2 000 reflections of profile code 7 with the axial
// divergence (S_L = D_L = 0.02, AsyLim 90), Wdt 8.  Each benchmark prints
// its cost per unit of work as a ratio to one exp() and one division on the
// same number of inputs, timed in the same run, and, when the numpy peer
// can be run (tools/gen/profile_bench_peer.py: the same pseudo-Voigt and
// quadrature on the same workload, one pass of its own after each of ours),
// how many times faster the pass is than the peer: the median of the
// per-repetition ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <span>
#include <sstream>
#include <vector>

#include "bench/peer_process.h"
#include "bench/profile_bench_support.h"
#include "engine/control/model.h"
#include "engine/profile/pattern_pass.h"
#include "engine/refine/normal_equations.h"
#include "engine/run/run_context.h"
#include "engine/run/work_arrays.h"

constexpr int kPoints = 20000;
constexpr int kReflections = 2000;

namespace {

using namespace engine;


std::unique_ptr<run::Run_Context> make_pattern(float asy_lim, int nparam, int kPoints = ::kPoints,
                                               int kReflections = ::kReflections) {
  auto rc = bench_support::one_pattern_context(kPoints, kReflections, 2024);
  model::Pattern_Record& p = rc->Model.pattern(1);
  p.Uni = 0;
  p.Lambda1 = p.Lambda2 = 1.5406f;
  p.Wdt = 8.0f;
  p.AsyLim = asy_lim;
  p.Const_Step = 1;
  p.Thmin = 5.0f;
  p.Step = 120.0f / (kPoints - 1);
  p.Thmax = 125.0f;
  p.NPTS = kPoints;
  p.Bkpos = 60.0f;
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
  const float cell[6] = {1.0f / 400.0f, 1.0f / 441.0f, 1.0f / 484.0f, 0.0f, 0.0f, 0.0f};
  for (int k = 0; k < 6; ++k) q.slot(model::Phase_Slot::Cell_A + k).value = cell[k];
  q.slot(model::Phase_Slot::Scale).value = 1.0f;
  q.slot(model::Phase_Slot::U).value = 0.01f;
  q.slot(model::Phase_Slot::V).value = -0.005f;
  q.slot(model::Phase_Slot::W).value = 0.01f;
  q.slot(model::Phase_Slot::X).value = 0.02f;
  q.slot(model::Phase_Slot::Y).value = 0.01f;
  q.slot(model::Phase_Slot::S_L).value = 0.02f;
  q.slot(model::Phase_Slot::D_L).value = 0.02f;
  // Reflections of an orthorhombic cell of 20, 21 and 22 A between 6 and
  // 124 degrees, 2 000 of them taken evenly from the sorted list.
  std::vector<std::pair<float, std::array<int, 3>>> all;
  for (int h = 0; h <= 24; ++h)
    for (int k = 0; k <= 25; ++k)
      for (int l = 0; l <= 26; ++l) {
        const double Q = h * h * cell[0] + k * k * cell[1] + l * l * cell[2];
        const double sn = std::sqrt(Q) * 1.5406 / 2.0;
        if (sn >= 1.0) continue;
        const double tth = 2.0 * std::asin(sn) * 57.29578;
        if (tth > 6.0 && tth < 124.0) all.push_back({static_cast<float>(tth), {h, k, l}});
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
  // The refined parameters: scale, U, V, W, X, Y, S_L, D_L, cell, Zero and
  // background coefficients up to nparam.
  using S = model::Phase_Slot;
  const S phase_slots[] = {S::Scale,  S::U,      S::V,      S::W,    S::X,    S::Y,    S::S_L,  S::D_L,
                           S::Cell_A, S::Cell_B, S::Cell_C, S::Asy1, S::Asy2, S::Asy3, S::Asy4};
  // Without the asymmetry correction its parameters are not refined.
  const std::span<const S> refined(phase_slots, asy_lim > 0.0f ? std::size(phase_slots) : std::size(phase_slots) - 4);
  bench_support::number_refined(q, p, refined, nparam);
  rc->Model.NPARAM = nparam;
  return rc;
}

// One pass; the contributions (point, reflection) within the windows.
long long contributions(run::Run_Context& rc) {
  long long c = 0;
  for (int i = 1; i <= rc.Model.pattern(1).NPTS; ++i) {
    const auto kr = rc.Arrays.KR(static_cast<std::size_t>(i), 1);
    if (kr.First > 0) c += kr.Last - kr.First + 1;
  }
  return c;
}

// A pass made ready to run: widths formed, reflections ordered; n is the
// number of point-reflection pairs within the windows.
struct Ready_Pass {
  std::unique_ptr<run::Run_Context> rc;
  long long n = 0;
  int nparam = 0;
};

// mode: the pattern's calculation mode (0 the general pair, 5 the simple
// pair, 10 the pseudo-Voigt pair).
Ready_Pass ready_pass(float asy_lim, int nparam, int mode, int kPoints = ::kPoints,
                      int kReflections = ::kReflections) {
  Ready_Pass r{make_pattern(asy_lim, nparam, kPoints, kReflections), 0, nparam};
  run::Run_Context& rc = *r.rc;
  rc.Model.pattern(1).Calc_Mode = mode;
  refine::Normal_Equations(rc).Reset(nparam);
  bool g = false, l = false;
  profile::Prepare_Profile_State(rc, nparam);
  const auto pair = profile::CW_Calculators_For(mode);
  for (int r = 1; r <= kReflections; ++r) pair.calc(rc, r, 1, g, l);  // widths
  profile::Order_Reflections(rc, 1, kPoints);
  r.n = contributions(rc);
  return r;
}

// One pass as in a new cycle (the positions move a little, so every node
// table is filled again): its processor seconds.
double timed_pass(Ready_Pass& r) {
  run::Run_Context& rc = *r.rc;
  refine::Normal_Equations(rc).Reset(r.nparam);
  auto& zero = rc.Model.pattern(1).slot(model::Pattern_Slot::Zero).value;
  zero = zero == 0.0f ? 1.0e-4f : 0.0f;
  bool g = false, l = false;
  const double a = bench_support::cpu_seconds();
  profile::Pattern_Pass(rc, 1, g, l);
  return bench_support::cpu_seconds() - a;
}

// with_peer: the numpy peer runs a pass of the same kind after each of ours
// (the value passes: the values alone on both sides).
void run_pass(benchmark::State& state, float asy_lim, int nparam, int mode = 0, bool with_peer = false) {
  Ready_Pass r = ready_pass(asy_lim, nparam, mode);
  const long long n = r.n;
  double ours = 0.0, fl = 0.0, pv = 0.0, best = 1e30, best_pv = 1e30;
  long long fills = 0, nodes = 0;
  std::unique_ptr<bench_support::Peer_Process> peer;
  if (with_peer) peer = std::make_unique<bench_support::Peer_Process>("profile_bench_peer.py");
  std::vector<double> peer_s, peer_over_ours;
  for (auto _ : state) {
    auto& st = profile::Profile(*r.rc);
    const long long f0 = st.geometry_fills, e0 = st.node_evaluations;
    const double t = timed_pass(r);
    ours += t;
    best = std::min(best, t);
    fills = st.geometry_fills - f0;
    nodes = st.node_evaluations - e0;
    fl += bench_support::exp_div_floor_seconds(n);
    const double f = bench_support::pseudo_voigt_floor_seconds(n);
    pv += f;
    best_pv = std::min(best_pv, f);
    if (peer && peer->ok()) {
      const double p = peer->Seconds(asy_lim > 0.0f ? "asymmetric value" : "symmetric value");
      if (p > 0.0) {
        peer_s.push_back(p);
        peer_over_ours.push_back(p / t);
      }
    }
  }
  state.counters["contributions"] = static_cast<double>(n);
  state.counters["cpu_ns_per_contribution"] = 1e9 * ours / (static_cast<double>(n) * state.iterations());
  state.counters["ratio_to_exp_div"] = ours / fl;
  // The goal of the symmetric pass: at most twice one scalar pseudo-Voigt a pair.
  state.counters["ratio_to_pseudo_voigt"] = ours / pv;
  // The same from the fastest pass and the fastest floor of the run: on a
  // loaded machine the least disturbed of each.
  state.counters["best_ratio_to_pseudo_voigt"] = best / best_pv;
  state.counters["geometry_fills_per_reflection"] = static_cast<double>(fills) / kReflections;
  if (!peer_over_ours.empty()) {
    state.counters["numpy_ms"] = 1e3 * bench_support::Median(peer_s);
    state.counters["times_faster_than_numpy"] = bench_support::Median(peer_over_ours);
  }
  if (nodes > 0) {
    // Per quadrature node: the pass's time over its node evaluations, against
    // the floor per operation.
    state.counters["nodes_per_contribution"] = static_cast<double>(nodes) / static_cast<double>(n);
    state.counters["ratio_per_node_to_exp_div"] =
        (ours / static_cast<double>(nodes)) / (fl / static_cast<double>(n));
  }
}

void BM_PatternPass_SymmetricValue(benchmark::State& state) { run_pass(state, 0.0f, 0, 0, true); }
void BM_PatternPass_Asymmetric(benchmark::State& state) { run_pass(state, 90.0f, 0, 0, true); }
void BM_PatternPass_30Parameters(benchmark::State& state) { run_pass(state, 90.0f, 30); }
// The same pass in the optimised modes of routine patterns.
void BM_PatternPass_30Parameters_SimpleMode(benchmark::State& state) { run_pass(state, 90.0f, 30, 5); }
void BM_PatternPass_30Parameters_PseudoVoigtMode(benchmark::State& state) { run_pass(state, 90.0f, 30, 10); }

// The growth of the symmetric value pass with the size of the problem: the
// pass timed (best of three) at 1 000, 10 000 and 100 000 points with 2 000
// reflections, and at 500, 2 000 and 8 000 reflections on 20 000 points;
// printed, the exponents of the least-squares power laws (1: linear).
void BM_PatternPass_Scaling(benchmark::State& state) {
  const auto best_pass = [](int points, int reflections) {
    Ready_Pass r = ready_pass(0.0f, 0, 0, points, reflections);
    double best = timed_pass(r);
    for (int k = 0; k < 2; ++k) best = std::min(best, timed_pass(r));
    return best;
  };
  double by_points = 0.0, by_reflections = 0.0;
  for (auto _ : state) {
    std::vector<double> n, t;
    for (const int points : {1000, 10000, 100000}) {
      n.push_back(points);
      t.push_back(best_pass(points, kReflections));
    }
    by_points = bench_support::power_law_exponent(n, t);
    n.clear();
    t.clear();
    for (const int reflections : {500, 2000, 8000}) {
      n.push_back(reflections);
      t.push_back(best_pass(kPoints, reflections));
    }
    by_reflections = bench_support::power_law_exponent(n, t);
  }
  state.counters["exponent_points"] = by_points;
  state.counters["exponent_reflections"] = by_reflections;
}

BENCHMARK(BM_PatternPass_SymmetricValue)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_PatternPass_Asymmetric)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PatternPass_30Parameters)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PatternPass_30Parameters_SimpleMode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PatternPass_30Parameters_PseudoVoigtMode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PatternPass_Scaling)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

namespace bench_support {

double cw_seconds_per_contribution(int nparam) {
  Ready_Pass r = ready_pass(0.0f, nparam, 0);
  double best = timed_pass(r);
  for (int k = 0; k < 2; ++k) best = std::min(best, timed_pass(r));
  return best / static_cast<double>(r.n);
}

}  // namespace bench_support
