#pragma once
// Positions on the two-dimensional graph on screen: window units against
// the plot units of Drawn_Limits over Graph_Area.
#include "guikit/graphics_types.h"
#include "plotter/state.h"

namespace plotter {

// A window position (window units) in plot units of the graph on screen
// (Drawn_Limits over Graph_Area), and a plot x or y back in window units.
guikit::Point Window_To_Plot(const Plotter_State& st, double wx, double wy);
double Plot_X_To_Window(const Plotter_State& st, double px);
double Plot_Y_To_Window(const Plotter_State& st, double py);
// True when a plot-unit point lies inside Drawn_Limits (limits included).
bool Inside_Drawn_Limits(const Plotter_State& st, guikit::Point p);

}  // namespace plotter
