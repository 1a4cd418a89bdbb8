/*
 * Does the coordinate and sampling arithmetic behind the map sections. Fill_Plane_Section and
 * Add_Oblique_Layer walk a regular plot grid, turn each point into cell fractions, reduce these
 * into one period and interpolate the density into the view's section array. Section_Value_At
 * reads that array back and must use the same point counts, origins and steps as the code that
 * filled it. The array is stored row by row with a stride of section_nx.
 */
#include "fourier/gombrix/sections.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace fourier::gombrix {

namespace {

constexpr double T = Section_Tolerance;

double Snap(double x) { return std::fabs(x) <= T ? 0.0 : x; }
double Cosd(double a) { return std::cos(a * std::numbers::pi / 180.0); }
double Sind(double a) { return std::sin(a * std::numbers::pi / 180.0); }
// A fraction reduced into [0, 1) (taken on c + 10 as the library does).
double Reduce(double c) {
  // Subtracting the floor also handles negative fractions: -0.25 becomes 9.75 and then 0.75.
  const double x = c + 10.0;
  return x - std::floor(x);
}

// Zero counts as positive, and with all three flags off no value passes.
bool Passes(const Contour_View& v, double value) {
  return v.sum_all || (v.sum_positive && value >= 0.0) || (v.sum_negative && value < 0.0);
}

// Each component is snapped, so a fraction of -0.00001 becomes 0 and Reduce keeps it at 0 instead
// of sending it to 0.99999.
Vec3D Times(const orbelin::Mat3F& m, const Vec3D& x) {
  Vec3D r{};
  for (std::size_t i = 0; i < 3; ++i)
    r[i] = Snap(static_cast<double>(m[i][0]) * x[0] + static_cast<double>(m[i][1]) * x[1] +
                static_cast<double>(m[i][2]) * x[2]);
  return r;
}

// The first grid line (1..count - 1) at or below a, with the weight of a in
// its interval; none when a lies outside the lines.
std::optional<std::pair<int, double>> Line_Of(double a, double origin, double step, int count) {
  for (int i = 1; i <= count - 1; ++i) {
    const double g = origin + (i - 1) * step;
    // A point on an inner line is caught by the interval before it, with weight 1. With origin 0,
    // step 0.5 and count 3, a = 1.0 gives index 1 and weight 1, so the caller's index + 1 stays on
    // the grid.
    if (std::fabs(g - a) <= T || (g <= a && a <= g + step))
      return std::make_pair(i - 1, step != 0.0 ? (a - g) / step : 0.0);
  }
  return std::nullopt;
}

}  // namespace

// The three axes are a cyclic permutation of x, y, z; a value other than 2 or 3 is treated as 1.
Section_Axes Axes_Of(int section_axis) {
  switch (section_axis) {
    case 2: return {1, 2, 0};
    case 3: return {2, 0, 1};
    default: return {0, 1, 2};
  }
}

int Current_Layer(const Contour_View& view) {
  switch (view.section_axis) {
    case 2: return view.layer_x;
    case 3: return view.layer_y;
    default: return view.layer_z;
  }
}

// Needs n of at least 1, which the two callers check first, and u already reduced to one period.
Grid_Interval Locate_Interval(double u, int n) {
  int a = n + 1;
  for (int i = 1; i <= n; ++i) {
    const double low = static_cast<double>(i - 1) / n, high = static_cast<double>(i) / n;
    if (std::fabs(low - u) <= T || (u > low && u <= high)) {
      a = i;
      break;
    }
  }
  // Works on 1-based indices, where n + 1 wraps to 1. For n = 4 and u = 0.9 the interval is 4, so
  // the result is points 3 and 0 with offset 0.6.
  auto cyclic = [n](int m) {
    m %= n + 1;
    return m == 0 ? 1 : m;
  };
  const int lower = cyclic(a), upper = cyclic(a + 1);
  Grid_Interval r;
  r.lower = lower - 1;
  r.upper = upper - 1;
  r.offset = Snap((u - static_cast<double>(lower - 1) / n) * n);
  return r;
}

