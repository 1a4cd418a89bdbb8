#pragma once
// The current view on the printer, in a Windows metafile or a PostScript
// file, through the kit's hardcopy.
#include <array>
#include <optional>
#include <string>

#include "fourier/gombrix/gombrix_state.h"

namespace fourier::gombrix {

// The largest whole factor by which a window of w x h pixels fits the
// output area W x H (for the printer a square of the smaller side), and the
// size it gives.
std::array<int, 2> Output_Size(int W, int H, int w, int h, bool printer);
// The name an export is written to, from the save dialog ("gombrix.<e>" or
// the code as the default); none when cancelled.
std::optional<std::string> Export_File_Name(const Gombrix& g, const std::string& extension);

void Print_View(Gombrix& g);
void Export_WMF(Gombrix& g);
void Export_PS(Gombrix& g);
// Writes the section shown as an ASCII map file; `map_file` names it after.
void Export_ASCII(Gombrix& g);

}  // namespace fourier::gombrix
