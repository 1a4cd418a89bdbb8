#pragma once
// The frame of the visualiser's 2-D display: the reset of the drawing
// surface, the start-up picture, the scale that maps reciprocal space
// (reciprocal Angstrom) onto the window with one unit a pixel, the two axis
// arrows of the displayed plane and the caption.
#include <string_view>

#include "visualiser/state/quendra_state.h"

namespace visualiser::plot {

// The fonts of the display: the kit's families of the picture's texts.
inline constexpr char Font_Main[] = "Helvetica";
inline constexpr char Font_Title[] = "Times";

// The plot's x and y ranges (reciprocal Angstrom), kept from one scaling to
// the next.
struct Plot_Ranges {
  double x_low = 0, x_high = 0, y_low = 0, y_high = 0;
};

// Black window, area and units the unit square.
void INIT_DISPLAY();
void WRITE_LOGO_QUENDRA();
// Sets Plot_Scale and the units from the plane's reflections (2-D), the
// resolution sphere (3-D with electron-diffraction planes) or the 3-D points
// made symmetric about zero.
void SET_SCALE_LIMITS(state::Quendra_State& st, Plot_Ranges& ranges);
// The two reciprocal axes of the displayed plane as arrows in the lower
// left corner, their angle that of the cell.
void PLOT_SYSTEM(const state::Quendra_State& st);
// The caption, right-aligned in the upper right corner.
void WRITE_INFO_INPLOT(std::string_view caption);

// The font every routine of the display leaves behind.
void Default_Font();

}  // namespace visualiser::plot
