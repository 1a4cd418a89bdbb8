#pragma once
// The kit's own Windows metafile writers: replay a list of drawing calls as
// a placeable Windows Metafile (WMF, 16-bit records) or an Enhanced Metafile
// (EMF, 32-bit records), the GDI calls that draw the picture.
//
// Both map the picture's pixels (96 to the inch) to logical units ten to
// the pixel (fewer for a WMF wider or taller than 3200 pixels, so that every
// point fits in 16 bits), y down.  Lines, outlines and marker strokes are
// polylines with a pen of the colour, width and dash style; filled figures
// are polygons with a solid or hatched brush (a hatched one outlined by the
// pen too); circles, ellipses and arcs are drawn as polylines or polygons of
// short chords; texts are drawn with a font of the face (Arial, Courier New,
// Times New Roman), height, weight, slant and angle of the call, aligned on
// their baseline as justified, narrowed to the width their characters may
// take (Text_Width_Limit); the WMF's text is ISO Latin-1, the EMF's UTF-16.
// Images are device-independent bitmaps of 24 bits; clipping is the
// intersection with the area of the call.
#include <ostream>
#include <vector>

#include "guikit/backend.h"

namespace guikit {

enum class Metafile_Kind { Windows, Enhanced };

void Write_Metafile(std::ostream& out, const std::vector<Draw_Command>& commands, int width, int height,
                    Metafile_Kind kind);

// The kind a file name asks for: Enhanced for a name ending in ".emf" (in
// any case), Windows otherwise.
Metafile_Kind Metafile_Kind_Of(std::string_view path);

}  // namespace guikit
