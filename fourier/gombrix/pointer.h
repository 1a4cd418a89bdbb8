#pragma once
// The pointer read-out of the section views, the turning of the 3-D contour
// surface with the mouse, and the sum of layers along the section axis.
#include "fourier/gombrix/gombrix_state.h"
#include "guikit/guikit.h"

namespace fourier::gombrix {

inline constexpr int Dialog_Layer_Sum = 108;
inline constexpr int Field_Sum_From = 1115, Field_Sum_To = 1173, Radio_Sum_All = 1098;

void Toggle_Pointer(Gombrix& g);
// A mouse move at a position in window units (the units the kit reports).
void Mouse_Move(Gombrix& g, double x, double y);
// The text of the read-out at a point of the section, empty off the section.
std::string Pointer_Text(const Gombrix& g, double h, double v);

// The summation range from the dialog "Adding Layers", then a redraw.
void Layer_Sum_Dialog(Gombrix& g);
// The intervals of a range (fractions along the section axis); false, with
// the error box, for a range that cannot be summed.
bool Set_Sum_Range(Gombrix& g, float from, float to);

}  // namespace fourier::gombrix
