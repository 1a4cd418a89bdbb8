/*
 * Builds two tables of commands, one for the main window and one for the plot window, in which a
 * command id ties a row (menu path, button caption, tip) to the handler that carries it out. Each
 * table is made on the first call of its accessor, rows and toolbars first and handlers after
 * them, and is handed out as const from then on. The handlers work on the Gombrix object passed to
 * them, so what one command leaves there, such as the error flag of a load, decides what follows.
 * Leaving the plot or the program is recorded there as a flag.
 */
#include "fourier/gombrix/commands.h"

#include "fourier/gombrix/contour_section.h"
#include "fourier/gombrix/exports.h"
#include "fourier/gombrix/fourier_input.h"
#include "fourier/gombrix/input_dialog.h"
#include "fourier/gombrix/isosurface_view.h"
#include "fourier/gombrix/levels.h"
#include "fourier/gombrix/main_window.h"
#include "fourier/gombrix/map_load.h"
#include "fourier/gombrix/plane.h"
#include "fourier/gombrix/plot_window.h"
#include "fourier/gombrix/pointer.h"
#include "fourier/gombrix/sections.h"
#include "fourier/gombrix/settings.h"

namespace fourier::gombrix {

namespace {

// The menu place of a row is its path: "&File|&New" lies under the popup row "&File", while
// "&Plot" and "&Quit" have no bar and stand at the top level. The ids given a button caption here
// are the same eight that the toolbar lists, so a new button needs both.
void Main_Rows(Commands& t) {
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
  t.Add({Cmd_Plot, "&Plot", "Plot", "Plot the Fourier Maps"});
  t.Add({Popup_Help, "&Help"});
  t.Add({Cmd_Help, "&Help|H&elp", "Help", "Help File"});
  t.Add({Cmd_About, "&Help|&About..."});
  t.Add({Cmd_Quit, "&Quit", "Quit", "Exit of the Graphic Part"});
  t.Toolbar(Main_Toolbar, {Cmd_New, Cmd_Open, Cmd_Save, Cmd_Run, Cmd_Output, Cmd_Plot, Cmd_Help, Cmd_Quit});
}

// Puts the title screen back once a plot command is done, but only when os_kind is "UNIX"; with
// another value it does nothing.
void After_Plot(Gombrix& g) {
  if (g.settings.os_kind == "UNIX") Draw_Title_Screen(g);
}

void Main_Handlers(Commands& t) {
  t.Handle(Cmd_Open, [](Gombrix& g, int) {
    Open_Input(g);
    // Opening goes straight on to the plot only for input kinds 1 to 3 read without error; with
    // kind 0 or 4, say, the command ends after Open_Input.
    if (!g.input.error_flag && g.map.input_kind >= 1 && g.map.input_kind <= 3) {
      Plot_Window(g);
      After_Plot(g);
    }
  });
  t.Handle(Cmd_New, [](Gombrix& g, int) { New_Input(g); });
  t.Handle(Cmd_Title, [](Gombrix& g, int) { Edit_Page_Command(g, -1); });
  static constexpr std::pair<int, int> Pages[] = {
      {Cmd_Data_Files, Page_Data_Files}, {Cmd_Cell, Page_Cell},        {Cmd_Space_Group, Page_Space_Group},
      {Cmd_Atoms, Page_Atoms},           {Cmd_List, Page_List},        {Cmd_Procedure, Page_Fourier},
      {Cmd_Reflections, Page_Reflections}, {Cmd_Peaks, Page_Peaks}};
  for (const auto& [command, page] : Pages) {
    // A structured binding cannot be captured by a lambda before C++20, hence the plain int. It is
    // captured by value because the handler is called after this loop has ended.
    const int p = page;
    t.Handle(command, [p](Gombrix& g, int) { Edit_Page_Command(g, p); });
  }
  t.Handle(Cmd_Save, [](Gombrix& g, int) { Write_Fourier_Input(g); });
  t.Handle(Cmd_Print, [](Gombrix& g, int) { Print_File(g); });
  t.Handle(Cmd_Run, [](Gombrix& g, int) {
    Run_Ombrix(g);
    // Without run_done the old map stays and no plot opens. After a run, a failed load skips the
    // plot window, but After_Plot is still called.
    if (g.input.run_done) {
      Load_Binary_Map(g);
      if (!g.input.error_flag) Plot_Window(g);
      After_Plot(g);
    }
  });
  t.Handle(Cmd_Output, [](Gombrix& g, int) { View_Output(g); });
  t.Handle(Cmd_Plot, [](Gombrix& g, int) {
    Plot_Window(g);
    After_Plot(g);
  });
  t.Handle(Cmd_Help, [](Gombrix& g, int) { Show_Help_File(g); });
  t.Handle(Cmd_About, [](Gombrix& g, int) { Show_About_Box(g); });
  // The menu's Exit and the Quit button share one handler; Exit_Sequence runs before the flag is
  // set.
  t.Handle({Cmd_Exit, Cmd_Quit}, [](Gombrix& g, int) {
    Exit_Sequence(g);
    g.program_ends = true;
  });
}

void Plot_Rows(Commands& t) {
  // Makes the row of a button that stands for a state of the view, such as a contour kind, the
  // pointer or the legends, rather than a single action. The values after the tip are positional,
  // so they must follow the field order of guikit::Command. The empty path means no menu entry.
  auto mode = [](int id, const char* button, const char* tip) {
    return guikit::Command{id, "", button, tip, true, false, true, -1, true};
  };
  t.Add(mode(Cmd_Contour_2D, "2D", "Contour 2D"));
  t.Add(mode(Cmd_Fill_2D, "Fill", "Fill Contour 2D"));
  t.Add(mode(Cmd_Contour_3D, "3D", "Contour 3D"));
  t.Add(mode(Cmd_Isosurface, "Iso", "Isosurface"));
  t.Add({Cmd_Next_Axis, "", "XYZ", "X, Y, Z Perspective"});
  t.Add({Cmd_Layer_Up, "", "+1", "Actual Layer +1"});
  t.Add({Cmd_Layer_Down, "", "-1", "Actual Layer -1"});
  t.Add({Cmd_Layer_Sum, "", "Sum", "Adding layers to one"});
  t.Add({Cmd_Simulation, "", "Show", "Simulation Show"});
  t.Add(mode(Cmd_Pointer, "Pointer", "Active the Pointer"));
  t.Add(mode(Cmd_Show_Atoms, "Atoms", "Active the Atoms Representation"));
  t.Add({Cmd_Print_View, "", "Print", "Print the actual view"});
  t.Add({Cmd_Export_WMF, "", "WMF", "Create a Windows Metafile of the actual vision"});
  t.Add({Cmd_Export_PS, "", "PS", "Create a Postscript File of the actual vision"});
  t.Add({Cmd_Export_ASCII, "", "ASCII", "Create an ASCII File of the actual vision"});
  t.Add({Cmd_Init_Graphics, "", "Init", "Initialize all graphics parameters"});
  t.Add({Cmd_Leave_Plot, "", "Exit", "Exit on Graphics part"});
  t.Add({Cmd_Limits, "", "Limits", "Limits of the Fourier Map"});
  t.Add({Cmd_Plane, "", "Plane", "Defining a Plane"});
  t.Add({Cmd_Levels, "", "Levels", "Defining Levels on Maps"});
  // The perspective of the graphics is not defined by a dialog of its own:
  // its button stays greyed.
  t.Add({Cmd_Perspective, "", "View", "Defining Perspective of Graphics", false, false, false});
  t.Add(mode(Cmd_Legends, "Legends", "On/OFF Legends"));
  t.Add({Cmd_Background, "", "Back", "Background colours"});
  t.Add({Cmd_Foreground, "", "Fore", "Foreground Colours"});
  // Every plot row has an empty menu path and is listed in one of the two toolbars, 17 here and 7
  // in the second; an id left out of both would have a row but no button.
  t.Toolbar(Plot_Toolbar, {Cmd_Contour_2D, Cmd_Fill_2D, Cmd_Contour_3D, Cmd_Isosurface, Cmd_Next_Axis, Cmd_Layer_Up,
                           Cmd_Layer_Down, Cmd_Layer_Sum, Cmd_Simulation, Cmd_Pointer, Cmd_Show_Atoms, Cmd_Print_View,
                           Cmd_Export_WMF, Cmd_Export_PS, Cmd_Export_ASCII, Cmd_Init_Graphics, Cmd_Leave_Plot});
  t.Toolbar(Plot_Toolbar_2,
            {Cmd_Limits, Cmd_Plane, Cmd_Levels, Cmd_Perspective, Cmd_Legends, Cmd_Background, Cmd_Foreground});
}

void Plot_Handlers(Commands& t) {
  t.Handle(Cmd_Contour_2D, [](Gombrix& g, int) { Set_View_Mode(g, 1); });
  t.Handle(Cmd_Fill_2D, [](Gombrix& g, int) { Set_View_Mode(g, 2); });
  t.Handle(Cmd_Contour_3D, [](Gombrix& g, int) { Set_View_Mode(g, 3); });
  // The isosurface has its own entry function instead of a Set_View_Mode call like modes 1 to 3.
  t.Handle(Cmd_Isosurface, [](Gombrix& g, int) { Enter_Isosurface_View(g); });
  t.Handle(Cmd_Next_Axis, [](Gombrix& g, int) { Next_View_Axis(g); });
  // The id tells the two buttons apart: Cmd_Layer_Up steps by +1, Cmd_Layer_Down by -1.
  t.Handle({Cmd_Layer_Up, Cmd_Layer_Down}, [](Gombrix& g, int id) { Layer_Step(g, id == Cmd_Layer_Up ? +1 : -1); });
  t.Handle(Cmd_Simulation, [](Gombrix& g, int) { Simulation_Show(g); });
  t.Handle(Cmd_Legends, [](Gombrix& g, int) { Toggle_Legends(g); });
  t.Handle(Cmd_Show_Atoms, [](Gombrix& g, int) { Toggle_Atoms(g); });
  t.Handle(Cmd_Pointer, [](Gombrix& g, int) { Toggle_Pointer(g); });
  t.Handle(Cmd_Plane, [](Gombrix& g, int) { Define_Plane(g); });
  t.Handle(Cmd_Print_View, [](Gombrix& g, int) { Print_View(g); });
  t.Handle(Cmd_Export_WMF, [](Gombrix& g, int) { Export_WMF(g); });
  t.Handle(Cmd_Export_PS, [](Gombrix& g, int) { Export_PS(g); });
  t.Handle(Cmd_Export_ASCII, [](Gombrix& g, int) { Export_ASCII(g); });
  t.Handle(Cmd_Layer_Sum, [](Gombrix& g, int) { Layer_Sum_Dialog(g); });
  // The flag passed is true for the background button and false for the foreground one.
  t.Handle({Cmd_Background, Cmd_Foreground}, [](Gombrix& g, int id) { Choose_Window_Colour(g, id == Cmd_Background); });
  t.Handle(Cmd_Levels, [](Gombrix& g, int) {
    // View mode 4 has a level dialog of its own; modes 1 to 3 share Define_Levels. The limits
    // command below splits the same way, so a new view mode must be considered in both.
    if (g.view.view_mode != 4) Define_Levels(g);
    else Define_Iso_Level(g);
  });
  t.Handle(Cmd_Init_Graphics, [](Gombrix& g, int) { Init_Graphics(g); });
  t.Handle(Cmd_Limits, [](Gombrix& g, int) {
    if (g.view.view_mode != 4) Define_Limits(g);
    else Define_Iso_Limits(g);
  });
  // Empty because the button is greyed; with it, each id of Plot_Rows has a handler.
  t.Handle(Cmd_Perspective, [](Gombrix&, int) {});
  // Only sets the flag; nothing is closed here, and program_ends is left alone, so leaving the
  // plot does not by itself end the program.
  t.Handle(Cmd_Leave_Plot, [](Gombrix& g, int) { g.plot_left = true; });
}

}  // namespace

// The local static is filled by the lambda on the first call, and later calls return the same
// object, so the reference stays valid while the program runs.
const Commands& Main_Commands() {
  static const Commands table = [] {
    Commands t;
    Main_Rows(t);
    Main_Handlers(t);
    return t;
  }();
  return table;
}

const Commands& Plot_Commands() {
  static const Commands table = [] {
    Commands t;
    Plot_Rows(t);
    Plot_Handlers(t);
    return t;
  }();
  return table;
}

}  // namespace fourier::gombrix
