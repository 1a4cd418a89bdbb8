#pragma once
// Several patterns of a series at once: the grid of their intensities at
// the common abscissae, drawn as a contour map against the pattern (or its
// temperature), as a 3-D graph of one line per pattern or as a 3-D surface;
// and the mouse in these views (a rectangle zooms the contour map, a drag
// turns the 3-D views).
#include <string>

#include "plotter/state.h"

namespace plotter {

// The grid of patterns first .. last (1-based) over the abscissae strictly
// inside (xmin, xmax).  0, or -1 with the reason in `message` and the grid
// untouched.
int Build_Multi_Grid(Plotter_State& st, float xmin, float xmax, int first, int last,
                     std::string& message);
void Plot_Graph2D_Contour(Plotter_State& st, int n, float xmin, float xmax, int first, int last);
void Plot_Graph3D(Plotter_State& st, int n, float xmin, float xmax, float zmin, float zmax,
                  float rotation, float elevation);
void Plot_Graph3D_Surface(Plotter_State& st, float rotation, float elevation);
// The data extent in x and the x limits set to it.
void Prepare_Contour_Data(Plotter_State& st);
// The status-bar parts 3 and 4 of the 3-D views.
void Show_View_Angles(const Plotter_State& st);

void MouseMovement_graph2dcontour(Plotter_State& st);
void MouseMovement_View3D(Plotter_State& st);

}  // namespace plotter
