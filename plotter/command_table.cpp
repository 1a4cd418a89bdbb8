/*
 * Builds one table that ties command ids to their menu places, toolbar buttons and the functions
 * that carry them out. The rows are declared first, then the toolbars that refer to them, then the
 * handlers, with two more groups added by calls into other modules. The table is made once, on
 * first use, and is read-only afterwards; the menu and the toolbars are both defined from it.
 * Handlers affect one another through the Plotter_State passed in and through the ticked or greyed
 * state of menu items.
 */
#include "plotter/command_table.h"

#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/string_utilities.h"
#include "plotter/about.h"
#include "plotter/axis_titles.h"
#include "plotter/buffer_files.h"
#include "plotter/fault.h"
#include "plotter/generic_graphics.h"
#include "plotter/graph2d.h"
#include "plotter/graphics_export.h"
#include "plotter/hkl_gen.h"
#include "plotter/exit_procedure.h"
#include "plotter/model3d.h"
#include "plotter/mouse_edit.h"
#include "plotter/multi_graphs.h"
#include "plotter/open_files.h"
#include "plotter/outside_programs.h"
#include "plotter/plot_modes.h"
#include "plotter/preferences_dialog.h"
#include "plotter/profile_commands.h"
#include "plotter/profile_transforms.h"
#include "plotter/quick_view.h"
#include "plotter/redraw.h"
#include "plotter/xspace.h"

