// The cycles of a profile-matching run (a phase without atoms, Jbt 2, its
// intensities free) on a large generated synchrotron pattern, through the
// engine the console program runs: per cycle the reflections ordered for
// every point, the profile sums with their derivatives at every point, the
// normal equations solved, and the cycle's results with the phase's
// agreement factors, which share the observed profile among the
// reflections and give them the intensities of the next cycle.
//
// The pattern is made here, in a scratch copy of the PbSO4 example: 0.8 A
// (one wavelength), 2 to 50 degrees in steps of 0.001 (48 001 points), the
// reflections of P 21 21 21 with a = 16.0, b = 18.5, c = 20.2 A (4 106 of
// them in the engine's list, about 35 at a point, 2 024 of them held by the
// ring of slots at a time), each a Thompson-Cox-Hastings pseudo-Voigt of
// U, V, W, X, Y = 0.0020,
// -0.0006, 0.00020, 0.0030, 0.0040 with an intensity of its indices, on a
// background of 300 counts, with Gaussian noise of the counts' deviation
// (a fixed seed).  The control file refines Zero, three background
// coefficients, U, V, W, X, Y and the cell edges from values off the true
// ones.
//
// The repetitions make, each read and set up anew from the control file
// outside the timing, as the console program runs it:
// - a run of kCycles cycles (fewer where it converges), whose cycles after
//   the first are those of a run (its shifts, bounds and convergence test),
//   not first cycles again: s_per_cycle is the median wall time of one of
//   its cycles, cpu_s_per_cycle the same in processor time;
// - the first cycle alone, from the control file's starting values, and
//   the numpy peer's cycle (tools/gen/profile_matching_bench_peer.py: the
//   same cycle in numpy, vectorised over the pairs of points and
//   reflections, its normal equations and the intensities' shares, from the
//   same starting values), timed back to back in processor time, in turn
//   first, after the runs above (the peer's first answer after them, which
//   follows its longest wait, not counted): first_cycle_s and
//   numpy_s_per_cycle are their medians,
//   ratio_to_numpy the median of the per-repetition ratios of ours to the
//   peer's, with ratio_to_numpy_lowest and ratio_to_numpy_highest (goal 0.1
//   or less).
// Both runs keep the profile values of their passes for the results, as
// every run that has the memory for them does (kept_values, the values of
// the last pass); also reported: cycles, points and reflections.  The
// label says what each side is.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/example_run.h"
#include "bench/peer_process.h"
#include "engine/job/cycle.h"
#include "engine/profile/profile_state.h"
#include "engine/results/cycle_results.h"

