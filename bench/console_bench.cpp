// One least-squares cycle of a bundled example through the engine the
// console program runs: the reflections ordered for every point, the
// profile and structure-factor sums with their derivatives at every point,
// the normal equations accumulated and solved.  The examples: PbSO4
// (examples/pbso4/: 5 atoms in P n m a, Cu K-alpha1/K-alpha2, 5 551 points,
// 29 refined parameters; goal 0.2 s per cycle) and the same structure on a
// time-of-flight bank (examples/tof/: back-to-back exponentials by
// pseudo-Voigt, 3 301 points, 27 refined parameters; goal 0.3 s per cycle).
// The control file is read and set up once, outside the timing.  Reported:
// s_per_cycle, the wall time of one cycle, and goal_x = goal / s_per_cycle
// (above 1: within the goal); for PbSO4 also the ratio to a scipy
// least_squares cycle of the same model, and one calculated pattern against
// ObjCryst++ (the peers timed by scripts/bench in the same run).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>

#include "bench/example_run.h"
#include "engine/job/cycle.h"

namespace {

using bench_support::cpu_seconds;
using bench_support::Example_Run;

// peer: the environment variable holding a peer's processor seconds for one
// cycle of the same model (none: no peer).
void refinement_cycle(benchmark::State& state, const std::string& name, double goal,
                      const char* peer = nullptr) {
  Example_Run run(name);
  if (!run.ok) {
    state.SkipWithError(("the " + name + " example could not be set up").c_str());
    return;
  }
  double seconds = 0, cpu = 0;
  long cycles = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = cpu_seconds();
    int abnormal = 0;
    engine::job::Refinement_Cycles(run.rc, abnormal, run.rc.Model.NPARAM, run.no_results);
    cpu += cpu_seconds() - c0;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++cycles;
    run.out.str("");
    benchmark::DoNotOptimize(run.rc.Arrays.YC(1, 1));
  }
  const double per_cycle = cycles > 0 ? seconds / static_cast<double>(cycles) : 0.0;
  state.counters["s_per_cycle"] = per_cycle;
  state.counters["goal_x"] = per_cycle > 0 ? goal / per_cycle : 0.0;
  const char* text = peer != nullptr ? std::getenv(peer) : nullptr;
  if (text != nullptr && std::atof(text) > 0.0 && cycles > 0) {
    state.counters["scipy_s_per_cycle"] = std::atof(text);
    state.counters["ratio_to_scipy"] = cpu / static_cast<double>(cycles) / std::atof(text);
  }
}

// One calculated pattern of the PbSO4 example: the example set up as for a
// refinement, then run as a calculation (Job 2: one pass, the structure
// factors and the profiles without derivatives).  When scripts/bench ran the
// ObjCryst++ peer (tools/gen/objcryst_pattern_peer.py: the same structure,
// abscissae, doublet and widths) and passed its processor seconds in
// QUORVANE_OBJCRYST_PEER: ratio_to_objcryst, our time over the peer's
// (goal 0.5 or less).
void BM_PbSO4_Calculated_Pattern(benchmark::State& state) {
  Example_Run run("pbso4");
  if (!run.ok) {
    state.SkipWithError("the pbso4 example could not be set up");
    return;
  }
  run.rc.Model.pattern(1).Job = 2;
  double seconds = 0;
  long patterns = 0;
  for (auto _ : state) {
    const double t0 = cpu_seconds();
    int abnormal = 0;
    int nparam = run.rc.Model.NPARAM;
    engine::job::Refinement_Cycles(run.rc, abnormal, nparam, run.no_results);
    seconds += cpu_seconds() - t0;
    ++patterns;
    run.out.str("");
    benchmark::DoNotOptimize(run.rc.Arrays.YC(1, 1));
  }
  const double per_pattern = patterns > 0 ? seconds / static_cast<double>(patterns) : 0.0;
  state.counters["cpu_s_per_pattern"] = per_pattern;
  if (const char* peer = std::getenv("QUORVANE_OBJCRYST_PEER"); peer != nullptr && std::atof(peer) > 0.0) {
    state.counters["objcryst_s"] = std::atof(peer);
    state.counters["ratio_to_objcryst"] = per_pattern / std::atof(peer);
  }
}
BENCHMARK(BM_PbSO4_Calculated_Pattern)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// With the scipy peer (tools/gen/refine_cycle_peer.py: the same model in
// numpy, one least_squares step), timed by scripts/bench in the same run and
// passed in QUORVANE_SCIPY_CYCLE_PEER: ratio_to_scipy, our processor time
// over the peer's (goal 0.1 or less).
void BM_PbSO4_Refinement_Cycle(benchmark::State& state) {
  refinement_cycle(state, "pbso4", 0.2, "QUORVANE_SCIPY_CYCLE_PEER");
}
BENCHMARK(BM_PbSO4_Refinement_Cycle)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_TOF_Refinement_Cycle(benchmark::State& state) { refinement_cycle(state, "tof", 0.3); }
BENCHMARK(BM_TOF_Refinement_Cycle)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
