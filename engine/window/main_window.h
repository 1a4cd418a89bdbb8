#pragma once
// The main program of the windowed engine wqvrn: the start-up (system kind,
// suite folder, window factor, last working folder), the main window with its
// menu, message pane and plot pane, the command line (a control file with an
// optional data file, or a sequential series), the event loop and the exit.
#include <string>
#include <vector>

#include "engine/window/window_shell.h"
#include "guikit/commands.h"
#include "guikit/guikit.h"

namespace engine::window {

// The commands of menu 30001 with their handlers; the menu is declared from
// them and the event loop dispatches through them.
using Commands = guikit::Command_Table<Shell>;
const Commands& Main_Commands();
// Declares menu 30001.
void Define_Main_Menu();

// The start-up up to the event loop: the job of the command line runs
// before it returns.
void Start_Up(Shell& shell, const std::vector<std::string>& args);
// One event of the loop; false when the program ends.
bool Dispatch_Event(Shell& shell, const guikit::Event& event);
// Records the working folder and the code in the last-folder file and
// closes the window.
void Exit_Sequence(Shell& shell);

// Start-up, event loop and exit; returns the exit status.
int Engine_Main(Shell& shell, const std::vector<std::string>& args);

// The window factor of the dimension file: the number after the "=" of its
// first line holding "shorten" (0.7 when it is unreadable; `factor` kept when
// the file, the key or the "=" is missing).
float Read_Window_Factor(const std::string& path, float factor);

}  // namespace engine::window
