#pragma once
// The editor's settings file tolvex.set (the external text editor, the
// engine executable, the browser, the last working folder and up to ten
// user tools), read once at start and written once at exit, and the Tools
// menu's "User Defined" items made from the tools.
#include <string>

#include "editor/editor_state.h"

namespace editor {

// The path of tolvex.set: in the suite folder on Windows (the current folder
// when QUORVANE is unset), in ~/.zxq elsewhere.
std::string Settings_Path(const Editor& ed);

// Finds the system, the suite folder and the help folder, then reads the
// file when there is one (any order of its lines, comments and blank lines
// skipped, keys of five characters compared exactly).  Never fails.
void Read_Settings(Editor& ed);
// Writes the file, the current folder as the last working folder; on Unix
// the folder ~/.zxq is made when missing.  False when it cannot be written.
bool Write_Settings(Editor& ed);

// Tool 1 takes the placeholder item 40043, tool k from 2 the number
// 40143 + k after it; no tool disables the submenu.
void Build_User_Tools_Menu(Editor& ed);

}  // namespace editor
