#pragma once
// The plotter's main program: start-up (configuration, preferences, the
// main window with its menu, toolbars and status bar, a file named on the
// command line), the event loop that hands each message to the handler of
// its window, the main window's commands and the exit procedure.
#include <string>
#include <vector>

#include "plotter/about.h"
#include "plotter/exit_procedure.h"
#include "plotter/state.h"

namespace plotter {

// Declares the main menu, the four toolbars and the plotter's dialogs.
void Define_Plotter_Resources();

// The start-up up to the event loop; args are the command-line arguments
// without the program's name (a file, then a width and a height).
void Plotter_Startup(Plotter_State& st, const std::vector<std::string>& args);
// The event loop; returns when the user has left the plotter.
void Plotter_Event_Loop(Plotter_State& st);

// The handlers of the main window, the text-editor window and the
// clipboard dialog, on the event in st.Event_Message.  Ihand_WinRoot
// returns false when the user has left the plotter.
bool Ihand_WinRoot(Plotter_State& st);
void Ihand_Editor_Window(Plotter_State& st);
void Ihand_Clipboard_Dialog(Plotter_State& st);


// The About dialog (program name, version and date) over a window.
}  // namespace plotter
