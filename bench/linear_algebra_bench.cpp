// Baselines of the dense linear algebra on a 100 x 100 matrix: inversion in
// single precision and the singular-value decomposition in double.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "orbelin/math/linear_algebra.h"
#include "orbelin/math/svd.h"

namespace {

constexpr std::size_t order = 100;

template <class T>
orbelin::Matrix<T> random_matrix(std::size_t n) {
  std::mt19937 gen(12345);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  orbelin::Matrix<T> a(n, n);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) a(i, j) = static_cast<T>(dist(gen));
  // A dominant diagonal keeps the matrix well conditioned.
  for (std::size_t i = 0; i < n; ++i) a(i, i) += static_cast<T>(n);
  return a;
}

void BM_Invert_Matrix_R(benchmark::State& state) {
  const auto a = random_matrix<float>(order);
  orbelin::Matrix<float> b(order, order);
  bool singular = false;
  for (auto _ : state) {
    orbelin::math::Invert_Matrix_R(a, b, singular);
    benchmark::DoNotOptimize(b.data());
  }
}
BENCHMARK(BM_Invert_Matrix_R);

void BM_SVDcmp_dp(benchmark::State& state) {
  const auto a = random_matrix<double>(order);
  std::vector<double> w(order);
  orbelin::Matrix<double> v(order, order);
  for (auto _ : state) {
    auto u = a;
    orbelin::math::SVDcmp_dp(u, w, v);
    benchmark::DoNotOptimize(w.data());
  }
}
BENCHMARK(BM_SVDcmp_dp);

}  // namespace
