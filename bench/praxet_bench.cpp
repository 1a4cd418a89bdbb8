// The two-dimensional detector's sum and conversion: 100 numors of two
// frames of 128 x 128 cells added into the image on the common 2theta grid
// (interpolated between frames, normalised), written as the image file, and
// integrated over the cells into the powder pattern.  The numpy version of
// the same sums (tools/gen/praxet_bench_peer.py, timed by that script and
// recorded in bench/praxet_peer_timing.h) runs on the same numors;
// ratio_to_numpy = t(numpy) / t(here) (the goal is at least 20);
// count_bytes is the rate at which the counts of the numors are read, which
// bounds the work from below (each count is read once).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "bench/praxet_peer_timing.h"
#include "tools/praxet/detector_image.h"

namespace {

namespace instrument = orbelin::instrument;

constexpr int N_Numors = 100, N_Frames = 2;

// Numor m: frames f with the bank at 160 + 0.01 m + 0.3 f, the monitor
// 1000 + 10 f + 7 m and the count of raw cell k
// ((37 k + 11 f + 5 m) mod 97) + (k / 128) mod 7.
std::vector<instrument::Powder_Numor_Type> Numors() {
  std::vector<instrument::Powder_Numor_Type> list(N_Numors);
  for (int m = 0; m < N_Numors; ++m) {
    auto& r = list[static_cast<std::size_t>(m)];
    r.numor = m + 1;
    r.n_frames = N_Frames;
    r.n_pixels = 16384;
    r.frame_values.resize(4, N_Frames);
    r.counts.resize(16384, N_Frames);
    for (int f = 0; f < N_Frames; ++f) {
      r.frame_values(1, f) = static_cast<float>(1000 + 10 * f + 7 * m);
      r.frame_values(3, f) = static_cast<float>(160.0 + 0.01 * m) + 0.3f * static_cast<float>(f);
      for (int k = 0; k < 16384; ++k)
        r.counts(k, f) = static_cast<float>((37 * k + 11 * f + 5 * m) % 97 + (k / 128) % 7);
    }
  }
  return list;
}

void BM_Praxet_DetectorImage_100_Numors(benchmark::State& state) {
  const auto numors = Numors();
  const std::vector<bool> active(N_Numors, true);
  const std::array<bool, tools::praxet::Image_Detectors> none{};
  const std::string image =
      (std::filesystem::temp_directory_path() / "praxet_bench_image.bin").string();
  std::ostringstream console;
  orbelin::patterns::Diffraction_Pattern pattern;
  for (auto _ : state) {
    tools::praxet::Detector_Image_Integration(numors, N_Numors, active, none, pattern, std::nullopt,
                                              100.0f, nullptr, image, console);
    benchmark::DoNotOptimize(pattern.y.data());
    console.str("");
  }
  std::error_code ec;
  std::filesystem::remove(image, ec);
  state.counters["points"] = pattern.n_points;
  // The counts read: the work streams them once.
  state.counters["count_bytes"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * N_Numors * N_Frames * 16384 * sizeof(float),
      benchmark::Counter::kIsRate, benchmark::Counter::kIs1024);
  state.counters["ratio_to_numpy"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * peer_detector_image_100_numors_seconds,
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Praxet_DetectorImage_100_Numors)->Unit(benchmark::kMillisecond);

}  // namespace
