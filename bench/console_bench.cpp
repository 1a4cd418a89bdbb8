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
// (above 1: within the goal); for PbSO4 also the ratio to a numpy
// least-squares cycle of the same model, and one calculated pattern against
// ObjCryst++.  A peer runs in a process of its own beside the benchmark and
// does one repetition of its work after each of ours (bench/peer_process.h):
// every ratio is the median of the per-repetition ratios.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/example_run.h"
#include "bench/peer_process.h"
#include "engine/job/cycle.h"
#include "engine/outputs/final_output.h"
#include "orbelin/text/free_format.h"

namespace {

using bench_support::cpu_seconds;
using bench_support::Example_Run;

// peer: the script of a peer cycle of the same model (none: no peer), with
// the goal of the ratio to it.
void refinement_cycle(benchmark::State& state, const std::string& name, double goal,
                      const char* peer_script = nullptr, double peer_goal = 0.0) {
  Example_Run run(name);
  if (!run.ok) {
    state.SkipWithError(("the " + name + " example could not be set up").c_str());
    return;
  }
  std::unique_ptr<bench_support::Peer_Process> peer;
  if (peer_script != nullptr) peer = std::make_unique<bench_support::Peer_Process>(peer_script);
  std::vector<double> wall, theirs, ratios;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = cpu_seconds();
    int abnormal = 0;
    engine::job::Refinement_Cycles(run.rc, abnormal, run.rc.Model.NPARAM, run.no_results);
    const double cpu = cpu_seconds() - c0;
    wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    run.out.str("");
    benchmark::DoNotOptimize(run.rc.Arrays.YC(1, 1));
    if (peer) {
      if (const double p = peer->Seconds(); p > 0.0) {
        theirs.push_back(p);
        ratios.push_back(cpu / p);
      }
    }
  }
  const double per_cycle = bench_support::Median(wall);
  state.counters["s_per_cycle"] = per_cycle;
  state.counters["goal_x"] = per_cycle > 0 ? goal / per_cycle : 0.0;
  if (!ratios.empty()) {
    state.counters["numpy_s_per_cycle"] = bench_support::Median(theirs);
    state.counters["ratio_to_numpy"] = bench_support::Median(ratios);
    state.counters["goal"] = peer_goal;
  }
}

// One calculated pattern: the example set up as for a refinement, then run
// as a calculation (Job 2: one pass, the structure factors and the profiles
// without derivatives).  With the ObjCryst++ peer
// (tools/gen/objcryst_pattern_peer.py, with peer_args: the same structure,
// abscissae, doublet and widths, one pattern after each of ours):
// ratio_to_objcryst, our processor time over the peer's (goal 0.5 or less).
void calculated_pattern(benchmark::State& state, Example_Run& run, const std::vector<std::string>& peer_args) {
  if (!run.ok) {
    state.SkipWithError("the example could not be set up");
    return;
  }
  run.rc.Model.pattern(1).Job = 2;
  bench_support::Peer_Process peer("objcryst_pattern_peer.py", peer_args);
  std::vector<double> ours, theirs, ratios;
  for (auto _ : state) {
    const double t0 = cpu_seconds();
    int abnormal = 0;
    int nparam = run.rc.Model.NPARAM;
    engine::job::Refinement_Cycles(run.rc, abnormal, nparam, run.no_results);
    ours.push_back(cpu_seconds() - t0);
    run.out.str("");
    benchmark::DoNotOptimize(run.rc.Arrays.YC(1, 1));
    if (const double p = peer.Seconds(); p > 0.0) {
      theirs.push_back(p);
      ratios.push_back(ours.back() / p);
    }
  }
  state.counters["cpu_s_per_pattern"] = bench_support::Median(ours);
  if (!ratios.empty()) {
    state.counters["objcryst_s"] = bench_support::Median(theirs);
    state.counters["ratio_to_objcryst"] = bench_support::Median(ratios);
    state.counters["goal"] = 0.5;
  }
}

void BM_PbSO4_Calculated_Pattern(benchmark::State& state) {
  Example_Run run("pbso4");
  calculated_pattern(state, run, {});
}
BENCHMARK(BM_PbSO4_Calculated_Pattern)->Unit(benchmark::kMillisecond)->Iterations(21);

