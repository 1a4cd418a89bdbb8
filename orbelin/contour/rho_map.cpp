/*
 * Measures, interpolates and resamples a periodic density map, and supplies the cube-cell helpers
 * for iso-surfaces. Both resampling routines turn a coordinate into two neighbouring nodes and a
 * weight through Find_Cell, then blend the node values; Rho_Sub_Grid does so in three dimensions
 * and Rho_Section in two. Failures go to the shared Contour_Error. Rho_Statistics clears it on
 * entry, while Rho_Section only sets it on refusal, so its return value tells whether that call
 * succeeded.
 */
#include "orbelin/contour/rho_map.h"

#include <algorithm>
#include <cmath>

namespace orbelin::contour {

void Init_Err_Contour() { Contour_Error.clear(); }

float Reduce_Fraction(float x) {
  // The offset also absorbs tiny negative inputs: -1e-9 + 10 rounds to 10 in single precision and
  // gives 0, where x - floor(x) would round to 1 and leave the range. An ordinary case is -0.25,
  // which gives 9.75 and then 0.75.
  const float y = x + 10.0f;
  return y - std::floor(y);
}

void Rho_Statistics(const Rho_Map& rho, float& maximum, float& minimum, float& mean, float& rms) {
  Contour_Error.clear();
  if (rho.nx <= 0 || rho.ny <= 0 || rho.nz <= 0 || rho.v.empty()) {
    Contour_Error.set("Some dimension on Rho is zero");
    return;
  }
  // Two passes in double: the mean first, then the spread about it, which
  // keeps a large mean from cancelling the variance.
  double sum = 0.0;
  float hi = rho.v[0], lo = rho.v[0];
  for (float x : rho.v) {
    sum += x;
    hi = std::max(hi, x);
    lo = std::min(lo, x);
  }
  const double n = static_cast<double>(rho.v.size());
  const double m = sum / n;
  double sq = 0.0;
  for (float x : rho.v) sq += (x - m) * (x - m);
  const double variance = sq / n;
  maximum = hi;
  minimum = lo;
  mean = static_cast<float>(m);
  // The cut-off applies to the variance, so a spread of 0.005 (variance 2.5e-5) is reported as 0.
  rms = variance > 1.0e-4 ? static_cast<float>(std::sqrt(variance)) : 0.0f;
}

float Linear_Interpolation(float t, float a, float b) { return (1.0f - t) * a + t * b; }

float Bilinear_Interpolation(float t, float u, float f00, float f01, float f10, float f11) {
  // The expanded form of the four-corner weighting; at t = u = 1 everything cancels except f11.
  return f00 + t * (f10 - f00) + u * (f01 - f00) + t * u * (f00 - f01 - f10 + f11);
}

float Trilinear_Interpolation(float t, float u, float v, float f000, float f001, float f010,
                              float f011, float f100, float f101, float f110, float f111) {
  // The eight products of these weights sum to 1, so a constant cell returns its constant.
  const float t0 = 1.0f - t, u0 = 1.0f - u, v0 = 1.0f - v;
  return f000 * t0 * u0 * v0 + f001 * t0 * u0 * v + f010 * t0 * u * v0 + f011 * t0 * u * v +
         f100 * t * u0 * v0 + f101 * t * u0 * v + f110 * t * u * v0 + f111 * t * u * v;
}

namespace {

// Cell of a coordinate in [0, 1] on an axis of n points: lower node l
// (0-based), upper node, and the weight along the cell.
struct Cell_Of {
  int lower = 0, upper = 0;
  float weight = 0.0f;
};

Cell_Of Find_Cell(float x, int n, float snap) {
  Cell_Of c;
  const float step = 1.0f / static_cast<float>(n);
  int l = 0;
  for (; l < n - 1; ++l) {
    const float lo = static_cast<float>(l) * step, hi = static_cast<float>(l + 1) * step;
    // The snap test is what catches x = 0, since x > lo fails there. Without it the loop would run
    // to the last cell and give a weight of -3 for n = 4.
    if (std::fabs(x - lo) <= snap || (x > lo && x <= hi)) break;
  }
  c.lower = l;
  // The last cell closes on node 0 through the periodicity: x = 0.9 with n = 4 lies between nodes
  // 3 and 0 with weight 0.6.
  c.upper = l + 1 < n ? l + 1 : 0;
  c.weight = (x - static_cast<float>(l) * step) * static_cast<float>(n);
  return c;
}

// Shifts by at most one period, so the input must lie between -1 and 2. A value near 1 stays 1 and
// is not folded to 0; Find_Cell then reads it as the far end of the last cell.
float Wrap_Once(float x) {
  if (std::fabs(x) <= 1.0e-5f) return 0.0f;
  if (std::fabs(x - 1.0f) <= 1.0e-5f) return 1.0f;
  if (x < 0.0f) x += 1.0f;
  if (x > 1.0f) x -= 1.0f;
  return x;
}

}  // namespace

Rho_Map Rho_Sub_Grid(const Rho_Map& rho, const std::array<float, 6>& box) {
  const int nx = rho.nx, ny = rho.ny, nz = rho.nz;
  Rho_Map sub(nx + 1, ny + 1, nz + 1);
  if (nx <= 0 || ny <= 0 || nz <= 0) return sub;
  const bool whole = std::fabs(box[0]) <= 1e-5f && std::fabs(box[1] - 1.0f) <= 1e-5f &&
                     std::fabs(box[2]) <= 1e-5f && std::fabs(box[3] - 1.0f) <= 1e-5f &&
                     std::fabs(box[4]) <= 1e-5f && std::fabs(box[5] - 1.0f) <= 1e-5f;
  // Finds the cells of all n + 1 coordinates of one axis in advance, so the triple loop below only
  // looks them up.
  auto axis = [&](int n, float lo, float hi) {
    std::vector<Cell_Of> cells(static_cast<std::size_t>(n + 1));
    for (int i = 0; i <= n; ++i) {
      const float x = Wrap_Once(lo + static_cast<float>(i) * std::fabs(hi - lo) / static_cast<float>(n));
      Cell_Of c = Find_Cell(x, n, 1.0e-5f);
      if (std::fabs(c.weight) <= 1.0e-5f) c.weight = 0.0f;
      cells[static_cast<std::size_t>(i)] = c;
    }
    return cells;
  };
  // The full cell needs no interpolation: nodes are copied exactly, and the modulus repeats the
  // first layer as the closing face.
  if (whole) {
    for (int k = 0; k <= nz; ++k)
      for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) sub(i, j, k) = rho(i % nx, j % ny, k % nz);
    return sub;
  }
  const auto cx = axis(nx, box[0], box[1]), cy = axis(ny, box[2], box[3]), cz = axis(nz, box[4], box[5]);
  for (int k = 0; k <= nz; ++k) {
    const Cell_Of& z = cz[static_cast<std::size_t>(k)];
    for (int j = 0; j <= ny; ++j) {
      const Cell_Of& y = cy[static_cast<std::size_t>(j)];
      for (int i = 0; i <= nx; ++i) {
        const Cell_Of& x = cx[static_cast<std::size_t>(i)];
        sub(i, j, k) = Trilinear_Interpolation(
            x.weight, y.weight, z.weight, rho(x.lower, y.lower, z.lower), rho(x.lower, y.lower, z.upper),
            rho(x.lower, y.upper, z.lower), rho(x.lower, y.upper, z.upper), rho(x.upper, y.lower, z.lower),
            rho(x.upper, y.lower, z.upper), rho(x.upper, y.upper, z.lower), rho(x.upper, y.upper, z.upper));
      }
    }
  }
  return sub;
}

