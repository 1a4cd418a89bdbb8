// The normal equations of one least-squares cycle: 30, 100, 200 and 500
// refined parameters and 20 000 points.  Ours: every point's weighted
// derivative row handed to the accumulator (the interface the calculators
// use), the rows summed by blocks into the double-precision sums, stored to
// RJAC and VX, symmetrised and solved by the scaled-pivoting Gauss-Jordan
// elimination.  The peer, on the same work in the same run: single-threaded
// OpenBLAS and LAPACK summing in double precision as we do (dsyrk of the
// weighted Jacobian, dgemv for the vector, dgetrf and dgetri for the
// inverse, dgemv for the shifts); beside it the same peer summing in single
// precision (ssyrk, sgemv), which loses digits over 20 000 rows and is shown
// for reference.  The floor: one pass reading the Jacobian.  The ratios are
// printed as counters: each the median of the per-repetition ratios, the
// ratio to OpenBLAS beside its goal (at most 1 at every size).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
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
void cblas_dsyrk(int order, int uplo, int trans, int n, int k, double alpha, const double* a,
                 int lda, double beta, double* c, int ldc);
void cblas_sgemv(int order, int trans, int m, int n, float alpha, const float* a, int lda,
                 const float* x, int incx, float beta, float* y, int incy);
void cblas_dgemv(int order, int trans, int m, int n, double alpha, const double* a, int lda,
                 const double* x, int incx, double beta, double* y, int incy);
void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
void dgetri_(const int* n, double* a, const int* lda, const int* ipiv, double* work,
             const int* lwork, int* info);
}

