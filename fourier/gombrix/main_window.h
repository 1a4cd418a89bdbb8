#pragma once
// The main window of GOmbrix: the view of Ombrix's listing, the opening of
// input and map files by their extension, the printing of text files, the
// event loop and the exit questions.  Its menu is declared in main_menu.h,
// the run of Ombrix in ombrix_run.h.
#include "fourier/gombrix/gombrix_state.h"
#include "fourier/gombrix/main_menu.h"
#include "fourier/gombrix/ombrix_run.h"
#include "guikit/guikit.h"

namespace fourier::gombrix {

void View_Output(Gombrix& g);
void Print_File(Gombrix& g);
// The file named on the command line, and the file chosen with Open.
void Open_Argument_File(Gombrix& g);
void Open_Input(Gombrix& g);
// The New command: the input dialog on fresh fields, then the job written
// as a Fourier input file.
void New_Input(Gombrix& g);
// The Edit commands: the input dialog on a page (-1: the title only).
void Edit_Page_Command(Gombrix& g, int page);

// The commands of the main window with their handlers; the event loop
// dispatches through them.
const Commands& Main_Commands();

// Start, event loop and exit; returns when the main window is closed.
int Gombrix_Main(Gombrix& g);
// One event of the loop; false when the program ends.
bool Dispatch_Event(Gombrix& g, const guikit::Event& event);
void Exit_Sequence(Gombrix& g);

}  // namespace fourier::gombrix
