#pragma once
// The rigid-body benchmarks' pass: every reflection through the rigid-body
// kernel (Jbt 4) or, on the same atoms expanded, through the independent-atom
// kernel (Jbt 0), and the median ratio of the two times over seven rounds run
// back to back.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

#include "engine/rigid_bodies/rigid_kernel.h"
#include "engine/run/run_context.h"
#include "engine/structure_factors/nuclear_kernel.h"
#include "orbelin/reflections/reflection_generation.h"

namespace bench_support {

inline float Rigid_Or_Expanded_Pass(const orbelin::reflections::Refl_Set& refl, engine::run::Run_Context& rigid,
                                    engine::run::Run_Context& expanded, bool use_rigid) {
  float sum = 0.0f;
  for (int r = 0; r < refl.NRef; ++r) {
    const auto& ref = refl.Ref[static_cast<std::size_t>(r)];
    const orbelin::Vec3F h{static_cast<float>(ref.H[0]), static_cast<float>(ref.H[1]), static_cast<float>(ref.H[2])};
    if (use_rigid) {
      sum += engine::rigid_bodies::StrFac_Jbt4_Phase(rigid, 1, r + 1, 1, h, ref.S * ref.S);
    } else {
      const auto& ph = expanded.Model.phase(1);
      sum += engine::structure_factors::StrFac_Jbt0(expanded, 1, r + 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h,
                                                    ref.S * ref.S);
    }
  }
  return sum;
}

// t(Jbt 4) / t(Jbt 0), the median of seven rounds.
inline double Median_Rigid_To_Expanded_Ratio(const orbelin::reflections::Refl_Set& refl,
                                             engine::run::Run_Context& rigid, engine::run::Run_Context& expanded) {
  using Clock = std::chrono::steady_clock;
  const auto seconds = [&](bool use_rigid) {
    const Clock::time_point t0 = Clock::now();
    benchmark::DoNotOptimize(Rigid_Or_Expanded_Pass(refl, rigid, expanded, use_rigid));
    return std::chrono::duration<double>(Clock::now() - t0).count();
  };
  std::vector<double> ratio;
  for (int round = 0; round < 7; ++round) {
    const double t4 = seconds(true);
    const double t0 = seconds(false);
    ratio.push_back(t4 / t0);
  }
  std::sort(ratio.begin(), ratio.end());
  return ratio[ratio.size() / 2];
}

}  // namespace bench_support