namespace {

constexpr int n_points = 20000;
constexpr int col_major = 102, upper = 121, no_trans = 111, trans = 112;

std::size_t at(int i, int n, int k) {
  return static_cast<std::size_t>(i) * static_cast<std::size_t>(n) + static_cast<std::size_t>(k);
}

struct Problem {
  int n_par;
  std::vector<float> rows;  // one derivative row per point, as a calculator forms it
  std::vector<double> w, r;
  std::vector<double> jw;   // the weighted Jacobian by columns (points fastest), for the peer
  std::vector<double> rw;   // the weighted residuals
  std::vector<float> jw_s, rw_s;  // the same in single precision
  explicit Problem(int n) : n_par(n) {
    std::mt19937 gen(12345u);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    rows.resize(static_cast<std::size_t>(n_par) * n_points);
    for (float& x : rows) x = u(gen);
    for (int k = 0; k < n_points; ++k) {
      w.push_back(1.0 / (1.0 + 0.5 * std::abs(u(gen))));
      r.push_back(10.0 * u(gen));
    }
    jw.resize(rows.size());
    jw_s.resize(rows.size());
    rw.resize(static_cast<std::size_t>(n_points));
    rw_s.resize(rw.size());
    for (int k = 0; k < n_points; ++k) {
      const double s = std::sqrt(w[static_cast<std::size_t>(k)]);
      for (int i = 0; i < n_par; ++i) {
        jw[at(i, n_points, k)] = s * rows[at(k, n_par, i)];
        jw_s[at(i, n_points, k)] = static_cast<float>(jw[at(i, n_points, k)]);
      }
      rw[static_cast<std::size_t>(k)] = s * r[static_cast<std::size_t>(k)];
      rw_s[static_cast<std::size_t>(k)] = static_cast<float>(rw[static_cast<std::size_t>(k)]);
    }
  }
};

const Problem& problem(int n) {
  static std::map<int, std::unique_ptr<Problem>> made;
  auto& p = made[n];
  if (!p) p = std::make_unique<Problem>(n);
  return *p;
}

struct Context {
  engine::run::Run_Context rc;
  explicit Context(int n) {
    rc.Dims.MaxPARAM = n;
    rc.Dims.MaxPOINT = 16;
    rc.Dims.MaxREFLX = 16;
    rc.Dims.MaxOVERL = 16;
    rc.Model.NPATT = 1;
    engine::run::Allocate_Refinement_Arrays(rc);
  }
};

// Ours: accumulation through the calculator interface and the solution.
float ours(const Problem& p, Context& c, std::vector<float>& history) {
  const int n_par = p.n_par;
  auto& w = c.rc.Arrays;
  auto& acc = engine::refine::Normal_Equations(c.rc);
  acc.Reset(n_par);
  for (int j = 1; j <= n_par; ++j) {
    for (int i = 1; i <= n_par; ++i) w.RJAC(static_cast<std::size_t>(i), static_cast<std::size_t>(j)) = 0.0f;
    w.VX(j) = 0.0f;
  }
  for (int k = 0; k < n_points; ++k)
    acc.Add_Row(std::span<const float>(&p.rows[at(k, n_par, 0)], static_cast<std::size_t>(n_par)),
                p.w[static_cast<std::size_t>(k)], p.r[static_cast<std::size_t>(k)]);
  acc.Store(w);
  std::fill(history.begin(), history.end(), 0.0f);
  float cond = 0.0f;
  engine::refine::Solve_Normal_Equations(c.rc, n_par, 1.0f, history, cond);
  return w.VX(1);
}

// The peer: OpenBLAS and LAPACK, one thread; the sums in double precision,
// or in single precision when single is set.
struct Peer {
  int n;
  std::vector<double> c, b;
  std::vector<float> cs, bs;
  std::vector<double> a, rhs, x, work;
  std::vector<int> ipiv;
  explicit Peer(int n_par)
      : n(n_par), c(static_cast<std::size_t>(n) * n), b(static_cast<std::size_t>(n)),
        cs(c.size()), bs(b.size()), a(c.size()), rhs(b.size()), x(b.size()),
        work(static_cast<std::size_t>(64) * n), ipiv(static_cast<std::size_t>(n)) {
    openblas_set_num_threads(1);
  }
  double run(const Problem& p, bool single) {
    if (single) {
      cblas_ssyrk(col_major, upper, trans, n, n_points, 1.0f, p.jw_s.data(), n_points, 0.0f,
                  cs.data(), n);
      cblas_sgemv(col_major, trans, n_points, n, 1.0f, p.jw_s.data(), n_points, p.rw_s.data(), 1,
                  0.0f, bs.data(), 1);
      for (std::size_t i = 0; i < c.size(); ++i) c[i] = cs[i];
      for (std::size_t i = 0; i < b.size(); ++i) b[i] = bs[i];
    } else {
      cblas_dsyrk(col_major, upper, trans, n, n_points, 1.0, p.jw.data(), n_points, 0.0, c.data(),
                  n);
      cblas_dgemv(col_major, trans, n_points, n, 1.0, p.jw.data(), n_points, p.rw.data(), 1, 0.0,
                  b.data(), 1);
    }
    for (int j = 0; j < n; ++j)
      for (int i = 0; i <= j; ++i) {
        const double v = c[at(j, n, i)];
        a[at(j, n, i)] = v;
        a[at(i, n, j)] = v;
      }
    for (int i = 0; i < n; ++i) rhs[static_cast<std::size_t>(i)] = b[static_cast<std::size_t>(i)];
    int info = 0;
    const int lwork = static_cast<int>(work.size());
    dgetrf_(&n, &n, a.data(), &n, ipiv.data(), &info);
    dgetri_(&n, a.data(), &n, ipiv.data(), work.data(), &lwork, &info);
    cblas_dgemv(col_major, no_trans, n, n, 1.0, a.data(), n, rhs.data(), 1, 0.0, x.data(), 1);
    return x[0];
  }
};

// The floor: one pass reading the Jacobian.
float read_once(const Problem& p) {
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

// Ours, the peers and the floor run in turn in every iteration, so that the
// ratios compare runs made under the same load of the machine.
void BM_Normal_Equations(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Problem& p = problem(n);
  Context c(n);
  std::vector<float> history(static_cast<std::size_t>(n));
  Peer peer(n);
  ours(p, c, history);  // warm-up
  std::vector<double> to_peer, to_single, to_floor;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(ours(p, c, history));
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(peer.run(p, false));
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(peer.run(p, true));
    const auto t3 = Clock::now();
    benchmark::DoNotOptimize(read_once(p));
    const auto t4 = Clock::now();
    state.SetIterationTime(seconds(t0, t1));
    to_peer.push_back(seconds(t0, t1) / seconds(t1, t2));
    to_single.push_back(seconds(t0, t1) / seconds(t2, t3));
    to_floor.push_back(seconds(t0, t1) / seconds(t3, t4));
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
  };
  state.counters["ratio_to_openblas"] = median(to_peer);
  state.counters["goal"] = 1.0;
  state.counters["ratio_to_openblas_single"] = median(to_single);
  state.counters["ratio_to_read_floor"] = median(to_floor);
}
BENCHMARK(BM_Normal_Equations)
    ->ArgName("parameters")
    ->Arg(30)
    ->Arg(100)
    ->Arg(200)
    ->Arg(500)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
