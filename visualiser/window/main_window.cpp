/*
 * Sets up the visualiser's main window and feeds its status bar, job-file chooser and About box.
 * The command lists are filled first, then turned into menus and toolbars, and MAIN_WINDOW opens
 * the window that refers to them by id. Each status-bar writer passes its value through a text
 * function that needs no window, so the wording can be used or checked apart from the display.
 * SELECT_FILE only records the chosen name in the state; it does not read the job.
 */
#include "visualiser/window/main_window.h"

#include <cstdio>
#include <string>
#include <vector>

#include "guikit/commands.h"
#include "guikit/dialogs.h"
#include "guikit/guikit.h"
#include "guikit/program_shell.h"
#include "guikit/system.h"
#include "orbelin/text/program_version.h"
#include "orbelin/text/string_utilities.h"

namespace visualiser::window {

namespace text = orbelin::text;

namespace {

// The place is the menu path, its levels parted by "|"; an empty place means the command has no
// menu entry. The button caption and the tip may be left out for commands found in the menu alone.
guikit::Command Item(int id, std::string place, std::string button = {}, std::string tip = {},
                     bool checkable = false) {
  return {id, std::move(place), std::move(button), std::move(tip), checkable};
}

// A command that does nothing (the help pages and the reflection list are
// not part of the program): shown greyed.
guikit::Command Inactive(guikit::Command c) {
  // The command arrives by value, so the result of Item can be greyed within the same Add call.
  c.enabled = false;
  return c;
}

}  // namespace

void Declare_Main_Commands(guikit::Command_List& t) {
  // The menu, in its order.
  t.Add(Item(Cmd_Open, "&File|&Open\tCtrl+O", "Open", "Open Data File"));
  t.Add(Item(Cmd_Edit_Input, "&File|Edit input QRL file", "Edit", "Edit input file"));
  t.Add(Item(Cmd_Editor, "&File|Open a file in editor"));
  t.Add(Item(Cmd_Close, "&File|Close", "Close", "Close Data File"));
  t.Separator("&File");
  t.Add(Item(Cmd_Print, "&File|Print", "Print", "Print current plot"));
  // Id 0 marks a heading that only opens a submenu. The entries below it repeat its whole path, so
  // renaming the heading means changing their paths too.
  t.Add(Item(0, "&File|Export Plot"));
  t.Add(Item(Cmd_Export_PS, "&File|Export Plot|PostScript File", {}, "Export current plot to PostScript File"));
  t.Add(Item(Cmd_Export_EMF, "&File|Export Plot|Enhanced Windows Metafile", {}, "Export current Plot to EMF file"));
  t.Separator("&File");
  t.Add(Item(Cmd_Exit, "&File|Exit", "Exit", "Exit of the Quendra Program"));
  t.Add(Item(0, "&View|Direction"));
  // The last argument makes the command checkable, as suits a choice or a display switch that
  // stays on. Commands that act once, such as Open or Up, leave it false.
  t.Add(Item(Cmd_View_A, "&View|Direction|a*", "a*", "View in a*", true));
  t.Add(Item(Cmd_View_B, "&View|Direction|b*", "b*", "View in b*", true));
  t.Add(Item(Cmd_View_C, "&View|Direction|c*", "c*", "View in c*", true));
  t.Separator("&View");
  t.Add(Item(0, "&View|Intensities"));
  t.Add(Item(Cmd_I_Obs, "&View|Intensities|I_Obs", {}, {}, true));
  t.Add(Item(Cmd_I_Calc, "&View|Intensities|I_Calc", {}, {}, true));
  t.Add(Item(Cmd_I_Diff, "&View|Intensities|( I_Obs - I_Calc)", {}, {}, true));
  t.Separator("&View");
  t.Add(Inactive(Item(Cmd_List_Reflections, "&View|List Reflections")));
  t.Add(Item(Cmd_Res_Circles, "&Settings|Resolucion circles", {}, "Set resolution circles"));
  t.Add(Item(Cmd_Unit_Cells, "&Settings|Change Unit Cells"));
  t.Add(Item(Cmd_Dynamic_Cell, "&Settings|Dynamic Change of Unit Cell"));
  t.Add(Item(Cmd_Space_Group, "&Settings|Change Space Group"));
  t.Add(Item(Cmd_D_Min, "&Settings|Change d_min"));
  t.Add(Item(Cmd_XYZ_Limits, "&Settings|Setting Limits in XYZ"));
  t.Add(Item(Cmd_ED_Angles, "&Settings|Change ED-planes angles"));
  t.Add(Item(Cmd_Determine_Cell, "&Calculations|Determine Unit Cell"));
  t.Add(Item(Cmd_About, "&Help|About Reciprocal Space Visualizer"));
  t.Add(Inactive(Item(Cmd_Help, "&Help|Reciprocal Space Visualizer Help\tF1")));
  // The commands on toolbars only.
  t.Add(Item(Cmd_View_2D, "", "2D", "2D Visualization", true));
  t.Add(Item(Cmd_View_3D, "", "3D", "3D Visualization", true));
  t.Add(Inactive(Item(Cmd_Help_Button, "", "Help", "Help")));
  t.Add(Item(Cmd_View_User, "", "[uvw]", "View on User choice", true));
  t.Add(Item(Cmd_Layer_Up, "", "Up", "Up direction"));
  t.Add(Item(Cmd_Layer_Down, "", "Down", "Down direction"));
  t.Add(Item(Cmd_Show_Resolution, "", "Resolution", "Active the resolution circles", true));
  t.Add(Item(Cmd_Observed, "", "Observed", "Observed reflections", true));
  t.Add(Item(Cmd_Absences, "", "Absences", "Show the Systematic abscenses", true));
  t.Add(Item(Cmd_Rec_Cell, "", "Cell", "Plot reciprocal cell", true));
  t.Add(Item(Cmd_Rotate_XY, "", "Rotate XY", "Rotation on X or Y axis", true));
  t.Add(Item(Cmd_Rotate_Z, "", "Rotate Z", "Rotation on Z axis", true));
  t.Add(Item(Cmd_Translate, "", "Move", "Traslation", true));
  t.Add(Item(Cmd_New_Centre, "", "Centre", "Locate new center"));
  t.Add(Item(Cmd_Zoom, "", "Zoom", "Zoom", true));
  // The zeros are not commands but part the groups of buttons.
  t.Toolbar(Main_Toolbar, {Cmd_Open, Cmd_Close, 0, Cmd_Edit_Input, 0, Cmd_Print, 0, Cmd_View_2D, Cmd_View_3D, 0,
                           Cmd_Help_Button, 0, Cmd_Exit});
  t.Toolbar(Plane_Toolbar, {Cmd_View_A, Cmd_View_B, Cmd_View_C, 0, Cmd_View_User, 0, Cmd_Layer_Up, Cmd_Layer_Down, 0,
                            Cmd_Show_Resolution, 0, Cmd_Observed, Cmd_Absences, 0, Cmd_Rec_Cell});
  // Cmd_Observed and Cmd_Rec_Cell also stand on the plane toolbar. They are added to the list once
  // and named in both toolbars, so both buttons send the same id.
  t.Toolbar(View3D_Toolbar, {Cmd_Observed, Cmd_Rec_Cell, 0, Cmd_Rotate_XY, Cmd_Rotate_Z, 0, Cmd_Translate,
                             Cmd_New_Centre, 0, Cmd_Zoom});
}

// These commands go in a list of their own because they form the menu of the editor windows, apart
// from that of the main window.
void Declare_Editor_Commands(guikit::Command_List& t) {
  t.Add(Item(Cmd_Editor_Save, "&File|&Save\tCtrl+S", {}, "Save the file"));
  t.Add(Item(Cmd_Editor_Save_As, "&File|Save &As...", {}, "Save the text in another file"));
  t.Separator("&File");
  t.Add(Item(Cmd_Editor_Close, "&File|&Close", {}, "Close the editor"));
}

namespace {

void Declare_About() {
  using guikit::Control;
  // "Version" and "Date" only hold the place of the texts that ABOUT puts in by field id, so the
  // ids here and there must agree.
  guikit::Define_Dialog({About_Dialog,
                         "About...",
                         0,
                         0,
                         {{1001, Control::Picture, "", 0, 0, 0, 50, 50},
                          {About_Title_Field, Control::Label, "Reciprocal Space Visualizer"},
                          {About_Version_Field, Control::Text, "Version"},
                          {About_Date_Field, Control::Text, "Date"}}});
}

}  // namespace

// The order matters: menus and toolbars are defined before the window is opened with their ids,
// and the status bar comes after it because its calls address the open main window. Of the three
// toolbars only the main one is named in the window's specification.
void MAIN_WINDOW(state::Quendra_State& st) {
  guikit::Command_List main, editor;
  Declare_Main_Commands(main);
  main.Define_Menu(Main_Menu);
  main.Define_Toolbars();
  Declare_Editor_Commands(editor);
  editor.Define_Menu(Editor_Menu);
  Declare_About();
  guikit::Window_Spec spec;
  spec.title = "Reciprocal Space Visualizer Program";
  spec.menu = Main_Menu;
  spec.toolbar = Main_Toolbar;
  guikit::Open_Main_Window(spec);
  CREATE_STATUSBAR();
  st.Contour_Window = -1;
}

// The first six widths are the old units in hundreds, rounded: 850 gives 9 and 290 gives 3. They
// add up to 84, and the seventh part takes 16 to make 100.
void CREATE_STATUSBAR() {
  // The proportions of 900, 5000, 720, 850, 290 and 600 units and the rest.
  guikit::Status_Bar_Parts(guikit::Main_Window, {9, 50, 7, 9, 3, 6, 16});
  // Captions sit in the odd parts 1, 3 and 5, each followed by its value in part 2, 4 or 6. A
  // change in the number of parts must be carried into the writers below.
  guikit::Status_Bar_Text(guikit::Main_Window, 1, "Cell Parameters:");
  guikit::Status_Bar_Text(guikit::Main_Window, 3, "Space group:");
  guikit::Status_Bar_Text(guikit::Main_Window, 5, "HKL:");
}

// Lengths take 12 columns and angles 8, so 5 becomes "5.0000" behind six blanks and 90 becomes
// "90.00" behind three. Ordinary values fill 60 characters of the buffer, and snprintf cuts
// anything beyond its size. Leading blanks are kept, which holds the columns in place.
std::string Cell_Status_Text(const orbelin::crystal::Cell_Type& cell) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%12.4f%12.4f%12.4f%8.2f%8.2f%8.2f", cell.Lengths[0],
                cell.Lengths[1], cell.Lengths[2], cell.Angles[0], cell.Angles[1], cell.Angles[2]);
  return std::string(text::Trim_Right(buffer));
}