// The three branches describe the grids of a general plane, an oblique section and a plain
// section. Plane mode is tested first because section_axis has no meaning for the grid there.
std::optional<double> Section_Value_At(const Gombrix& g, double a, double b) {
  const Contour_View& v = g.view;
  const Section_Axes ax = Axes_Of(v.section_axis);
  int nh = 0, nv = 0;
  double h0 = 0, hs = 0, v0 = 0, vs = 0;
  if (v.plane_mode) {
    nh = nv = Plane_Points;
    h0 = v.plane_u_from, v0 = v.plane_v_from;
    // Fifty points span 49 steps, matching the spacing Fill_Plane_Section uses for a window with
    // some width.
    hs = std::fabs(v.plane_u_to - v.plane_u_from) / (Plane_Points - 1);
    vs = std::fabs(v.plane_v_to - v.plane_v_from) / (Plane_Points - 1);
  } else if (g.map.oblique[static_cast<std::size_t>(v.section_axis - 1)]) {
    nh = 2 * (g.map.grid[static_cast<std::size_t>(ax.h)] + 1) - 1;
    nv = 2 * (g.map.grid[static_cast<std::size_t>(ax.v)] + 1) - 1;
    h0 = v.x_min, hs = v.x_step, v0 = v.y_min, vs = v.y_step;
  } else {
    nh = g.map.grid[static_cast<std::size_t>(ax.h)] + 1;
    nv = g.map.grid[static_cast<std::size_t>(ax.v)] + 1;
    h0 = v.h_min, hs = v.h_step, v0 = v.v_min, vs = v.v_step;
  }
  // An array not yet filled, or filled for a smaller grid, gives no value; this also keeps the
  // four reads below inside the section's dimensions.
  if (v.section_nx < nh || v.section_ny < nv) return std::nullopt;
  const auto i = Line_Of(a, h0, hs, nh), j = Line_Of(b, v0, vs, nv);
  if (!i || !j) return std::nullopt;
  const auto S = [&](int p, int q) {
    return v.section[static_cast<std::size_t>(p) + static_cast<std::size_t>(v.section_nx) * static_cast<std::size_t>(q)];
  };
  const double r = i->second, q = j->second;
  const int p0 = i->first, q0 = j->first;
  // Halfway between values 10 and 11 on one row and 20 and 21 on the next, r and q are both 0.5
  // and the result is 15.5.
  return (1 - r) * (1 - q) * S(p0, q0) + (1 - r) * q * S(p0, q0 + 1) + r * (1 - q) * S(p0 + 1, q0) +
         r * q * S(p0 + 1, q0 + 1);
}

Vec3D Map_Frac_To_Cart(const Fourier_Map& map, const Vec3D& frac) { return Times(map.cell.Cr_Orth_cel, frac); }
Vec3D Map_Cart_To_Frac(const Fourier_Map& map, const Vec3D& cart) { return Times(map.cell.Orth_Cr_cel, cart); }

