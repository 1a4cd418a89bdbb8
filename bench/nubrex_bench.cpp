// The reduction of a single-crystal reflection list: ordering by two-theta,
// the groups of equivalent reflections with their weighted means and sigmas,
// and the agreement statistics, on about 400 000 observations of every
// reflection of a sphere of reciprocal space:
//   m-3m  a = 16 A, P m -3 m, d >= 0.35 A (about 8 500 classes of 48),
//   -1    a triclinic cell, P -1, d >= 0.33 A (Friedel pairs).
// Each benchmark also times cctbx's merging of the same observations in the
// same run (bench/cctbx_merge_peer.h).  It reports
// cctbx_x = t(cctbx) / t(reduction) (at least 1: as fast as cctbx or
// faster), the median of five rounds that run the two back to back.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <sstream>
#include <vector>

#include "orbelin/crystal/cell.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/math/trig_bessel.h"
#include "orbelin/reflections/reflection_records.h"
#include "orbelin/symmetry/construction.h"
#include "tools/nubrex/reduction.h"

#include "bench/cctbx_merge_peer.h"

namespace {

using Clock = std::chrono::steady_clock;
using tools::nubrex::Reflection;

struct Reduction_Case {
  const char* symbol;
  const char* hall;  // for cctbx
  orbelin::Vec3F lengths, angles;
  float d_min;
  float lambda;
  std::vector<Reflection> rows;
  orbelin::symmetry::Spg_Record spg;
};

// Every reflection of the sphere d >= d_min, in a shuffled order, with a
// random intensity and sigma.
Reduction_Case& Make(Reduction_Case& c) {
  if (!c.rows.empty()) return c;
  orbelin::crystal::Cell_Type cell;
  orbelin::crystal::Build_Crystal_Cell(c.lengths, c.angles, cell);
  orbelin::symmetry::Set_SpaceGroup(c.symbol, c.spg);
  std::mt19937 rng(20240611);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  const float s_max = 0.5f / c.d_min;
  int hmax[3];
  for (int i = 0; i < 3; ++i) hmax[i] = static_cast<int>(std::ceil(2 * s_max * c.lengths[static_cast<std::size_t>(i)])) + 1;
  for (int h = -hmax[0]; h <= hmax[0]; ++h)
    for (int k = -hmax[1]; k <= hmax[1]; ++k)
      for (int l = -hmax[2]; l <= hmax[2]; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        const orbelin::Vec3F hkl{static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
        const float s = orbelin::reflections::Hkl_Sin_Theta_Lambda(hkl, cell);
        if (s > s_max) continue;
        Reflection x;
        x.hkl = hkl;
        x.two_theta = 2.0f * orbelin::math::Asin_Deg(c.lambda * s);
        x.intensity = 10.0f + 1000.0f * u(rng);
        x.sigma = 1.0f + 0.05f * x.intensity * u(rng);
        c.rows.push_back(x);
      }
  std::shuffle(c.rows.begin(), c.rows.end(), rng);
  return c;
}

Reduction_Case& Cubic() {
  static Reduction_Case c{"P m -3 m", "-P 4 2 3", {16, 16, 16}, {90, 90, 90}, 0.35f, 0.56f, {}, {}};
  return Make(c);
}
Reduction_Case& Triclinic() {
  static Reduction_Case c{"P -1", "-P 1", {14, 15, 17}, {85, 95, 100}, 0.33f, 0.56f, {}, {}};
  return Make(c);
}

struct Reduction_Run {
  tools::nubrex::Nubrex_Run r;
  std::ostringstream console;
};

void Reduce(Reduction_Run& run) {
  tools::nubrex::Order_Reflection_List(run.r);
  tools::nubrex::Group_Equivalents(run.r);
  tools::nubrex::Equivalence_Statistics(run.r);
}

void Prepare(Reduction_Case& c, Reduction_Run& run) {
  run.r.out = &run.console;
  run.console.str("");
  run.r.spg = c.spg;
  run.r.table.rows = c.rows;
  orbelin::math::Set_Tolerance(0.01f);
}

template <class F>
double Seconds(F&& f) {
  const Clock::time_point t0 = Clock::now();
  f();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

#ifdef QUORVANE_HAVE_CCTBX
// cctbx's gaussian merging of the same observations.
double Cctbx_Merge(const Reduction_Case& c) {
  std::vector<std::array<int, 3>> hkl;
  std::vector<double> data, sigmas;
  for (const Reflection& x : c.rows) {
    hkl.push_back({static_cast<int>(x.hkl[0]), static_cast<int>(x.hkl[1]), static_cast<int>(x.hkl[2])});
    data.push_back(x.intensity);
    sigmas.push_back(x.sigma);
  }
  return quorvane_bench::Cctbx_Merge_Seconds(c.hall, hkl, data, sigmas);
}
#endif

void Run(benchmark::State& state, Reduction_Case& c) {
  Reduction_Run run;
  for (auto _ : state) {
    state.PauseTiming();
    Prepare(c, run);
    state.ResumeTiming();
    Reduce(run);
    benchmark::DoNotOptimize(run.r.result.r_internal);
  }
  state.counters["reflections"] = static_cast<double>(c.rows.size());
  state.counters["groups"] = static_cast<double>(run.r.result.groups.size());
#ifdef QUORVANE_HAVE_CCTBX
  std::vector<double> ratio;
  for (int round = 0; round < 5; ++round) {
    Prepare(c, run);
    const double t = Seconds([&] { Reduce(run); });
    ratio.push_back(Cctbx_Merge(c) / t);
  }
  std::sort(ratio.begin(), ratio.end());
  state.counters["cctbx_x"] = ratio[ratio.size() / 2];
#endif
}

void BM_Nubrex_Reduction_m3m(benchmark::State& state) { Run(state, Cubic()); }
void BM_Nubrex_Reduction_Triclinic(benchmark::State& state) { Run(state, Triclinic()); }

BENCHMARK(BM_Nubrex_Reduction_m3m)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nubrex_Reduction_Triclinic)->Unit(benchmark::kMillisecond);

}  // namespace
