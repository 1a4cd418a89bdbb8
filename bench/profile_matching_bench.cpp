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
// Each repetition is a run of kCycles cycles (fewer where it converges)
// from the control file, read and set up anew outside the timing, as the
// console program runs it: its cycles after the first are those of a run
// (its shifts, bounds and convergence test), not first cycles again.  The
// same run is made twice in each repetition, in turn first: with the
// profile values that each cycle's pass keeps for its results, and with
// none kept, the results evaluating every profile a second time (the road
// of a pattern whose values the memory cannot hold).  Both runs must end
// with the same calculated pattern and intensities, bit for bit.
// Reported: s_per_cycle and evaluated_again_s_per_cycle, the median
// processor time of a cycle of each; ratio, the median of the
// per-repetition ratios of the run evaluated again to the run kept, with
// ratio_lowest and ratio_highest (goal 1.2 or more); cycles, points,
// reflections and kept_values.  With the numpy peer
// (tools/gen/profile_matching_bench_peer.py: the same cycle in numpy,
// vectorised over the pairs of points and reflections, its normal
// equations and the intensities' shares, from the control file's starting
// values at every repetition) ratio_to_numpy, the median of the
// per-repetition ratios of the processor time of our first cycle (from the
// same starting values) to the peer's, with their lowest and highest (goal
// 0.1 or less).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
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

// One run of the cycles, timed: its processor seconds in all and of its
// first cycle, the cycles it made, and what it ended with.
struct Timed_Run {
  bool ok = false;
  double seconds = 0.0, first_cycle = 0.0;
  int cycles = 0, points = 0, reflections = 0;
  long long kept_values = 0;
  std::vector<float> calculated, intensities;
};

// The run on the generated pattern `data`, its values kept or not.
Timed_Run timed_run(const std::filesystem::path& data, bool keep) {
  Timed_Run t;
  Example_Run run("pbso4", profile_matching_control_file, {}, [&](const std::filesystem::path& dir) {
    std::filesystem::copy_file(data, dir / "pbso4.dat", std::filesystem::copy_options::overwrite_existing);
  });
  if (!run.ok) return t;
  run.rc.Model.NCY = kCycles;
  if (!keep) engine::profile::Profile(run.rc).kept_memory = 0;
  engine::job::Cycle_Calls calls;
  double c0 = 0.0;
  calls.Write_Cycle_Results = [&](engine::run::Run_Context& rc, int cycle, int status) {
    engine::results::Write_Cycle_Results(rc, cycle, status);
    if (cycle == 1 && t.cycles == 0) t.first_cycle = cpu_seconds() - c0;
    t.cycles = std::max(t.cycles, cycle);
  };
  int abnormal = 0;
  c0 = cpu_seconds();
  try {
    engine::job::Refinement_Cycles(run.rc, abnormal, run.rc.Model.NPARAM, calls);
  } catch (const engine::run::Program_Stop&) {
    return t;
  }
  t.seconds = cpu_seconds() - c0;
  const engine::profile::Kept_Profile& kept = engine::profile::Profile(run.rc).kept_profile(1);
  if (!kept.blocks.empty())
    for (int i = 1; i <= kept.points(); ++i) t.kept_values += kept.length(i);
  t.points = run.rc.Model.pattern(1).NPTS;
  t.reflections = run.rc.Model.phase_pattern(1, 1).Reflection_Count;
  t.calculated = run.rc.Arrays.YC.data;
  t.intensities = run.rc.Arrays.FF.data;
  t.ok = abnormal == 0 && t.cycles > 1;
  return t;
}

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
  std::vector<double> kept_cycle, again_cycle, ratios, theirs, peer_ratios;
  Timed_Run last;
  int repetition = 0;
  for (auto _ : state) {
    Timed_Run runs[2];  // kept, evaluated again
    for (int k = 0; k < 2; ++k) {
      const int side = (k + repetition) % 2;  // the two runs in turn first
      runs[side] = timed_run(data, side == 0);
    }
    ++repetition;
    const Timed_Run &kept = runs[0], &again = runs[1];
    if (!kept.ok || !again.ok) {
      state.SkipWithError("the profile-matching run could not be set up or ended abnormally");
      break;
    }
    if (kept.cycles != again.cycles || kept.calculated != again.calculated || kept.intensities != again.intensities) {
      state.SkipWithError("the run with its profile values kept and the run without differ");
      break;
    }
    if (kept.kept_values == 0 || again.kept_values != 0) {
      state.SkipWithError("the run kept no profile values, or the run evaluated again kept some");
      break;
    }
    kept_cycle.push_back(kept.seconds / kept.cycles);
    again_cycle.push_back(again.seconds / again.cycles);
    ratios.push_back(again.seconds / kept.seconds);
    if (const double p = peer.Seconds(); p > 0.0) {
      theirs.push_back(p);
      peer_ratios.push_back(kept.first_cycle / p);
    }
    last = std::move(runs[0]);
  }
  if (state.error_occurred()) return;
  const auto [lo, hi] = low_high(ratios);
  state.counters["cycles"] = last.cycles;
  state.counters["points"] = last.points;
  state.counters["reflections"] = last.reflections;
  state.counters["kept_values"] = static_cast<double>(last.kept_values);
  state.counters["s_per_cycle"] = bench_support::Median(kept_cycle);
  state.counters["evaluated_again_s_per_cycle"] = bench_support::Median(again_cycle);
  state.counters["ratio"] = bench_support::Median(ratios);
  state.counters["ratio_lowest"] = lo;
  state.counters["ratio_highest"] = hi;
  state.counters["goal"] = 1.2;
  if (!peer_ratios.empty()) {
    const auto [plo, phi] = low_high(peer_ratios);
    state.counters["numpy_s_per_cycle"] = bench_support::Median(theirs);
    state.counters["ratio_to_numpy"] = bench_support::Median(peer_ratios);
    state.counters["ratio_to_numpy_lowest"] = plo;
    state.counters["ratio_to_numpy_highest"] = phi;
    state.counters["goal_to_numpy"] = 0.1;
  }
}
BENCHMARK(BM_Profile_Matching_Cycle_Large_Pattern)->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace
