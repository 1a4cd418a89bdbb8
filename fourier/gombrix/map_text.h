#pragma once
// The two text forms of a density map: the ASCII section file written from
// the plot window (one line per point of the section shown) and the
// MAP-format file (a QRL structure description, a GRID line and a
// DENSITY_MAP block over the whole cell), which is imported by converting it
// into a binary map file.
#include <string>

#include "fourier/gombrix/gombrix_state.h"

namespace fourier::gombrix {

// Writes the current section of the plot window from the closed grid into
// the file named by `map_file`: the title (80 characters), the cell line and
// one line per point.  A failing open shows "Opening the Ascii File" and sets
// the error flag.
void Write_Ascii_Section(Gombrix& g);

// Reads the MAP-format file named by `map_file` into the map record and
// writes the binary map file named by `binary_file`.  Every failure shows its
// message, sets the error flag and leaves the binary file unwritten.
void Import_Map_File(Gombrix& g);

// The binary map file of an imported MAP-format file: its name up to and
// including its first "." followed by "bin".
std::string Imported_Binary_Name(const std::string& map_file);

}  // namespace fourier::gombrix
