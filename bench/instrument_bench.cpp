// Cost of turning every pixel of a single-crystal frame into its phi-axis
// vector (Get_Scan_Angles), as the plotter and the data-retrieval program do
// for a reciprocal-space view: a 320 x 64 detector bent about the horizontal
// axis (shape 1), one frame of an omega scan.  Timed against the floor of the
// same work in the same run: the pixel's position on the detector turned by
// one precomputed matrix per frame (no angles formed per pixel).  The
// counters "best_ms" and "floor_ms" are the best times, "ratio_floor" the
// first over the second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "orbelin/instrument/area_detector.h"
#include "orbelin/instrument/current_instrument.h"
#include "orbelin/instrument/diffractometer_frames.h"
#include "orbelin/math/algebra3d.h"

namespace {

using namespace orbelin;
using namespace orbelin::instrument;
using Clock = std::chrono::steady_clock;

constexpr int kNx = 320, kNz = 64;
constexpr float kWave = 1.54f;

SXtal_Numor_Type frame_numor() {
  SXtal_Numor_Type n;
  n.scan_type = "omega";
  n.angles = {12.0f, 35.0f, 20.0f, 40.0f, 0.0f};
  n.n_angles = 1;
  n.frame_values.resize(4, 1);
  n.frame_values(3, 0) = 21.5f;
  return n;
}

void setup() {
  Reset_Current_Instrm();
  const Mat3F unit = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  Set_Current_Instrm_UB(kWave, unit);
  Set_Diffractometer_Params(730.0f, 2.5f, 2.0f, kNx, kNz, 1);
}

double ours(std::vector<Vec3F>& out, const SXtal_Numor_Type& n) {
  const auto t0 = Clock::now();
  int code = 0;
  std::size_t k = 0;
  for (int v = 0; v < kNz; ++v)
    for (int h = 0; h < kNx; ++h) Get_Scan_Angles(v, h, 1, n, out[k++], code);
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The floor: z1 = R (p/|p| - (0, 1, 0)) / lambda with p the pixel turned by
// gamma, R = Phi^T X^T Omega^T of the frame, the row's arc sine and cosine
// taken once per row.
double floor_pass(std::vector<Vec3F>& out, const SXtal_Numor_Type& n) {
  const auto t0 = Clock::now();
  const Detector_Params_Type& d = Detector_Params;
  const float phi = n.angles[0], chi = n.angles[1], omega = n.frame_values(3, 0);
  const float g = n.angles[3] * 0.017453292519943295f;
  const Mat3F r = math::Transpose_R(math::Matrix_Product_R(
      Phi_Rotation_Matrix(omega),
      math::Matrix_Product_R(Chi_Rotation_Matrix(chi), Phi_Rotation_Matrix(phi))));
  const float cg = std::cos(g), sg = std::sin(g);
  const float xc = 0.5f * (kNx - 1), zc = 0.5f * (kNz - 1);
  std::size_t k = 0;
  for (int v = 0; v < kNz; ++v) {
    const float a = (zc - static_cast<float>(v)) * d.vert_size / d.distance;
    const float y = d.distance * std::cos(a), z = d.distance * std::sin(a);
    for (int h = 0; h < kNx; ++h) {
      const float x = (xc - static_cast<float>(h)) * d.horiz_size;
      const float inv = 1.0f / std::sqrt(x * x + y * y + z * z);
      // Turned by gamma about the vertical axis.
      const float px = (cg * x + sg * y) * inv, py = (-sg * x + cg * y) * inv, pz = z * inv;
      const Vec3F z4{px / kWave, (py - 1.0f) / kWave, pz / kWave};
      Vec3F& o = out[k++];
      for (int i = 0; i < 3; ++i) o[i] = r[i][0] * z4[0] + r[i][1] * z4[1] + r[i][2] * z4[2];
    }
  }
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_Scan_Pixel_Vectors(benchmark::State& state) {
  setup();
  const SXtal_Numor_Type n = frame_numor();
  std::vector<Vec3F> a(kNx * kNz), b(kNx * kNz);
  double best = 1e30;
  for (auto _ : state) {
    best = std::min(best, ours(a, n));
    benchmark::DoNotOptimize(a.data());
  }
  double floor = 1e30;
  for (int r = 0; r < 20; ++r) {
    floor = std::min(floor, floor_pass(b, n));
    benchmark::DoNotOptimize(b.data());
  }
  // Both give the same vectors.
  double worst = 0;
  for (std::size_t k = 0; k < a.size(); ++k)
    for (int i = 0; i < 3; ++i) worst = std::max(worst, std::fabs(double(a[k][i]) - b[k][i]));
  if (worst > 1e-4) state.SkipWithError("the floor computes other vectors");
  state.counters["best_ms"] = best * 1e3;
  state.counters["floor_ms"] = floor * 1e3;
  state.counters["ratio_floor"] = best / floor;
  state.SetItemsProcessed(state.iterations() * kNx * kNz);
  Reset_Detector_Params();
  Reset_Current_Instrm();
}
BENCHMARK(BM_Scan_Pixel_Vectors)->Unit(benchmark::kMillisecond);

}  // namespace
