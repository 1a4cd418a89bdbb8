#pragma once
// The plotter's exit procedure, for the Exit command and the main window's
// close button.
#include "plotter/state.h"

namespace plotter {

// Writes the working folder to drevant.dir, asks "Are you sure?" when the
// preferences say so, writes the last-files list.  False when the user
// chose to stay.
bool Exit_Plotter(Plotter_State& st);

}  // namespace plotter
