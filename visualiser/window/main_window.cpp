#include "visualiser/window/main_window.h"

#include <cstdio>

#include "guikit/dialogs.h"
#include "guikit/guikit.h"
#include "guikit/system.h"
#include "orbelin/text/string_utilities.h"

namespace visualiser::window {

namespace text = orbelin::text;

namespace {

void Declare_Menu() {
  guikit::Define_Menu(
      Main_Menu,
      {{0, 0, "&File"},
       {1, Cmd_Open, "&Open\tCtrl+O"},
       {1, Cmd_Edit_Input, "Edit input QRL file"},
       {1, Cmd_Editor, "Open a file in editor"},
       {1, Cmd_Close, "Close"},
       {1, 0, ""},
       {1, Cmd_Print, "Print", "Print current plot"},
       {1, 0, "Export Plot"},
       {2, Cmd_Export_PS, "PostScript File", "Export current plot to PostScript File"},
       {2, Cmd_Export_EMF, "Enhanced Windows Metafile", "Export current Plot to EMF file"},
       {1, 0, ""},
       {1, Cmd_Exit, "Exit", "Exit of the Quendra Program"},
       {0, 0, "&View"},
       {1, 0, "Direction"},
       {2, Cmd_View_A, "a*"},
       {2, Cmd_View_B, "b*"},
       {2, Cmd_View_C, "c*"},
       {1, 0, ""},
       {1, 0, "Intensities"},
       {2, Cmd_I_Obs, "I_Obs"},
       {2, Cmd_I_Calc, "I_Calc"},
       {2, Cmd_I_Diff, "( I_Obs - I_Calc)"},
       {1, 0, ""},
       {1, Cmd_List_Reflections, "List Reflections"},
       {0, 0, "&Settings"},
       {1, Cmd_Res_Circles, "Resolucion circles", "Set resolution circles"},
       {1, Cmd_Unit_Cells, "Change Unit Cells"},
       {1, Cmd_Dynamic_Cell, "Dynamic Change of Unit Cell"},
       {1, Cmd_Space_Group, "Change Space Group"},
       {1, Cmd_D_Min, "Change d_min"},
       {1, Cmd_XYZ_Limits, "Setting Limits in XYZ"},
       {1, Cmd_ED_Angles, "Change ED-planes angles"},
       {0, 0, "&Calculations"},
       {1, Cmd_Determine_Cell, "Determine Unit Cell"},
       {0, 0, "&Help"},
       {1, Cmd_About, "About Reciprocal Space Visualizer"},
       {1, Cmd_Help, "Reciprocal Space Visualizer Help\tF1"}});
  guikit::Define_Menu(Editor_Menu, {{0, 0, "&File"},
                                    {1, Cmd_Editor_Save, "&Save\tCtrl+S", "Save the file"},
                                    {1, Cmd_Editor_Save_As, "Save &As...", "Save the text in another file"},
                                    {1, 0, ""},
                                    {1, Cmd_Editor_Close, "&Close", "Close the editor"}});
}

guikit::Toolbar_Button Button(int command, const char* tip, bool toggle = false) {
  return {command, tip, tip, -1, toggle};
}
const guikit::Toolbar_Button Separator{};

void Declare_Toolbars() {
  guikit::Define_Toolbar(
      Main_Toolbar, "",
      {Button(Cmd_Open, "Open Data File"), Button(Cmd_Close, "Close Data File"), Separator,
       Button(Cmd_Edit_Input, "Edit input file"), Separator, Button(Cmd_Print, "Print Plot"),
       Separator, Button(Cmd_View_2D, "2D Visualization"), Button(Cmd_View_3D, "3D Visualization"),
       Separator, Button(Cmd_Help_Button, "Help"), Separator,
       Button(Cmd_Exit, "Exit of the Quendra Program")});
  guikit::Define_Toolbar(
      Plane_Toolbar, "",
      {Button(Cmd_View_A, "View in a*"), Button(Cmd_View_B, "View in b*"),
       Button(Cmd_View_C, "View in c*"), Separator, Button(Cmd_View_User, "View on User choice"),
       Separator, Button(Cmd_Layer_Up, "Up direction"), Button(Cmd_Layer_Down, "Down direction"),
       Separator, Button(Cmd_Show_Resolution, "Active the resolution circles", true), Separator,
       Button(Cmd_Observed, "Observed reflections", true),
       Button(Cmd_Absences, "Show the Systematic abscenses", true), Separator,
       Button(Cmd_Rec_Cell, "Plot reciprocal cell", true)});
  guikit::Define_Toolbar(
      View3D_Toolbar, "",
      {Button(Cmd_Observed, "Observed reflections", true),
       Button(Cmd_Rec_Cell, "Plot reciprocal cell", true), Separator,
       Button(Cmd_Rotate_XY, "Rotation on X or Y axis", true),
       Button(Cmd_Rotate_Z, "Rotation on Z axis", true), Separator,
       Button(Cmd_Translate, "Traslation", true), Button(Cmd_New_Centre, "Locate new center"),
       Separator, Button(Cmd_Zoom, "Zoom", true)});
}

void Declare_About() {
  using guikit::Control;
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

void MAIN_WINDOW(state::Quendra_State& st) {
  Declare_Menu();
  Declare_Toolbars();
  Declare_About();
  guikit::Window_Spec spec;
  spec.title = "Reciprocal Space Visualizer Program";
  spec.menu = Main_Menu;
  spec.toolbar = Main_Toolbar;
  guikit::Open_Main_Window(spec);
  CREATE_STATUSBAR();
  st.Contour_Window = -1;
}

void CREATE_STATUSBAR() {
  // The proportions of 900, 5000, 720, 850, 290 and 600 units and the rest.
  guikit::Status_Bar_Parts(guikit::Main_Window, {9, 50, 7, 9, 3, 6, 16});
  guikit::Status_Bar_Text(guikit::Main_Window, 1, "Cell Parameters:");
  guikit::Status_Bar_Text(guikit::Main_Window, 3, "Space group:");
  guikit::Status_Bar_Text(guikit::Main_Window, 5, "HKL:");
}

std::string Cell_Status_Text(const orbelin::crystal::Cell_Type& cell) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%12.4f%12.4f%12.4f%8.2f%8.2f%8.2f", cell.Lengths[0],
                cell.Lengths[1], cell.Lengths[2], cell.Angles[0], cell.Angles[1], cell.Angles[2]);
  return std::string(text::Trim_Right(buffer));
}

std::string Spgr_Status_Text(const orbelin::symmetry::Spg_Record& spg) {
  std::string symbol(text::Trim_Right(text::Adjust_Left(spg.HM_Symbol)));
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
  st.Settings_File = guikit::Current_Folder() + sep + "*.qrl";
  guikit::File_Request request;
  request.mode = guikit::File_Mode::Open;
  request.filter = "Reciprocal Space Visualizer File|*.qrl|";
  request.title = "Quendra Files";
  request.initial = st.Settings_File;
  // The reader opens the job by its name alone, in the chosen file's folder.
  request.change_folder = true;
  const guikit::File_Choice choice = guikit::Select_File(request);
  st.Input_File.clear();
  if (!choice.ok) {
    st.File_Code.clear();
    return;
  }
  const std::size_t slash = choice.path.find_last_of(std::string(1, sep) + "/");
  st.Input_File = slash == std::string::npos ? choice.path : choice.path.substr(slash + 1);
  if (!st.Input_File.empty()) {
    const std::size_t dot = st.Input_File.rfind('.');
    st.File_Code = dot == std::string::npos ? st.Input_File : st.Input_File.substr(0, dot);
  }
}

void ABOUT() {
  guikit::Dialog_Load(About_Dialog);
  guikit::Put_Text(About_Version_Field, "02.00");
  guikit::Put_Text(About_Date_Field, "Dec - 2026");
  guikit::Dialog_Show(guikit::Dialog_Mode::Modal);
}

}  // namespace visualiser::window
