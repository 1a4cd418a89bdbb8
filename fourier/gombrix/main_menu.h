#pragma once
// The main menu and toolbar of GOmbrix, and its help file.
#include "fourier/gombrix/gombrix_state.h"
#include "guikit/guikit.h"

namespace fourier::gombrix {

// Declares the main menu and the main toolbar.
void Define_Main_Menu();
// The main window with that menu, its toolbar and its three status parts.
guikit::Window_Spec Main_Window_Spec();
// Opens the help file of the suite folder (fourier.chm on Windows, the HTML
// page elsewhere).
void Open_Help(Gombrix& g);

}  // namespace fourier::gombrix
