#pragma once
// The reflections under the pointer: the ticks of the active profile file
// and the HKL Gen lines near the pointer are marked and their labels shown
// in a box while the pointer moves; a click copies the profile file's list
// into the clipboard window, newest block first.
#include <span>

#include "plotter/state.h"

namespace plotter {

// The searches of one pointer move (x, y in plot units), each drawing its
// result when its list changed or emptied.
void Search_PRF_Refl(Plotter_State& st, float x, float y);
void Search_HKLGen_Refl(Plotter_State& st, float x, float y);
// Both searches as a pointer move with no button held runs them.
void Hover_Reflections(Plotter_State& st, float x, float y);
// Appends a block of the reflections (1-based numbers of the active
// profile file) to the clipboard window, opening it when needed.
void Log_Reflection_Labels(Plotter_State& st, std::span<const int> reflections);

}  // namespace plotter
