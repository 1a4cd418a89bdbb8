// The normal equations of one least-squares cycle: 200 refined parameters
// and 20 000 points.  Ours: every point's weighted derivative row handed to
// the accumulator (the interface the calculators use), the rows summed by
// blocks into the double-precision sums, stored to RJAC and VX, symmetrised
// and solved by the scaled-pivoting Gauss-Jordan elimination.  The peer, on
// the same system in the same run: single-threaded OpenBLAS and LAPACK
// (ssyrk of the weighted Jacobian, sgemv for the vector, dgetrf and dgetri
// for the inverse, dgemv for the shifts).  The floor: one pass reading the
// Jacobian.  Both ratios are printed as counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "engine/refine/normal_equations.h"
#include "engine/run/allocation.h"
#include "engine/run/run_context.h"
#include "engine/run/work_arrays.h"

extern "C" {
void openblas_set_num_threads(int);
void cblas_ssyrk(int order, int uplo, int trans, int n, int k, float alpha, const float* a,
                 int lda, float beta, float* c, int ldc);
void cblas_sgemv(int order, int trans, int m, int n, float alpha, const float* a, int lda,
                 const float* x, int incx, float beta, float* y, int incy);
void cblas_dgemv(int order, int trans, int m, int n, double alpha, const double* a, int lda,
                 const double* x, int incx, double beta, double* y, int incy);
void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
void dgetri_(const int* n, double* a, const int* lda, const int* ipiv, double* work,
             const int* lwork, int* info);
}

