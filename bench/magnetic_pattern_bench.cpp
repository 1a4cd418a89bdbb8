// One calculated pattern of the MnF2 example (examples/mnf2/: the nuclear
// phase in P 42/m n m and the magnetic phase by its 16 operators with their
// magnetic matrices, constant-wavelength neutrons, 2 601 points): the
// example set up as for a refinement, then run as a calculation (Job 3: one
// pass, the nuclear and magnetic structure factors and the profiles
// without derivatives).  When scripts/bench ran the numpy peer
// (tools/gen/mnf2_pattern_peer.py: the same reflections, structure
// factors, widths, profiles and background, vectorised over reflections)
// and passed its processor seconds in QUORVANE_MNF2_PEER: ratio_to_numpy,
// our processor time over the peer's (goal 0.1 or less: ten times faster).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/example_run.h"
#include "engine/job/cycle.h"

namespace {

void BM_MnF2_Calculated_Pattern(benchmark::State& state) {
  bench_support::Example_Run run("mnf2");
  if (!run.ok) {
    state.SkipWithError("the mnf2 example could not be set up");
    return;
  }
  for (int p = 1; p <= run.rc.Model.NPATT; ++p) run.rc.Model.pattern(p).Job = 3;
  double seconds = 0;
  long patterns = 0;
  for (auto _ : state) {
    const double t0 = bench_support::cpu_seconds();
    int abnormal = 0;
    int nparam = run.rc.Model.NPARAM;
    engine::job::Refinement_Cycles(run.rc, abnormal, nparam, run.no_results);
    seconds += bench_support::cpu_seconds() - t0;
    ++patterns;
    run.out.str("");
    benchmark::DoNotOptimize(run.rc.Arrays.YC(1, 1));
  }
  const double per_pattern = patterns > 0 ? seconds / static_cast<double>(patterns) : 0.0;
  state.counters["cpu_s_per_pattern"] = per_pattern;
  if (const char* peer = std::getenv("QUORVANE_MNF2_PEER"); peer != nullptr && std::atof(peer) > 0.0) {
    state.counters["numpy_s"] = std::atof(peer);
    state.counters["ratio_to_numpy"] = per_pattern / std::atof(peer);
  }
}
BENCHMARK(BM_MnF2_Calculated_Pattern)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
