#pragma once
// The drawing of the current section of the map as contour lines, filled
// contour bands or a 3-D surface: the section is cut out of the closed grid
// (one layer, a sum of layers, an oblique layer resampled on a Cartesian
// grid, or a plane), the levels are spread over the density range, and the
// frame, axes, titles and level key are drawn around it.
#include <array>
#include <vector>

#include "fourier/gombrix/gombrix_state.h"

namespace fourier::gombrix {

using Corners = std::array<std::array<double, 2>, 4>;

void Draw_Contour_Section(Gombrix& g);
// The current view drawn again after a change.
void Redraw_View(Gombrix& g);
// The atoms command: on (asking whether peaks are shown too) or off, and the
// section drawn again.
void Toggle_Atoms(Gombrix& g);
// Fills the section array, the frame, the box and the corners of the view
// for the current section (steps of the drawing before anything is drawn).
void Build_Section(Gombrix& g);
// The level range of the current section and the levels inside it.
std::array<double, 2> Level_Range(const Gombrix& g);
std::vector<double> Contour_Levels(double low, double high, int count);

void Draw_Oblique_Frame(const Gombrix& g, const Corners& corners);
// The edge case of the corners: 2 when the bottom edge is horizontal, else 1
// when the left edge is vertical, else 0.
int Oblique_Edge_Case(const Corners& corners);
void Mask_Oblique_Corners(const Corners& corners, int edge_case);

}  // namespace fourier::gombrix
