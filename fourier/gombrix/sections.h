#pragma once
// The numeric services of the section drawing: the pointer read-out of the
// section array, fractional and Cartesian coordinates of the map's cell, the
// resampling of an oblique layer on an orthogonal Cartesian grid, the
// sampling of a general plane, the rotations of the plane and 3-D views and
// the depth shading of the isosurface.
#include <array>
#include <optional>

#include "fourier/gombrix/gombrix_state.h"

namespace fourier::gombrix {

using Vec3D = std::array<double, 3>;

inline constexpr double Section_Tolerance = 1.0e-4;
inline constexpr int Plane_Points = 50;

// The axes (0 x, 1 y, 2 z) of a section axis 1..3: horizontal, vertical and
// the axis the layers run along.
struct Section_Axes {
  int h = 0, v = 1, s = 2;
};
Section_Axes Axes_Of(int section_axis);
// The current layer (1-based) of the section axis.
int Current_Layer(const Contour_View& view);

// The grid interval of a fraction u in [0, 1] on a periodic axis of n
// points: the first interval whose lower bound equals u within the
// tolerance or which holds u, the upper index the next one (the last wraps
// to the first), 0-based, and the offset of u in grid steps (snapped).
struct Grid_Interval {
  int lower = 0, upper = 0;
  double offset = 0;
};
Grid_Interval Locate_Interval(double u, int n);

// Density at (a, b) of the section by bilinear interpolation; no value
// outside the section grid.
std::optional<double> Section_Value_At(const Gombrix& g, double a, double b);

Vec3D Map_Frac_To_Cart(const Fourier_Map& map, const Vec3D& frac);
Vec3D Map_Cart_To_Frac(const Fourier_Map& map, const Vec3D& cart);

// Adds layer `layer` (1-based) of an oblique section, resampled on the
// (2 (N + 1) - 1) x (2 (M + 1) - 1) Cartesian grid of the view's box, into
// the section under the sign rule; returns the two counts.
std::array<int, 2> Add_Oblique_Layer(Gombrix& g, int layer);
// Fills the 50 x 50 section from the general plane of the view.
void Fill_Plane_Section(Gombrix& g);

Vec3D Rotate_About_X(const Vec3D& p, double degrees);
Vec3D Rotate_About_Y(const Vec3D& p, double degrees);
Vec3D Rotate_About_Z(const Vec3D& p, double degrees);
// Cartesian to the plane's frame (u, v, w) and back, by the polar angles of
// the view's plane.
Vec3D View_Rotate_ZY(const Contour_View& view, const Vec3D& cart);
Vec3D View_Rotate_YZ(const Contour_View& view, const Vec3D& uvw);

// The palette entry of a depth: 95 at low, 83 at high (95 when the range is empty).
int Depth_Shade_Index(double value, double low, double high);

}  // namespace fourier::gombrix
