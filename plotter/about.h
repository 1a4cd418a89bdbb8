#pragma once
// The About box of the plotter and of its windows: the program's title,
// version and date.
#include "plotter/state.h"

namespace plotter {

void Define_About_Dialog();
void Show_About(const Plotter_State& st, int parent = 0);

}  // namespace plotter
