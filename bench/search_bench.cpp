// The search's structure-factor sums and cost on PbSO4 (five atoms in
// P n m a, 1,000 reflections of simulated X-ray intensities):
//   AnnealSums: every atom's sums over every reflection and operator, as
//     terms (reflection x atom x operator) per second, and per_floor, the
//     time over that of one exp() and one sincos() per term on the same
//     phases (the physical floor of the sum), the median of seven rounds
//     (goal: at most 2.0);
//   AnnealCost: one trial move (one coordinate of one atom) and the cost of
//     the whole block, evaluations per second;
//   PbSO4Search: the seeded search of the PbSO4 example's powder pattern
//     (profile-matching fit, then annealing against the profile points) to
//     its first solution, the median time to solution over the seeds and
//     per_peer, that over pyobjcryst's MonteCarlo on the same pattern
//     (tools/gen/search_bench_peer.py, QUORVANE_SEARCH_PEER, timed by
//     scripts/bench in the same run; goal: at most 1.0), with the solved
//     counts of both.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/job/pbso4_search_test.h"
#include "engine/job/run_driver.h"
#include "engine/search/cost.h"
#include "engine/search/solutions.h"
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

// The thread's processor seconds (the peer's times are processor times too).
double Cpu_Seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The largest distance (A) of the five PbSO4 atoms at `x` (x, z of Pb, S,
// O1 and O2 on their mirrors, x, y, z of O3) from a true site of their
// element, each at its nearest equivalent position, at the best of the
// group's eight origins on the inversion centres (O1, O2 and O3 may trade
// places); the cell of the example pattern.
double PbSO4_Worst_Distance(const std::array<double, 11>& v) {
  using Site = std::array<double, 3>;
  const std::array<Site, 5> truth = {{{0.1879, 0.25, 0.1672}, {0.0654, 0.25, 0.6837}, {0.9080, 0.25, 0.5955},
                                      {0.1935, 0.25, 0.5433}, {0.0812, 0.0273, 0.8088}}};
  const std::array<int, 5> element = {0, 1, 2, 2, 2};
  const std::array<Site, 5> x = {{{v[0], 0.25, v[1]}, {v[2], 0.25, v[3]}, {v[4], 0.25, v[5]},
                                  {v[6], 0.25, v[7]}, {v[8], v[9], v[10]}}};
  const std::array<double, 3> cell = {8.48, 5.397, 6.959};
  auto op = [](int o, const Site& p) -> Site {
    const Site q = o < 4 ? p : Site{-p[0], -p[1], -p[2]};
    switch (o % 4) {
      case 1: return {-q[0] + 0.5, -q[1], q[2] + 0.5};
      case 2: return {-q[0], q[1] + 0.5, -q[2]};
      case 3: return {q[0] + 0.5, -q[1] + 0.5, -q[2] + 0.5};
      default: return q;
    }
  };
  double best = 1e9;
  for (int o = 0; o < 8; ++o) {
    const Site shift{0.5 * (o & 1), 0.5 * ((o >> 1) & 1), 0.5 * ((o >> 2) & 1)};
    double worst = 0.0;
    for (std::size_t j = 0; j < x.size(); ++j) {
      double nearest = 1e9;
      for (std::size_t t = 0; t < truth.size(); ++t) {
        if (element[t] != element[j]) continue;
        for (int g = 0; g < 8; ++g) {
          const Site y = op(g, x[j]);
          double d2 = 0.0;
          for (std::size_t i = 0; i < 3; ++i) {
            double d = y[i] + shift[i] - truth[t][i];
            d = (d - std::round(d)) * cell[i];
            d2 += d * d;
          }
          nearest = std::min(nearest, std::sqrt(d2));
        }
      }
      worst = std::max(worst, nearest);
    }
    best = std::min(best, worst);
  }
  return best;
}

// One job of code.pcr in the folder.
struct Folder_Job {
  run::Run_Context rc;
  std::ostringstream out;
  Folder_Job(const fs::path& dir, const std::string& code) {
    rc.Console_Out = &out;
    rc.Stop = [](int status) { throw run::Program_Stop{status}; };
    rc.Work_Folder = dir.string() + "/";
    rc.Code = code;
    rc.Services.Plot_Refresh = [](run::Run_Context&, int) {};
    rc.Services.Check_Stop_Request = [](run::Run_Context&, int&) {};
  }
  void Run() { engine::job::Run_PCR_Job(rc, 0, std::nullopt); }
};

// The search control file with its schedule (temperatures, cycles of each)
// and seed.
std::string With_Schedule(std::string pcr, int temps, int cycles, int seed) {
  const std::string from = "   5.000   0.900   0.100       50        2        0     1\n";
  char to[96];
  std::snprintf(to, sizeof to, "   5.000   0.900   0.100 %8d        2        0 %5d\n", temps, seed);
  pcr.replace(pcr.find(from), from.size(), to);
  const std::string c_from = "      30       3       0       1       1\n";
  char c_to[96];
  std::snprintf(c_to, sizeof c_to, "%8d       3       0       1       1\n", cycles);
  pcr.replace(pcr.find(c_from), c_from.size(), c_to);
  return pcr;
}

// The seeded search of the PbSO4 example's powder pattern as a person runs
// it: the profile-matching fit of examples/pbso4/pbso4.dat writes the
// points file, then the annealing of engine/job/testdata/pbso4_points_sa.pcr
// (100 temperatures of 50 cycles) from a random start, seeds 1 .. N
// (QUORVANE_SEARCH_SEEDS, 5 by default).  A run is solved at the end of the
// first temperature step whose best configuration has every atom within
// 0.1 A of a true site and a cost within 1.05 of the cost at the true
// structure; its time to solution is the processor time from the start of
// the job to there (the whole run when none is solved) plus that of the
// matching fit.  Counters: solved (of seeds), seconds (the median time to
// solution), per_peer (over pyobjcryst's median on the same pattern with
// the same definitions, tools/gen/search_bench_peer.py, QUORVANE_SEARCH_PEER
// "solved runs median", timed by scripts/bench in the same run), and the
// peer's solved count.
void BM_PbSO4Search(benchmark::State& state) {
  const fs::path example = fs::path(QUORVANE_SOURCE_DIR) / "examples" / "pbso4";
  const fs::path dir = fs::temp_directory_path() / "quorvane_search_bench_powder";
  fs::create_directories(dir);
  const char* seeds_env = std::getenv("QUORVANE_SEARCH_SEEDS");
  const int seeds = seeds_env != nullptr && std::atoi(seeds_env) > 0 ? std::atoi(seeds_env) : 5;
  std::vector<double> times;
  int solved = 0;
  for (auto _ : state) {
    fs::copy_file(example / "pbso4.dat", dir / "pbso4.dat", fs::copy_options::overwrite_existing);
    std::ofstream(dir / "pbso4.pcr") << engine::job::pbso4_search::PbSO4_Matching_Control(example);
    double t0 = Cpu_Seconds();
    {
      Folder_Job matching(dir, "pbso4");
      matching.Run();
    }
    const double t_matching = Cpu_Seconds() - t0;
    const std::string sa = With_Schedule(Read(Testdata() / "pbso4_points_sa.pcr"), 100, 50, 1);
    std::ofstream(dir / "pbso4_sa.pcr") << engine::job::pbso4_search::PbSO4_At_Truth(sa);
    float truth = 0.0f;
    {
      Folder_Job job(dir, "pbso4_sa");
      job.Run();
      // The cost of the kept solution (the search's own), not the phase's
      // Bragg R that the job's results report after the search.
      truth = search::Solutions(job.rc).Best_RF2_List[0];
    }
    times.clear();
    solved = 0;
    for (int seed = 1; seed <= seeds; ++seed) {
      std::ofstream(dir / "pbso4_sa.pcr") << With_Schedule(Read(Testdata() / "pbso4_points_sa.pcr"), 100, 50, seed);
      Folder_Job job(dir, "pbso4_sa");
      double t_solved = -1.0;
      t0 = Cpu_Seconds();
      search::Search_Cost(job.rc).After_Temperature = [&](run::Run_Context& rc, int, int) {
        std::array<double, 11> v{};
        for (std::size_t n = 1; n <= v.size(); ++n) v[n - 1] = rc.Arrays.SOLUC(n, 1);
        if (search::Solutions(rc).Best_RF2_List[0] > 1.05f * truth) return false;
        if (PbSO4_Worst_Distance(v) >= 0.1) return false;
        t_solved = Cpu_Seconds() - t0;
        return true;
      };
      job.Run();
      if (t_solved >= 0.0) ++solved;
      times.push_back(t_matching + (t_solved >= 0.0 ? t_solved : Cpu_Seconds() - t0));
    }
  }
  fs::remove_all(dir);
  std::sort(times.begin(), times.end());
  const std::size_t h = times.size() / 2;
  const double median = times.size() % 2 != 0 ? times[h] : 0.5 * (times[h - 1] + times[h]);
  state.counters["seeds"] = seeds;
  state.counters["solved"] = solved;
  state.counters["seconds"] = median;
  // The peer's line: its solved count, its runs and its median time.
  if (const char* peer = std::getenv("QUORVANE_SEARCH_PEER"); peer != nullptr) {
    int peer_solved = 0, peer_runs = 0;
    double peer_median = 0.0;
    if (std::sscanf(peer, "%d %d %lf", &peer_solved, &peer_runs, &peer_median) == 3 && peer_median > 0.0) {
      state.counters["peer_solved"] = peer_solved;
      state.counters["peer_runs"] = peer_runs;
      state.counters["peer_seconds"] = peer_median;
      state.counters["per_peer"] = median / peer_median;
    }
  }
}
BENCHMARK(BM_PbSO4Search)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
