// The model functions of the plotter's two peak fits, one derivative sweep
// over a window of 3000 points with 20 peaks (the work of every Marquardt
// cycle).  In the same run the floor of the same work: the library's
// profile routines called directly for every point and line inside the
// same cut-off ("ratio_floor", goal <= 1.5).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <vector>

#include "orbelin/math/axial_asymmetry.h"
#include "orbelin/math/tof_shapes.h"
#include "plotter/calc/nalfit_model.h"
#include "plotter/tof_fit.h"

namespace {

using Clock = std::chrono::steady_clock;
using orbelin::fitting::Fit_Parameters;

// Both sweeps use these sizes, and their grids hold all 20 peaks: abscissae 29 to 58.99 with peaks
// at 30 to 58.5, and 9500 to 24495 with peaks at 10000 to 23300.
constexpr int kPoints = 3000, kPeaks = 20;

// Packs the values whose code is not zero, in index order, so the length of the result is the
// number of free parameters and also sizes the derivative vector.
std::vector<float> free_values(const Fit_Parameters& p) {
  std::vector<float> a;
  for (int k = 0; k < p.n_par; ++k)
    if (p.code[static_cast<std::size_t>(k)] != 0) a.push_back(p.value[static_cast<std::size_t>(k)]);
  return a;
}

// The fastest of the repeats, since a disturbance from other work can only lengthen a pass. With
// no repeats the starting value 1e30 comes back.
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

void BM_Nalfit_Model_Sweep(benchmark::State& state) {
  Fit_Parameters p(plotter::Nalfit_Parameter_Count(2, kPeaks));
  const float globals[] = {0.5f, 0.02f, 0.01f, 0.01f, -0.005f, 0.004f, 0.002f, 0.4f, 0.001f, 100, 90};
  for (std::size_t k = 0; k < 11; ++k) p.value[k] = globals[k];
  // Each peak owns a block of four values after the 11 global ones: peak 0 starts at index 11,
  // peak 19 at 87. Only the first two of a block are set here.
  for (int j = 0; j < kPeaks; ++j) {
    const auto b = static_cast<std::size_t>(11 + 4 * j);
    p.value[b] = 30.0f + 1.5f * static_cast<float>(j);
    p.value[b + 1] = 500;
  }
  // Every parameter is made free, so each one takes part in the derivative sweep. This must come
  // before free_values, which skips zero codes.
  std::fill(p.code.begin(), p.code.begin() + p.n_par, std::int16_t{1});
  const std::vector<float> a = free_values(p);
  std::vector<float> x(kPoints), d(a.size());
  for (int i = 0; i < kPoints; ++i) x[static_cast<std::size_t>(i)] = 29.0f + 0.01f * static_cast<float>(i);
  plotter::Nalfit_Model model(p, {29.0f, 59.0f}, 1.54439f / 1.540599f, true, false);
  double best = 1e30;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    float sum = 0;
    for (int i = 0; i < kPoints; ++i) {
      float y = 0;
      model(i, x[static_cast<std::size_t>(i)], y, a, d);
      sum += y;
    }
    // Using the sum keeps the compiler from dropping the sweep as dead work.
    benchmark::DoNotOptimize(sum);
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  // The floor: the profile routine for every line within its cut-off, with
  // the widths and positions the model uses.
  std::vector<std::array<plotter::Nalfit_Line, 2>> lines(kPeaks);
  for (int j = 0; j < kPeaks; ++j)
    for (int w = 0; w < 2; ++w) lines[static_cast<std::size_t>(j)][static_cast<std::size_t>(w)] = model.Line(j, w);
  const double floor_time = best_seconds([&] {
    float sum = 0;
    for (int i = 0; i < kPoints; ++i)
      for (auto& pair : lines)
        for (plotter::Nalfit_Line& L : pair) {
          const float xi = x[static_cast<std::size_t>(i)];
          // The cut-off is 40 widths on either side: a width of 0.1 reaches 4.0 from the line. The
          // negated test also skips a line whose quotient is not a number.
          if (!(std::fabs(2 * (xi - L.position) / L.fwhm) < 80)) continue;
          float dT, dG, dE, dS, dD, v;
          orbelin::math::Prof_Axial_Asym(L.geometry, std::max(L.eta, 1e-6f), L.fwhm, 0.02f, 0.01f, xi, L.position,
                                         dT, dG, dE, dS, dD, v, true, false);
          sum += v;
        }
    benchmark::DoNotOptimize(sum);
  }, 5);
  // Fastest sweep over fastest floor pass, so both sides are taken at their least disturbed.
  state.counters["ratio_floor"] = best / floor_time;
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_Nalfit_Model_Sweep)->Unit(benchmark::kMillisecond);

void BM_TOF_Model_Sweep(benchmark::State& state) {
  Fit_Parameters p(plotter::TOF_Parameter_Count(2, kPeaks));
  const float globals[] = {0.1f, 0.03f, 1.0f, 10.0f, 200.0f, 0.3f, 50, 40};
  for (std::size_t k = 0; k < 8; ++k) p.value[k] = globals[k];
  // Here the global values take indices 0 to 7 and each peak a block of six, so peak 19 starts at
  // 122.
  for (int j = 0; j < kPeaks; ++j) {
    const auto b = static_cast<std::size_t>(8 + 6 * j);
    p.value[b] = 10000.0f + 700.0f * static_cast<float>(j);
    p.value[b + 1] = 1000;
  }
  std::fill(p.code.begin(), p.code.begin() + p.n_par, std::int16_t{1});
  const std::vector<float> a = free_values(p);
  std::vector<float> x(kPoints), d(a.size());
  for (int i = 0; i < kPoints; ++i) x[static_cast<std::size_t>(i)] = 9500.0f + 5.0f * static_cast<float>(i);
  plotter::TOF_Peaks_Model model(p, {9500.0f, 24500.0f}, 5000.0f);
  double best = 1e30;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    float sum = 0;
    for (int i = 0; i < kPoints; ++i) {
      float y = 0;
      model(i, x[static_cast<std::size_t>(i)], y, a, d);
      sum += y;
    }
    benchmark::DoNotOptimize(sum);
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  // The floor: the shape with its derivatives for every peak within reach.
  std::vector<float> H(kPeaks), T(kPeaks);
  for (int j = 0; j < kPeaks; ++j) {
    const auto u = static_cast<std::size_t>(j);
    T[u] = p.value[8 + 6 * u];
    const float dd = T[u] / 5000.0f, d2 = dd * dd;
    // The variance is a polynomial in d2 with the coefficients of globals[2] to globals[4],
    // repeated by hand, so the two must change together. For T = 10000, d2 is 4, the root is that
    // of 256, and H is 2.35482 * 16 = 37.68.
    H[u] = 2.35482f * std::sqrt((1.0f * d2 + 10.0f) * d2 + 200.0f);
  }
  // This switch is a variable of the library and not an argument of the call below, so it is set
  // before the floor is timed. It stays set after this function returns.
  orbelin::math::TOF_Lorentzian = true;
  const double floor_time = best_seconds([&] {
    float sum = 0;
    std::array<float, 6> deriv{};
    for (int i = 0; i < kPoints; ++i)
      for (std::size_t j = 0; j < static_cast<std::size_t>(kPeaks); ++j) {
        const float dt = x[static_cast<std::size_t>(i)] - T[j];
        // The reach differs on the two sides, as 0.1 serves up to the peak and 0.03 beyond it.
        // With H = 37.68 it is 15 * (13.86 + 37.68) = 773 below and 15 * (46.21 + 37.68) = 1258
        // above.
        if (std::fabs(dt) > 15.0f * (1.3862944f / (dt <= 0 ? 0.1f : 0.03f) + H[j])) continue;
        float v = 0;
        orbelin::math::Prof_TOF_Btb(dt, 0.1f, 0.03f, H[j], 0.3f, v, &deriv);
        sum += v;
      }
    benchmark::DoNotOptimize(sum);
  }, 5);
  state.counters["ratio_floor"] = best / floor_time;
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_TOF_Model_Sweep)->Unit(benchmark::kMillisecond);

}  // namespace
