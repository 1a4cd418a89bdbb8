#pragma once
// Contour lines of a two-dimensional grid of values by the CONREC method
// (P. Bourke, 1987): each grid box is split into four triangles about its
// centre, whose height is the mean of the corners, and each triangle gives
// at most one straight segment per level.
#include <array>
#include <span>
#include <vector>

#include "orbelin/math/arrays.h"

namespace orbelin::contour {

// One point of a segment list: x, y and the number of its level (1..nc).
using Contour_Point = std::array<float, 3>;

inline constexpr int default_point_capacity = 150000;

// The coordinate where the line from vertex p1 to vertex p2 (0 the box
// centre, 1..4 its corners) meets height zero.
float Level_Crossing(int p1, int p2, const std::array<float, 5>& h, const std::array<float, 5>& c);

// Appends to `points` the segments (start point, end point) where the
// surface over d (d(i, j) at x[i], y[j]) crosses each of the levels, given
// in increasing order.  A segment is stored only while the list then holds
// at most `capacity` points; returns true when a segment was dropped.
bool Contour_Lines(const Matrix<float>& d, std::span<const float> x, std::span<const float> y,
                   std::span<const float> levels, std::vector<Contour_Point>& points,
                   int capacity = default_point_capacity);

}  // namespace orbelin::contour
