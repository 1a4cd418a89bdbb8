/*
 * Maps the measured intensity around one reflection in a child window. PLOT_CONTOUR opens or
 * reuses the window, collects points with Points_Near, spreads them over a regular grid with
 * Grid_Of_Points and hands the grid to the contour or surface chart. The window handle is kept in
 * the state between calls. Drawing goes to the selected window and target, so both are set to the
 * child first and returned to the main window at the end.
 */
#include "visualiser/plot/intensity_map.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "guikit/charts.h"
#include "guikit/graphics.h"
#include "guikit/guikit.h"

namespace visualiser::plot {

namespace {

namespace gk = guikit;

// Marks nodes that no point reaches. It is compared exactly later, which works because
// Grid_Of_Points stores it unchanged.
constexpr double Unfilled = -100000.0;

std::string Index_Text(int i) { return std::to_string(i); }

}  // namespace

Map_Points Points_Near(const state::Quendra_State& st, const orbelin::Vec3I& hkl) {
  Map_Points p;
  const int d = st.View_Direction;
  if (d < 1 || d > 3) return p;
  const double h = hkl[0], k = hkl[1], l = hkl[2];
  for (const auto& r : st.Obs_Refl) {
    if (static_cast<int>(p.x.size()) >= Max_Map_Points) break;
    const double ph = r[0], pk = r[1], pl = r[2];
    // Half-widths of the box: 0.05 along the viewing axis keeps to one layer, 0.5 in the plane
    // reaches halfway to the next reflection. The bounds themselves are included.
    const double wh = d == 1 ? 0.05 : 0.5, wk = d == 2 ? 0.05 : 0.5, wl = d == 3 ? 0.05 : 0.5;
    if (ph < h - wh || ph > h + wh || pk < k - wk || pk > k + wk || pl < l - wl || pl > l + wl) continue;
    p.x.push_back(d == 1 ? pk : ph);
    p.y.push_back(d == 3 ? pk : pl);
    p.z.push_back(r[6]);
  }
  return p;
}

std::vector<double> Grid_Of_Points(const Map_Points& p, int n, double reach_x, double reach_y, double empty) {
  std::vector<double> grid(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), empty);
  // Fewer than two nodes a side would divide by n - 1 = 0 below.
  if (p.x.empty() || n < 2) return grid;
  const auto [x0, x1] = std::minmax_element(p.x.begin(), p.x.end());
  const auto [y0, y1] = std::minmax_element(p.y.begin(), p.y.end());
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const double gx = *x0 + (*x1 - *x0) * i / (n - 1), gy = *y0 + (*y1 - *y0) * j / (n - 1);
      double weights = 0, sum = 0;
      bool exact = false;
      for (std::size_t q = 0; q < p.x.size() && !exact; ++q) {
        const double dx = p.x[q] - gx, dy = p.y[q] - gy;
        if (std::fabs(dx) > reach_x || std::fabs(dy) > reach_y) continue;
        const double r2 = dx * dx + dy * dy;
        // A node on a point takes its value directly, since 1 / r2 would overflow or divide by
        // zero. The first such point in the list wins.
        if (r2 < 1e-24) {
          sum = p.z[q], weights = 1, exact = true;
          break;
        }
        weights += 1 / r2;
        sum += p.z[q] / r2;
      }
      if (weights > 0) grid[static_cast<std::size_t>(j * n + i)] = sum / weights;
    }
  return grid;
}

void PLOT_CONTOUR(state::Quendra_State& st, const orbelin::Vec3I& hkl, int mode) {
  // A window the user has closed is opened anew; otherwise the same one is used again.
  if (st.Contour_Window < 0 || !gk::Window_Open(st.Contour_Window)) {
    gk::Window_Spec spec;
    spec.width = spec.height = 400;
    st.Contour_Window = gk::Open_Child(spec);
  }
  if (st.Contour_Window <= 0) return;
  gk::Select_Window(st.Contour_Window);
  gk::Select_Target(st.Contour_Window);
  gk::Set_Area(0, 0, 1, 1);
  gk::Set_Units(0, 0, 1, 1);
  gk::Clear_Area();
  gk::Set_Window_Title(st.Contour_Window,
                       "HKL " + Index_Text(hkl[0]) + "  " + Index_Text(hkl[1]) + "  " + Index_Text(hkl[2]));
  const Map_Points p = Points_Near(st, hkl);
  // Too few points give no map: the window stays cleared with its title.
  if (p.x.size() >= 3) {
    const auto [x0, x1] = std::minmax_element(p.x.begin(), p.x.end());
    const auto [y0, y1] = std::minmax_element(p.y.begin(), p.y.end());
    const auto [z0, z1] = std::minmax_element(p.z.begin(), p.z.end());
    // Points_Near spans at most 1 in each direction, so a twentieth is at most 0.05 and the reach
    // is 0.2 for its points.
    const double dx = std::max((*x1 - *x0) / 20, 0.2), dy = std::max((*y1 - *y0) / 20, 0.2);
    // Points on a line parallel to an axis have no area and would give the units a zero width.
    if (*x1 > *x0 && *y1 > *y0) {
      std::vector<double> grid = Grid_Of_Points(p, Map_Grid, dx, dy, Unfilled);
      // Nodes out of reach of every point lie at the bottom of the map.
      for (double& v : grid)
        if (v == Unfilled) v = *z0;
      gk::Set_Area(0.05, 0.05, 0.95, 0.95);
      gk::Set_Units(*x0, *y0, *x1, *y1);
      const gk::Grid_Data data{grid, Map_Grid, Map_Grid};
      if (mode == 1) {
        const int bands[] = {state::Rgb(255, 0, 0),   state::Rgb(255, 255, 0), state::Rgb(0, 255, 0),
                             state::Rgb(0, 0, 255),   state::Rgb(0, 255, 255), state::Rgb(255, 0, 255),
                             state::Rgb(255, 255, 255)};
        gk::Chart_Surface(data, st.View_Elevation, st.View_Azimuth, 0.5, std::span<const int>(bands));
      } else {
        std::vector<double> levels(10);
        // Ten levels strictly between the extremes: intensities from 0 to 11 give 1, 2, up to 10.
        for (int k = 0; k < 10; ++k) levels[static_cast<std::size_t>(k)] = *z0 + (*z1 - *z0) * (k + 1) / 11.0;
        std::vector<int> colours{state::Rgb(0, 0, 255), state::Rgb(0, 255, 0)};
        // Fills up to one colour a level, running from (255, 205, 50) at k = 2 to (255, 30, 225)
        // at k = 9.
        for (int k = 2; k < 10; ++k) colours.push_back(state::Rgb(255, 255 - 25 * k, 25 * k));
        gk::Chart_Contour(data, levels, colours);
      }
    }
  }
  // The main display is drawn into the main window again from here on.
  gk::Select_Window(gk::Main_Window);
  gk::Select_Target(gk::Main_Window);
}

}  // namespace visualiser::plot
