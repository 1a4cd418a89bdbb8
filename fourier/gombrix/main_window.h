#pragma once
// The main window of GOmbrix: its menu, the run of Ombrix on the current
// Fourier input file, the view of Ombrix's listing, the opening of input and
// map files by their extension, the printing of text files, the event loop
// and the exit questions.
#include "fourier/gombrix/gombrix_state.h"
#include "guikit/guikit.h"

namespace fourier::gombrix {

// Declares the main menu and the main toolbar.
void Define_Main_Menu();
// Opens the help file of the suite folder (fourier.chm on Windows, the HTML
// page elsewhere).
void Open_Help(Gombrix& g);

// Starts Ombrix on the input file and waits for it; sets run_done, or the
// error flag when it could not be started.
void Run_Ombrix(Gombrix& g);
void View_Output(Gombrix& g);
void Print_File(Gombrix& g);
// The file named on the command line, and the file chosen with Open.
void Open_Argument_File(Gombrix& g);
void Open_Input(Gombrix& g);

// Start, event loop and exit; returns when the main window is closed.
int Gombrix_Main(Gombrix& g);
// One event of the loop; false when the program ends.
bool Dispatch_Event(Gombrix& g, const guikit::Event& event);
void Exit_Sequence(Gombrix& g);

}  // namespace fourier::gombrix