// The PbSO4 example's pattern, widths and background with a crystal of 100
// atoms in P 21 21 21 (a = 12, b = 14, c = 16 A): atom i (0 to 99) is S when
// i is a multiple of 5, else O, at x, y, z = frac(0.1 + i c1), frac(0.2 + i c2),
// frac(0.3 + i c3) with the c of the three-dimensional golden sequence
// (rounded to five decimals as written), Biso 1 + 0.5 (i mod 3), occupancy 1;
// nothing refined but the example's profile, cell and background codes.
// The ObjCryst++ peer (tools/gen/objcryst_pattern_peer.py p212121) builds
// the same crystal.
void p212121_control_file(std::string& text) {
  std::istringstream in(text);
  std::ostringstream out;
  std::string line;
  int skip = 0;
  while (std::getline(in, line)) {
    if (skip > 0) {
      --skip;
      continue;
    }
    if (line.find("!Number of refined parameters") != std::string::npos) {
      out << "      13    !Number of refined parameters\n";
    } else if (line.rfind("   5   0   0   0", 0) == 0) {
      out << " 100" << line.substr(4) << "\n";
    } else if (line.find("<--Space group symbol") != std::string::npos) {
      out << "P 21 21 21               <--Space group symbol\n";
    } else if (line.rfind("   8.486784", 0) == 0) {
      out << "  12.000000  14.000000  16.000000  90.000000  90.000000  90.000000\n";
    } else if (line.rfind("!Atom", 0) == 0) {
      out << line << "\n";
      const double c[3] = {0.7548776662466927, 0.5698402909980532, 0.4301597090019468};
      for (int i = 0; i < 100; ++i) {
        double x[3];
        for (int k = 0; k < 3; ++k) {
          const double v = 0.1 * (k + 1) + i * c[k];
          x[k] = v - std::floor(v);
        }
        char buf[160];
        std::snprintf(buf, sizeof buf, "A%-4d  %-2s   %8.5f %8.5f %8.5f %8.5f   1.00000   0   0   0    0\n", i + 1,
                      i % 5 == 0 ? "S" : "O", x[0], x[1], x[2], 1.0 + 0.5 * (i % 3));
        out << buf << "                   0.00     0.00     0.00     0.00      0.00\n";
      }
      skip = 10;  // the example's five atoms and their codes
    } else {
      out << line << "\n";
    }
  }
  text = out.str();
}

void BM_P212121_100_Atoms_Calculated_Pattern(benchmark::State& state) {
  Example_Run run("pbso4", p212121_control_file);
  calculated_pattern(state, run, {"p212121"});
}
BENCHMARK(BM_P212121_100_Atoms_Calculated_Pattern)->Unit(benchmark::kMillisecond)->Iterations(21);

// With the numpy peer (tools/gen/refine_cycle_peer.py: the same model in
// numpy, vectorised over points and reflections, its residuals, analytic
// Jacobian and one Gauss-Newton step): ratio_to_numpy, our processor time
// over the peer's (goal 0.1 or less).
void BM_PbSO4_Refinement_Cycle(benchmark::State& state) {
  refinement_cycle(state, "pbso4", 0.2, "refine_cycle_peer.py", 0.1);
}
BENCHMARK(BM_PbSO4_Refinement_Cycle)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_TOF_Refinement_Cycle(benchmark::State& state) { refinement_cycle(state, "tof", 0.3); }
BENCHMARK(BM_TOF_Refinement_Cycle)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The end of a run against one of its cycles, on a pattern of many
// reflections: the PbSO4 example with its cell edges 3.1 times as long
// (a = 26.3, b = 16.74, c = 21.59 A: 7 856 reflections over the 5 501
// points, 2 024 of them held by the profile calculation's ring of slots)
// refining its scale and background.  Within every repetition one cycle as
// a refinement runs it (with its cycle results and listing) and then the
// end of run (outputs::Final_Output: the listings, reflection tables,
// R factors and every file), each timed in processor time; printed, the
// median seconds of each and ratio, the median of the per-repetition ratios
// of the end of run to the cycle (goal at most 1).
void big_cell_control_file(std::string& text) {
  const std::pair<std::string, std::string> edits[] = {
      {"   8.486784   5.401318   6.964567", "  26.300000  16.740000  21.590000"},
      {"      29    !Number of refined parameters", "       4    !Number of refined parameters"},
      {" -0.02501   11.0", " -0.02501    0.0"},
      {"       21.00       31.00       41.00", "       11.00       21.00       31.00"},
      {"       51.00      0.000", "       41.00      0.000"},
      {"     61.000     71.000     81.000     91.000    101.000", "      0.000      0.000      0.000      0.000      0.000"},
      {"  111.00000  121.00000  131.00000", "    0.00000    0.00000    0.00000"},
      {"141.00     0.00   151.00   161.00", "  0.00     0.00     0.00     0.00"},
      {"171.00     0.00   181.00   191.00", "  0.00     0.00     0.00     0.00"},
      {"201.00     0.00   211.00   221.00", "  0.00     0.00     0.00     0.00"},
      {"231.00     0.00   241.00   251.00", "  0.00     0.00     0.00     0.00"},
      {"261.00   271.00   281.00   291.00", "  0.00     0.00     0.00     0.00"}};
  for (const auto& [from, to] : edits)
    if (const std::size_t at = text.find(from); at != std::string::npos) text.replace(at, from.size(), to);
}