namespace {

constexpr int n_par = 200, n_points = 20000;
constexpr int col_major = 102, upper = 121, no_trans = 111, trans = 112;

struct Problem {
  std::vector<float> rows;  // one derivative row per point, as a calculator forms it
  std::vector<double> w, r;
  std::vector<float> jw;    // the weighted Jacobian by columns (points fastest), for the peer
  std::vector<float> rw;    // the weighted residuals
  Problem() {
    std::mt19937 gen(12345u);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    rows.resize(static_cast<std::size_t>(n_par) * n_points);
    for (float& x : rows) x = u(gen);
    for (int k = 0; k < n_points; ++k) {
      w.push_back(1.0 / (1.0 + 0.5 * std::abs(u(gen))));
      r.push_back(10.0 * u(gen));
    }
    jw.resize(rows.size());
    rw.resize(static_cast<std::size_t>(n_points));
    for (int k = 0; k < n_points; ++k) {
      const float s = static_cast<float>(std::sqrt(w[static_cast<std::size_t>(k)]));
      for (int i = 0; i < n_par; ++i)
        jw[static_cast<std::size_t>(i) * n_points + static_cast<std::size_t>(k)] =
            s * rows[static_cast<std::size_t>(k) * n_par + static_cast<std::size_t>(i)];
      rw[static_cast<std::size_t>(k)] = s * static_cast<float>(r[static_cast<std::size_t>(k)]);
    }
  }
};

const Problem& problem() {
  static const Problem p;
  return p;
}

struct Context {
  engine::run::Run_Context rc;
  Context() {
    rc.Dims.MaxPARAM = n_par;
    rc.Dims.MaxPOINT = 16;
    rc.Dims.MaxREFLX = 16;
    rc.Dims.MaxOVERL = 16;
    rc.Model.NPATT = 1;
    engine::run::Allocate_Refinement_Arrays(rc);
  }
};

// Ours: accumulation through the calculator interface and the solution.
float ours(Context& c, std::vector<float>& history) {
  const Problem& p = problem();
  auto& w = c.rc.Arrays;
  auto& acc = engine::refine::Normal_Equations(c.rc);
  acc.Reset(n_par);
  for (int j = 1; j <= n_par; ++j) {
    for (int i = 1; i <= n_par; ++i) w.RJAC(static_cast<std::size_t>(i), static_cast<std::size_t>(j)) = 0.0f;
    w.VX(j) = 0.0f;
  }
  for (int k = 0; k < n_points; ++k)
    acc.Add_Row(std::span<const float>(&p.rows[static_cast<std::size_t>(k) * n_par], n_par),
                p.w[static_cast<std::size_t>(k)], p.r[static_cast<std::size_t>(k)]);
  acc.Store(w);
  std::fill(history.begin(), history.end(), 0.0f);
  float cond = 0.0f;
  engine::refine::Solve_Normal_Equations(c.rc, n_par, 1.0f, history, cond);
  return w.VX(1);
}

// The peer: OpenBLAS and LAPACK, one thread.
struct Peer {
  std::vector<float> c, b;
  std::vector<double> a, rhs, x, work;
  std::vector<int> ipiv;
  Peer()
      : c(static_cast<std::size_t>(n_par) * n_par), b(n_par),
        a(static_cast<std::size_t>(n_par) * n_par), rhs(n_par), x(n_par),
        work(static_cast<std::size_t>(64) * n_par), ipiv(n_par) {
    openblas_set_num_threads(1);
  }
  double run() {
    const Problem& p = problem();
    cblas_ssyrk(col_major, upper, trans, n_par, n_points, 1.0f, p.jw.data(), n_points, 0.0f,
                c.data(), n_par);
    cblas_sgemv(col_major, trans, n_points, n_par, 1.0f, p.jw.data(), n_points, p.rw.data(), 1,
                0.0f, b.data(), 1);
    for (int j = 0; j < n_par; ++j)
      for (int i = 0; i <= j; ++i) {
        const double v = c[static_cast<std::size_t>(j) * n_par + static_cast<std::size_t>(i)];
        a[static_cast<std::size_t>(j) * n_par + static_cast<std::size_t>(i)] = v;
        a[static_cast<std::size_t>(i) * n_par + static_cast<std::size_t>(j)] = v;
      }
    for (int i = 0; i < n_par; ++i) rhs[static_cast<std::size_t>(i)] = b[static_cast<std::size_t>(i)];
    int info = 0;
    const int n = n_par, lwork = static_cast<int>(work.size());
    dgetrf_(&n, &n, a.data(), &n, ipiv.data(), &info);
    dgetri_(&n, a.data(), &n, ipiv.data(), work.data(), &lwork, &info);
    cblas_dgemv(col_major, no_trans, n, n, 1.0, a.data(), n, rhs.data(), 1, 0.0, x.data(), 1);
    return x[0];
  }
};

// The floor: one pass reading the Jacobian.
float read_once() {
  const Problem& p = problem();
  float s[8] = {};
  const std::size_t m = p.rows.size();
  for (std::size_t i = 0; i + 8 <= m; i += 8)
    for (int t = 0; t < 8; ++t) s[t] += p.rows[i + static_cast<std::size_t>(t)];
  return s[0] + s[1] + s[2] + s[3] + s[4] + s[5] + s[6] + s[7];
}

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Ours, the peer and the floor run in turn in every iteration, so that the
// ratios compare runs made under the same load of the machine.
void BM_Normal_Equations_200x20000(benchmark::State& state) {
  Context c;
  std::vector<float> history(n_par);
  Peer peer;
  problem();
  ours(c, history);  // warm-up
  double ours_s = 0.0, peer_s = 0.0, floor_s = 0.0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(ours(c, history));
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(peer.run());
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(read_once());
    const auto t3 = Clock::now();
    state.SetIterationTime(seconds(t0, t1));
    ours_s += seconds(t0, t1);
    peer_s += seconds(t1, t2);
    floor_s += seconds(t2, t3);
  }
  state.counters["ratio_to_openblas"] = ours_s / peer_s;
  state.counters["ratio_to_read_floor"] = ours_s / floor_s;
}
BENCHMARK(BM_Normal_Equations_200x20000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Normal_Equations_OpenBLAS_Peer(benchmark::State& state) {
  Peer peer;
  problem();
  for (auto _ : state) benchmark::DoNotOptimize(peer.run());
}
BENCHMARK(BM_Normal_Equations_OpenBLAS_Peer)->Unit(benchmark::kMillisecond);

void BM_Normal_Equations_Read_Floor(benchmark::State& state) {
  problem();
  for (auto _ : state) benchmark::DoNotOptimize(read_once());
}
BENCHMARK(BM_Normal_Equations_Read_Floor)->Unit(benchmark::kMillisecond);

}  // namespace
