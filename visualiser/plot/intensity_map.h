#pragma once
// The intensity distribution around one reflection of the plane display, in
// a child window of its own: the points of the job's reflection file near
// the reflection interpolated onto a 50 x 50 grid, drawn as a contour map
// (mode 0) or as a surface seen from the view's elevation and azimuth
// (mode 1, redrawn while the user drags in the window).
#include <array>
#include <span>
#include <vector>

#include "orbelin/math/arrays.h"
#include "visualiser/state/quendra_state.h"

namespace visualiser::plot {

inline constexpr int Map_Grid = 50;
inline constexpr int Max_Map_Points = 1000;

void PLOT_CONTOUR(state::Quendra_State& st, const orbelin::Vec3I& hkl, int mode = 0);

// The points near the reflection: their in-plane coordinates and intensity,
// in list order, at most Max_Map_Points (none for the zone-axis view).
struct Map_Points {
  std::vector<double> x, y, z;
};
Map_Points Points_Near(const state::Quendra_State& st, const orbelin::Vec3I& hkl);

// Scattered points onto an n x n grid over their box: each node the
// inverse-square-distance mean of the points within (reach_x, reach_y) of
// it, `empty` where there is none.  value(i, j) at [j * n + i].
std::vector<double> Grid_Of_Points(const Map_Points& p, int n, double reach_x, double reach_y, double empty);

}  // namespace visualiser::plot
