// End-of-run writers and the background filter.
// - The Fourier filter of a 20000-point pattern's background (40000 values,
//   window 10: a padded length of 65536, 32768 values transformed).
//   ratio_ours_over_numpy: our time over numpy's rfft, window and irfft of
//   the same transformed length (tools/gen/outputs_bench_peer.py), each
//   side the mean of a burst of 20 within every repetition, the median of
//   the per-repetition ratios; goal at most 1.
// - The powder-profile CIF of a 20000-point pattern with 2000 reflections.
//   ratio_over_one_write: its time over writing the same bytes to the same
//   file with one stream write (each side creates, writes and closes the
//   file; the file is removed, untimed, before each side, so that neither
//   waits on the file system's write-out of the other's file); goal at most
//   3.  cpu_ratio: the same with the thread's CPU time
//   (less moved by other work on the machine and by the disk); text_ms: the
//   text alone, to a stream that drops it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <time.h>
#include <unistd.h>

#include "engine/control/model.h"
#include "engine/outputs/outputs.h"
#include "engine/refine/fourier_filter.h"
#include "engine/run/allocation.h"
#include "engine/run/run_context.h"
#include "bench/peer_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace engine;

void BM_FourierFilterBackground(benchmark::State& state) {
  constexpr int points = 20000;
  constexpr float window = 10.0f;
  const int capacity = 4 * (points + static_cast<int>(std::lround(window)));
  run::Run_Context rc;
  rc.Stop = [](int) {};
  std::vector<float> data(static_cast<std::size_t>(points));
  for (int i = 0; i < points; ++i)
    data[static_cast<std::size_t>(i)] = 5.0f * std::sin(0.01f * static_cast<float>(i)) +
                                        static_cast<float>((i * 7919) % 13) - 6.0f;
  std::vector<float> y(static_cast<std::size_t>(capacity));
  bench_support::Peer_Process peer("outputs_bench_peer.py");
  std::vector<double> ours, ratios;
  constexpr int burst = 20;
  for (auto _ : state) {
    double seconds = 0.0;
    for (int k = 0; k < burst; ++k) {
      std::copy(data.begin(), data.end(), y.begin());
      const auto t0 = Clock::now();
      refine::Fourier_Filter(rc, y, 2 * points, window, capacity);
      seconds += std::chrono::duration<double>(Clock::now() - t0).count();
      benchmark::DoNotOptimize(y.data());
    }
    ours.push_back(seconds / burst);
    if (const double p = peer.Seconds(); p > 0.0) ratios.push_back(ours.back() / p);
  }
  state.counters["padded_length"] = refine::Fourier_Filter_Length(2 * points, window);
  state.counters["median_us"] = bench_support::Median(ours) * 1e6;
  if (!ratios.empty()) {
    state.counters["ratio_ours_over_numpy"] = bench_support::Median(ratios);
    state.counters["goal"] = 1.0;
  }
}
BENCHMARK(BM_FourierFilterBackground)->Unit(benchmark::kMicrosecond)->Iterations(15);

void BM_ProfileCIF(benchmark::State& state) {
  constexpr int points = 20000, reflections = 2000;
  run::Run_Context rc;
  rc.Stop = [](int) {};
  rc.Model.NPATT = 1;
  control::Reset_PCR_Model(rc);
  model::Size_Phase_Tables(rc.Model, 1);
  rc.Model.Nph = 1;
  rc.Dims.MaxPOINT = points;
  rc.Dims.MaxREFLX = reflections;
  rc.Dims.MaxPARAM = 10;
  rc.Dims.MaxOVERL = 10;
  run::Allocate_Refinement_Arrays(rc);
  rc.Data_File[0] = "bench";
  model::Pattern_Record& p = rc.Model.pattern(1);
  p.NPTS = points;
  p.Thmin = 5.0f;
  p.Step = 0.005f;
  p.Thmax = 5.0f + 0.005f * (points - 1);
  p.Lambda1 = 1.5406f;
  auto& a = rc.Arrays;
  for (int i = 1; i <= points; ++i) {
    const auto I = static_cast<std::size_t>(i);
    const float x = 5.0f + 0.005f * static_cast<float>(i - 1);
    a.TXV(I, 1) = x;
    a.Y(I, 1) = 200.0f + 5000.0f * std::pow(std::sin(x), 8.0f);
    a.VAR(I, 1) = a.Y(I, 1);
    a.YC(I, 1) = a.Y(I, 1) * 1.01f;
    a.BK(I, 1) = 200.0f - 0.001f * x;
  }
  for (int r = 1; r <= reflections; ++r) {
    const auto R = static_cast<std::size_t>(r);
    a.IREFS(R, 1) = run::Reflection_Code{1, 1, r % 20, (r / 20) % 20, r / 400}.Encode();
    a.REFS(R, model::Refs_Column::Position, 1) = 5.0f + 0.05f * static_cast<float>(r);
    a.REFS(R, model::Refs_Column::Spacing, 1) = 10.0f / static_cast<float>(r);
    a.MLT(R, 1) = 8;
    a.FOBS(R, 1) = 1000.0f / static_cast<float>(r);
    a.FF(R, 1) = 990.0f / static_cast<float>(r);
  }
  rc.Model.phase_pattern(1, 1).Reflection_Count = reflections;
  std::ostringstream once;
  outputs::Write_Profile_CIF(rc, once, 1);
  const std::string bytes = once.str();
  // Both sides open, write and close the same file.
  const std::string file =
      (std::filesystem::temp_directory_path() / ("profile_cif_bench_" + std::to_string(::getpid()) + ".cif")).string();
  double best = 1e30, best_write = 1e30, cpu = 1e30, cpu_write = 1e30;
  auto thread_cpu = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
  };
  for (auto _ : state) {
    // Each side writes a new file: the truncation of the other side's file,
    // whose pages the file system may still be writing out, is not timed.
    std::filesystem::remove(file);
    auto t0 = Clock::now();
    double c0 = thread_cpu();
    {
      std::ofstream out(file, std::ios::out | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    cpu_write = std::min(cpu_write, thread_cpu() - c0);
    best_write = std::min(best_write, std::chrono::duration<double>(Clock::now() - t0).count());
    std::filesystem::remove(file);
    t0 = Clock::now();
    c0 = thread_cpu();
    outputs::Write_Profile_CIF(rc, file, 1);
    cpu = std::min(cpu, thread_cpu() - c0);
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  state.counters["cpu_ratio"] = cpu / cpu_write;
  std::filesystem::remove(file);
  // The text alone, to a stream that drops it.
  struct Drop : std::streambuf {
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
    int overflow(int c) override { return c; }
  } drop;
  std::ostream dropped(&drop);
  double best_text = 1e30;
  for (int k = 0; k < 50; ++k) {
    const auto t0 = Clock::now();
    outputs::Write_Profile_CIF(rc, dropped, 1);
    best_text = std::min(best_text, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  state.counters["text_ms"] = best_text * 1e3;
  state.counters["bytes"] = static_cast<double>(bytes.size());
  state.counters["best_ms"] = best * 1e3;
  state.counters["one_write_ms"] = best_write * 1e3;
  state.counters["ratio_over_one_write"] = best / std::max(best_write, 1e-9);
}
BENCHMARK(BM_ProfileCIF)->Unit(benchmark::kMillisecond);

}  // namespace
