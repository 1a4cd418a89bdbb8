#pragma once
// The 3-D model of a pattern series: the grid of intensities as a lit solid
// surface over the plane of abscissa and pattern, with two axis rods, their
// labels and titles, in a child window that turns, zooms, spins, changes
// its render method, scales and colours, smooths, saves and prints.
#include "guikit/commands.h"
#include "plotter/state.h"

namespace plotter {

inline constexpr int Model3D_Menu = 30002;

// The window's commands: the render methods are Render_First to
// Render_First + 5 in the order of guikit::Render.
namespace model3d_cmd {
inline constexpr int Save_As = 40032, Print = 40039, Empty = 40036, Exit = 40041, Render_First = 40050,
                     Light = 40046, View = 40047, Scale = 40062, Low_Pass = 40061, Material = 40063,
                     Edges = 40048, High = 40040, Medium = 40060, Low = 40071, Clockwise = 40073,
                     Anti_Clockwise = 40074, Stop = 40059, Info = 40078, Web = 40065, About = 40066;
}

// What a command of the window acts on; `open` turns false when it closes.
struct Model3D_Window {
  Plotter_State& st;
  Model3D_Settings& m;
  bool open = true;
};
using Model3D_Command_Table = guikit::Command_Table<Model3D_Window>;
// The window's menu and its handlers.
const Model3D_Command_Table& Model3D_Commands();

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
