#pragma once
// The 3-D model of a pattern series: the grid of intensities as a lit solid
// surface over the plane of abscissa and pattern, with two axis rods, their
// labels and titles, in a child window that turns, zooms, spins, changes
// its render method, scales and colours, smooths, saves and prints.
#include "plotter/state.h"

namespace plotter {

inline constexpr int Model3D_Menu = 30002;


void Define_Model3D_Resources();

// Five-point smoothing of the grid along the points, then across the patterns.
void Model3D_Smooth_Grid(Plotter_State& st);
// Fills the kit's 3-D store from the grid and the settings.
void Model3D_Build(const Plotter_State& st, const Model3D_Settings& m);
std::array<double, 3> Model3D_Eye_Position(const Model3D_Settings& m);
std::array<double, 3> Model3D_Light_Position(const Model3D_Settings& m);
// Opens the window with the settings of an opening and shows the smoothed
// grid.
void Model3D_Open(Plotter_State& st, Model3D_Settings& m);
// The window with its own loop; returns when it is closed.
void Model3D_Main(Plotter_State& st, Model3D_Settings& m);
// One event of the window; false when the window is to close.
bool Model3D_Event(Plotter_State& st, Model3D_Settings& m, const guikit::Event& e);

}  // namespace plotter