std::string Spgr_Status_Text(const orbelin::symmetry::Spg_Record& spg) {
  std::string symbol(text::Trim_Right(text::Adjust_Left(spg.HM_Symbol)));
  // Both symbols are trimmed before the test, so one made up of blanks counts as empty and the
  // next choice is tried.
  if (symbol.empty()) symbol = std::string(text::Trim_Right(text::Adjust_Left(spg.Hall_Symbol)));
  if (symbol.empty()) symbol = "Unknown";
  if (symbol.size() > 20) symbol.resize(20);
  return symbol;
}

std::string Hkl_Status_Text(const orbelin::Vec3I& hkl) {
  std::string joined;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) joined += "  ";
    joined += std::to_string(hkl[i]);
  }
  // Usual indices fit, as {1, -2, 3} gives "1  -2  3". Three indices of seven digits would make 25
  // characters, and the last five are dropped.
  if (joined.size() > 20) joined.resize(20);
  return joined;
}

void WRITE_CELL_STATUSBAR(const orbelin::crystal::Cell_Type& cell) {
  guikit::Status_Bar_Text(guikit::Main_Window, 2, Cell_Status_Text(cell));
}

void WRITE_SPGR_STATUSBAR(const orbelin::symmetry::Spg_Record& spg) {
  guikit::Status_Bar_Text(guikit::Main_Window, 4, Spgr_Status_Text(spg));
}

