/*
 * Converts linearly between window units and plot units, with Drawn_Limits holding the two x
 * limits, then the two y limits, and Graph_Area given as fractions of a window whose units start
 * at 0.
 */
#include "plotter/plot_coordinates.h"

namespace plotter {

guikit::Point Window_To_Plot(const Plotter_State& st, double wx, double wy) {
  const auto& a = st.Graph_Area;
  const auto& d = st.Drawn_Limits;
  // With Window_Units.x2 100, Graph_Area from 0.1 to 0.9 and x limits 0 to 50, wx 50 gives fx 0.5
  // and plot x 25.
  const double fx = (wx / st.Window_Units.x2 - a.x1) / (a.x2 - a.x1);
  const double fy = (wy / st.Window_Units.y2 - a.y1) / (a.y2 - a.y1);
  return {d[0] + fx * (d[1] - d[0]), d[2] + fy * (d[3] - d[2])};
}

double Plot_X_To_Window(const Plotter_State& st, double px) {
  const auto& a = st.Graph_Area;
  const auto& d = st.Drawn_Limits;
  return st.Window_Units.x2 * (a.x1 + (px - d[0]) / (d[1] - d[0]) * (a.x2 - a.x1));
}

double Plot_Y_To_Window(const Plotter_State& st, double py) {
  const auto& a = st.Graph_Area;
  const auto& d = st.Drawn_Limits;
  return st.Window_Units.y2 * (a.y1 + (py - d[2]) / (d[3] - d[2]) * (a.y2 - a.y1));
}

bool Inside_Drawn_Limits(const Plotter_State& st, guikit::Point p) {
  const auto& d = st.Drawn_Limits;
  return p.x >= d[0] && p.x <= d[1] && p.y >= d[2] && p.y <= d[3];
}

}  // namespace plotter
