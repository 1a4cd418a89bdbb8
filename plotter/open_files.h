#pragma once
// Loading measured and calculated patterns into the table of loaded
// profiles: by a file's extension, through the general pattern loader (one
// or several files, the format by extension or asked for) and the
// engine's profile files.  Every load that succeeds records the file in
// the last-files list; redrawing is the caller's.
#include <array>
#include <string>
#include <string_view>

#include "plotter/state.h"

namespace plotter {

// The data formats of the format dialog, 1 to 14: button texts and the
// names passed to the pattern library.
struct Data_Format_Entry {
  const char* button;
  const char* name;
};
extern const std::array<Data_Format_Entry, 14> Data_Formats;
inline constexpr int Format_Dialog = 104, Format_First_Button = 1002;

// Declares the format dialog once.
void Define_Format_Dialog();
// Asks for the data format in the format dialog, the last one chosen
// preselected; 0 when the user cancels.
int Ask_Data_Format(Plotter_State& st);

// Opens one named file by its extension (.buf, .dat, .xy, .xys, .bac, .gss
// and .prf, each in lower or upper case).
void Open_File_By_Extension(Plotter_State& st, std::string_view name);
// Opens a file name, or a folder followed by names each after a NUL (a
// multiple selection); a blank text asks in a file dialog.  The format of
// all files comes from the extension of the last one or from the format
// dialog.
void Open_Data_Files(Plotter_State& st, std::string_view names);
// Opens an engine profile file as a new profile, or over the profile file
// already loaded when the user agrees.
void Open_Prf_File(Plotter_State& st, std::string_view name);

}  // namespace plotter
