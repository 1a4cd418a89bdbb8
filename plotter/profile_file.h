#pragma once
// The reader of the profile files (.prf) in which the engine reports a
// refinement: observed and calculated intensities, the reflections of every
// phase with their positions and Miller indices, the excluded regions and
// the propagation vectors of magnetic phases.  It fills one slot of the
// plotter's profile table, a pattern and its companion record.
#include <string>
#include <string_view>

#include "plotter/profile_record.h"

namespace plotter {

inline constexpr int Max_Profile_Phases = 16;

// Reads the profile file at file_name (trailing blanks ignored) into the
// pattern and the record, both reset first.  status is -1 on entry and 0 on
// success; on failure message says why ("ERROR 00: File not found" for a
// missing file, the callers test its first eight characters), followed by
// the file's name and the line where the reading stopped, and the records
// keep what was filled before the failure.  dir_sep is the
// plotter's folder separator, at which the name is split into folder and
// file name.  The first line is the title, the second chooses the layout:
// "3111" the engine's fixed-column layout, " Sin" and "# R " the layouts of
// integrated intensities and pair distances (profile_layouts.h), anything
// else the engine's tab-separated listing (Prf=+3,
// Prf=-3) whose line 2 holds the counts and wavelengths.
void Read_Profile_File(std::string_view file_name, Diffraction_Pattern& pattern,
                       Profile_File_Record& record, int& status, std::string& message,
                       char dir_sep = '/');

// The shift of the peak positions at the scattering angle x (2theta,
// degrees): zero + c_cos cos(x/2) + c_sin sin(x/2); just zero for time of
// flight.
float Position_Shift(float x, float zero, float c_cos, float c_sin, bool tof = false);

}  // namespace plotter
