#pragma once
// The pattern writers: the X-Y-sigma layout, the counting-conditions layout
// and the plain intensity layout.  Each clears Pattern_Error, creates or
// replaces the file (trailing blanks of the name ignored) and reports in
// Pattern_Error: " Error opening the file: <name> for writing!" when it
// cannot be created, " Error writing the file: <name>" when a write fails,
// and " Too high counts ... format error in the file: <name> at writing!"
// when a value does not fit its field (the file is then complete, with the
// field written as asterisks).  The pattern is not changed.  Each file reads
// back through its reader (pattern_readers.h).
#include <span>
#include <string_view>

#include "orbelin/patterns/pattern.h"

namespace orbelin::patterns {

// "XYDATA" header of nine lines (title, conditions, file name, TEMP with
// t_sample and t_setting, INTER with the code 2 for constant-step patterns,
// monitor and point count, column titles), then x, y and the standard
// deviation (3F14.5) of every point whose `excluded` entry is not true
// (entries past the end of `excluded` count as false).
void Write_Pattern_XYS(std::string_view file_name, const Diffraction_Pattern& pattern,
                       std::span<const bool> excluded = {});

// Counting-conditions layout: title, kind and wavelength, a comment line,
// (a warning line when y_max > 1e9), the conditions line (points,
// temperatures, variance flag, normalisation monitor, monitor), the range
// line and the intensities eight a line (8F14.2); with `variances` the
// standard deviations follow in the same form.
void Write_Pattern_Numor_Format(std::string_view file_name, const Diffraction_Pattern& pattern,
                                bool variances = false);

// Plain layout: x_min, step, x_max and the title on one line
// (3(1X,F14.6),2X,A), then the intensities rounded to whole counts (halves
// away from zero), ten a line (10I8).  Counts of 1e8 or more do not fit.
void Write_Pattern_Plain(std::string_view file_name, const Diffraction_Pattern& pattern);

}  // namespace orbelin::patterns
