#pragma once
// The two redraw operations every other module calls: Plot_by_Mode draws
// the present mode's graph anew into the off-screen bitmap (after a change
// of data, limits or settings), Refresh_by_Mode only puts the bitmaps back
// and draws the calculation tool's overlay again (when only the screen was
// lost).
#include "plotter/state.h"

namespace plotter {

void Plot_by_Mode(Plotter_State& st);
void Refresh_by_Mode(Plotter_State& st);

}  // namespace plotter