// Adds to what the section already holds, so the caller must size and clear it before the first
// layer.
std::array<int, 2> Add_Oblique_Layer(Gombrix& g, int layer) {
  Contour_View& v = g.view;
  const Fourier_Map& m = g.map;
  const Section_Axes ax = Axes_Of(v.section_axis);
  const int nh = m.grid[static_cast<std::size_t>(ax.h)], nv = m.grid[static_cast<std::size_t>(ax.v)],
            ns = m.grid[static_cast<std::size_t>(ax.s)];
  const int ph = 2 * (nh + 1) - 1, pv = 2 * (nv + 1) - 1;
  // Nothing is added for an empty grid or a section that is too small, but the counts are still
  // returned.
  if (nh < 1 || nv < 1 || ns < 1 || v.section_nx < ph || v.section_ny < pv) return {ph, pv};
  Vec3D frac{};
  frac[static_cast<std::size_t>(ax.h)] = v.h_min;
  frac[static_cast<std::size_t>(ax.v)] = v.v_min;
  frac[static_cast<std::size_t>(ax.s)] = v.s_min + (layer - 1) * v.s_step;
  const Vec3D point = Map_Frac_To_Cart(m, frac);
  // Wraps the layer onto the periodic grid; the second modulo handles negative remainders. With ns
  // = 4, layer 5 gives index 0 and layer 0 gives index 3.
  const int ls = ((layer - 1) % ns + ns) % ns;
  for (int j = 0; j < pv; ++j)
    for (int i = 0; i < ph; ++i) {
      const double U = v.x_min + i * v.x_step, V = v.y_min + j * v.y_step;
      Vec3D cart = point;
      // U runs along the horizontal and V along the vertical axis of Axes_Of; the remaining
      // coordinate stays at the layer's own position.
      switch (v.section_axis) {
        case 2: cart = {point[0], U, V}; break;
        case 3: cart = {V, point[1], U}; break;
        default: cart = {U, V, point[2]}; break;
      }
      const Vec3D f = Map_Cart_To_Frac(m, cart);
      // The layer index is already fixed by ls, so just the two in-plane fractions are looked up
      // and there is no interpolation between layers.
      const Grid_Interval a = Locate_Interval(Reduce(f[static_cast<std::size_t>(ax.h)]), nh);
      const Grid_Interval b = Locate_Interval(Reduce(f[static_cast<std::size_t>(ax.v)]), nv);
      auto rho = [&](int ih, int iv) {
        std::array<int, 3> idx{};
        idx[static_cast<std::size_t>(ax.h)] = ih;
        idx[static_cast<std::size_t>(ax.v)] = iv;
        idx[static_cast<std::size_t>(ax.s)] = ls;
        return static_cast<double>(m.rho(idx[0], idx[1], idx[2]));
      };
      const double r = a.offset, q = b.offset;
      const double value = (1 - r) * (1 - q) * rho(a.lower, b.lower) + (1 - r) * q * rho(a.lower, b.upper) +
                           r * (1 - q) * rho(a.upper, b.lower) + r * q * rho(a.upper, b.upper);
      // The sign rule is applied to the interpolated value at each point of each layer, not to the
      // finished sum.
      if (Passes(v, value))
        v.section[static_cast<std::size_t>(i) + static_cast<std::size_t>(v.section_nx) * static_cast<std::size_t>(j)] +=
            value;
    }
  return {ph, pv};
}

// Sizes and clears the section itself, so unlike Add_Oblique_Layer it needs no preparation. An
// empty density map leaves it all zero. The sign rule of Passes is not applied here.
void Fill_Plane_Section(Gombrix& g) {
  Contour_View& v = g.view;
  const Fourier_Map& m = g.map;
  v.section_nx = v.section_ny = Plane_Points;
  v.section.assign(static_cast<std::size_t>(Plane_Points * Plane_Points), 0.0);
  const int nx = m.rho.nx, ny = m.rho.ny, nz = m.rho.nz;
  if (nx < 1 || ny < 1 || nz < 1) return;
  std::vector<double> offsets;
  if (!v.layer_sum) {
    offsets.push_back(v.plane_offset);
  } else {
    // The two sum bounds act as distances below and above the offset, whatever their sign: offset
    // 5 with bounds -1 and 1 covers 4 to 6 in steps of 0.2.
    const double low = v.plane_offset - std::fabs(v.sum_from), high = v.plane_offset + std::fabs(v.sum_to);
    // For an empty range the step of 1 carries the second pass beyond high, which leaves a single
    // plane.
    const double step = high - low <= T ? 1.0 : (high - low) / 10.0;
    for (int k = 0; k < 11; ++k) {
      const double w = low + k * step;
      // The tolerance keeps the eleventh plane when rounding puts it slightly above high.
      if (w > high + T) break;
      offsets.push_back(w);
    }
  }
  auto step_of = [](double from, double to) {
    const double range = std::fabs(to - from);
    return range <= T ? 1.0 : range / (Plane_Points - 1);
  };
  const double du = step_of(v.plane_u_from, v.plane_u_to), dv = step_of(v.plane_v_from, v.plane_v_to);
  // Each plane is stored over the one before: the section holds the last.
  for (double w : offsets)
    for (int j = 0; j < Plane_Points; ++j)
      for (int i = 0; i < Plane_Points; ++i) {
        const Vec3D cart = View_Rotate_YZ(v, {v.plane_u_from + i * du, v.plane_v_from + j * dv, w});
        const Vec3D f = Map_Cart_To_Frac(m, cart);
        const Grid_Interval a = Locate_Interval(Reduce(f[0]), nx), b = Locate_Interval(Reduce(f[1]), ny),
                            c = Locate_Interval(Reduce(f[2]), nz);
        // The corner densities are passed with z changing fastest, then y, then x; the order has
        // to agree with the three offsets.
        const double value = orbelin::contour::Trilinear_Interpolation(
            static_cast<float>(a.offset), static_cast<float>(b.offset), static_cast<float>(c.offset),
            m.rho(a.lower, b.lower, c.lower), m.rho(a.lower, b.lower, c.upper), m.rho(a.lower, b.upper, c.lower),
            m.rho(a.lower, b.upper, c.upper), m.rho(a.upper, b.lower, c.lower), m.rho(a.upper, b.lower, c.upper),
            m.rho(a.upper, b.upper, c.lower), m.rho(a.upper, b.upper, c.upper));
        v.section[static_cast<std::size_t>(i + Plane_Points * j)] = value;
      }
}