bool Rho_Section(const Rho_Map& rho, int plane, int layer, const std::array<float, 4>& rectangle,
                 int n_u, int n_v, Matrix<float>& section) {
  // All refusals come before `section` is assigned, so a refused call leaves the caller's matrix
  // unchanged.
  if (plane < 1 || plane > 3) {
    Contour_Error.set("Rho_Section: plane code " + std::to_string(plane) + " is not 1, 2 or 3");
    return false;
  }
  if (n_u < 2 || n_v < 2) {
    Contour_Error.set("Rho_Section: a section needs at least 2 x 2 points, not " +
                      std::to_string(n_u) + " x " + std::to_string(n_v));
    return false;
  }
  if (rho.nx <= 0 || rho.ny <= 0 || rho.nz <= 0) {
    Contour_Error.set("Some dimension on Rho is zero");
    return false;
  }
  section = Matrix<float>(static_cast<std::size_t>(n_u), static_cast<std::size_t>(n_v));
  // The axes rotate cyclically with the plane code; these counts must match the index order used
  // in `value`, or nodes would be read from the wrong axis.
  const int count_u = plane == 1 ? rho.nx : plane == 2 ? rho.ny : rho.nz;
  const int count_v = plane == 1 ? rho.ny : plane == 2 ? rho.nz : rho.nx;
  const int count_l = plane == 1 ? rho.nz : plane == 2 ? rho.nx : rho.ny;
  const int l = Grid3<float>::Wrap(layer, count_l);
  auto value = [&](int a, int b) {
    switch (plane) {
      case 1: return rho(a, b, l);
      case 2: return rho(l, a, b);
      default: return rho(b, l, a);
    }
  };
  for (int i = 0; i < n_u; ++i) {
    // Both ends of the rectangle are sampled, hence the division by n_u - 1 and the minimum of 2
    // points. An end at 1 reduces to 0, which is the same node by periodicity.
    const float u = Reduce_Fraction(rectangle[0] + (rectangle[2] - rectangle[0]) *
                                                       static_cast<float>(i) / static_cast<float>(n_u - 1));
    const Cell_Of cu = Find_Cell(u, count_u, 1.0e-4f);
    for (int j = 0; j < n_v; ++j) {
      const float v = Reduce_Fraction(rectangle[1] + (rectangle[3] - rectangle[1]) *
                                                         static_cast<float>(j) / static_cast<float>(n_v - 1));
      const Cell_Of cv = Find_Cell(v, count_v, 1.0e-4f);
      const float c = value(cu.lower, cv.lower), g = value(cu.upper, cv.lower),
                  h = value(cu.lower, cv.upper), k = value(cu.upper, cv.upper);
      const float fu = cu.weight, fv = cv.weight;
      section(static_cast<std::size_t>(i), static_cast<std::size_t>(j)) =
          c + fv * (h - c) + fu * (g - c) + fu * fv * (k - h - g + c);
    }
  }
  return true;
}