void BM_End_Of_Run_Against_Cycle(benchmark::State& state) {
  Example_Run run("pbso4", big_cell_control_file);
  if (!run.ok) {
    state.SkipWithError("the example could not be set up");
    return;
  }
  const engine::job::Cycle_Calls cycle_calls;
  std::vector<double> cycle, with_results, end, ratio;
  for (auto _ : state) {
    int abnormal = 0;
    const double t0 = cpu_seconds();
    engine::job::Refinement_Cycles(run.rc, abnormal, run.rc.Model.NPARAM, run.no_results);
    const double t1 = cpu_seconds();
    engine::job::Refinement_Cycles(run.rc, abnormal, run.rc.Model.NPARAM, cycle_calls);
    const double t2 = cpu_seconds();
    engine::outputs::Final_Output(run.rc);
    const double t3 = cpu_seconds();
    run.out.str("");
    cycle.push_back(t1 - t0);
    with_results.push_back(t2 - t1);
    end.push_back(t3 - t2);
    ratio.push_back((t3 - t2) / (t1 - t0));
  }
  state.counters["reflections"] = run.rc.Model.phase_pattern(1, 1).Reflection_Count;
  state.counters["cycle_s"] = bench_support::Median(cycle);
  state.counters["cycle_with_results_s"] = bench_support::Median(with_results);
  state.counters["end_of_run_s"] = bench_support::Median(end);
  state.counters["ratio"] = bench_support::Median(ratio);
  state.counters["goal"] = 1.0;
}
BENCHMARK(BM_End_Of_Run_Against_Cycle)->Unit(benchmark::kMillisecond)->Iterations(5);

// The limits of a run past the defaults (70 000 points, 500 refined
// parameters, with no quorvane.dim): the PbSO4 example with a pattern of
// 70 001 points, and with 501 refined parameters, is refused, and the
// refusal names quorvane.dim and the key to raise.  Printed: the defaults,
// refused_naming_the_key (1 for each case whose message names the file and
// the key) and the two messages as the label.
std::string refusal_line(const std::string& text, const std::string& key) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (line.find("quorvane.dim") != std::string::npos && line.find(key) != std::string::npos) return line;
  return {};
}

void BM_Dimension_Defaults_Refusal(benchmark::State& state) {
  std::string points, parameters;
  int max_point = 0, max_param = 0;
  for (auto _ : state) {
    const auto long_pattern = [](const std::filesystem::path& dir) {
      std::ofstream dat(dir / "pbso4.dat");
      dat << "XYDATA\nINTER    1.0000    1.0000  2  0.0015\nTEMP   295.0\n! PbSO4 example's range extended\n"
             "! 70 001 points\n! 2theta, counts, sigma\n";
      char buf[64];
      for (int i = 0; i <= 70000; ++i) {
        std::snprintf(buf, sizeof buf, "%10.4f %12.1f %10.3f\n", 10.0 + 0.0015 * i, 100.0, 10.0);
        dat << buf;
      }
    };
    Example_Run a("pbso4", {}, {}, long_pattern);
    max_point = a.rc.Dims.MaxPOINT;
    max_param = a.rc.Dims.MaxPARAM;
    points = refusal_line(a.out.str(), "MaxPOINT");
    Example_Run b("pbso4", [](std::string& text) {
      const std::size_t at = text.find("!Number of refined parameters");
      if (at != std::string::npos) text.replace(text.rfind('\n', at) + 1, at - text.rfind('\n', at) - 1, "     501    ");
    });
    // The control file's reader reports the refusal in its error lines.
    const auto& e = orbelin::text::FreeFormat_Error;
    std::string report = b.out.str();
    for (int k = 0; k < e.report_count; ++k) report += "\n" + e.report[static_cast<std::size_t>(k)];
    parameters = refusal_line(report, "MaxPARAM");
  }
  state.counters["MaxPOINT_default"] = max_point;
  state.counters["MaxPARAM_default"] = max_param;
  state.counters["refused_naming_the_key"] = (points.empty() ? 0 : 1) + (parameters.empty() ? 0 : 1);
  state.SetLabel((points.empty() ? std::string("points: no refusal naming MaxPOINT") : points) + " |" +
                 (parameters.empty() ? std::string(" parameters: no refusal naming MaxPARAM") : parameters));
}
BENCHMARK(BM_Dimension_Defaults_Refusal)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
