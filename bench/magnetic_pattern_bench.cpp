// One calculated pattern of the MnF2 example (examples/mnf2/: the nuclear
// phase in P 42/m n m and the magnetic phase by its 16 operators with their
// magnetic matrices, constant-wavelength neutrons, 2 601 points): the
// example set up as for a refinement, then run as a calculation (Job 3: one
// pass, the nuclear and magnetic structure factors and the profiles
// without derivatives).  With the numpy peer (tools/gen/mnf2_pattern_peer.py:
// the same reflections, structure factors, widths, profiles and background,
// vectorised over reflections; one pass of its own after each of ours):
// ratio_to_numpy, our processor time over the peer's, the median of the
// per-repetition ratios (goal 0.1 or less: ten times faster).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/example_run.h"
#include "bench/peer_process.h"
#include "engine/job/cycle.h"

namespace {

void BM_MnF2_Calculated_Pattern(benchmark::State& state) {
  bench_support::Example_Run run("mnf2");
  if (!run.ok) {
    state.SkipWithError("the mnf2 example could not be set up");
    return;
  }
  for (int p = 1; p <= run.rc.Model.NPATT; ++p) run.rc.Model.pattern(p).Job = 3;
  bench_support::Peer_Process peer("mnf2_pattern_peer.py");
  std::vector<double> ours, theirs, ratios;
  for (auto _ : state) {
    const double t0 = bench_support::cpu_seconds();
    int abnormal = 0;
    int nparam = run.rc.Model.NPARAM;
    engine::job::Refinement_Cycles(run.rc, abnormal, nparam, run.no_results);
    ours.push_back(bench_support::cpu_seconds() - t0);
    run.out.str("");
    benchmark::DoNotOptimize(run.rc.Arrays.YC(1, 1));
    if (const double p = peer.Seconds(); p > 0.0) {
      theirs.push_back(p);
      ratios.push_back(ours.back() / p);
    }
  }
  state.counters["cpu_s_per_pattern"] = bench_support::Median(ours);
  if (!ratios.empty()) {
    state.counters["numpy_s"] = bench_support::Median(theirs);
    state.counters["ratio_to_numpy"] = bench_support::Median(ratios);
    state.counters["goal"] = 0.1;
  }
}
BENCHMARK(BM_MnF2_Calculated_Pattern)->Unit(benchmark::kMillisecond)->Iterations(21);

}  // namespace
