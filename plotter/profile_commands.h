#pragma once
// The main window's menu commands that work on the profiles' data, run the
// peak searches and fits, and read and write the data files of the file
// side: each calls its operation and redraws as the command asks, showing
// a failure's message in the error box (a "Cancelled" one is not shown).
#include <vector>

#include "plotter/state.h"

namespace plotter {

// Performs the command; false when it is none of these.
bool Profile_Command(Plotter_State& st, int command);
// The commands Profile_Command performs.
const std::vector<int>& Profile_Commands();

// The routines that run the engine and the pair-distribution program and
// load their profile files, as the outside-program commands call them.
void Install_Profile_Runners(Plotter_State& st);

}  // namespace plotter
