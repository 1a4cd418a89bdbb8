// Levenberg-Marquardt core (float) on five pseudo-Voigt peaks: 20
// parameters, 4000 points, analytic Jacobian.  The time per Jacobian (the
// whole fit divided by the Jacobians formed) is printed with its ratio to
// scipy.optimize.leastsq's on the same problem, as recorded by
// tools/gen/bench_peers.py in bench/peer_timings.h (the peer needs Python,
// so it is not run inside this binary).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/peer_timings.h"
#include "orbelin/fitting/minpack.h"

namespace {

using orbelin::fitting::LM_Der_Core;
using orbelin::fitting::LM_Der_Model;

constexpr int n_points = 4000, n_par = 20;
const float ln2 = std::log(2.0f);

// The Gaussian part; beyond 25 squared half-widths it is below 1e-30 of
// its height, and expf would take its slow underflow path.
float Gauss(float z) { return z < 25.0f ? std::exp(-4 * ln2 * z) : 0.0f; }

float Shape(std::span<const float> p, float x) {
  float s = 0;
  for (std::size_t k = 0; k < 5; ++k) {
    const float a = p[4 * k], c = p[4 * k + 1], w = p[4 * k + 2], eta = p[4 * k + 3];
    const float z = (x - c) * (x - c) / (w * w);
    s += a * (eta / (1 + 4 * z) + (1 - eta) * Gauss(z));
  }
  return s;
}

struct Problem {
  std::vector<float> x, y, start;
  Problem() {
    std::vector<float> truth;
    for (int k = 0; k < 5; ++k) {
      truth.insert(truth.end(), {100.0f - 10.0f * float(k), 11.0f + 4.0f * float(k), 0.3f + 0.05f * float(k), 0.3f + 0.1f * float(k)});
      start.insert(start.end(), {90.0f - 10.0f * float(k), 11.08f + 4.0f * float(k), 0.6f, 0.5f});
    }
    for (int i = 0; i < n_points; ++i) {
      x.push_back(10.0f + 0.005f * float(i));
      y.push_back(Shape(truth, x.back()) + 0.5f * float(std::sin(37.0 * i)));
    }
  }
  LM_Der_Model<float> model() const {
    return [this](int m, int, std::span<const float> p, std::span<float> f, std::span<float> j, int& iflag) {
      const auto mm = static_cast<std::size_t>(m);
      if (iflag == 1) {
        for (std::size_t i = 0; i < mm; ++i) f[i] = Shape(p, x[i]) - y[i];
        return;
      }
      if (iflag != 2) return;
      for (std::size_t k = 0; k < 5; ++k) {
        const float a = p[4 * k], c = p[4 * k + 1], w = p[4 * k + 2], eta = p[4 * k + 3];
        float* ja = &j[(4 * k) * mm];
        float* jc = ja + mm;
        float* jw = jc + mm;
        float* je = jw + mm;
        for (std::size_t i = 0; i < mm; ++i) {
          const float u = x[i] - c, z = u * u / (w * w);
          const float lor = 1 / (1 + 4 * z), gau = Gauss(z);
          const float dz = eta * (-4 * lor * lor) + (1 - eta) * (-4 * ln2) * gau;
          ja[i] = eta * lor + (1 - eta) * gau;
          jc[i] = a * dz * (-2 * u / (w * w));
          jw[i] = a * dz * (-2 * z / w);
          je[i] = a * (lor - gau);
        }
      }
    };
  }
};

void BM_LM_Der_Core_PseudoVoigt(benchmark::State& state) {
  const Problem problem;
  const auto model = problem.model();
  std::vector<float> x, fvec(n_points), fjac(std::size_t(n_points) * n_par);
  std::vector<int> ipvt(n_par);
  long jacobians = 0;
  int info = 0, nfev = 0, njev = 0;
  for (auto _ : state) {
    x = problem.start;
    LM_Der_Core<float>(model, n_points, n_par, x, fvec, fjac, 1.49012e-8f, 1.49012e-8f, 0.0f,
                       100 * (n_par + 1), 1, 100.0f, 0, info, nfev, njev, ipvt);
    jacobians += njev;
    benchmark::DoNotOptimize(x.data());
  }
  state.counters["jacobians"] = double(njev);
  state.counters["info"] = double(info);
  state.counters["s_per_jacobian"] =
      benchmark::Counter(double(jacobians), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["ratio_to_leastsq"] = benchmark::Counter(
      double(jacobians) * peer_leastsq_seconds_per_jacobian,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LM_Der_Core_PseudoVoigt)->Unit(benchmark::kMillisecond);

}  // namespace
