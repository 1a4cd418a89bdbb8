#pragma once
// The present graph to a graphics file or the printer: it is drawn once more
// by its mode into the kit's hardcopy, with the program's signature.
#include "plotter/state.h"

namespace plotter {

inline constexpr int Export_Format_Dialog = 122;

void Define_Export_Dialog();
void Export_Graphics(Plotter_State& st);
void Print_Graph_PS(Plotter_State& st);

}  // namespace plotter
