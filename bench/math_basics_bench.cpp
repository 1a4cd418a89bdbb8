// Hot routines of the numerical basics: degree cosine and Bessel functions
// (form factors), the index sort of reflection lists, Poisson counts of
// simulated patterns and the symmetry-element equations.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "orbelin/math/random_deviates.h"
#include "orbelin/math/small_systems.h"
#include "orbelin/math/sorting.h"
#include "orbelin/math/trig_bessel.h"

namespace {

using namespace orbelin::math;

void BM_Cos_Deg(benchmark::State& state) {
  float angle = 0.0f, sum = 0.0f;
  for (auto _ : state) {
    sum += Cos_Deg(angle);
    angle += 0.37f;
    if (angle > 360.0f) angle -= 360.0f;
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_Cos_Deg);

void BM_Bessel_J1(benchmark::State& state) {
  float x = 0.0f, sum = 0.0f;
  for (auto _ : state) {
    sum += Bessel_J1(x);
    x += 0.013f;
    if (x > 20.0f) x = 0.0f;
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_Bessel_J1);

void BM_Sort_Index_R(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::mt19937 gen(3);
  std::uniform_real_distribution<float> dist(0.0f, 2.0f);
  std::vector<float> keys(n);
  for (float& k : keys) k = dist(gen);
  std::vector<int> indx(n);
  for (auto _ : state) {
    Sort_Index_R(keys, n, indx);
    benchmark::DoNotOptimize(indx.data());
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_Sort_Index_R)->Range(1 << 8, 1 << 16)->Complexity(benchmark::oNLogN);

void BM_Random_Poisson(benchmark::State& state) {
  const float mean = static_cast<float>(state.range(0));
  int count = 0;
  for (auto _ : state) {
    Random_Poisson(mean, count);
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(BM_Random_Poisson)->Arg(5)->Arg(100)->Arg(10000);

void BM_Solve_System3_Singular(benchmark::State& state) {
  // Rows of R - I for a two-fold axis along z.
  const orbelin::Mat3I a{{{-2, 0, 0}, {0, -2, 0}, {0, 0, 0}}};
  const orbelin::Vec3F b{-0.5f, -0.5f, 0.0f};
  orbelin::Vec3F x, t;
  orbelin::Vec3I ts;
  for (auto _ : state) {
    Solve_System3(a, b, x, t, ts);
    benchmark::DoNotOptimize(x.data());
  }
}
BENCHMARK(BM_Solve_System3_Singular);

}  // namespace