namespace {

using bench_support::cpu_seconds;
using bench_support::Example_Run;

constexpr double kLambda = 0.8, kFirst = 2.0, kStep = 0.001, kLast = 50.0;
constexpr double kCell[3] = {16.0, 18.5, 20.2};

// The Thompson-Cox-Hastings width and mixing of Gaussian and Lorentzian
// widths hg and hl.
std::pair<double, double> tch(double hg, double hl) {
  const double F = std::pow(hg, 5) + 2.69269 * std::pow(hg, 4) * hl + 2.42843 * std::pow(hg, 3) * hl * hl +
                   4.47163 * hg * hg * std::pow(hl, 3) + 0.07842 * hg * std::pow(hl, 4) + std::pow(hl, 5);
  const double H = std::pow(F, 0.2), q = hl / H;
  return {H, 1.36603 * q - 0.47719 * q * q + 0.11116 * q * q * q};
}

// The generated pattern in the example's data format (x, counts, sigma).
void write_pattern(const std::filesystem::path& file) {
  const int n = static_cast<int>(std::lround((kLast - kFirst) / kStep)) + 1;
  std::vector<double> y(static_cast<std::size_t>(n), 0.0);
  const double dmin = kLambda / (2.0 * std::sin(0.5 * (kLast + 1.0) * M_PI / 180.0));
  int hmax[3];
  for (int k = 0; k < 3; ++k) hmax[k] = static_cast<int>(kCell[k] / dmin) + 1;
  for (int h = 0; h <= hmax[0]; ++h)
    for (int k = 0; k <= hmax[1]; ++k)
      for (int l = 0; l <= hmax[2]; ++l) {
        const int zeros = (h == 0) + (k == 0) + (l == 0);
        if (zeros == 3 || (zeros == 2 && (h + k + l) % 2 == 1)) continue;
        const double s2 = std::pow(h / kCell[0], 2) + std::pow(k / kCell[1], 2) + std::pow(l / kCell[2], 2);
        const double st = 0.5 * kLambda * std::sqrt(s2);
        if (st >= 1.0) continue;
        const double th = std::asin(st), t = std::tan(th);
        const double x0 = 2.0 * th * 180.0 / M_PI;
        if (x0 > kLast + 1.0) continue;
        const auto [H, eta] = tch(std::sqrt(0.0020 * t * t - 0.0006 * t + 0.00020), 0.0030 * t + 0.0040 / std::cos(th));
        // An intensity of the indices: between 0.1 and 1.1 of 4 000 counts
        // times degrees, falling with the angle.
        const double u = std::sin(12.9898 * h + 78.233 * k + 37.719 * l) * 43758.5453;
        const double I = 4000.0 * (0.1 + (u - std::floor(u))) * std::exp(-0.5 * s2);
        const int lo = std::max(0, static_cast<int>((x0 - 10.0 * H - kFirst) / kStep));
        const int hi = std::min(n - 1, static_cast<int>((x0 + 10.0 * H - kFirst) / kStep) + 1);
        for (int i = lo; i <= hi; ++i) {
          const double d = (kFirst + i * kStep - x0) / H;
          const double g = 0.93943727 * std::exp(-2.7725887 * d * d) / H;
          const double lz = 0.63661975 / (H * (1.0 + 4.0 * d * d));
          y[static_cast<std::size_t>(i)] += I * (eta * lz + (1.0 - eta) * g);
        }
      }
  std::mt19937 noise(20261229);
  std::normal_distribution<double> normal;
  std::ofstream out(file);
  out << "XYDATA\nINTER    1.0000    1.0000  2  0.0010\nTEMP   295.0\n"
         "! generated synchrotron pattern: P 21 21 21, 16.0 18.5 20.2 A, 0.8 A\n! "
      << n << " points\n! 2theta (degrees), counts, sigma\n";
  char line[64];
  for (int i = 0; i < n; ++i) {
    const double c = 300.0 + y[static_cast<std::size_t>(i)];
    const double counts = std::max(1.0, std::round(c + std::sqrt(c) * normal(noise)));
    std::snprintf(line, sizeof line, "%10.4f %12.1f %10.3f\n", kFirst + i * kStep, counts, std::sqrt(counts));
    out << line;
  }
}

// The PbSO4 example's control file made a profile-matching phase without
// atoms on the generated pattern.
void profile_matching_control_file(std::string& text) {
  const std::size_t atoms = text.find("Pb     Pb"), profile = text.find("!-------> Profile Parameters");
  if (atoms != std::string::npos && profile != std::string::npos) text.erase(atoms, profile - atoms);
  const std::pair<std::string, std::string> edits[] = {
      {"   5   0   0   0   0   0   0           0.0000   0   0", "   0   0   0   2   0   0   0           0.0000   0   0"},
      {" 1.540560 1.544390  0.50000   40.000 10.0000  0.8000", " 0.800000 0.800000  0.00000   25.000 10.0000  0.0000"},
      {"    10.0000   0.020000   120.0000", "     2.0000   0.001000    50.0000"},
      {"      29    !Number", "      12    !Number"},
      {"     135.000       0.000", "     300.000       0.000"},
      {"       51.00      0.000", "        0.00      0.000"},
      {"   0.014300  -0.012000   0.012000   0.021000   0.026000", "   0.002200  -0.000500   0.000220   0.003200   0.003800"},
      {"     61.000     71.000     81.000     91.000    101.000", "     51.000     61.000     71.000     81.000     91.000"},
      {"P n m a                  <--Space group symbol", "P 21 21 21               <--Space group symbol"},
      {"   8.486784   5.401318   6.964567", "  16.000000  18.500000  20.200000"},
      {"  111.00000  121.00000  131.00000", "  101.00000  111.00000  121.00000"}};
  for (const auto& [from, to] : edits)
    if (const std::size_t at = text.find(from); at != std::string::npos) text.replace(at, from.size(), to);
}

std::pair<double, double> low_high(const std::vector<double>& v) {
  if (v.empty()) return {0.0, 0.0};
  const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  return {*lo, *hi};
}

constexpr int kCycles = 8;

// One run of the cycles, timed: its wall and processor seconds, the cycles
// it made, the profile values its last pass kept.
struct Timed_Run {
  bool ok = false;
  double wall = 0.0, seconds = 0.0;
  int cycles = 0, points = 0, reflections = 0;
  long long kept_values = 0;
};

// The run of the control file on the generated pattern `data`, read and
// set up for `cycles` cycles.
struct Prepared_Run {
  Example_Run run;
  Prepared_Run(const std::filesystem::path& data, int cycles)
      : run("pbso4", profile_matching_control_file, {}, [&](const std::filesystem::path& dir) {
          std::filesystem::copy_file(data, dir / "pbso4.dat", std::filesystem::copy_options::overwrite_existing);
        }) {
    run.rc.Model.NCY = cycles;
  }

