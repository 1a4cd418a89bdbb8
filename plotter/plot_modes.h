#pragma once
// The plot modes of the main window: the mode switches set the menus,
// toolbars, mouse reports and status bar and draw nothing.  Also the title
// screen, the overlays of the calculation tools, the clearing of all
// profiles and the last-files items.
#include "plotter/state.h"

namespace plotter {

// Menu and toolbar commands that the modes switch.
namespace cmd {
inline constexpr int Open_Pattern = 40014, Open_Prf = 40016, Open_Buffer = 40015,
                     Open_Raw = 40157, Save_Buffer = 40009, Print = 40122, Save_Graphic = 40044,
                     Focus = 40021, Shift = 40141, Offset_Align = 40149, Scaling_X = 40124,
                     Scaling_Y = 40115, Shift_Graphically = 40105, Zoom_Mode = 40113,
                     Normalize = 40026, Copy_Profile = 40102, Graph_2D = 40027, Graph_3D = 40028,
                     Graph_2D_Contour = 40031, Graph_3D_Surface = 40125, Model_3D = 40022,
                     Show = 40023, Sorting = 40025, Delete = 40037, Select_Excluded = 40110,
                     Insert_Excluded = 40151, Admin_Excluded = 40034, Playing = 40158,
                     X_Space = 40006, Summation = 40100, Difference = 40101,
                     Multiply_Y = 40162, Average = 40123, Apply_Efficiency = 40163,
                     Smoothing = 40035, Fourier_Filtering = 40020, Profile_Fitting = 40024,
                     Peak_Detection = 40091, Background = 40120, HKL_Gen = 40154,
                     Spectral_Lines = 40215, View_Target = 40111, Reset = 40019, Exit = 40005,
                     About = 40018, Preferences = 40033, Quick_View = 40030,
                     Generic_Graphs = 40179, Sequential_Results = 40155,
                     Drevant_2D = 40169;
inline constexpr int X_2Theta = 40042, X_TOF = 40043, X_D = 40017, X_Q = 40089, X_S = 40081,
                     Change_Wavelength = 40087, Change_Dtt = 40088;
inline constexpr int Fit_Enable = 40095, Fit_Disable = 40099, Fit_Auto = 40194,
                     Fit_Clear = 40146, Fit_Start = 40150;
inline constexpr int Peaks_Enable = 40096, Peaks_Disable = 40097, Peaks_Auto = 40092,
                     Peaks_Satellites = 40180, Peaks_Clear = 40147, Peaks_Insert = 40093,
                     Peaks_Delete = 40094, Peaks_Save = 40008;
inline constexpr int Background_Enable = 40138, Background_Disable = 40139,
                     Background_Auto = 40159, Background_Clear = 40148,
                     Background_Insert = 40144, Background_Delete = 40145,
                     Background_Save = 40002;
inline constexpr int Spectral_On = 40220, Spectral_Off = 40221, Spectral_K_Alpha1 = 40216,
                     Spectral_K_Alpha2 = 40217, Spectral_K_Beta = 40218,
                     Spectral_L_Alpha1 = 40219, Spectral_Settings = 40222;
inline constexpr int Nav_All_Left = 40133, Nav_Left = 40106, Nav_Right = 40109,
                     Nav_All_Right = 40116, Nav_Up = 40118, Nav_Down = 40119,
                     Nav_Contract = 40136, Nav_Expand = 40137;
inline constexpr int Last_File[5] = {40038, 40067, 40068, 40069, 40070};
}  // namespace cmd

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

void Reset_Fit_Peaks(Plotter_State& st);
void Clear_All_Profiles(Plotter_State& st);
void Update_Last_Files_Menu(const Plotter_State& st);
void Draw_Fit_Overlay(Plotter_State& st, float xmin, float xmax, float ymin, float ymax);

// The overlay of the present calculation tool, drawn on the screen only.
void Draw_Calculation_Overlay(Plotter_State& st);

// The window's main toolbar for each mode and the font family of the kit
// for a preference's font number 1 to 4 (101 Courier ... 104 Symbol).
const char* Font_Family(int font);

}  // namespace plotter
