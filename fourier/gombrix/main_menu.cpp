/*
 * Keeps the main window's commands in one set of rows, so that menu, toolbar and handlers share
 * the same identifiers. Define_Main_Menu fills a temporary list through Declare_Main_Rows and
 * builds the guikit menu and toolbar from it; Main_Commands fills its own table from the same rows
 * and adds the handlers. Main_Window_Spec refers to the results by Main_Menu and Main_Toolbar.
 */
#include "fourier/gombrix/main_menu.h"

#include <string>
#include <vector>

#include "guikit/commands.h"
#include "guikit/guikit.h"
#include "guikit/program_shell.h"
#include "guikit/system.h"
#include "orbelin/text/string_utilities.h"

namespace fourier::gombrix {

guikit::Window_Spec Main_Window_Spec() {
  guikit::Window_Spec spec;
  spec.title = Program_Title;
  spec.menu = Main_Menu;
  spec.toolbar = Main_Toolbar;
  // The name of the opened file is written to part 2, so main_window.cpp depends on this division.
  spec.status_parts = {50, 30, 20};
  return spec;
}

void Declare_Main_Rows(guikit::Command_List& t) {
  t.Add({Popup_File, "&File"});
  t.Add({Cmd_New, "&File|&New", "New", "Interactive Input Data"});
  t.Add({Cmd_Open, "&File|&Open", "Open", "Open an Input Data File"});
  t.Add({Cmd_Save, "&File|&Save", "Save", "Save the Current Data in a File"});
  t.Add({Cmd_Print, "&File|Print &File"});
  t.Separator("&File");
  t.Add({Cmd_Exit, "&File|E&xit"});
  t.Add({Popup_Edit, "&Edit"});
  t.Add({Cmd_Title, "&Edit|&Title"});
  t.Add({Cmd_Data_Files, "&Edit|Data Files"});
  t.Add({Cmd_Cell, "&Edit|&Cell Parameters"});
  t.Add({Cmd_Space_Group, "&Edit|&Space Group"});
  t.Add({Cmd_Atoms, "&Edit|&Atoms"});
  t.Add({Cmd_List, "&Edit|&List Informations"});
  t.Add({Cmd_Procedure, "&Edit|&Fourier Procedure"});
  t.Add({Cmd_Reflections, "&Edit|&Reflections"});
  t.Add({Cmd_Peaks, "&Edit|Scan &Peaks"});
  t.Add({Popup_Calculations, "&Calculations"});
  t.Add({Cmd_Run, "&Calculations|Fourier Program", "Fourier", "Fourier Calculations"});
  t.Add({Cmd_Output, "&Calculations|Output Fourier", "Output", "View the Fourier Calculations Output"});
  // A path without a bar has no popup above it: Plot, like Quit below, is itself a menu bar entry.
  t.Add({Cmd_Plot, "&Plot", "Plot", "Plot the Fourier Maps"});
  t.Add({Popup_Help, "&Help"});
  t.Add({Cmd_Help, "&Help|H&elp", "Help", "Help File"});
  t.Add({Cmd_About, "&Help|&About..."});
  t.Add({Cmd_Quit, "&Quit", "Quit", "Exit of the Graphic Part"});
  // These eight are the rows given a caption and a tip above.
  t.Toolbar(Main_Toolbar, {Cmd_New, Cmd_Open, Cmd_Save, Cmd_Run, Cmd_Output, Cmd_Plot, Cmd_Help, Cmd_Quit});
}

void Define_Main_Menu() {
  guikit::Command_List rows;
  Declare_Main_Rows(rows);
  rows.Define_Menu(Main_Menu);
  rows.Define_Toolbars();
}

void Open_Help(Gombrix& g) {
  // In the suite folder, or beside the program when none is named; on Unix
  // with the browser of the settings (blank: the desktop's viewer).  A page
  // the suite does not hold is named, and the user's guide offered.
  const std::string browser(orbelin::text::Trim(g.settings.browser));
  std::vector<std::string> viewer;
  // A setting of blanks only was trimmed to empty, so viewer stays empty, as it does on Windows
  // whatever the setting holds.
  if (g.settings.os_kind != "WIND" && !browser.empty()) viewer = guikit::Split_Command_Line(browser);
  guikit::Show_Suite_Document(g.settings.suite_folder,
                              g.settings.os_kind == "WIND" ? "Help/fourier.chm" : "Html/fourier.html", viewer);
}

}  // namespace fourier::gombrix