// The three rotations share one sense: they give the coordinates of a fixed point in axes turned
// by +a. Turning (0, 1, 0) by 90 degrees here gives (0, 0, -1).
Vec3D Rotate_About_X(const Vec3D& p, double a) {
  const double c = Cosd(a), s = Sind(a);
  return {p[0], c * p[1] + s * p[2], -s * p[1] + c * p[2]};
}
Vec3D Rotate_About_Y(const Vec3D& p, double a) {
  const double c = Cosd(a), s = Sind(a);
  return {c * p[0] - s * p[2], p[1], s * p[0] + c * p[2]};
}
Vec3D Rotate_About_Z(const Vec3D& p, double a) {
  const double c = Cosd(a), s = Sind(a);
  return {c * p[0] + s * p[1], -s * p[0] + c * p[1], p[2]};
}

// Turns by theta about y, then by phi about z, which sends the plane's w axis to (sin theta cos
// phi, sin theta sin phi, cos theta).
Vec3D View_Rotate_YZ(const Contour_View& view, const Vec3D& p) {
  const double ct = Cosd(view.plane_theta), st = Sind(view.plane_theta);
  const double cp = Cosd(view.plane_phi), sp = Sind(view.plane_phi);
  const double x1 = ct * p[0] + st * p[2], y1 = p[1], z1 = -st * p[0] + ct * p[2];
  return {cp * x1 - sp * y1, sp * x1 + cp * y1, z1};
}

// Exact inverse of View_Rotate_YZ, undoing phi before theta. Change the two together: the plane's
// density is sampled through one and its atoms are placed through the other, so they would drift
// apart.
Vec3D View_Rotate_ZY(const Contour_View& view, const Vec3D& p) {
  const double ct = Cosd(view.plane_theta), st = Sind(view.plane_theta);
  const double cp = Cosd(view.plane_phi), sp = Sind(view.plane_phi);
  const double x1 = cp * p[0] + sp * p[1], y1 = -sp * p[0] + cp * p[1], z1 = p[2];
  return {ct * x1 - st * z1, y1, st * x1 + ct * z1};
}

// Capped at 95 below low but not limited above high: over a range of 0 to 10, a value of 5 gives
// 89 and 20 gives 71. Fractions are cut off, so 1 gives 93.
int Depth_Shade_Index(double value, double low, double high) {
  if (high == low) return 95;
  const double x = std::min(95.0, 95.0 - 12.0 * (value - low) / (high - low));
  return static_cast<int>(x);
}

}  // namespace fourier::gombrix
