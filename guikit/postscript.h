#pragma once
// The kit's own PostScript writer: replays a list of drawing calls onto one
// page of the picture's size (96 pixels to the inch).
#include <ostream>
#include <vector>

#include "guikit/backend.h"

namespace guikit {

void Write_PostScript(std::ostream& out, const std::vector<Draw_Command>& commands, int width,
                      int height);

}  // namespace guikit