int Cube_Case_Index(const std::array<int, 8>& flags, bool fold) {
  int index = 0;
  // Flags must be 0 or 1, as they are summed as bits. Corners 0 and 1 set give 3, or 252 when
  // folded; the complement swaps the two sides of the surface.
  for (int k = 0; k < 8; ++k) index += flags[static_cast<std::size_t>(k)] << k;
  if (fold && index <= 127) index = 255 - index;
  if (!fold && index >= 128) index = 255 - index;
  return index;
}

std::array<int, 8> Cube_Case_Corners(int index) {
  std::array<int, 8> flags{};
  // Expects an index in 0..255: 200 sets flags 7, 6 and 3 (128 + 64 + 8). A folded index yields
  // the complemented flags, not those it was built from.
  flags[7] = index / 128;
  const int rest = index % 128;
  for (int k = 0; k < 7; ++k) flags[static_cast<std::size_t>(k)] = (rest >> k) & 1;
  return flags;
}

Vec3F Edge_Point_Interpolated(int edge, float level, const std::array<float, 8>& values) {
  // Corner at t = 0, corner at t = 1 (1-based), the axis t runs along and
  // the fixed coordinates.
  struct Edge {
    int c0, c1, axis;
    Vec3F fixed;
  };
  // Each pair starts at the corner with the lower coordinate, which is why edges 3 and 7 read 4 to
  // 3 and 8 to 7; t can then be used directly as the coordinate.
  static constexpr Edge edges[12] = {
      {1, 2, 0, {0, 0, 0}}, {2, 3, 1, {1, 0, 0}}, {4, 3, 0, {0, 1, 0}}, {1, 4, 1, {0, 0, 0}},
      {5, 6, 0, {0, 0, 1}}, {6, 7, 1, {1, 0, 1}}, {8, 7, 0, {0, 1, 1}}, {5, 8, 1, {0, 0, 1}},
      {1, 5, 2, {0, 0, 0}}, {2, 6, 2, {1, 0, 0}}, {4, 8, 2, {0, 1, 0}}, {3, 7, 2, {1, 1, 0}}};
  if (edge < 1 || edge > 12) return {0.0f, 0.0f, 0.0f};
  const Edge& e = edges[edge - 1];
  const float v0 = values[static_cast<std::size_t>(e.c0 - 1)];
  const float v1 = values[static_cast<std::size_t>(e.c1 - 1)];
  // Nearly equal ends take the midpoint, avoiding a division by almost zero. Values 2 and 6 with
  // level 3 give t = 0.25, so edge 2 yields (1, 0.25, 0). A level outside the two values gives t
  // outside [0, 1], as nothing clamps it.
  const float t = std::fabs(v1 - v0) <= 1.0e-5f ? 0.5f : (level - v0) / (v1 - v0);
  Vec3F p = e.fixed;
  p[static_cast<std::size_t>(e.axis)] = t;
  return p;
}

}  // namespace orbelin::contour
