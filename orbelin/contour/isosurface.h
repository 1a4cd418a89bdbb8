#pragma once
// Iso-surfaces of a periodic density map by a marching-cubes walk with the
// library's own table of cube cases.  Every vertex is the midpoint of a cut
// edge (no interpolation along the edge), in fractions of the cell; each
// carries the kind of its group (1 triangle, 2 quadrilateral, 3 triangle and
// quadrilateral, 4 two triangles and a quadrilateral, 5 triangle and one
// further point, 6 two triangles and one further point).
#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "orbelin/contour/rho_map.h"

namespace orbelin::contour {

// One row of the table: the number of groups, their kind and the edge
// numbers (1..12) of their vertices in slot order.
struct Cube_Case {
  int count = 0;
  int kind = 0;
  std::array<int, 12> edges{};
};

using Cube_Case_Table = std::array<Cube_Case, 256>;

// The table, rows 1..127 the mixed form and 128..254 the triangle form.
const Cube_Case_Table& Build_Cube_Case_Table();

// Midpoint of edge 1..12 of the unit cube; (0, 0, 0) for any other number.
Vec3F Edge_Midpoint(int edge);

// One vertex: x, y, z (fractions) and the kind of its group.
using Iso_Vertex = std::array<float, 4>;

inline constexpr int default_vertex_capacity = 150000;

struct Isosurface_Result {
  int total = 0;           // vertices written, all levels
  bool truncated = false;  // a group did not fit and was dropped
};

// Walks the cells of the box (absent: the whole cell, 0 to 1 on each axis;
// each axis' two values in either order) with the steps (absent: 1, 1, 1)
// for each level in turn.  `grid` gives nx, ny, nz used for wrapping and
// scaling (each at least 1 and at most the map's extent).  The mode "TR" or
// "tr" (after leading blanks) selects the triangle form, anything else the
// mixed form.  Vertices go to `vertices` in level order, at most
// min(capacity, vertices.size()) of them; counts[l] receives the number
// written for level l.  Scratch: three bit masks of the grid's size / 64
// words, allocated per call.  With no level nothing is touched; a grid or step
// out of range writes no vertex.
Isosurface_Result Calc_Isosurface(const Rho_Map& rho, const std::array<int, 3>& grid,
                                  std::span<const float> levels, std::string_view mode,
                                  std::span<int> counts, std::span<Iso_Vertex> vertices,
                                  const std::optional<std::array<float, 6>>& box = std::nullopt,
                                  const std::optional<std::array<int, 3>>& steps = std::nullopt,
                                  int capacity = default_vertex_capacity);

}  // namespace orbelin::contour
