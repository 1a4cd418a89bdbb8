#pragma once
// Buffer files (.buf): lists of pattern files, one a line, that bring back a
// series of measurements with one command.  The loader reads every listed
// pattern in one data format; the writer lists the loaded data profiles.
#include <string_view>

#include "plotter/state.h"

namespace plotter {

// Loads the patterns a buffer file lists; a blank name asks in a file
// dialog.  Header lines ("!", "#", COMMENT, TITLE) come first, a COMMENT or
// TITLE line giving the title of the multi-profile graph; a blank line ends
// the data.  A bare name is taken from the buffer's folder.
void Load_Buffer_File(Plotter_State& st, std::string_view name);
// Asks for a file and writes the full path of every profile of kind "DATA".
void Save_Buffer_File(Plotter_State& st);

}  // namespace plotter
