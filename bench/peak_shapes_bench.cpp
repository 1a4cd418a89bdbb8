// Cost per pattern point of the peak shapes that the pattern calculation
// evaluates for every point of every reflection.
#include <benchmark/benchmark.h>

#include <array>

#include "orbelin/math/axial_asymmetry.h"
#include "orbelin/math/peak_shapes.h"
#include "orbelin/math/tof_shapes.h"

namespace {

using namespace orbelin::math;

// Points across one peak: 2theta from 29.5 to 30.5 degrees.
constexpr int kPoints = 1000;

void BM_PseudoVoigt(benchmark::State& state) {
  float dx0, dH, deta, P;
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      Prof_PseudoVoigt(29.5f + 0.001f * i, 30.0f, 0.4f, 0.1f, dx0, dH, deta, P);
      benchmark::DoNotOptimize(P);
      benchmark::DoNotOptimize(dx0);
    }
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_PseudoVoigt);

// Back-to-back exponentials over delta from -100 to 100; argument 0 computes
// the Gaussian part only, 1 the Lorentzian part as well.
void BM_TofBackToBack(benchmark::State& state) {
  TOF_Lorentzian = state.range(0) != 0;
  std::array<float, 6> der{};
  float value;
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      Prof_TOF_Btb(-100.0f + 0.2f * i, 0.2f, 0.05f, 10.0f, 0.3f, value, &der);
      benchmark::DoNotOptimize(value);
      benchmark::DoNotOptimize(der);
    }
  }
  TOF_Lorentzian = false;
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_TofBackToBack)->Arg(0)->Arg(1);

void BM_TofModerator(benchmark::State& state) {
  TOF_Lorentzian = state.range(0) != 0;
  std::array<float, 7> der{};
  float value;
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      Prof_TOF_Moderator(-50.0f + 0.2f * i, 1.5f, 0.3f, 0.03f, 8.0f, 0.3f, 40.0f, 1.0f, value, &der);
      benchmark::DoNotOptimize(value);
      benchmark::DoNotOptimize(der);
    }
  }
  TOF_Lorentzian = false;
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_TofModerator)->Arg(0)->Arg(1);

// Asymmetric pseudo-Voigt at the given 2theta0 (degrees): the geometry is
// computed once per reflection and the quadrature rule grows with the
// asymmetric range (600 points at 10 degrees, 150 at 30, 20 at 80).
void BM_AxialAsymmetry(benchmark::State& state) {
  const float tth0 = static_cast<float>(state.range(0));
  float d0, dH, deta, dS, dD, value;
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      Prof_Axial_Asym(0.4f, 0.1f, 0.03f, 0.02f, tth0 - 0.5f + 0.001f * i, tth0, d0, dH, deta, dS,
                      dD, value, true, false);
      benchmark::DoNotOptimize(value);
      benchmark::DoNotOptimize(dS);
    }
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
  state.counters["rule_points"] = Axial_Asym_Cache.points;
}
BENCHMARK(BM_AxialAsymmetry)->Arg(10)->Arg(30)->Arg(80);

}  // namespace
