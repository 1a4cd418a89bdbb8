#pragma once
// The main menu and toolbar of GOmbrix, and its help file.
#include "fourier/gombrix/gombrix_state.h"
#include "guikit/commands.h"
#include "guikit/guikit.h"

namespace fourier::gombrix {

// The commands of the main window: their menu places, toolbar captions and
// tips (the handlers are those of main_window.h's table).
void Declare_Main_Rows(guikit::Command_List& t);
// Declares the main menu and the main toolbar from them.
void Define_Main_Menu();
// The main window with that menu, its toolbar and its three status parts.
guikit::Window_Spec Main_Window_Spec();
// Opens the help file of the suite folder (fourier.chm on Windows, the HTML
// page elsewhere).
void Open_Help(Gombrix& g);

}  // namespace fourier::gombrix