  // Its cycles with their results, timed.
  Timed_Run cycles() {
    Timed_Run t;
    if (!run.ok) return t;
    engine::job::Cycle_Calls calls;
    calls.Write_Cycle_Results = [&](engine::run::Run_Context& rc, int cycle, int status) {
      engine::results::Write_Cycle_Results(rc, cycle, status);
      t.cycles = std::max(t.cycles, cycle);
    };
    int abnormal = 0;
    const auto w0 = std::chrono::steady_clock::now();
    const double c0 = cpu_seconds();
    try {
      engine::job::Refinement_Cycles(run.rc, abnormal, run.rc.Model.NPARAM, calls);
    } catch (const engine::run::Program_Stop&) {
      return t;
    }
    t.seconds = cpu_seconds() - c0;
    t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    const engine::profile::Kept_Profile& kept = engine::profile::Profile(run.rc).kept_profile(1);
    if (!kept.blocks.empty())
      for (int i = 1; i <= kept.points(); ++i) t.kept_values += kept.length(i);
    t.points = run.rc.Model.pattern(1).NPTS;
    t.reflections = run.rc.Model.phase_pattern(1, 1).Reflection_Count;
    t.ok = abnormal == 0 && t.cycles >= 1;
    return t;
  }
};

void BM_Profile_Matching_Cycle_Large_Pattern(benchmark::State& state) {
  // The pattern, made once for every run.
  std::string folder = (std::filesystem::temp_directory_path() / "profile_matching_bench_XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) {
    state.SkipWithError("no scratch folder for the generated pattern");
    return;
  }
  struct Scratch {
    std::filesystem::path dir;
    ~Scratch() {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  } scratch{folder};
  const std::filesystem::path data = scratch.dir / "pbso4.dat";
  write_pattern(data);
  bench_support::Peer_Process peer("profile_matching_bench_peer.py", {data.string()});
  std::vector<double> wall_cycle, cpu_cycle, first, theirs, ratios;
  Timed_Run last;
  for (auto _ : state) {
    Prepared_Run prepared(data, kCycles);
    const Timed_Run whole = prepared.cycles();
    if (!whole.ok || whole.cycles < 2 || whole.kept_values == 0) {
      state.SkipWithError("the profile-matching run could not be set up, ended abnormally or kept no profile values");
      break;
    }
    wall_cycle.push_back(whole.wall / whole.cycles);
    cpu_cycle.push_back(whole.seconds / whole.cycles);
    last = whole;
  }
  if (state.error_occurred()) return;
  // Our first cycle and the peer's, back to back, in turn first, as many
  // times as the runs above; the peer's first answer after the runs, which
  // follows its longest wait, is not counted.
  const bool with_peer = peer.Seconds() > 0.0;
  for (std::size_t k = 0; k < wall_cycle.size(); ++k) {
    Prepared_Run prepared(data, 1);
    const bool peer_first = k % 2 == 1;
    const double before = with_peer && peer_first ? peer.Seconds() : -1.0;
    const Timed_Run one = prepared.cycles();
    const double p = !with_peer ? -1.0 : peer_first ? before : peer.Seconds();
    if (!one.ok || one.kept_values == 0) {
      state.SkipWithError("the first cycle could not be run, or it kept no profile values");
      return;
    }
    first.push_back(one.seconds);
    if (p > 0.0) {
      theirs.push_back(p);
      ratios.push_back(one.seconds / p);
    }
  }
  state.SetLabel("s_per_cycle: wall time of a cycle of a run of up to " + std::to_string(kCycles) +
                 " cycles; first_cycle_s: our first cycle, processor time; numpy_s_per_cycle: the numpy peer's "
                 "cycle from the same starting values, processor time, timed back to back with ours, in turn first");
  state.counters["cycles"] = last.cycles;
  state.counters["points"] = last.points;
  state.counters["reflections"] = last.reflections;
  state.counters["kept_values"] = static_cast<double>(last.kept_values);
  state.counters["s_per_cycle"] = bench_support::Median(wall_cycle);
  state.counters["cpu_s_per_cycle"] = bench_support::Median(cpu_cycle);
  state.counters["first_cycle_s"] = bench_support::Median(first);
  if (!ratios.empty()) {
    const auto [lo, hi] = low_high(ratios);
    state.counters["numpy_s_per_cycle"] = bench_support::Median(theirs);
    state.counters["ratio_to_numpy"] = bench_support::Median(ratios);
    state.counters["ratio_to_numpy_lowest"] = lo;
    state.counters["ratio_to_numpy_highest"] = hi;
    state.counters["goal_to_numpy"] = 0.1;
  }
}
BENCHMARK(BM_Profile_Matching_Cycle_Large_Pattern)->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace
