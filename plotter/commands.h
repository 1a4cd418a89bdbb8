/*
 * Pure compile-time data: integer constants in namespace cmd and one alias, with no code that
 * runs. The constants are grouped by menu or mode, and inside a group the values follow no usable
 * order, so code must go by name and not by arithmetic. Each value occurs once here, which
 * dispatch by number depends on. The tool bar of the two-dimensional detector mode takes further
 * numbers from the same range (40181 to 40187, 40189 and 40190 in detector2d.h), so a new command
 * has to avoid those as well.
 */
#pragma once
// The plotter main window's command numbers, by name: the one list that its
// command table (command_table.cpp), the mode switches and the handlers use,
// and the type of that table, to which the modules add their handlers.
#include "guikit/commands.h"

namespace plotter {

// A forward declaration is enough because the alias below only names the type. This header
// therefore does not include state.h, and a module that needs the numbers alone stays independent
// of the state.
struct Plotter_State;
using Main_Command_Table = guikit::Command_Table<Plotter_State>;

namespace cmd {
// Drevant_2D has a second definition, Drevant_2D_Command in detector2d.h, also 40169. The two must
// be changed together.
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
// The values are scattered (40042, 40043, 40017, 40089, 40081), so the chosen unit of the X axis
// cannot be had by subtracting a base number.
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
// Five entries, as many as Plotter_Config::last_files holds. The first number stands apart from
// the other four: 40038 is followed by 40067, so the index of a command has to be looked up in the
// array. Subtracting Last_File[0] from 40067 would give 29 instead of 1.
inline constexpr int Last_File[5] = {40038, 40067, 40068, 40069, 40070};
inline constexpr int Open_Numors = 40212, Open_Instrument_Numors = 40211, View_Numor_Header = 40210,
                     Export_Free_Format = 40208, Export_XY_File = 40209,
                     Polynomial_Filtering = 40090;
inline constexpr int Peaks_Save_Free = 40010, Peaks_Save_Ondrel = 40098, Peaks_Save_Ito = 40160,
                     Peaks_Save_Trovik = 40177, Peaks_Save_Treor = 40191;
// Ext. Applications, Help and the toolbar buttons that start programs.
inline constexpr int Console = 40128, Explorer = 40132, Text_Editor = 40107, Sarnoth_QRL = 40213,
                     Run_Engine = 40135, Tolvex = 40117, GBravik = 40129, Somneth = 40142,
                     GOmbrix = 40134, Vellmar = 40108, Ondrel = 40188, Ito = 40192,
                     Trovik = 40178, Treor = 40193, Praxet = 40197, Sarnoth = 40207;
inline constexpr int Edit_Pcr = 40104, Sequential = 40161;
inline constexpr int Guide = 40082, Manual_Pdf = 40085, Manual_Html = 40084, Vellmar_Guide = 40086,
                     Drevant_News = 40076, Suite_News_Text = 40121, Suite_News_Html = 40156,
                     Web_Site = 40130, Download_Drevant = 40080, Download_Suite = 40079;
// Toolbar buttons without an action, and a greyed menu item.
inline constexpr int Calculator = 40112, Calculator_Multi = 40143, View_Cif = 40153,
                     Crystal_Calc = 40140;
}  // namespace cmd

}  // namespace plotter
