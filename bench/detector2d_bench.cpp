// The detector mode's reciprocal-space grid of a numor of 10 frames of
// 128 x 128 pixels: every pixel mapped to (h, k, l) and averaged on the
// grid.  In the same run the floor of the same work: one scattering vector
// and one product with the inverse UB matrix per pixel, summed
// ("ratio_floor", goal <= 2: the grid adds the cell search and two scattered
// accumulations per pixel).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <sstream>

#include "orbelin/instrument/area_detector.h"
#include "orbelin/instrument/current_instrument.h"
#include "plotter/detector2d/detector2d.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace inst = orbelin::instrument;

constexpr int kPixels = 128, kFrames = 10;

plotter::detector2d::Detector2D_State numor_state() {
  plotter::detector2d::Detector2D_State d;
  inst::SXtal_Numor_Type n;
  n.numor = 1000;
  n.scan_type = "omega";
  n.n_frames = kFrames;
  n.n_pixels = kPixels * kPixels;
  n.angles = {10, 20, 30, 40, 0};
  n.wavelength = 1.5f;
  n.ub = {{{0.1f, 0.01f, 0}, {0, 0.1f, 0.02f}, {0.01f, 0, 0.1f}}};
  n.frame_values.resize(5, kFrames);
  n.counts.resize(n.n_pixels, kFrames);
  for (int f = 0; f < kFrames; ++f) {
    n.frame_values(3, f) = 30.0f + 0.1f * static_cast<float>(f);
    for (int p = 0; p < n.n_pixels; ++p) n.counts(p, f) = static_cast<float>((p * 7919 + f) % 97);
  }
  inst::Set_Current_Instrm_UB(n.wavelength, n.ub);
  inst::Set_Diffractometer_Params(488.0f, 1.0f, 1.0f, kPixels, kPixels, 2);
  d.Numor_List = {n};
  d.N_Numors_Read = 1;
  d.Current_Numor = 1;
  return d;
}

void BM_Detector2D_Reciprocal_Grid(benchmark::State& state) {
  auto d = numor_state();
  const auto& n = d.Numor_List[0];
  double best = 1e30;
  for (auto _ : state) {
    std::ostringstream report;
    const auto t0 = Clock::now();
    plotter::detector2d::Build_Reciprocal_Grid(d, report);
    benchmark::DoNotOptimize(d.Grid_Intensity.data());
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  double floor_time = 1e30;
  for (int r = 0; r < 5; ++r) {
    const auto t0 = Clock::now();
    float sum = 0;
    const auto& u = inst::Current_UB.ub_inv;
    for (int f = 1; f <= kFrames; ++f)
      for (int ix = 1; ix <= kPixels; ++ix)
        for (int iy = 1; iy <= kPixels; ++iy) {
          orbelin::Vec3F z{};
          int code = 0;
          inst::Get_Scan_Angles(iy, ix, f, n, z, code);
          sum += u[0][0] * z[0] + u[0][1] * z[1] + u[0][2] * z[2] + u[1][0] * z[0] + u[1][1] * z[1] +
                 u[1][2] * z[2] + u[2][0] * z[0] + u[2][1] * z[1] + u[2][2] * z[2];
        }
    benchmark::DoNotOptimize(sum);
    floor_time = std::min(floor_time, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  state.counters["ratio_floor"] = best / floor_time;
  state.SetItemsProcessed(state.iterations() * kFrames * kPixels * kPixels);
}
BENCHMARK(BM_Detector2D_Reciprocal_Grid)->Unit(benchmark::kMillisecond);

}  // namespace
