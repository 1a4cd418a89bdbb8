#pragma once
// The mouse on the two-dimensional graphs: the zoom handler (a rubber-band
// rectangle, the pointer read-out in the status bar, the spectral lines and
// the pattern under a click) and the pan handler, on the event in
// st.Event_Message, positions in window units.
#include "plotter/plot_coordinates.h"
#include "plotter/state.h"

namespace plotter {

void MouseMovement_Zoom(Plotter_State& st);
void MouseMovement_DragPlot(Plotter_State& st);

// 2 asin((lambda_new / lambda_ref) sin(two_theta / 2)) in degrees; +-180
// when the arc-sine's argument leaves -1..1.
float Convert_2Theta_Wavelength(float two_theta, float lambda_ref, float lambda_new);
// The loaded profile (1-based) whose stored point at x lies nearest to y;
// 0 when no profile covers x.
int Find_Pointed_Pattern(Plotter_State& st, float x, float y);

}  // namespace plotter
