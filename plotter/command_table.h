#pragma once
// The plotter main window's command table: every command of its menu and of
// its four toolbars once, with its menu place, toolbar caption and handler.
// The menu, the toolbars and the dispatch of Ihand_WinRoot are built from it.
#include <vector>

#include "plotter/commands.h"
#include "plotter/state.h"

namespace plotter {

const Main_Command_Table& Main_Commands();
// Declares the main menu and the four toolbars from the table.
void Define_Main_Menu_And_Toolbars();
// Handled commands that the menu and toolbars do not carry: none.
std::vector<int> Commands_Reached_Elsewhere();

}  // namespace plotter
