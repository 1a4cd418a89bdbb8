#pragma once
// A section through a plane of three points (dialog "Plane defined by 3
// points").  The status-bar text of every section is in section_text.h.
#include "fourier/gombrix/gombrix_state.h"
#include "fourier/gombrix/section_text.h"

namespace fourier::gombrix {

inline constexpr int Dialog_Plane = 101;
inline constexpr int Field_Point_1 = 1095, Field_Radius = 1059;

void Define_Plane(Gombrix& g);

}  // namespace fourier::gombrix
