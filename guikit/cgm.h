#pragma once
// The kit's own CGM writer: replays a list of drawing calls as one picture
// of a version 1 Computer Graphics Metafile in the binary encoding.
//
// The picture is in integer VDC of 16 bits, y up, at ten units to the pixel
// (fewer for pictures wider or taller than 3200 pixels, or with figures
// reaching that far beyond them, so that every point fits), in metric
// scaling at 96 pixels to the inch; colours are direct RGB
// of 8 bits a component, reals 32-bit floating point, line widths absolute.
// Lines, outlines and marker strokes are polylines in the pen's colour,
// width and dash style; filled figures are polygons of solid or hatched
// interior (a hatched one is outlined by the pen too); circles, ellipses and
// arcs are drawn as polylines or polygons of short chords; texts keep their
// font (of the twelve standard faces), height, colour, angle and
// justification, in ISO Latin-1 (other characters become "?"); images are
// cell arrays.
#include <ostream>
#include <vector>

#include "guikit/backend.h"

namespace guikit {

void Write_CGM(std::ostream& out, const std::vector<Draw_Command>& commands, int width, int height);

}  // namespace guikit
