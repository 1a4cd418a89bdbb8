// The data input's hot paths: the sort of a pattern's reflection slots by
// position (multi-phase runs sort every cycle) on 20 000 slots in reverse
// order, against a bare stable index sort of the same keys ("ratio_sort");
// and the March-Dollase correction PO_CW of 10 000 reflections of a cubic
// m-3m phase (48 equivalents each), against the bare loop of the same
// formula over the same vectors ("ratio_formula").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>
#include <vector>

#include "engine/control/model.h"
#include "engine/data/preferred_orientation.h"
#include "engine/data/reflection_setup.h"
#include "engine/data/reflection_sort.h"
#include "engine/physics/metric.h"
#include "engine/run/allocation.h"
#include "engine/run/run_context.h"
#include "engine/run/work_arrays.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/symmetry/construction.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace engine;

// A run context with one pattern, set up without a control file. The limits in Dims are filled in
// before Allocate_Refinement_Arrays is called, and Stop is replaced by a function that does
// nothing, so calling it simply returns.
struct Job {
  run::Run_Context rc;
  explicit Job(int reflections) {
    rc.Stop = [](int) {};
    rc.Model.NPATT = 1;
    control::Reset_PCR_Model(rc);
    rc.Dims.MaxPOINT = 100;
    rc.Dims.MaxREFLX = reflections;
    rc.Dims.MaxPARAM = 10;
    rc.Dims.MaxOVERL = 10;
    run::Allocate_Refinement_Arrays(rc);
  }
};

