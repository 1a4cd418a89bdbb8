#pragma once
// Hardcopy: between Hardcopy_Begin and Hardcopy_End every drawing call goes
// to the hardcopy instead of the screen, whatever target is selected
// (bitmaps are not put and exclusive-or draws normally); Hardcopy_End writes
// the file or prints.  The picture keeps the aspect of its pixel size; vector
// formats are written at 96 pixels to the inch.
//
// PostScript, DXF, CGM (binary) and Windows metafiles (a placeable WMF, or
// an EMF for a file named .emf) are written by the kit itself from the
// drawing calls in every backend; SVG, PNG, BMP, PDF and the printer need the
// Qt backend.
#include <string>
#include <string_view>
#include <vector>

#include "guikit/backend.h"

#include "guikit/hardcopy_types.h"

namespace guikit {

// The kit's options dialog of a format: the file name and the picture size.
// False when cancelled.
bool Hardcopy_Options(Hardcopy& hardcopy);
// Whether the backend in use can write the format.
bool Hardcopy_Writable(Hardcopy_Format format);
// Starts the hardcopy; false, with an error box, for a format that cannot be
// written or a blank file name.
bool Hardcopy_Begin(const Hardcopy& hardcopy);
// Writes the hardcopy and draws to the screen again; false, with an error
// box, when it cannot be written.
bool Hardcopy_End();
bool Hardcopy_Active();
// The reason of the last refusal or failure.
std::string Hardcopy_Error();
// The name of a format as the boxes say it ("PostScript", "SVG", ...).
std::string Format_Name(Hardcopy_Format format);

// The drawing of a picture made on a dark background, put on white paper
// (Hardcopy::dark_background): the background (the colour its first clear
// paints) becomes white, and so do figures in it; greys lighter than the
// middle become black; other light colours (lightness above 200 of 255)
// are darkened to half, keeping their hue.  Images are kept.
std::vector<Draw_Command> Paper_Colours(const std::vector<Draw_Command>& commands);

// Prints a text file on the printer; false when it cannot.
bool Print_Text_File(std::string_view path);

}  // namespace guikit
