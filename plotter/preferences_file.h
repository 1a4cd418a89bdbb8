#pragma once
// The preferences file (dvplot050.set for version 0.50): the whole of
// Plotter_Preferences in 59 fixed-format text lines, read at start-up and
// written on request, locally (the current folder) or globally (the suite
// folder); on Linux and macOS always $HOME/.zxq.
#include <string>
#include <string_view>

#include "plotter/config.h"
#include "plotter/preferences.h"

namespace plotter {

// Reads the file at path into prefs; status 0 after the last line, -1 with
// the message of the first failing checked read (the fields read before it
// keep their new values).
void Read_Preferences_File(std::string_view path, Plotter_Preferences& prefs, int& status,
                           std::string& message);

// The path the writer uses for a location ("local" or "global").
std::string Preferences_Write_Path(const Plotter_Config& config, const Plotter_Preferences& prefs,
                                   std::string_view location);
// Writes prefs there; status -1 with "Unable to write setting file" when the
// file does not open.
void Write_Preferences_File(const Plotter_Config& config, const Plotter_Preferences& prefs,
                            std::string_view location, int& status, std::string& message);

}  // namespace plotter
