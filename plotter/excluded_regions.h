#pragma once
// The dialog "Add exclude region": a band [low, high] added to the loaded
// profiles the user ticks.
#include <string>

#include "plotter/state.h"

namespace plotter {

inline constexpr int Add_Region_Dialog = 121;

void Define_Excluded_Region_Dialogs();

// Opens the dialog with the bounds min(x1, x2) and max(x1, x2) and one
// unticked row per loaded profile.  0 when OK added the region to at least
// one ticked profile (a profile already holding 100 regions is refused with
// its own box); -1 with "Cancelled" or the error in `message` otherwise.
int Add_Excluded_Region(Plotter_State& st, float x1, float x2, std::string& message);

}  // namespace plotter
