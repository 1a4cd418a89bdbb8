// The search's structure-factor sums and cost on PbSO4 (five atoms in
// P n m a, 1,000 reflections of simulated X-ray intensities):
//   AnnealSums: every atom's sums over every reflection and operator, as
//     terms (reflection x atom x operator) per second, and per_floor, the
//     time over that of one exp() and one sincos() per term on the same
//     phases (the physical floor of the sum), the median of seven rounds
//     (goal: at most 2.0);
//   AnnealCost: one trial move (one coordinate of one atom) and the cost of
//     the whole block, evaluations per second;
//   PbSO4Search: the seeded annealing of engine/job/testdata/pbso4_sa.pcr
//     from a random start to the solution, and per_peer, its time over
//     pyobjcryst's MonteCarlo on the same intensities
//     (tools/gen/search_bench_peer.py, QUORVANE_SEARCH_PEER, timed by
//     scripts/bench in the same run; goal: at most 1.0).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/job/calculators.h"
#include "engine/job/run_driver.h"
#include "engine/search/cost.h"
#include "engine/search/trial_sums.h"

namespace {

namespace fs = std::filesystem;
namespace run = engine::run;
namespace search = engine::search;
using Clock = std::chrono::steady_clock;

template <class F>
double Seconds(F&& f) {
  const auto t0 = Clock::now();
  f();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

std::string Read(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

fs::path Testdata() { return fs::path(QUORVANE_SOURCE_DIR) / "engine" / "job" / "testdata"; }

// A run of the PbSO4 control file in a scratch folder; `reflections` > 0
// replaces its data by that many reflections of unit intensity.
struct PbSO4_Job {
  fs::path dir;
  run::Run_Context rc;
  std::ostringstream out;
  int upper = 0, lower = 0;
  explicit PbSO4_Job(int reflections, int temps = 100) {
    dir = fs::temp_directory_path() / ("quorvane_search_bench_" + std::to_string(reflections) + "_" + std::to_string(temps));
    fs::create_directories(dir);
    std::string pcr = Read(Testdata() / "pbso4_sa.pcr");
    if (temps != 100) {
      const std::string from = "  20.000   0.900   0.100      100";
      char to[64];
      std::snprintf(to, sizeof to, "  20.000   0.900   0.100 %8d", temps);
      pcr.replace(pcr.find(from), from.size(), to);
    }
    std::ofstream(dir / "pbso4_sa.pcr") << pcr;
    if (reflections > 0) {
      std::ofstream d(dir / "pbso4_sim.int");
      d << "PbSO4 reflections of unit intensity\n(3i4,2f14.4,i4)\n   1.5406   0   0   0.0   0.0   0\n";
      int n = 0;
      for (int h = 0; h <= 20 && n < reflections; ++h)
        for (int k = 0; k <= 12 && n < reflections; ++k)
          for (int l = 0; l <= 16 && n < reflections; ++l) {
            if (h + k + l == 0) continue;
            char line[80];
            std::snprintf(line, sizeof line, "%4d%4d%4d%14.4f%14.4f%4d\n", h, k, l, 1.0, 0.1, 1);
            d << line;
            ++n;
          }
    } else {
      fs::copy_file(Testdata() / "pbso4_sim.int", dir / "pbso4_sim.int", fs::copy_options::overwrite_existing);
    }
    rc.Console_Out = &out;
    rc.Stop = [](int status) { throw run::Program_Stop{status}; };
    rc.Work_Folder = dir.string() + "/";
    rc.Code = "pbso4_sa";
    rc.Services.Plot_Refresh = [](run::Run_Context&, int) {};
    rc.Services.Check_Stop_Request = [](run::Run_Context&, int&) {};
    engine::job::Install_Calculators(rc.Services);
  }
  void Run() { engine::job::Run_PCR_Job(rc, 0, std::nullopt); }
  ~PbSO4_Job() { fs::remove_all(dir); }
};

// The job of 1,000 reflections, run with no temperature step: the cache of
// the whole block is filled.
PbSO4_Job& Thousand() {
  static PbSO4_Job* j = [] {
    auto* p = new PbSO4_Job(1000, 0);
    p->Run();
    const auto& c = p->rc.State<search::Atom_FF_Cache>();
    p->upper = c.upper;
    p->lower = c.lower;
    return p;
  }();
  return *j;
}

void BM_AnnealSums(benchmark::State& state) {
  PbSO4_Job& j = Thousand();
  run::Run_Context& rc = j.rc;
  const auto& c = rc.State<search::Atom_FF_Cache>();
  const int n_at = rc.Model.phase(1).Nat;
  const double terms = static_cast<double>(c.n_ref()) * n_at * c.n_op;
  auto ours = [&] {
    search::Trial_Sums t;
    t.Evaluate(rc, j.lower);
    benchmark::DoNotOptimize(rc.Arrays.FF.data.data());
  };
  // The floor: one exp and one sincos per term, on the same phases.
  std::vector<float> phase, expo;
  for (int a = 1; a <= n_at; ++a) {
    const auto& at = rc.Model.atom(a);
    for (int o = 0; o < c.n_op; ++o)
      for (int k = 0; k < c.n_ref(); ++k) {
        const std::size_t e = static_cast<std::size_t>(o * c.n_ref() + k);
        phase.push_back(6.2831855f * (c.hx[e] * at.P_at(1) + c.hy[e] * at.P_at(2) + c.hz[e] * at.P_at(3) + c.ht[e]));
        expo.push_back(-0.001f * (c.hx[e] * c.hx[e] + c.hy[e] * c.hy[e]));
      }
  }
  auto floor = [&] {
    float C = 0.0f, S = 0.0f;
    for (std::size_t i = 0; i < phase.size(); ++i) {
      float s, co;
      ::sincosf(phase[i], &s, &co);
      const float T = std::exp(expo[i]);
      C += T * co;
      S += T * s;
    }
    benchmark::DoNotOptimize(C);
    benchmark::DoNotOptimize(S);
  };
  for (auto _ : state) ours();
  std::vector<double> ratio;
  for (int round = 0; round < 7; ++round) {
    const double f = Seconds([&] { for (int i = 0; i < 20; ++i) floor(); });
    ratio.push_back(Seconds([&] { for (int i = 0; i < 20; ++i) ours(); }) / f);
  }
  std::sort(ratio.begin(), ratio.end());
  state.counters["terms"] = benchmark::Counter(terms, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["per_floor"] = ratio[ratio.size() / 2];
}
BENCHMARK(BM_AnnealSums)->Unit(benchmark::kMicrosecond);

void BM_AnnealCost(benchmark::State& state) {
  PbSO4_Job& j = Thousand();
  run::Run_Context& rc = j.rc;
  const float D = search::Observed_Sum(rc, 1, 1, j.upper, j.lower);
  search::Search_Cost(rc).Sums.Reset();
  search::Anneal_Cost(rc, 1, 1, 0, j.upper, j.lower, D);
  int a = 1;
  float step = 0.013f;
  for (auto _ : state) {
    rc.Model.atom(a).P_at(1) += step;
    benchmark::DoNotOptimize(search::Anneal_Cost(rc, 1, 1, 0, j.upper, j.lower, D));
    a = a % 5 + 1;
    step = -step;
  }
  state.counters["evaluations"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_AnnealCost)->Unit(benchmark::kMicrosecond);

void BM_PbSO4Search(benchmark::State& state) {
  double seconds = 0.0;
  for (auto _ : state) {
    PbSO4_Job j(0);
    seconds = Seconds([&] { j.Run(); });
    benchmark::DoNotOptimize(j.rc.Model.phase_pattern(1, 1).Current_RBragg);
  }
  // The peer's time to solution; 0 when none of its runs solved the structure.
  if (const char* peer = std::getenv("QUORVANE_SEARCH_PEER"); peer != nullptr && std::atof(peer) > 0.0)
    state.counters["per_peer"] = seconds / std::atof(peer);
}
BENCHMARK(BM_PbSO4Search)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
