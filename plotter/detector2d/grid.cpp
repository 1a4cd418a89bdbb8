// The reciprocal-space grid of the numor on show: every pixel of every frame
// mapped to (h, k, l) with the inverse UB matrix and averaged on a regular
// grid about as large as the numor's measured pixels.
#include <algorithm>
#include <cmath>
#include <ostream>

#include "orbelin/instrument/area_detector.h"
#include "orbelin/instrument/current_instrument.h"
#include "plotter/detector2d/detector2d.h"

namespace plotter::detector2d {

namespace inst = orbelin::instrument;

namespace {

// The nearest integer, halves away from zero (for cell indices well inside
// the int range; others are dropped by the callers' range tests).
int nearest(double v) {
  if (!(std::fabs(v) < 1e9)) return v < 0 ? -1000000000 : 1000000000;
  return v >= 0 ? static_cast<int>(v + 0.5) : -static_cast<int>(-v + 0.5);
}

std::array<float, 3> position(const inst::SXtal_Numor_Type& n, int iy, int ix, int frame) {
  orbelin::Vec3F z{};
  int code = 0;
  inst::Get_Scan_Angles(iy, ix, frame, n, z, code);
  const auto& u = inst::Current_UB.ub_inv;
  std::array<float, 3> q{};
  for (int i = 0; i < 3; ++i) q[static_cast<std::size_t>(i)] = u[i][0] * z[0] + u[i][1] * z[1] + u[i][2] * z[2];
  return q;
}

}  // namespace

void Build_Reciprocal_Grid(Detector2D_State& d, std::ostream& out) {
  if (d.Current_Numor < 1 || d.Current_Numor > static_cast<int>(d.Numor_List.size())) return;
  const auto& n = d.Numor_List[static_cast<std::size_t>(d.Current_Numor - 1)];
  const int nx = inst::Detector_Params.nx, ny = inst::Detector_Params.nz;
  const int F = std::min(n.n_frames, n.counts.cols());
  if (nx <= 0 || ny <= 0 || F <= 0) return;
  d.Hkl_Min = n.hkl_min;
  d.Hkl_Max = n.hkl_max;
  for (auto [iy, ix, f] : {std::array{1, 1, 1}, {1, nx, 1}, {ny, 1, 1}, {ny, nx, 1}, {1, 1, F},
                           {1, nx, F}, {ny, 1, F}, {ny, nx, F}}) {
    const auto q = position(n, iy, ix, f);
    for (std::size_t c = 0; c < 3; ++c) {
      d.Hkl_Min[c] = std::min(d.Hkl_Min[c], q[c]);
      d.Hkl_Max[c] = std::max(d.Hkl_Max[c], q[c]);
    }
  }
  const int cy = ny / 2, cx = nx / 2, cf = F / 2;
  const auto q0 = position(n, cy, cx, cf);
  const auto q1 = position(n, cy + 1, cx, cf), q2 = position(n, cy, cx + 1, cf),
             q3 = position(n, cy, cx, cf + 1);
  std::array<float, 3> range{};
  std::array<int, 3> initial{};
  for (std::size_t c = 0; c < 3; ++c) {
    d.Hkl_Step[c] = std::max({std::fabs(q1[c] - q0[c]), std::fabs(q2[c] - q0[c]), std::fabs(q3[c] - q0[c])});
    range[c] = d.Hkl_Max[c] - d.Hkl_Min[c];
    initial[c] = d.Hkl_Step[c] > 0 ? nearest(range[c] / d.Hkl_Step[c]) : 0;
  }
  // The report; the steps in inverse angstroms through the lengths of a*,
  // b* and c* (the columns of UB).
  const auto& ub = inst::Current_UB.ub;
  auto line = [&](const char* label, auto a, auto b, auto c) {
    out << label << a << ' ' << b << ' ' << c << '\n';
  };
  line("       h-min(r.l.u.) : ", d.Hkl_Min[0], d.Hkl_Min[1], d.Hkl_Min[2]);
  line("       h-max(r.l.u.) : ", d.Hkl_Max[0], d.Hkl_Max[1], d.Hkl_Max[2]);
  line("     h-range(r.l.u.) : ", range[0], range[1], range[2]);
  line("   Initial divisions : ", initial[0], initial[1], initial[2]);
  line("     h-steps(r.l.u.) : ", d.Hkl_Step[0], d.Hkl_Step[1], d.Hkl_Step[2]);
  std::array<float, 3> inv{};
  for (int c = 0; c < 3; ++c)
    inv[static_cast<std::size_t>(c)] =
        d.Hkl_Step[static_cast<std::size_t>(c)] *
        std::sqrt(ub[0][c] * ub[0][c] + ub[1][c] * ub[1][c] + ub[2][c] * ub[2][c]);
  line("   h-steps(1/angstr) : ", inv[0], inv[1], inv[2]);

  // Sized to the measurement.  An axis along which the steps vanish keeps
  // a single node, so that every axis holds at least one.
  const long long product = static_cast<long long>(initial[0]) * initial[1] * initial[2];
  const long long pixels = static_cast<long long>(F) * nx * ny;
  const float factor = std::cbrt(static_cast<float>(product) / static_cast<float>(pixels));
  for (std::size_t c = 0; c < 3; ++c) {
    if (factor > 0) d.Hkl_Step[c] *= factor;
    d.Grid_Ndiv[c] = d.Hkl_Step[c] > 0 ? std::max(nearest(range[c] / d.Hkl_Step[c]), 1) : 1;
  }
  auto nodes = [&](std::vector<float>& q, std::size_t c) {
    q.resize(static_cast<std::size_t>(d.Grid_Ndiv[c]));
    for (std::size_t i = 0; i < q.size(); ++i) q[i] = d.Hkl_Min[c] + static_cast<float>(i) * d.Hkl_Step[c];
  };
  nodes(d.Grid_QH, 0);
  nodes(d.Grid_QK, 1);
  nodes(d.Grid_QL, 2);
  const int nh = d.Grid_Ndiv[0], nk = d.Grid_Ndiv[1], nl = d.Grid_Ndiv[2];
  const std::size_t cells = static_cast<std::size_t>(nh) * nk * nl;
  auto cell = [&](int h, int k, int l) {  // from 0
    return (static_cast<std::size_t>(l) * nk + static_cast<std::size_t>(k)) * nh + static_cast<std::size_t>(h);
  };
  d.Grid_Intensity.assign(cells, 0.0f);
  std::vector<float> work(cells, 0.0f);
  // The counts of a frame in the layout of the frame image: the horizontal
  // position runs fastest, so that the pixel under the cursor of the map is
  // the one gridded with the same scattering vector.
  const int rows = n.counts.rows();
  for (int f = 1; f <= F; ++f)
    for (int iy = 1; iy <= ny; ++iy)
      for (int ix = 1; ix <= nx; ++ix) {
        const int p = (iy - 1) * nx + ix;
        if (p > rows) continue;
        const float value = std::trunc(n.counts(p - 1, f - 1));
        const auto q = position(n, iy, ix, f);
        int idx[3];
        bool inside = true;
        for (std::size_t c = 0; c < 3; ++c) {
          idx[c] = d.Hkl_Step[c] > 0 ? nearest((q[c] - d.Hkl_Min[c]) / d.Hkl_Step[c]) : 0;
          inside = inside && idx[c] >= 0 && idx[c] < d.Grid_Ndiv[c];
        }
        if (!inside) continue;
        const std::size_t k = cell(idx[0], idx[1], idx[2]);
        work[k] += 1;
        d.Grid_Intensity[k] += value;
      }
  for (std::size_t k = 0; k < cells; ++k)
    if (work[k] != 0) d.Grid_Intensity[k] /= work[k];
  // Holes of the interior take the mean of their six neighbours.
  work = d.Grid_Intensity;
  for (int l = 1; l < nl - 1; ++l)
    for (int k = 1; k < nk - 1; ++k)
      for (int h = 1; h < nh - 1; ++h) {
        if (work[cell(h, k, l)] >= 0.001f) continue;
        d.Grid_Intensity[cell(h, k, l)] =
            (work[cell(h - 1, k, l)] + work[cell(h + 1, k, l)] + work[cell(h, k - 1, l)] +
             work[cell(h, k + 1, l)] + work[cell(h, k, l - 1)] + work[cell(h, k, l + 1)]) /
            6.0f;
      }
}

}  // namespace plotter::detector2d