void BM_Sort_Reflections(benchmark::State& state) {
  constexpr int n = 20000;
  Job job(n);
  job.rc.Model.phase_pattern(1, 1).Reflection_Count = n;
  auto& A = job.rc.Arrays;
  auto fill = [&] {
    for (int r = 1; r <= n; ++r) {
      // Slots count from 1 and the positions fall strictly: slot 1 gets 199.99 and slot 20000 gets
      // 0, so the sort has to reverse the whole list.
      A.REFS(static_cast<std::size_t>(r), model::Refs_Column::Position, 1) = static_cast<float>(n - r) * 0.01f;
      A.IREFS(static_cast<std::size_t>(r), 1) = r;
    }
  };
  double best = 1e30;
  for (auto _ : state) {
    state.PauseTiming();
    // The sort leaves the slots in order, so they are reversed again before each pass; otherwise
    // later passes would time sorted input. The pause keeps this out of the library's own time.
    fill();
    state.ResumeTiming();
    const auto t0 = Clock::now();
    data::Sort_Reflections(job.rc, 1, n, 1);
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  // The floor: a stable index sort of the same keys, nothing moved.
  std::vector<float> key(n);
  // Index i holds the position of slot i + 1, the same key as in fill.
  for (int i = 0; i < n; ++i)
    key[static_cast<std::size_t>(i)] = static_cast<float>(n - 1 - i) * 0.01f;
  double floor = 1e30;
  for (int k = 0; k < 20; ++k) {
    // The index list starts from the identity in each pass, before the clock is read, because the
    // previous pass left its own list sorted.
    std::vector<int> idx(n);
    std::iota(idx.begin(), idx.end(), 0);
    const auto t0 = Clock::now();
    std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
      return key[static_cast<std::size_t>(a)] < key[static_cast<std::size_t>(b)];
    });
    benchmark::DoNotOptimize(idx.data());
    floor = std::min(floor, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  state.counters["best_ms"] = best * 1e3;
  state.counters["ratio_sort"] = best / floor;
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Sort_Reflections)->Unit(benchmark::kMillisecond);

void BM_PO_CW_MarchDollase(benchmark::State& state) {
  constexpr int n = 10000;
  Job job(n);
  auto& m = job.rc.Model;
  auto& ph = m.phase(1);
  orbelin::crystal::Build_Crystal_Cell({8.0f, 8.0f, 8.0f}, {90, 90, 90}, ph.Cell);
  orbelin::symmetry::Set_SpaceGroup("F m -3 m", ph.Spg);
  auto& pp = m.phase_pattern(1, 1);
  // The squared reciprocal edge of the 8 A cell, 1/8^2. It must follow the edge given to
  // Build_Crystal_Cell, since the cell slots, q2_of and the bare formula all use it.
  const float a2 = 1.0f / 64.0f;
  for (int i = 0; i < 6; ++i) pp.slot(model::Phase_Slot::Cell_A + i).value = i < 3 ? a2 : 0.0f;
  pp.Pr1 = 1;
  pp.Pr2 = 1;
  pp.Pr3 = 0;
  // These two values are written out again in the bare formula below, 0.8 as 0.64 and the division
  // by 0.8, 0.1 as 0.1 + 0.9 mean. Change them together, or the two loops compute different
  // things.
  pp.slot(model::Phase_Slot::Pref1).value = 0.8f;
  pp.slot(model::Phase_Slot::Pref2).value = 0.1f;
  m.pattern(1).Nor = 1;
  const orbelin::Mat3F G = physics::Quadratic_Metric(pp);
  std::vector<orbelin::Vec3F> H(n);
  // The first index runs from 1 to 17, so no reflection is 0 0 0 and q2, a divisor below, stays
  // positive. For example i = 20 gives 4 7 2.
  for (int i = 0; i < n; ++i)
    H[static_cast<std::size_t>(i)] = {static_cast<float>(1 + i % 17), static_cast<float>(i % 13),
                                      static_cast<float>((i / 7) % 11)};
  auto q2_of = [&](const orbelin::Vec3F& h) {
    return (h[0] * h[0] + h[1] * h[1] + h[2] * h[2]) * a2;
  };
  double best = 1e30;
  float sink = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) {
      const orbelin::Vec3F& h = H[static_cast<std::size_t>(i)];
      const float q2 = q2_of(h);
      float f = 1.0f;
      data::PO_CW(job.rc, 1, 1, i + 1, 1, q2, q2 / 4, h, G, 0.3f, f, 0);
      sink += f;
    }
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  // The bare formula over the same 48 equivalents (R^T H of the group's
  // operators), the direction and the parameters in registers.
  const auto& ops = ph.Spg.Sym_Op;
  // The F centring repeats the rotations with other translations, so the loop stops at the 48 of
  // m-3m.
  const int neq = 48;
  double floor = 1e30;
  for (int k = 0; k < 5; ++k) {
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) {
      const orbelin::Vec3F& h = H[static_cast<std::size_t>(i)];
      const double q2 = q2_of(h);
      // The squared length of the direction 1 1 0, (1 + 1) a2. Its third index is zero, which is
      // why the third component of the equivalent is not computed.
      const double pgp = 2.0 * a2;
      double mean = 0;
      for (int e = 0; e < neq; ++e) {
        const auto& R = ops[static_cast<std::size_t>(e)].Rot;
        const double k0 = h[0] * R[0][0] + h[1] * R[1][0] + h[2] * R[2][0];
        const double k1 = h[0] * R[0][1] + h[1] * R[1][1] + h[2] * R[2][1];
        const double kgp = (k0 + k1) * a2;
        // The squared cosine between the equivalent and the direction. For 1 1 0 itself c = 1, T =
        // 0.64, x = 1.25 and the term is about 1.953; at right angles c = 0, T = 1.25 and the term
        // is about 0.716. The absolute value covers c rounding to just above 1.
        const double c = kgp * kgp / (q2 * pgp);
        const double T = 0.64 * c + std::fabs(1 - c) / 0.8;
        const double x = 1.0 / std::sqrt(T);
        mean += x * x * x;
      }
      sink += static_cast<float>(0.1 + 0.9 * mean / neq);
    }
    floor = std::min(floor, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  // Both loops add into sink, and using it here keeps the compiler from dropping the bare loop,
  // whose result is otherwise unused.
  benchmark::DoNotOptimize(sink);
  state.counters["ratio_formula"] = best / floor;
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PO_CW_MarchDollase)->Unit(benchmark::kMillisecond);

}  // namespace
