#pragma once
// The plot modes of the main window: the mode switches set the menus,
// toolbars, mouse reports and status bar and draw nothing.  Also the title
// screen, the overlays of the calculation tools, the clearing of all
// profiles and the last-files items.
#include "plotter/commands.h"
#include "plotter/state.h"

namespace plotter {


void Draw_Title_Screen(Plotter_State& st);
void Draw_Program_Signature(const Plotter_State& st);

void Enter_Mode_None(Plotter_State& st);
void Enter_Mode_Single(Plotter_State& st);
void Enter_Mode_Multi(Plotter_State& st);
void Enter_Mode_Graph2DContour(Plotter_State& st);
void Enter_Mode_Graph3D(Plotter_State& st);
void Enter_Mode_Graph3DSurf(Plotter_State& st);
// code: 0 no tool, 1 profile fitting, 2 peak detection, 3 background
// points, 4 the HKL Gen reflections.
void Enter_Mode_Calculation(Plotter_State& st, int code);

// The peak fits emptied, their cycle count back to 30.
void Reset_Fit_Peaks(Tool_Overlays& tools);
void Clear_All_Profiles(Plotter_State& st);
void Update_Last_Files_Menu(const Plotter_Settings& settings);
void Draw_Fit_Overlay(Plotter_State& st, float xmin, float xmax, float ymin, float ymax);

// The overlay of the present calculation tool, drawn on the screen only.
void Draw_Calculation_Overlay(Plotter_State& st);

// The window's main toolbar for each mode and the font family of the kit
// for a preference's font number 1 to 4 (101 Courier ... 104 Symbol).
const char* Font_Family(int font);

}  // namespace plotter
