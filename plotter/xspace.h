#pragma once
// Whether a newly read profile can join the loaded ones: the present
// x-space against the profile's scattering variable.
#include <string>

#include "plotter/state.h"

namespace plotter {

// Accepts the profile (0, message "noerror") when the plotter is empty and
// its variable is known, or when its variable is the present one; refuses
// it otherwise (-1 and a two-line message naming both).  The first profile
// sets the present x-space and the axis titles.
int Setup_XSpace(Plotter_State& st, const Diffraction_Pattern& pattern, std::string& message);

}  // namespace plotter
