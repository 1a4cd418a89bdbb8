// The three-dimensional power-of-two transform of the Fourier-map program
// against FFTW (single precision, one thread, FFTW_MEASURE plans made before
// the timed loop, in place like ours), at 64^3, 128^3 and 256^3, and the
// whole density step of a 128^3 map (the coefficients of some 31 000
// reflections of a P 21/c structure spread over their equivalents, the
// transform, the map and its statistics) against the same step with FFTW's
// transform.  Ours and FFTW run in turn in every iteration; the counter
// fftw_x is our time over FFTW's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <vector>

#include "fourier/ombrix/density.h"
#include "fourier/transform/transform_3d.h"
#include "orbelin/reflections/reflection_records.h"
#include "orbelin/symmetry/construction.h"

#ifdef QUORVANE_HAVE_FFTW
#include <fftw3.h>
#endif

namespace {

using fourier::transform::Complex;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

std::vector<Complex> Input(int n) {
  std::vector<Complex> x(static_cast<std::size_t>(n) * n * n);
  unsigned s = 12345u;
  for (Complex& v : x) {
    s = s * 1664525u + 1013904223u;
    const float re = static_cast<float>(s >> 8) / 8388608.0f - 1.0f;
    s = s * 1664525u + 1013904223u;
    v = {re, static_cast<float>(s >> 8) / 8388608.0f - 1.0f};
  }
  return x;
}

void BM_Transform_3D_Pow2(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<Complex> input = Input(n);
  std::vector<Complex> ours = input;
  int status = 0;
#ifdef QUORVANE_HAVE_FFTW
  std::vector<Complex> peer(input.size());
  auto* p = reinterpret_cast<fftwf_complex*>(peer.data());
  fftwf_plan plan = fftwf_plan_dft_3d(n, n, n, p, p, FFTW_FORWARD, FFTW_MEASURE);
  peer = input;
  double ours_s = 0.0, peer_s = 0.0;
#endif
  for (auto _ : state) {
    const auto t0 = Clock::now();
    fourier::transform::Transform_3D_Pow2(fourier::transform::Packed_Grid(ours, n, n, n), -1, status);
    benchmark::DoNotOptimize(ours.data());
    const auto t1 = Clock::now();
    state.SetIterationTime(Seconds(t0, t1));
#ifdef QUORVANE_HAVE_FFTW
    fftwf_execute(plan);
    benchmark::DoNotOptimize(peer.data());
    const auto t2 = Clock::now();
    ours_s += Seconds(t0, t1);
    peer_s += Seconds(t1, t2);
#endif
  }
#ifdef QUORVANE_HAVE_FFTW
  state.counters["fftw_x"] = ours_s / peer_s;
  fftwf_destroy_plan(plan);
#endif
  state.counters["points"] = static_cast<double>(input.size());
}
BENCHMARK(BM_Transform_3D_Pow2)->Arg(64)->Arg(128)->Arg(256)->UseManualTime()->Unit(benchmark::kMillisecond);

// A P 21/c structure's reflections to sin(theta)/lambda 0.7 (|h| <= 30) with
// random moduli and phases, on a 128^3 grid (at most 40 000 reflections).
fourier::ombrix::Ombrix_Run& Density_Job() {
  static fourier::ombrix::Ombrix_Run run = [] {
    fourier::ombrix::Ombrix_Run r;
    auto& job = r.job;
    orbelin::crystal::Build_Crystal_Cell({20.0f, 22.0f, 24.0f}, {90.0f, 100.0f, 90.0f}, job.cell);
    orbelin::symmetry::Set_SpaceGroup("P 21/c", job.spg);
    job.grid = {128, 128, 128};
    job.synthesis_type = 1;
    job.s_min = 0.0f;
    job.s_max = 0.7f;
    unsigned s = 4321u;
    auto next = [&] {
      s = s * 1664525u + 1013904223u;
      return static_cast<float>(s >> 8) / 16777216.0f;
    };
    for (int h = -30; h <= 30; ++h)
      for (int k = 0; k <= 30; ++k)
        for (int l = 0; l <= 30; ++l) {
          fourier::ombrix::Fourier_Reflection f;
          f.h = {h, k, l};
          f.s = orbelin::reflections::Hkl_Sin_Theta_Lambda_Int(f.h, job.cell);
          if (f.s > job.s_max || (h == 0 && k == 0 && l == 0) || r.refl.records.size() >= 40000) continue;
          f.fo = 100.0f * next();
          f.phase = 360.0f * next();
          r.refl.records.push_back(f);
        }
    r.refl.n_refl = static_cast<int>(r.refl.records.size());
    return r;
  }();
  return run;
}

void BM_Density_Step_128(benchmark::State& state) {
  fourier::ombrix::Ombrix_Run& run = Density_Job();
#ifdef QUORVANE_HAVE_FFTW
  const auto& job = run.job;
  const int nx = job.grid[0], ny = job.grid[1], nz = job.grid[2];
  // The peer: the same coefficients on the same grid, FFTW's transform, the
  // same map and statistics.
  std::vector<Complex> work(static_cast<std::size_t>(nx) * ny * nz);
  auto* p = reinterpret_cast<fftwf_complex*>(work.data());
  // FFTW's last index runs fastest: the grid's dimensions in reverse.
  fftwf_plan plan = fftwf_plan_dft_3d(nz, ny, nx, p, p, FFTW_FORWARD, FFTW_MEASURE);
  fourier::ombrix::Ombrix_Run peer_run;
  peer_run.job = run.job;
  peer_run.refl = run.refl;
  double ours_s = 0.0, peer_s = 0.0;
#endif
  for (auto _ : state) {
    const auto t0 = Clock::now();
    fourier::ombrix::Density_By_FFT(run);
    benchmark::DoNotOptimize(run.rho.v.data());
    const auto t1 = Clock::now();
    state.SetIterationTime(Seconds(t0, t1));
#ifdef QUORVANE_HAVE_FFTW
    auto& pj = peer_run.job;
    fourier::ombrix::Set_Fourier_Coefficients(peer_run);
    peer_run.rho = orbelin::contour::Rho_Map(nx, ny, nz, 0.0f);
    std::fill(work.begin(), work.end(), Complex(0.0f, 0.0f));
    const float c0 = fourier::ombrix::Spread_Coefficients(peer_run, work);
    fftwf_execute(plan);
    for (std::size_t q = 0; q < work.size(); ++q) peer_run.rho.v[q] = pj.scale * (work[q].real() + c0);
    orbelin::contour::Rho_Statistics(peer_run.rho, pj.rho_max, pj.rho_min, pj.rho_mean, pj.rho_sigma);
    benchmark::DoNotOptimize(peer_run.rho.v.data());
    const auto t2 = Clock::now();
    ours_s += Seconds(t0, t1);
    peer_s += Seconds(t1, t2);
#endif
  }
#ifdef QUORVANE_HAVE_FFTW
  state.counters["fftw_x"] = ours_s / peer_s;
  // The two maps agree.
  float worst = 0.0f;
  for (std::size_t q = 0; q < run.rho.v.size(); ++q)
    worst = std::max(worst, std::fabs(run.rho.v[q] - peer_run.rho.v[q]));
  state.counters["max_difference"] = worst;
  fftwf_destroy_plan(plan);
#endif
  state.counters["reflections"] = run.refl.n_refl;
}
BENCHMARK(BM_Density_Step_128)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
