#pragma once
// The two profile-file layouts that are not the engine's refinement
// profiles, read by Read_Profile_File after it has read lines 1 and 2: the
// engine's listing of a fit to integrated intensities (line 2 " Sin") and
// the output of the pair-distribution program (line 2 "# R ") with its
// pairs files.
#include <istream>
#include <string>

#include "plotter/profile_record.h"

namespace plotter {

// in stands after line 2; the integrated-intensity reader goes back to the
// file's start to read the lines it counted.  0 on success; -1 with a
// message naming the line when a data line cannot be read.
int Read_Integrated_Intensity_Layout(std::istream& in, Diffraction_Pattern& pattern,
                                     Profile_File_Record& record, std::string& message);
// folder: the profile file's folder, where pairs files named without one
// are looked for when they are not in the current folder.  -1 without a
// message when the point-count line has no ":" or there are no points.
int Read_Pair_Distance_Layout(std::istream& in, const std::string& folder,
                              Diffraction_Pattern& pattern, Profile_File_Record& record,
                              std::string& message);

}  // namespace plotter
