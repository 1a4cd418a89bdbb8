// Iso-surface of a whole cell of 128^3 in the triangle form, for a Gaussian
// sphere and a gyroid, with a vertex array large enough for the surface.
// The time is printed with its ratio to skimage.measure.marching_cubes on
// the same map wrap-padded to the same cells, as recorded by
// tools/gen/bench_peers.py in bench/peer_timings.h (the peer needs Python,
// so it is not run inside this binary).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/peer_timings.h"
#include "orbelin/contour/isosurface.h"

namespace {

using namespace orbelin::contour;

Rho_Map Field(bool sphere, int n) {
  Rho_Map m(n, n, n);
  const double t = 2 * 3.14159265358979323846;
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const double x = double(i) / n, y = double(j) / n, z = double(k) / n;
        m(i, j, k) = sphere ? float(std::exp(-((x - 0.5) * (x - 0.5) + (y - 0.47) * (y - 0.47) +
                                               (z - 0.52) * (z - 0.52)) / (2 * 0.15 * 0.15)))
                            : float(std::sin(t * x) * std::cos(t * y) + std::sin(t * y) * std::cos(t * z) +
                                    std::sin(t * z) * std::cos(t * x));
      }
  return m;
}

void BM_Calc_Isosurface(benchmark::State& state, bool sphere) {
  const int n = 128;
  const Rho_Map m = Field(sphere, n);
  const float levels[] = {sphere ? 0.5017f : 0.2113f};
  int counts[1] = {0};
  std::vector<Iso_Vertex> vertices(12000000);
  const int capacity = int(vertices.size());
  Isosurface_Result r;
  for (auto _ : state) {
    r = Calc_Isosurface(m, {n, n, n}, levels, "TR", counts, vertices, std::nullopt, std::nullopt, capacity);
    benchmark::DoNotOptimize(vertices.data());
  }
  if (r.truncated) state.SkipWithError("vertex array too small");
  state.counters["vertices"] = double(r.total);
  const double peer = sphere ? peer_marching_cubes_sphere_seconds : peer_marching_cubes_gyroid_seconds;
  state.counters["ratio_to_marching_cubes"] = benchmark::Counter(
      double(state.iterations()) * peer, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_Calc_Isosurface, sphere, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Calc_Isosurface, gyroid, false)->Unit(benchmark::kMillisecond);

}  // namespace
