#include "fourier/gombrix/main_menu.h"

#include "guikit/guikit.h"
#include "guikit/system.h"

namespace fourier::gombrix {

guikit::Window_Spec Main_Window_Spec() {
  guikit::Window_Spec spec;
  spec.title = Program_Title;
  spec.menu = Main_Menu;
  spec.toolbar = Main_Toolbar;
  spec.status_parts = {50, 30, 20};
  return spec;
}

void Define_Main_Menu() {
  using guikit::Menu_Item;
  guikit::Define_Menu(
      Main_Menu,
      {
          Menu_Item{0, Popup_File, "&File"},
          Menu_Item{1, Cmd_New, "&New", "Interactive Input Data"},
          Menu_Item{1, Cmd_Open, "&Open", "Open an Input Data File"},
          Menu_Item{1, Cmd_Save, "&Save", "Save the Current Data in a File"},
          Menu_Item{1, Cmd_Print, "Print &File"},
          Menu_Item{1, 0, ""},
          Menu_Item{1, Cmd_Exit, "E&xit"},
          Menu_Item{0, Popup_Edit, "&Edit"},
          Menu_Item{1, Cmd_Title, "&Title"},
          Menu_Item{1, Cmd_Data_Files, "Data Files"},
          Menu_Item{1, Cmd_Cell, "&Cell Parameters"},
          Menu_Item{1, Cmd_Space_Group, "&Space Group"},
          Menu_Item{1, Cmd_Atoms, "&Atoms"},
          Menu_Item{1, Cmd_List, "&List Informations"},
          Menu_Item{1, Cmd_Procedure, "&Fourier Procedure"},
          Menu_Item{1, Cmd_Reflections, "&Reflections"},
          Menu_Item{1, Cmd_Peaks, "Scan &Peaks"},
          Menu_Item{0, Popup_Calculations, "&Calculations"},
          Menu_Item{1, Cmd_Run, "Fourier Program", "Fourier Calculations"},
          Menu_Item{1, Cmd_Output, "Output Fourier", "View the Fourier Calculations Output"},
          Menu_Item{0, Cmd_Plot, "&Plot", "Plot the Fourier Maps"},
          Menu_Item{0, Popup_Help, "&Help"},
          Menu_Item{1, Cmd_Help, "H&elp", "Help File"},
          Menu_Item{1, Cmd_About, "&About..."},
          Menu_Item{0, Cmd_Quit, "&Quit", "Exit of the Graphic Part"},
      });
  guikit::Define_Toolbar(Main_Toolbar, "",
                         {{Cmd_New, "New", "Interactive Input Data"},
                          {Cmd_Open, "Open", "Open an Input Data File"},
                          {Cmd_Save, "Save", "Save the Current Data in a File"},
                          {Cmd_Run, "Fourier", "Fourier Calculations"},
                          {Cmd_Output, "Output", "View the Fourier Calculations Output"},
                          {Cmd_Plot, "Plot", "Plot the Fourier Maps"},
                          {Cmd_Help, "Help", "Help File"},
                          {Cmd_Quit, "Quit", "Exit of the Graphic Part"}});
}

void Open_Help(Gombrix& g) {
  const char sep = g.settings.dir_sep;
  const std::string path = g.settings.os_kind == "WIND"
                               ? g.settings.suite_folder + sep + "Help" + sep + "fourier.chm"
                               : g.settings.suite_folder + sep + "Html" + sep + "fourier.html";
  guikit::Show_Document(path);
}

}  // namespace fourier::gombrix
