#pragma once
// Hardcopy: between Hardcopy_Begin and Hardcopy_End every drawing call goes
// to the hardcopy instead of the screen, whatever target is selected
// (bitmaps are not put and exclusive-or draws normally); Hardcopy_End writes
// the file or prints.  The picture keeps the aspect of its pixel size; vector
// formats are written at 96 pixels to the inch.
//
// PostScript, DXF and CGM (binary) are written by the kit itself from the
// drawing calls in every backend; SVG, PNG, BMP, PDF and the printer need the
// Qt backend.  Windows metafiles are not written here: Hardcopy_Begin refuses
// them with a box.
#include <string>
#include <string_view>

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

// Prints a text file on the printer; false when it cannot.
bool Print_Text_File(std::string_view path);

}  // namespace guikit
