#pragma once
// The plot window: the mode of the main window in which the loaded map is
// looked at, with its toolbar of view commands, its event loop and the view
// commands that change what is shown.
#include "fourier/gombrix/gombrix_state.h"
#include "guikit/guikit.h"

namespace fourier::gombrix {

// The commands of the plot window's two toolbars with their handlers; its
// event loop dispatches through them.
const Commands& Plot_Commands();
// Runs the plot window until the user leaves it.
void Plot_Window(Gombrix& g);
// The parts of the window: entering it, one event (false when the window
// is left), and leaving it.
void Enter_Plot_Window(Gombrix& g);
bool Plot_Event(Gombrix& g, const guikit::Event& event);
void Leave_Plot_Window(Gombrix& g);

void Refresh_Plot(Gombrix& g);
void Set_View_Mode(Gombrix& g, int mode);
void Next_View_Axis(Gombrix& g);
void Layer_Step(Gombrix& g, int step);
void Simulation_Show(Gombrix& g);
void Toggle_Legends(Gombrix& g);
// All view parameters back to their start (the limits to the whole cell).
void Init_Graphics(Gombrix& g);
// The limits of the map (dialog "Limits of Fourier Map") in the section views.
void Define_Limits(Gombrix& g);
inline constexpr int Dialog_Limits = 110;
inline constexpr int Field_X_Min = 1071, Field_Y_Min = 1072, Field_Z_Min = 1073, Field_X_Max = 1074,
                     Field_Y_Max = 1075, Field_Z_Max = 1076;
// Background (entry 0) or foreground (entry 120) colour from the chooser.
void Choose_Window_Colour(Gombrix& g, bool background);

}  // namespace fourier::gombrix
