#pragma once
// What outlives one map: the start of the program with its main window, the
// settings file gombrix.set (colours and level line styles, the help browser
// on Unix), the last working folder, the About box, the help file, the title
// screen and the reset of the drawing state.
#include <array>
#include <string>
#include <string_view>

#include "fourier/gombrix/gombrix_state.h"

namespace fourier::gombrix {

// The two built-in colour sets of the 20 contour levels (red, green, blue).
const std::array<std::array<int, 3>, Max_Levels>& Level_Colour_Set(int set);

// Opens the main window with its menus, status bar and date, puts colour
// set 1 on the level entries of the palette and the depth shades, reads the settings file of the
// suite folder (QUORVANE) when there is one and resets the drawing state.
void Start_Up(Gombrix& g);
// The depth shades of the isosurface on palette entries 83 (front) to 95
// (back), light to dark.
void Put_Depth_Shades();
// The settings file named from the environment variable `variable`: read
// (when it exists) and written.
std::string Settings_File_Name(Gombrix& g, std::string_view variable, bool make_folder);
void Load_Settings_File(Gombrix& g, std::string_view variable);
void Read_Settings_File(Gombrix& g, const std::string& path);
void Save_Settings_File(Gombrix& g, std::string_view variable);
// Mode "w..." writes the working folder into the last-folder file; any other
// mode restores it, from the toolbar's zvq.set first, else from the
// last-folder file.
void Last_Folder_File(Gombrix& g, std::string_view mode = "r");

void Show_About_Box(Gombrix& g);
void Show_Help_File(Gombrix& g);
void Draw_Title_Screen(Gombrix& g);
void Reset_View_State(Gombrix& g);
void Clear_Graphics_Area();
void Save_Menu_States(Gombrix& g);
void Restore_Menu_States(Gombrix& g);

}  // namespace fourier::gombrix
