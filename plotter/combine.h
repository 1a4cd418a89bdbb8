#pragma once
// New profiles combined point by point from loaded ones on identical
// abscissae (never interpolated): the sum or the average of ticked
// profiles and the difference of two chosen ones.
#include <string>

#include "plotter/state.h"

namespace plotter {

inline constexpr int Sum_Average_Dialog = 139, Difference_Dialog = 140;

void Define_Combine_Dialogs();

// mode 0 sum, 1 average: 0 with the new profile appended; -1 and the
// message otherwise ("Cancelled" after Cancel).
int Sum_Average_Profiles(Plotter_State& st, int mode, std::string& message);
int Difference_Profiles(Plotter_State& st, std::string& message);

}  // namespace plotter
