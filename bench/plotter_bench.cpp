// The plotter's change of scattering variable on a pattern of 200 000
// points: 2theta to d and back (each reversing the points, with the
// uncertainties, the calculated profile and the background), and time of
// flight to d and back through the quadratic.  In the same run the floor of
// the same work: the bare formulas over a copy of the abscissae and one
// reversal of the four arrays ("ratio_floor", goal <= 3).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "plotter/profile_record.h"
#include "plotter/xspace.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace plotter;

constexpr int kPoints = 200000;

Diffraction_Pattern pattern(float first, float step, float c1, float c2) {
  Diffraction_Pattern p;
  p.n_points = kPoints;
  for (int i = 0; i < kPoints; ++i) {
    p.x.push_back(first + step * static_cast<float>(i));
    p.y.push_back(static_cast<float>(1000 + (i * 7919) % 5000));
  }
  p.sigma = p.y;
  p.ycalc = p.y;
  p.background = p.y;
  p.conversion = {c1, c2, 0, 0, 0};
  return p;
}

template <class F>
double best_seconds(F f, int repeats) {
  double best = 1e30;
  for (int r = 0; r < repeats; ++r) {
    const auto t0 = Clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  return best;
}

// The floor of one conversion: the formula over every x and the reversal
// of the four per-point arrays that a reversing conversion carries along.
template <class F>
void floor_pass(Diffraction_Pattern& p, F f) {
  for (float& x : p.x) x = static_cast<float>(f(x));
  for (auto* v : {&p.x, &p.y, &p.sigma, &p.background}) std::reverse(v->begin(), v->end());
}

template <class Ours, class Floor>
void run(benchmark::State& state, Diffraction_Pattern p, Ours ours, Floor floor) {
  Profile_File_Record r;
  Init_Profile_File_Record(r);
  double best = 1e30;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    ours(p, r);
    benchmark::DoNotOptimize(p.x.data());
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  const double floor_time = best_seconds([&] {
    floor(p);
    benchmark::DoNotOptimize(p.x.data());
  }, 10);
  state.counters["ratio_floor"] = best / floor_time;
  state.SetItemsProcessed(state.iterations() * 2 * kPoints);
}

void BM_XSpace_2Theta_D(benchmark::State& state) {
  constexpr double deg = 3.14159265358979323846 / 180;
  const double lambda = 1.54056;
  run(state, pattern(5, 0.0006f, 1.54056f, 0),
      [](Diffraction_Pattern& p, Profile_File_Record& r) {
        Convert_2Theta_To_D(p, r);
        Convert_D_To_2Theta(p, r);
      },
      [&](Diffraction_Pattern& p) {
        floor_pass(p, [&](double x) { return lambda / (2 * std::sin(x * deg / 2)); });
        floor_pass(p, [&](double d) { return 2 * std::asin(lambda / (2 * d)) / deg; });
      });
}
BENCHMARK(BM_XSpace_2Theta_D)->Unit(benchmark::kMillisecond);

void BM_XSpace_TOF_D(benchmark::State& state) {
  const double t1 = 1000, t2 = 10, a = t2 / (t1 * t1);
  run(state, pattern(1000, 0.05f, 1000, 10),
      [](Diffraction_Pattern& p, Profile_File_Record& r) {
        Convert_TOF_To_D(p, r);
        Convert_D_To_TOF(p, r);
      },
      [&](Diffraction_Pattern& p) {
        for (float& x : p.x)
          x = static_cast<float>((std::sqrt(1 + 4 * a * x) - 1) / (2 * a) / t1);
        for (float& x : p.x) x = static_cast<float>(x * (t2 * x + t1));
      });
}
BENCHMARK(BM_XSpace_TOF_D)->Unit(benchmark::kMillisecond);

}  // namespace
