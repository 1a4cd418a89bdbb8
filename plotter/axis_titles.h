#pragma once
// The present x-space decides the axis titles and the state of the "X
// space" menu (Set_Axis_Titles); two grid dialogs show and correct the
// conversion values of all loaded profiles, the wavelengths of angle
// profiles and the time-of-flight constants dtt1 and dtt2.
#include <string_view>

#include "plotter/state.h"

namespace plotter {

// Sets Present_XSpace to the name and the titles and menu by it; from_prf
// is true for the loaders of the engine's profile files (a "Distance"
// profile then gets the ordinate "G(R) x 1000").
void Set_Axis_Titles(Plotter_State& st, std::string_view name, bool from_prf = false);

// Declares the two grid dialogs (129 and 135) once.
void Define_Conversion_Dialogs();
// The dialogs as editors: 0 after "OK" (the grid's values taken into the
// profiles), -1 after "Cancel" (nothing changed).
int Edit_Wavelengths(Plotter_State& st);
int Edit_Dtt_Values(Plotter_State& st);
// The same dialogs as the checks before a conversion use them.
int Run_Wavelength_Grid(Plotter_State& st);
int Run_Dtt_Grid(Plotter_State& st);

}  // namespace plotter
