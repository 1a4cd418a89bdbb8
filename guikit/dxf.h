#pragma once
// The kit's own DXF writer (AutoCAD R12 text form): replays a list of
// drawing calls as lines, polylines, circles, arcs, solids and texts in
// drawing units of one pixel, y up, each in the nearest of the standard
// colour numbers.  Line styles and widths are not kept (every line is
// continuous), filled figures of more than four corners and hatches are
// drawn as their outline, and images are left out.
#include <ostream>
#include <vector>

#include "guikit/backend.h"

namespace guikit {

void Write_DXF(std::ostream& out, const std::vector<Draw_Command>& commands, int width, int height);

// The standard colour number (1 to 255) nearest to an RGB colour; black
// gives 7, the colour that CAD programs show against their background.
int DXF_Colour_Number(int rgb);

}  // namespace guikit
