#pragma once
// The settings dialogs of the automatic search: peaks, satellites (peaks
// of the residual of a refinement) and background points, each run over
// the plot's window on the first profile, the result stored in the
// plotter's table of detected peaks or of background points.
#include <string>

#include "plotter/state.h"

namespace plotter {

inline constexpr int Peak_Search_Dialog = 192, Background_Search_Dialog = 193;

void Define_Search_Dialogs();

// 0 when the table was filled; -1 with "Cancelled", the search's message
// or the table's limit otherwise (the table then as it was).
int Auto_Search_Dialog(Plotter_State& st, std::string& message);
int Satellites_Dialog(Plotter_State& st, std::string& message);
int Background_Points_Dialog(Plotter_State& st, std::string& message);

// The peak fit's first step: the plot's window becomes the fitting range
// with its two background points on profile 1, the peak search runs there
// and its peaks (at most 100) become the peaks to fit, each with a first
// FWHM on a 2theta profile.  It shows its own messages.
void Peaks_to_Fit(Plotter_State& st);

// The fit's wavelengths and Kα2/Kα1 ratio for a peak type (1 single peaks
// at profile 1's wavelength, 2 Cu, 3 Mo, 4 Co doublets).
void Set_Fit_Wavelengths(Plotter_State& st, int peak_type);

}  // namespace plotter
