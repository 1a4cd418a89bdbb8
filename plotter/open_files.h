#pragma once
// Loading measured and calculated patterns into the table of loaded
// profiles: by a file's extension, through the general pattern loader (one
// or several files, the format by extension or asked for) and the
// engine's profile files.  Every load that succeeds records the file in
// the last-files list; redrawing is the caller's.
#include <string>
#include <string_view>

#include "guikit/guikit.h"
#include "plotter/state.h"

namespace plotter {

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
// Opens a raw data file of the multi-detector instruments, one profile per
// detector, after asking whether the counts are corrected for the
// detectors' efficiencies.
void Open_Raw_Data_File(Plotter_State& st, std::string_view name);

// The checks of a newly read pattern, empty when it passes: "ERROR Opening
// file: " + name + CR + "xmin value >= xmax value" or "x(1)>=x(npts)", and
// for no points "npts<1" after the same head ("ERROR in file: " for a bank
// of a multi-pattern file, bank true).
std::string Check_Loaded_Pattern(const Diffraction_Pattern& p, std::string_view name, bool bank);
// The answer of a file dialog as text: a full path, or for several files
// their folder followed by each name after a NUL.
std::string Selection_Text(const guikit::File_Choice& choice);

}  // namespace plotter
