#pragma once
// The main program of the control-file editor: the start in its fixed order,
// the main window (menu, toolbar, status bar and the main dialog with its
// buttons and the picture of the structure), and the event loop that turns
// every command into one operation of the document, the settings, the
// programs started or a dialog of the model.
#include "editor/editor_state.h"
#include "guikit/commands.h"
#include "guikit/guikit.h"

namespace editor {

inline constexpr int Main_Menu = 30001;
inline constexpr int Main_Toolbar = 1;
inline constexpr int About_Dialog = 102;

// The commands of the main window's menu and toolbar with their handlers:
// the menu, the toolbar and the dispatch of the event loop are made from
// this one table.  The user tools after the first are given their numbers
// at the start (40145 upwards) and are run beside it.
using Main_Command_Table = guikit::Command_Table<Editor>;
Main_Command_Table& Main_Commands();

// Declares the menu, toolbar and dialogs, opens the main window with the
// main dialog in it, writes the credit line and the status line, and draws
// the picture of the current code.
void Open_Main_Window(Editor& ed);
// Declares the main dialog and the About box.
void Define_Main_Dialogs();
void Show_About_Box();

// The start: command line, settings, window, user tools, the document items
// and buttons off, the browser for help pages, the control file of the
// command line.
void Start_Editor(Editor& ed);

// One message of the loop; false when it ends the program (exit or a close
// request of the main window).  The external-change check follows every
// message that does not end the program.
bool Handle_Event(Editor& ed, const guikit::Event& event);

// Start, the loop until exit, the settings written: the whole program.
void Editor_Main(Editor& ed);

// Shows a help page of the help folder ("index.htm", "dialog_main.htm").
void Show_Help_Page(const Editor& ed, std::string_view page);

}  // namespace editor