namespace plotter {

namespace {

using namespace cmd;
using orbelin::text::Trim_Right;
using St = Plotter_State;

// Prompts of the calculation tools go to part 1 of the main window's status bar; switching a tool
// off writes a blank there to remove the prompt.
void status1(std::string_view text) { guikit::Status_Bar_Text(guikit::Main_Window, 1, text); }

// A row of the table: the command, its menu place, its toolbar caption and tip.
struct Adder {
  Main_Command_Table& t;
  // With the defaults a row is a menu item without a button; an empty place with a caption makes a
  // button without a menu item.
  void operator()(int id, const char* place, const char* button = "", const char* tip = "") const {
    t.Add({id, place, button, tip});
  }
};

// The menu places, in menu order, with the toolbar captions of the commands
// that buttons carry: the File, Plot, Profiles, Options and X space menus.
void declare_first_menus(Main_Command_Table& t) {
  // A bar in the place goes one level down, so "&File|Save Data as|Free Format File (.dat)" lies
  // in a submenu, and & marks the mnemonic letter. The order of the calls is the order of the
  // items, so moving a call moves its item.
  const Adder add{t};
  add(Open_Pattern, "&File|Open Pattern file (*.dat)", "Open", "Open Pattern file (*.dat)");
  add(Open_Prf, "&File|Open Rietveld/Profile file (*.prf)", "PRF", "Open Rietveld/Profile file (*.prf)");
  add(Open_Buffer, "&File|Open Buffer file (*.buf)");
  add(Open_Raw, "&File|Open Raw Data file (ZQJ: lx01, lx05)");
  add(Open_Numors, "&File|Open Numor File (QXV)");
  add(Open_Instrument_Numors, "&File|Open QXV Instrument + Numors");
  add(View_Numor_Header, "&File|View Header Numor...");
  add(Quick_View, "&File|Quick View PRF");
  add(Drevant_2D, "&File|Drevant 2D");
  add(Generic_Graphs, "&File|Drevant Generic Graphs");
  t.Separator("&File");
  add(Export_Free_Format, "&File|Save Data as|Free Format File (.dat)");
  add(Export_XY_File, "&File|Save Data as|XY / XYS Data File (.xys)");
  add(Save_Buffer, "&File|Save Buffer file...");
  add(Save_Graphic, "&File|Save Graphic into file...", "Save graphic", "Save Graphic into file...");
  add(Print, "&File|Print...", "Print", "Print...");
  t.Separator("&File");
  add(Reset, "&File|Reset", "Reset", "Reset");
  t.Separator("&File");
  // The numbers shown run from 1, while the handler of Last_File[k] opens config.last_files[k],
  // counted from 0: item 1 is entry 0.
  const char* last[5] = {"&File|1. <Empty>", "&File|2. <Empty>", "&File|3. <Empty>", "&File|4. <Empty>",
                         "&File|5. <Empty>"};
  for (int k = 0; k < 5; ++k) add(Last_File[k], last[k]);
  t.Separator("&File");
  add(Exit, "&File|E&xit", "Exit", "Exit");

  add(Focus, "&Plot|Focus", "Focus", "Focus");
  // The fifth value is true on the rows whose tick this file sets or clears later. Such rows go to
  // Add directly because Adder passes four values only.
  t.Add({View_Target, "&Plot|View target at centre", "", "", true});
  t.Separator("&Plot");
  add(Graph_2D, "&Plot|Graph 2D", "2D", "Graph 2D");
  add(Graph_3D, "&Plot|Graph 3D", "3D", "Graph 3D");
  add(Graph_2D_Contour, "&Plot|Graph 2D Contour", "Contour", "Graph 2D Contour");
  add(Graph_3D_Surface, "&Plot|Graph 3D Surface", "Surface", "Graph 3D Surface");
  add(Model_3D, "&Plot|OpenGL 3D model", "Model", "OpenGL 3D model");

  add(Shift, "P&rofiles|Shift");
  add(Offset_Align, "P&rofiles|Offset/Align");
  add(Scaling_X, "P&rofiles|Scaling X");
  add(Scaling_Y, "P&rofiles|Scaling Y");
  add(Normalize, "P&rofiles|Normalize(Monitor)");
  add(Copy_Profile, "P&rofiles|Copy profile");
  add(Show, "P&rofiles|Show");
  add(Sorting, "P&rofiles|Sorting");
  add(Delete, "P&rofiles|Delete");

  add(Select_Excluded, "&Options|Select excluded regions", "Excl.", "Select excluded regions");
  add(Insert_Excluded, "&Options|Insert excluded regions");
  add(Admin_Excluded, "&Options|Admin excluded regions");
  add(Playing, "&Options|Playing");
  add(Preferences, "&Options|Preferences...");

  // Without a bar the place is the menu title itself, which gives the whole menu an id.
  add(X_Space, "&X space");
  add(X_2Theta, "&X space|2theta");
  add(X_TOF, "&X space|Time (TOF)");
  add(X_D, "&X space|d-space");
  add(X_Q, "&X space|Q-space");
  add(X_S, "&X space|s-space");
  t.Separator("&X space");
  add(Change_Wavelength, "&X space|Change wavelength");
  add(Change_Dtt, "&X space|Change ddt1/dtt2");

}

// The Calculations menu.
void declare_calculations(Main_Command_Table& t) {
  const Adder add{t};
  add(Summation, "&Calculations|Summation");
  add(Difference, "&Calculations|Difference");
  add(Average, "&Calculations|Average");
  add(Multiply_Y, "&Calculations|Multiply Y / Shift X / Normalize");
  add(Apply_Efficiency, "&Calculations|Apply Eff. Corr.");
  // Smoothing, and likewise Profile fitting, Peak detection and Background below, has a row of its
  // own ahead of its submenu's rows, so the submenu has an id as well as its items.
  add(Smoothing, "&Calculations|Smoothing");
  add(Fourier_Filtering, "&Calculations|Smoothing|Fourier filtering");
  add(Polynomial_Filtering, "&Calculations|Smoothing|Polynomial filtering");
  add(Profile_Fitting, "&Calculations|Profile fitting");
  add(Fit_Enable, "&Calculations|Profile fitting|Enable", "Fit on", "Profile fitting: enable");
  add(Fit_Disable, "&Calculations|Profile fitting|Disabled", "Fit off", "Profile fitting: disable");
  t.Add({Fit_Auto, "&Calculations|Profile fitting|Auto detection", "", "", true});
  add(Fit_Clear, "&Calculations|Profile fitting|Clear all");
  add(Fit_Start, "&Calculations|Profile fitting|Start Refinement");
  add(Peak_Detection, "&Calculations|Peak detection");
  add(Peaks_Enable, "&Calculations|Peak detection|Enable", "Peaks on", "Peak detection: enable");
  add(Peaks_Disable, "&Calculations|Peak detection|Disabled", "Peaks off", "Peak detection: disable");
  add(Peaks_Auto, "&Calculations|Peak detection|Auto detection");
  add(Peaks_Satellites, "&Calculations|Peak detection|Satellites detection");
  add(Peaks_Clear, "&Calculations|Peak detection|Clear all");
  add(Peaks_Insert, "&Calculations|Peak detection|Insert peak");
  add(Peaks_Delete, "&Calculations|Peak detection|Delete peak");
  add(Peaks_Save, "&Calculations|Peak detection|Save peaks");
  add(Peaks_Save_Free, "&Calculations|Peak detection|Save peaks|Free Format");
  add(Peaks_Save_Ondrel, "&Calculations|Peak detection|Save peaks|Ondrel Format");
  add(Peaks_Save_Ito, "&Calculations|Peak detection|Save peaks|Ito Format");
  add(Peaks_Save_Trovik, "&Calculations|Peak detection|Save peaks|Trovik Format");
  add(Peaks_Save_Treor, "&Calculations|Peak detection|Save peaks|Treor Format");
  add(Background, "&Calculations|Background");
  add(Background_Enable, "&Calculations|Background|Enable", "Bgr on", "Background: enable");
  add(Background_Disable, "&Calculations|Background|Disabled", "Bgr off", "Background: disable");
  add(Background_Auto, "&Calculations|Background|Auto detection");
  add(Background_Clear, "&Calculations|Background|Clear all");
  add(Background_Insert, "&Calculations|Background|Insert point");
  add(Background_Delete, "&Calculations|Background|Delete point");
  add(Background_Save, "&Calculations|Background|Save background");

}

// The Tools, Ext. Applications and Help menus and the buttons no menu item
// carries.
void declare_last_menus(Main_Command_Table& t) {
  const Adder add{t};
  // Goes to Add directly because Adder cannot pass the three flags; the handler registered for it
  // does nothing.
  t.Add({Crystal_Calc, "&Tools|Crystalographic Calc", "Cryst. calc", "Crystalographic Calc", false, false,
         false});
  add(HKL_Gen, "&Tools|HKL Gen");
  t.Add({Spectral_Lines, "&Tools|Spectral Lines", "", "", true});
  add(Spectral_On, "&Tools|Spectral Lines|Enable");
  add(Spectral_Off, "&Tools|Spectral Lines|Disabled");
  // switch_spectral_lines walks these ids as a range from the first to the last, and the tick
  // handler uses the distance from the first as an index, so they have to stay consecutive.
  for (auto [id, text] : {std::pair{Spectral_K_Alpha1, "K-alpha1"}, std::pair{Spectral_K_Alpha2, "K-alpha2"},
                          std::pair{Spectral_K_Beta, "K-beta"}, std::pair{Spectral_L_Alpha1, "L-alpha1 (W)"}})
    t.Add({id, std::string("&Tools|Spectral Lines|") + text, "", "", true});
  add(Spectral_Settings, "&Tools|Spectral Lines|Settings");

  add(Console, "E&xt. Applications|Open Cmd window", "Console", "Open Cmd window");
  add(Explorer, "E&xt. Applications|Explorer", "Explorer", "Explorer");
  add(Text_Editor, "E&xt. Applications|Text editor", "Editor", "Text editor");
  t.Separator("E&xt. Applications");
  add(Run_Engine, "E&xt. Applications|Run Quorvane", "Engine", "Run the engine");
  add(Tolvex, "E&xt. Applications|Run Tolvex", "Tolvex", "Run Tolvex");
  add(GBravik, "E&xt. Applications|Run GBravik", "GBravik", "Run GBravik");
  add(Somneth, "E&xt. Applications|Run Somneth", "Somneth", "Run Somneth");
  add(GOmbrix, "E&xt. Applications|Run GOmbrix", "GOmbrix", "Run GOmbrix");
  add(Vellmar, "E&xt. Applications|Run Vellmar", "Vellmar", "Run Vellmar");
  t.Separator("E&xt. Applications");
  add(Ondrel, "E&xt. Applications|Run Ondrel", "Ondrel", "Run Ondrel");
  add(Ito, "E&xt. Applications|Run Ito");
  add(Trovik, "E&xt. Applications|Run Trovik");
  add(Treor, "E&xt. Applications|Run Treor");
  add(Praxet, "E&xt. Applications|Run Praxet");
  t.Separator("E&xt. Applications");
  add(Sarnoth_QRL, "E&xt. Applications|Prepare a QRL file for Sarnoth");
  add(Sarnoth, "E&xt. Applications|Run Sarnoth");

  add(Guide, "&Help|Quorvane user's guide (ASCII)");
  // The two manual formats have no row for their submenu; the path alone names it, as with the
  // news items below.
  add(Manual_Pdf, "&Help|Quorvane Manual|PDF file");
  add(Manual_Html, "&Help|Quorvane Manual|HTML format");
  add(Vellmar_Guide, "&Help|Vellmar user's guide");
  t.Separator("&Help");
  add(Drevant_News, "&Help|Drevant news?");
  add(Suite_News_Text, "&Help|Quorvane news?|Text version");
  add(Suite_News_Html, "&Help|Quorvane news?|HTML version");
  t.Separator("&Help");
  add(Web_Site, "&Help|Drevant/Quorvane Web Site", "Web site", "Drevant/Quorvane Web Site");
  add(Download_Drevant, "&Help|Download Drevant");
  add(Download_Suite, "&Help|Download Quorvane Suite");
  t.Separator("&Help");
  add(About, "&Help|About");

  // Toolbar buttons that no menu item carries.
  add(Edit_Pcr, "", "PCR", "Edit a PCR file");
  add(Sequential, "", "Sequential", "Run Quorvane sequential refinement");
  add(Sequential_Results, "", "Seq. results", "View result of sequential refinements");
  // Two ids share the caption "Calc": Toolbar_Multi uses the second, Toolbar_None and
  // Toolbar_Single the first.
  add(Calculator, "", "Calc", "Crystallographic calculator");
  add(Calculator_Multi, "", "Calc", "Run Crystallographic Calculator");
  add(View_Cif, "", "CIF", "View CIF file");
  add(Zoom_Mode, "", "Zoom", "Zoom");
  add(Shift_Graphically, "", "Drag", "Shift all profiles graphically");
  add(Nav_All_Left, "", "|<", "All left");
  add(Nav_Left, "", "<", "Left");
  add(Nav_Right, "", ">", "Right");
  add(Nav_All_Right, "", ">|", "All right");
  add(Nav_Up, "", "Up", "Go Up");
  add(Nav_Down, "", "Down", "Go Down");
  add(Nav_Contract, "", "-", "Contract graph");
  add(Nav_Expand, "", "+", "Expand graph");

}

// The four toolbars.
void declare_toolbars(Main_Command_Table& t) {
  // A 0 stands between groups of buttons and is no command. The other entries rely on the rows
  // above for their captions and tips, so a new button needs both a captioned row and a place
  // here.
  t.Toolbar(Toolbar_None, {Open_Pattern, Save_Graphic, 0, Print, 0, Edit_Pcr, Tolvex, GBravik, GOmbrix, Somneth,
                           Run_Engine, Open_Prf, Vellmar, Calculator, Sequential, Sequential_Results, 0, Ondrel,
                           0, Crystal_Calc, Console, Explorer, Text_Editor, 0, Web_Site, 0, Reset, 0, Exit});
  // The same buttons as Toolbar_None, with the switches of the three calculation tools and the
  // excluded-region button put in after Print.
  t.Toolbar(Toolbar_Single,
            {Open_Pattern, Save_Graphic, 0, Print, 0, Fit_Enable, Fit_Disable, 0, Peaks_Enable, Peaks_Disable,
             0, Background_Enable, Background_Disable, 0, Select_Excluded, 0, Edit_Pcr, Tolvex, GBravik,
             GOmbrix, Somneth, Run_Engine, Open_Prf, Vellmar, Calculator, Sequential, Sequential_Results, 0,
             Ondrel, 0, Crystal_Calc, Console, Explorer, Text_Editor, 0, Web_Site, 0, Reset, 0, Exit});
  // Has the graph types in place of the calculation tools, View_Cif where the other two have
  // Calculator, and Calculator_Multi where they have Crystal_Calc.
  t.Toolbar(Toolbar_Multi, {Open_Pattern, Save_Graphic, 0, Print, 0, Graph_2D, Graph_2D_Contour, Graph_3D,
                            Graph_3D_Surface, Model_3D, 0, Select_Excluded, 0, Edit_Pcr, Tolvex, GBravik,
                            GOmbrix, Somneth, Run_Engine, Open_Prf, Vellmar, View_Cif, Sequential,
                            Sequential_Results, 0, Ondrel, 0, Calculator_Multi, Console, Explorer,
                            Text_Editor, 0, Web_Site, 0, Reset, 0, Exit});
  t.Toolbar(Toolbar_Navigation, {Nav_All_Left, Nav_Left, Nav_Right, Nav_All_Right, 0, Nav_Up, Nav_Down, 0,
                                 Nav_Contract, Nav_Expand, 0, Zoom_Mode, Shift_Graphically, 0, Focus});
}

// Profile 1 copied into a new last profile titled after its file.
void copy_first_profile(St& st) {
  // Having no profile is not treated as an error: the command ends without a message, while a full
  // table is reported.
  if (st.nperfiles < 1) return;
  if (st.nperfiles >= Max_Profiles) {
    orbelin::messages::Error_Message_Box("The maximum number of profiles has been attained!");
    return;
  }
  // Slot n is filled while the count still says n - 1; the count is raised last, once the copy is
  // complete.
  const int n = st.nperfiles + 1;
  Init_Diffraction_Pattern(st.pattern(n));
  Init_Profile_File_Record(st.record(n));
  Copy_Diffraction_Pattern(st.pattern(1), st.pattern(n));
  Copy_Profile_File_Record(st.record(1), st.record(n));
  // "Copy of " takes 8 of the 180 characters, leaving 172 for the file name. The title, file name
  // and kind copied from profile 1 are all replaced from here on.
  st.pattern(n).title = ("Copy of " + std::string(Trim_Right(st.record(1).file_name))).substr(0, 180);
  st.record(n).file_name = "<copy>";
  Set_Profile_Kind(st.record(n), "COPY");
  st.nperfiles = n;
}

// The Spectral Lines submenu switched on or off.
void switch_spectral_lines(St& st, bool on) {
  guikit::Select_Window(guikit::Main_Window);
  st.Spectral_Lines_On = on;
  // One of the two items is enabled at a time, the one that would change the state.
  guikit::Menu_Set_Enabled(Spectral_On, !on);
  guikit::Menu_Set_Enabled(Spectral_Off, on);
  // Switching on enables the four lines without ticking any; switching off also clears their ticks
  // and, below, the shown flags, so menu and state agree.
  for (int k = Spectral_K_Alpha1; k <= Spectral_L_Alpha1; ++k) {
    guikit::Menu_Set_Enabled(k, on);
    if (!on) guikit::Menu_Set_Checked(k, false);
  }
  guikit::Menu_Set_Checked(Spectral_Lines, on);
  if (!on) st.Spectral_Line_Shown.fill(0);
}

// The modes that draw the profiles in one graph.
bool graph_of_profiles(Plot_Mode mode) {
  // Navigation and Focus both call Fault in a mode outside these three.
  return mode == Plot_Mode::Single || mode == Plot_Mode::Multi || mode == Plot_Mode::Calculation;
}

// The navigation commands of the second toolbar.
void navigate(St& st, int command) {
  // The widths are taken before the limits move, so both ends shift by the same amount. With x
  // from 20 to 40, Nav_Left gives 18 to 38, Nav_Expand 21 to 39 and Nav_Contract 19 to 41.
  const float dx = st.Plot_XMax - st.Plot_XMin, dy = st.Plot_YMax - st.Plot_YMin;
  switch (command) {
    case Nav_Left: st.Plot_XMin -= 0.1f * dx; st.Plot_XMax -= 0.1f * dx; break;
    case Nav_Right: st.Plot_XMin += 0.1f * dx; st.Plot_XMax += 0.1f * dx; break;
    // The visible width is kept: with data starting at 10 and a window 20 wide, the new range is
    // 10 to 30, wherever the window stood before.
    case Nav_All_Left: st.Plot_XMax = st.Data_XMin + dx; st.Plot_XMin = st.Data_XMin; break;
    case Nav_All_Right: st.Plot_XMin = st.Data_XMax - dx; st.Plot_XMax = st.Data_XMax; break;
    // Going up lowers the y limits, which moves the curves up on the screen.
    case Nav_Up: st.Plot_YMin -= 0.05f * dy; st.Plot_YMax -= 0.05f * dy; break;
    case Nav_Down: st.Plot_YMin += 0.05f * dy; st.Plot_YMax += 0.05f * dy; break;
    // Each step is a share of the current width, so an expand followed by a contract does not
    // cancel out: 20 becomes 18, then 19.8.
    case Nav_Expand: st.Plot_XMin += 0.05f * dx; st.Plot_XMax -= 0.05f * dx; break;
    case Nav_Contract: st.Plot_XMin -= 0.05f * dx; st.Plot_XMax += 0.05f * dx; break;
    default: return;
  }
  if (!graph_of_profiles(st.Plot_Mode)) {
    const bool vertical = command == Nav_Expand || command == Nav_Contract || command == Nav_Up ||
                          command == Nav_Down;
    Fault(vertical ? "/Fault: /dvr_win_root/ihand_winroot/035 Op. not permited"
                   : "/Fault: /dvr_win_root/ihand_winroot/035 Op. not permitted");
  }
  Plot_by_Mode(st);
}

// Serves the contour graph, the surface and the model, which all need the grid. The grid is built
// first, and a failure returns before either graph mode is entered.
void build_grid_then(St& st, int command) {
  const bool contour = command == Graph_2D_Contour, model = command == Model_3D;
  std::string message;
  const bool all = command == Graph_3D_Surface;
  // The surface takes in all profiles, from 1 to nperfiles; the contour graph and the model keep
  // to First_Pattern to Last_Pattern.
  if (Build_Multi_Grid(st, st.Plot_XMin, st.Plot_XMax, all ? 1 : st.First_Pattern,
                       all ? st.nperfiles : st.Last_Pattern, message) != 0) {
    orbelin::messages::Error_Message_Box("ERROR: " + message.substr(0, 500));
    return;
  }
  if (model) {
    Model3D_Main(st, st.Model3D);
  } else if (contour) {
    Enter_Mode_Graph2DContour(st);
    Plot_Graph2D_Contour(st, st.nperfiles, st.Plot_XMin, st.Plot_XMax, st.First_Pattern, st.Last_Pattern);
  } else {
    Enter_Mode_Graph3DSurf(st);
    // Each new surface starts from the same view, whatever angles were set before. The angles are
    // passed to the plot call, so they have to be set ahead of it.
    st.View_Rotation = 0;
    st.View_Elevation = 22.0f;
    Plot_Graph3D_Surface(st, st.View_Rotation, st.View_Elevation);
    Show_View_Angles(st);
  }
}

void convert(St& st, int c) {
  // Only 2theta and TOF are refused for a mixed set; d, q and s go on to Convert_XSpace. The
  // refusal returns without a redraw, as nothing has been converted.
  if ((c == X_2Theta || c == X_TOF) && st.Mixed_Scattering_Variables) {
    orbelin::messages::Error_Message_Box(
        "Profiles with diferent scat_var were loaded.\rUnable to converter xspace to scar_var of origin.");
    return;
  }
  // The chain relies on being registered for the five X space ids only: any other id would be
  // taken as s-space.
  const char* target = c == X_2Theta ? "2theta" : c == X_TOF ? "TOF" : c == X_D ? "d-space"
                       : c == X_Q    ? "q-space" : "s-space";
  std::string message;
  if (Convert_XSpace(st, target, message) != 0) orbelin::messages::Error_Message_Box(message.substr(0, 500));
  Plot_ReMake(st);
}

void generic_graphs(St& st, int c) {
  // A fresh state for each call, so this object carries nothing over from one use of the generic
  // graphs to the next.
  Generic_Graphics_State generic;
  // The menu command passes 0. The sequential results button passes -1 and returns right after,
  // without touching the main window.
  Generic_Graphics_Mode(st, generic, c == Generic_Graphs ? 0 : -1);
  if (c != Generic_Graphs) return;
  guikit::Select_Window(guikit::Main_Window);
  // The remake belongs to the modes it can remake; the calculation and
  // multi-pattern views are redrawn as they are.
  const Plot_Mode mode = st.Plot_Mode;
  if (mode == Plot_Mode::None || mode == Plot_Mode::Single || mode == Plot_Mode::Multi)
    Plot_ReMake(st);
  else
    Plot_by_Mode(st);
}

// The calculation tools' switches and their prompts.
void tool_commands(Main_Command_Table& t) {
  // Fit peaks left from earlier are reset before the tool comes on. The second argument of
  // Enter_Mode_Calculation picks the tool: 1 fitting, 2 peaks, 3 background, and 0 for off.
  t.Handle(Fit_Enable, [](St& st, int) {
    Reset_Fit_Peaks(st);
    Enter_Mode_Calculation(st, 1);
    status1("Select the range for fitting procedure on two Background points");
    Plot_by_Mode(st);
  });
  // One handler ends whichever tool is on: the calculation mode is switched off before single mode
  // is entered.
  t.Handle({Fit_Disable, Peaks_Disable, Background_Disable}, [](St& st, int c) {
    Enter_Mode_Calculation(st, 0);
    Enter_Mode_Single(st);
    // Inserting and deleting peaks or background points sets a cross-hair cursor, so those two
    // tools restore the arrow; the fit handlers here set no cursor.
    if (c != Fit_Disable) guikit::Set_Cursor(guikit::Main_Window, guikit::Cursor_Shape::Arrow);
    status1(" ");
    Plot_by_Mode(st);
  });
  t.Handle(Fit_Clear, [](St& st, int) {
    guikit::Select_Window(guikit::Main_Window);
    // Clearing starts the fit over, so the auto detection tick goes as well, while the calculation
    // mode is left alone.
    if (guikit::Menu_Checked(Fit_Auto)) guikit::Menu_Set_Checked(Fit_Auto, false);
    Reset_Fit_Peaks(st);
    status1("Select the range for fitting procedure on two Background points");
    Plot_by_Mode(st);
  });
  t.Handle(Peaks_Enable, [](St& st, int) {
    // Neither inserting nor deleting is armed on entry; a command of its own has to pick one.
    st.Peak_Insert_On = st.Peak_Delete_On = false;
    Enter_Mode_Calculation(st, 2);
    status1("Peaks allocation: ");
    Plot_by_Mode(st);
  });
  t.Handle(Peaks_Clear, [](St& st, int) {
    st.Detected_Peaks.clear();
    Plot_by_Mode(st);
  });
  t.Handle({Peaks_Insert, Peaks_Delete}, [](St& st, int c) {
    // Both flags are set from the one command, so choosing one cancels the other. Nothing is
    // redrawn, as no peak has changed yet.
    st.Peak_Insert_On = c == Peaks_Insert;
    st.Peak_Delete_On = c == Peaks_Delete;
    guikit::Set_Cursor(guikit::Main_Window, guikit::Cursor_Shape::Cross_Hair);
    status1(c == Peaks_Insert ? "Peaks allocation: Insert peak" : "Peaks allocation: Delete peak");
  });
  t.Handle(Background_Enable, [](St& st, int) {
    st.Background_Insert_On = st.Background_Delete_On = false;
    Enter_Mode_Calculation(st, 3);
    status1("Background allocation: ");
    Plot_by_Mode(st);
  });
  t.Handle(Background_Clear, [](St& st, int) {
    // Only the stored points go; the insert and delete flags stay as they are.
    st.Background_Points.clear();
    Plot_by_Mode(st);
  });
  t.Handle({Background_Insert, Background_Delete}, [](St& st, int c) {
    st.Background_Insert_On = c == Background_Insert;
    st.Background_Delete_On = c == Background_Delete;
    guikit::Set_Cursor(guikit::Main_Window, guikit::Cursor_Shape::Cross_Hair);
    status1(c == Background_Insert ? "Background allocation: Insert point" : "Background allocation: Delete point");
  });
  t.Handle({Spectral_On, Spectral_Off}, [](St& st, int c) {
    switch_spectral_lines(st, c == Spectral_On);
    // Profile 1 without its three wavelengths: the table opens at once.
    const auto& w = st.pattern(1).conversion;
    // Only switching on can open the table, and the lines are already on by then. Entry 2 is not
    // tested; a value below 0.1 in one of the others is enough.
    if (c == Spectral_On && (w[0] < 0.1f || w[1] < 0.1f || w[3] < 0.1f)) Edit_Spectral_Lines(st);
  });
  t.Handle({Spectral_K_Alpha1, Spectral_K_Alpha2, Spectral_K_Beta, Spectral_L_Alpha1}, [](St& st, int c) {
    guikit::Select_Window(guikit::Main_Window);
    // The new state is the opposite of the menu tick and is written to both the tick and the flag,
    // so the two stay equal. K-alpha1 has index 0.
    const bool on = !guikit::Menu_Checked(c);
    guikit::Menu_Set_Checked(c, on);
    st.Spectral_Line_Shown[static_cast<std::size_t>(c - Spectral_K_Alpha1)] = on ? 1 : 0;
  });
}

// The commands of the File, Plot, Options, X space, Tools and Help menus
// and of the navigation toolbar that the main window carries out itself.
void window_commands(Main_Command_Table& t) {
  t.Handle({Nav_Left, Nav_Right, Nav_All_Left, Nav_All_Right, Nav_Up, Nav_Down, Nav_Expand, Nav_Contract},
           navigate);
  for (int k = 0; k < 5; ++k)
    t.Handle(Last_File[k], [k](St& st, int) {
      Open_File_By_Extension(st, st.config.last_files[static_cast<std::size_t>(k)]);
      Plot_ReMake(st);
    });
  t.Handle(Open_Pattern, [](St& st, int) {
    Open_Data_Files(st, "");
    Plot_ReMake(st);
  });
  t.Handle(Open_Prf, [](St& st, int) {
    guikit::File_Request request;
    request.title = "Select PRF files to open";
    request.filter = "Input PRF File (*.prf)|*.prf|";
    const guikit::File_Choice choice = guikit::Select_File(request);
    if (choice.ok) Open_Prf_File(st, choice.path);
    Plot_ReMake(st);
  });
  t.Handle(Open_Buffer, [](St& st, int) {
    Load_Buffer_File(st, "");
    Plot_ReMake(st);
  });
  t.Handle(Save_Buffer, [](St& st, int) { Save_Buffer_File(st); });
  t.Handle(Reset, [](St& st, int) {
    Clear_All_Profiles(st);
    Enter_Mode_None(st);
    Draw_Title_Screen(st);
  });
  t.Handle(Focus, [](St& st, int) {
    if (!graph_of_profiles(st.Plot_Mode)) Fault("Fault: dvr_win_root/ihand_win_root/017 focus no permited");
    Get_Plot_Limits(st);
    Plot_by_Mode(st);
  });
  t.Handle(View_Target, [](St& st, int) {
    // The flag in the state leads and the tick is copied from it, the reverse of the spectral line
    // items.
    st.Centre_Target = !st.Centre_Target;
    guikit::Select_Window(guikit::Main_Window);
    guikit::Menu_Set_Checked(View_Target, st.Centre_Target);
    Plot_by_Mode(st);
  });
  t.Handle(Graph_2D, [](St& st, int) {
    Enter_Mode_Multi(st);
    plot_graph2d(st, st.nperfiles, st.Plot_XMin, st.Plot_XMax, st.Plot_YMin, st.Plot_YMax);
  });
  t.Handle(Graph_3D, [](St& st, int) {
    Enter_Mode_Graph3D(st);
    st.View_Rotation = 0;
    st.View_Elevation = 22.0f;
    // The y range is that of the data, not the plot limits that the 2D graph takes, so a y range
    // set by navigation is not passed on to the 3D view.
    Plot_Graph3D(st, st.nperfiles, st.Plot_XMin, st.Plot_XMax, st.Data_YMin, st.Data_YMax, st.View_Rotation,
                 st.View_Elevation);
    Show_View_Angles(st);
  });
  t.Handle({Model_3D, Graph_2D_Contour, Graph_3D_Surface}, build_grid_then);
  t.Handle(Zoom_Mode, [](St& st, int) {
    guikit::Select_Window(guikit::Main_Window);
    guikit::Set_Cursor(guikit::Main_Window, guikit::Cursor_Shape::Arrow);
    // The chosen tool's command is greyed and the other enabled, so the menu shows which is
    // active. MoveMode is 0 for zoom, 1 for the graphical shift and 2 for selecting excluded
    // regions.
    guikit::Menu_Set_Enabled(Zoom_Mode, false);
    guikit::Menu_Set_Enabled(Shift_Graphically, true);
    st.MoveMode = 0;
  });
  t.Handle(Shift_Graphically, [](St& st, int) {
    guikit::Select_Window(guikit::Main_Window);
    guikit::Set_Cursor(guikit::Main_Window, guikit::Cursor_Shape::Move);
    guikit::Menu_Set_Enabled(Zoom_Mode, true);
    guikit::Menu_Set_Enabled(Shift_Graphically, false);
    st.MoveMode = 1;
  });
  t.Handle({X_2Theta, X_TOF, X_D, X_Q, X_S}, convert);
  t.Handle(Change_Wavelength, [](St& st, int) { Edit_Wavelengths(st); });
  t.Handle(Change_Dtt, [](St& st, int) { Edit_Dtt_Values(st); });
  t.Handle({Generic_Graphs, Sequential_Results}, generic_graphs);
  t.Handle(Save_Graphic, [](St& st, int) { Export_Graphics(st); });
  t.Handle(Print, [](St& st, int) { Print_Graph_PS(st); });
  t.Handle(Drevant_2D, [](St& st, int) {
    // The detector mode runs its own loop until its window is closed.
    if (st.Detector2D_Mode) {
      st.Detector2D_Mode(st);
      st.Detector2D_Used = true;
    }
  });
  t.Handle(Quick_View, [](St& st, int) {
    guikit::Select_Window(guikit::Main_Window);
    // Greyed before the view opens, so the item cannot start a second one meanwhile.
    guikit::Menu_Set_Enabled(Quick_View, false);
    Open_QuickView(st);
    st.QuickView_Open = true;
  });
  t.Handle(Preferences, [](St& st, int) { Show_Preferences(st); });
  t.Handle(HKL_Gen, [](St& st, int) { Start_HKL_Gen(st); });
  t.Handle(Copy_Profile, [](St& st, int) {
    copy_first_profile(st);
    Plot_ReMake(st);
  });
  t.Handle(About, [](St& st, int) { Show_About(st); });
  t.Handle(Select_Excluded, [](St& st, int) {
    st.MoveMode = 2;
    guikit::Select_Window(guikit::Main_Window);
    guikit::Menu_Set_Enabled(Select_Excluded, false);
  });
  // Buttons and a greyed item that do nothing.
  t.Handle({Calculator, Calculator_Multi, View_Cif, Crystal_Calc}, [](St&, int) {});
  // The handler ends nothing by itself: the result of Exit_Plotter is stored in Leaving.
  t.Handle(Exit, [](St& st, int) { st.Leaving = Exit_Plotter(st); });
}

Main_Command_Table build() {
  Main_Command_Table t;
  declare_first_menus(t);
  declare_calculations(t);
  declare_last_menus(t);
  declare_toolbars(t);
  window_commands(t);
  tool_commands(t);
  // These two add to the same table, so they have to run before it is returned and becomes const.
  Add_Profile_Commands(t);
  Add_Outside_Program_Commands(t);
  return t;
}

}  // namespace

const Main_Command_Table& Main_Commands() {
  // A function-local static is built at the first call, once even with several threads, and later
  // calls return the same table. The reference stays valid until static objects are destroyed at
  // program end.
  static const Main_Command_Table table = build();
  return table;
}

void Define_Main_Menu_And_Toolbars() {
  Main_Commands().Define_Menu(Main_Menu);
  Main_Commands().Define_Toolbars();
}

// Empty: no command is named here as one reached outside the table.
std::vector<int> Commands_Reached_Elsewhere() { return {}; }

}  // namespace plotter
