#pragma once
// The declarations of GOmbrix's dialogs.  Each command declares the dialogs
// it shows when it first runs; these functions declare them one by one (each
// only once), and Define_Gombrix_Dialogs all of them, for the check that the
// Qt backend shows every label and that every dialog fits the screen.
namespace fourier::gombrix {

void Declare_Input_Dialog();       // "Input Data" and its eight pages
void Declare_Running_Dialog();     // "Fourier Program is running..."
void Declare_About_Dialog();
void Declare_Level_Dialogs();      // levels, their colours and line styles
void Declare_Limits_Dialog();      // "Limits of Fourier Map"
void Declare_Plane_Dialog();       // "Plane defined by 3 points"
void Declare_Layer_Sum_Dialog();   // "Adding Layers"
void Declare_Iso_Level_Dialog();   // "IsoSurface Level"
void Declare_Iso_Limits_Dialog();  // "IsoSurface Limits"

void Define_Gombrix_Dialogs();

}  // namespace fourier::gombrix
