// The three-dimensional power-of-two transform of the Fourier-map program
// against FFTW (single precision, one thread, FFTW_MEASURE plans made before
// the timed loop, in place like ours), at 64^3, 128^3 and 256^3.  Ours and
// FFTW run in turn in every iteration; the counter fftw_x is our time over
// FFTW's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <complex>
#include <vector>

#include "fourier/transform/transform_3d.h"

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

}  // namespace
