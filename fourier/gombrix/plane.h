#pragma once
// A section through a plane of three points (dialog "Plane defined by 3
// points"), and the status-bar text of every section.
#include <string>

#include "fourier/gombrix/gombrix_state.h"

namespace fourier::gombrix {

inline constexpr int Dialog_Plane = 101;
inline constexpr int Field_Point_1 = 1095, Field_Radius = 1059;

void Define_Plane(Gombrix& g);
// The status text of the current section, also put into status-bar part 1.
std::string Section_Status_Text(Gombrix& g);
// The read-out of a point (u, v) of the plane window; empty outside it.
std::string Plane_Pointer_Text(const Gombrix& g, double u, double v);

}  // namespace fourier::gombrix
