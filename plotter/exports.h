#pragma once
// Exports of the first selected profile for other programs: the free
// pattern format with a constant step (.dat, resampled onto an even grid
// through a cubic spline) and an XY file with a header, the points of an
// x-range, a linear background subtracted and the standard deviations
// (.xys).
#include <string>

#include "plotter/state.h"

namespace plotter {

inline constexpr int Export_Xys_Dialog = 183;

// Declares the dialog of the .xys export once.
void Define_Export_Dialogs();

// The profile the exports write (1-based): the first one marked in the last
// selection dialog (Selection_List), else the first loaded one; 0 when no
// profile is loaded.
int First_Selected_Profile(const Plotter_State& st);

// The two file-menu commands.
void Export_Free_Dat(Plotter_State& st);
void Export_Xys(Plotter_State& st);

// The texts they write, for the pattern given.
std::string Free_Dat_Text(const Diffraction_Pattern& p);
std::string Xys_Text(const Diffraction_Pattern& p, const std::string& file_name, float xmin,
                     float xmax, float a, float b);

}  // namespace plotter
