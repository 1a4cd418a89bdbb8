#pragma once
// The status-bar text of every section and the read-out of a point of the
// plane window.
#include <string>

#include "fourier/gombrix/gombrix_state.h"

namespace fourier::gombrix {

// The status text of the current section, also put into status-bar part 1.
std::string Section_Status_Text(Gombrix& g);
// The read-out of a point (u, v) of the plane window; empty outside it.
std::string Plane_Pointer_Text(const Gombrix& g, double u, double v);

// The lettering of every map (its axes, values and title): each drawing
// sets it, so that a map drawn before anything else (the first map of a
// start on an input file, before the title screen) is lettered as the
// later ones.
void Set_Map_Font();

// The value with `decimals` decimals, right-aligned in `width` columns.
std::string Format_Fixed(double value, int width, int decimals);

}  // namespace fourier::gombrix