void WRITE_HKL_STATUSBAR(const orbelin::Vec3I& hkl) {
  guikit::Status_Bar_Text(guikit::Main_Window, 6, Hkl_Status_Text(hkl));
}

void SELECT_FILE(state::Quendra_State& st) {
  const char sep = guikit::Path_Separator();
  // Settings_File holds a search pattern here, the current folder followed by "*.qrl", and serves
  // as the chooser's starting entry.
  st.Settings_File = guikit::Current_Folder() + sep + "*.qrl";
  guikit::File_Request request;
  request.mode = guikit::File_Mode::Open;
  request.filter = "Reciprocal Space Visualizer File|*.qrl|";
  request.title = "Quendra Files";
  request.initial = st.Settings_File;
  // The reader opens the job by its name alone, in the chosen file's folder.
  request.change_folder = true;
  const guikit::File_Choice choice = guikit::Select_File(request);
  // The old name is cleared before the answer is looked at, so cancelling leaves Input_File blank
  // instead of naming the earlier job.
  st.Input_File.clear();
  if (!choice.ok) {
    st.File_Code.clear();
    return;
  }
  // Both the platform's separator and "/" end a folder name, so a path that mixes them is still
  // cut after the last one.
  const std::size_t slash = choice.path.find_last_of(std::string(1, sep) + "/");
  st.Input_File = slash == std::string::npos ? choice.path : choice.path.substr(slash + 1);
  if (!st.Input_File.empty()) {
    const std::size_t dot = st.Input_File.rfind('.');
    // Only the last dot counts: "garnet.qrl" gives "garnet" and "run.2.qrl" gives "run.2". A name
    // without a dot is taken whole.
    st.File_Code = dot == std::string::npos ? st.Input_File : st.Input_File.substr(0, dot);
  }
}

// The dialog must have been declared by MAIN_WINDOW before this is called, since it is found here
// by its id.
void ABOUT() {
  // The box stays loaded after it is closed.
  guikit::Show_About_Box(About_Dialog,
                         {{About_Version_Field, Quendra_Version}, {About_Date_Field, orbelin::text::Release_Date(" - ")}},
                         0, false);
}

}  // namespace visualiser::window
