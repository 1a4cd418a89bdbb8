#pragma once
// The kit's own PostScript writer: replays a list of drawing calls onto one
// page of the picture's size (96 pixels to the inch).
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "guikit/backend.h"

namespace guikit {

// The twelve standard faces that the vector writers name.
inline constexpr const char* Standard_Font_Names[] = {
    "Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Courier",   "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
    "Times-Roman", "Times-Bold",   "Times-Italic",      "Times-BoldItalic"};
// The standard face of a text's font and style: Courier for "courier" or
// "mono" in the name, Times for "times" or "serif", else Helvetica.
std::string PostScript_Font_Name(const Draw_Attributes& attributes);
// UTF-8 text as ISO Latin-1 bytes; characters beyond Latin-1 become "?".
std::string Latin1_Text(std::string_view text);

void Write_PostScript(std::ostream& out, const std::vector<Draw_Command>& commands, int width,
                      int height);

}  // namespace guikit
