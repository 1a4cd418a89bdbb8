#pragma once
// The visualiser's main window: its menu, the main toolbar and the toolbars
// of the two displays, the seven-part status bar with its writers, the
// job-file chooser and the About box.
#include <string>

#include "guikit/commands.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/math/arrays.h"
#include "orbelin/symmetry/space_group.h"
#include "visualiser/state/quendra_state.h"

namespace visualiser::window {

// Menu, toolbars and dialogs.
inline constexpr int Main_Menu = 30001;
inline constexpr int Main_Toolbar = 30101;
inline constexpr int Plane_Toolbar = 30102;   // second position, 2-D display
inline constexpr int View3D_Toolbar = 30103;  // second position, 3-D display
inline constexpr int Editor_Menu = 30002;     // the menu of the editor windows
inline constexpr int About_Dialog = 122;
inline constexpr int About_Version_Field = 1180;
inline constexpr int About_Date_Field = 1181;
inline constexpr int About_Title_Field = 1215;
// The program's own version, beside the suite's release date in the About
// box and on the title screen.
inline constexpr const char* Quendra_Version = "02.00";

// Commands of the menu and the toolbars.
enum Command : int {
  Cmd_About = 40005,
  Cmd_Help = 40006,
  Cmd_Open = 40007,
  Cmd_Export_PS = 40008,
  Cmd_Export_EMF = 40009,
  Cmd_Close = 40010,
  Cmd_Res_Circles = 40012,
  Cmd_I_Obs = 40013,
  Cmd_I_Calc = 40014,
  Cmd_I_Diff = 40017,
  Cmd_Editor = 40018,
  Cmd_Unit_Cells = 40019,
  Cmd_Space_Group = 40020,
  Cmd_D_Min = 40021,
  Cmd_List_Reflections = 40022,
  Cmd_ED_Angles = 40023,
  Cmd_Dynamic_Cell = 40024,
  Cmd_XYZ_Limits = 40025,
  Cmd_Determine_Cell = 40027,
  Cmd_View_B = 40101,
  Cmd_View_C = 40102,
  Cmd_View_User = 40103,
  Cmd_Layer_Up = 40104,
  Cmd_Observed = 40105,
  Cmd_Absences = 40106,
  Cmd_Print = 40107,
  Cmd_Help_Button = 40108,
  Cmd_Rec_Cell = 40109,
  Cmd_Layer_Down = 40110,
  Cmd_Show_Resolution = 40111,
  Cmd_View_3D = 40112,
  Cmd_Exit = 40113,
  Cmd_View_A = 40114,
  Cmd_Edit_Input = 40115,
  Cmd_Rotate_Z = 40116,
  Cmd_View_2D = 40117,
  Cmd_Rotate_XY = 40118,
  Cmd_Translate = 40120,
  Cmd_Zoom = 40119,
  Cmd_New_Centre = 40122,
  // The editor windows' own menu.
  Cmd_Editor_Save = 40131,
  Cmd_Editor_Save_As = 40132,
  Cmd_Editor_Close = 40133,
};

// The commands of the main window (its menu and its three toolbars) and of
// the editor windows' menu: ids, places, captions and tips; the handlers are
// the event loop's (visualiser/events/event_loop.h, editor_windows.h).
void Declare_Main_Commands(guikit::Command_List& t);
void Declare_Editor_Commands(guikit::Command_List& t);

// Declares the menu, the toolbars and the About box, opens the main window
// "Reciprocal Space Visualizer Program" with the status bar and sets
// Contour_Window to -1.
void MAIN_WINDOW(state::Quendra_State& st);
void CREATE_STATUSBAR();

// Status-bar part 2: a, b, c (F12.4) and the angles (F8.2).
void WRITE_CELL_STATUSBAR(const orbelin::crystal::Cell_Type& cell);
// Part 4: the Hermann-Mauguin symbol, else the Hall symbol, else "Unknown".
void WRITE_SPGR_STATUSBAR(const orbelin::symmetry::Spg_Record& spg);
// Part 6: h, k, l joined by two blanks (at most 20 characters).
void WRITE_HKL_STATUSBAR(const orbelin::Vec3I& hkl);

// The job-file chooser: Input_File the chosen name without its folder (blank
// when cancelled), File_Code that name without its last extension.
void SELECT_FILE(state::Quendra_State& st);
void ABOUT();

// The texts the writers put, for callers that need them without a window.
std::string Cell_Status_Text(const orbelin::crystal::Cell_Type& cell);
std::string Spgr_Status_Text(const orbelin::symmetry::Spg_Record& spg);
std::string Hkl_Status_Text(const orbelin::Vec3I& hkl);

}  // namespace visualiser::window
