/*
 * Calculates the density map of a run from its reflection list. Density_By_FFT leads: it has the
 * coefficients set for the synthesis type, spreads them over a zeroed complex grid, transforms
 * that grid in place and scales the real part into run.rho. The constant term bypasses the grid
 * and is added to every point afterwards. The count of reflections used, the map limits and the
 * statistics go back into run.job.
 */
#include "fourier/ombrix/density.h"

#include <cmath>
#include <complex>
#include <new>
#include <numbers>

#include "fourier/transform/transform_3d.h"
#include "orbelin/math/trig_bessel.h"
#include "orbelin/reflections/reflection_records.h"

namespace fourier::ombrix {

namespace {

using Complex = std::complex<float>;

bool Patterson(int type) { return type == 4 || type == 5; }

}  // namespace

// In C++ the remainder takes the sign of the dividend, hence the shift by one for negative
// indices: with n = 8, -9 gives 8 + 0 - 1 = 7 and -8 gives 8 - 7 - 1 = 0. n must be positive.
int Wrap_Index(int index, int n) {
  if (index >= 0 && index < n) return index;
  if (index >= n) return index % n;
  return n + ((index + 1) % n) - 1;
}

void Set_Fourier_Coefficients(Ombrix_Run& run) {
  const int type = run.job.synthesis_type;
  for (Fourier_Reflection& r : run.refl.records) {
    const float c = orbelin::math::Cos_Deg(r.phase), s = orbelin::math::Sin_Deg(r.phase);
    switch (type) {
      case 1:
        r.coef_a = r.fo * c, r.coef_b = r.fo * s;
        break;
      case 2:
        r.coef_a = r.fc * c, r.coef_b = r.fc * s;
        break;
      case 3:
        r.coef_a = (r.fo - r.fc) * c, r.coef_b = (r.fo - r.fc) * s;
        break;
      case 4:
        r.coef_a = r.fo * r.fo, r.coef_b = 0.0f;
        break;
      case 5:
        r.coef_a = r.fc * r.fc, r.coef_b = 0.0f;
        break;
      // Types 6 and 7 come here and use a and b directly, without the phase.
      default:
        r.coef_a = r.a, r.coef_b = r.b;
        break;
    }
  }
}

// Terms are assigned, not added, so operators that lead to the same index do not count a
// reflection twice. Points that no term reaches keep their value, which is why work must come in
// zeroed.
float Spread_Coefficients(Ombrix_Run& run, std::span<Complex> work) {
  Fourier_Job& job = run.job;
  job.refl_used = 0;
  const int nx = job.grid[0], ny = job.grid[1], nz = job.grid[2];
  const float volume = job.cell.Volume;
  const bool patterson = Patterson(job.synthesis_type);
  auto at = [&](const Vec3I& h) -> Complex& {
    return work[static_cast<std::size_t>(Wrap_Index(h[0], nx)) +
                static_cast<std::size_t>(nx) * (static_cast<std::size_t>(Wrap_Index(h[1], ny)) +
                                                static_cast<std::size_t>(ny) *
                                                    static_cast<std::size_t>(Wrap_Index(h[2], nz)))];
  };
  float c0 = 0.0f;
  for (const Fourier_Reflection& r : run.refl.records) {
    // A comparison with a value that is not a number rejects nothing.
    if (r.s < job.s_min || r.s > job.s_max || r.fo < job.sigma_cut * r.sigma) continue;
    ++job.refl_used;
    c0 = job.f000 / volume;
    const Complex f = Complex(r.coef_a, r.coef_b) / volume;
    for (const orbelin::symmetry::Sym_Operator& op : job.spg.Sym_Op) {
      Vec3I h = orbelin::reflections::Hkl_Rotate(r.h, op);
      Complex c = f;
      if (!patterson) {
        const float ht = static_cast<float>(r.h[0]) * op.Tr[0] + static_cast<float>(r.h[1]) * op.Tr[1] +
                         static_cast<float>(r.h[2]) * op.Tr[2];
        // The phase shift for the operator's translation: h = (0, 0, 1) with a translation of 1/2
        // along z gives ht = 0.5, theta = -pi and a change of sign.
        const float theta = static_cast<float>(-2.0 * std::numbers::pi * static_cast<double>(ht));
        const Complex shift(std::cos(theta), std::sin(theta));
        c = Complex(f.real() * shift.real() - f.imag() * shift.imag(),
                    f.real() * shift.imag() + f.imag() * shift.real());
      }
      // Moves the term into one half of the index space; (1, -2, -1) becomes (-1, 2, 1) with its
      // coefficient conjugated.
      if (h[2] < 0 || (h[2] == 0 && (h[0] < 0 || (h[0] == 0 && h[1] < 0)))) {
        h = {-h[0], -h[1], -h[2]};
        c = std::conj(c);
      }
      // The term and its Friedel mate: the map is real, C(-h) = conj C(h).
      Complex& plus = at(h);
      Complex& minus = at({-h[0], -h[1], -h[2]});
      plus = c;
      // Both indices can fall on one grid point, as at (0, 0, 0) or for 4 and -4 on a dimension of
      // 8; the conjugate must not overwrite the term there.
      if (&minus != &plus) minus = std::conj(c);
    }
  }
  return c0;
}

void Density_By_FFT(Ombrix_Run& run) {
  Fourier_Job& job = run.job;
  run.error = false;
  job.refl_used = 0;
  const int nx = job.grid[0], ny = job.grid[1], nz = job.grid[2];
  job.limits = {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};
  job.steps = {1.0f / static_cast<float>(nx), 1.0f / static_cast<float>(ny), 1.0f / static_cast<float>(nz)};
  Set_Fourier_Coefficients(run);

  // Drops the previous map first, so a failed allocation leaves an empty map, not an old one.
  run.rho = orbelin::contour::Rho_Map{};
  try {
    run.rho = orbelin::contour::Rho_Map(nx, ny, nz, 0.0f);
  } catch (const std::bad_alloc&) {
    Fail(run, "Allocating memory for RHO array");
    return;
  }
  std::vector<Complex> work;
  try {
    work.assign(run.rho.v.size(), Complex(0.0f, 0.0f));
  } catch (const std::bad_alloc&) {
    Fail(run, "Allocating memory for Re[RHO]");
    return;
  }

  const float c0 = Spread_Coefficients(run, work);
  int status = 0;
  fourier::transform::Transform_3D_Pow2(fourier::transform::Packed_Grid(work, nx, ny, nz), -1, status);
  const float points = static_cast<float>(work.size());
  // The factor points undoes the division by the number of points in the transform. The scale
  // applies to c0 too: with F000 / V = 1 and scale 2 the constant part is 2.
  for (std::size_t p = 0; p < work.size(); ++p) run.rho.v[p] = job.scale * (points * work[p].real() + c0);
  work.clear();
  work.shrink_to_fit();
  // Taken after scaling, so the statistics describe the map as stored.
  orbelin::contour::Rho_Statistics(run.rho, job.rho_max, job.rho_min, job.rho_mean, job.rho_sigma);
  run.density_done = true;
}

}  // namespace fourier::ombrix
