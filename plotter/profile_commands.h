#pragma once
// The main window's menu commands that work on the profiles' data, run the
// peak searches and fits, and read and write the data files of the file
// side: each calls its operation and redraws as the command asks, showing
// a failure's message in the error box (a "Cancelled" one is not shown).
#include "plotter/commands.h"
#include "plotter/state.h"

namespace plotter {

// The handlers of these commands, added to the main window's table.
void Add_Profile_Commands(Main_Command_Table& t);

// The routines that run the engine and the pair-distribution program and
// load their profile files, as the outside-program commands call them.
void Install_Profile_Runners(Plotter_State& st);

}  // namespace plotter
