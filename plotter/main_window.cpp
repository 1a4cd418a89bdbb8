#include "plotter/main_window.h"

#include <charconv>
#include <fstream>

#include "guikit/dialogs.h"
#include "guikit/graphics.h"
#include "guikit/guikit.h"
#include "guikit/system.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/string_utilities.h"
#include "plotter/about.h"
#include "plotter/axis_titles.h"
#include "plotter/buffer_files.h"
#include "plotter/data_formats.h"
#include "plotter/excluded_regions.h"
#include "plotter/fault.h"
#include "plotter/generic_graphics.h"
#include "plotter/graph2d.h"
#include "plotter/model3d.h"
#include "plotter/graphics_export.h"
#include "plotter/hkl_gen.h"
#include "plotter/last_files.h"
#include "plotter/mouse.h"
#include "plotter/mouse_edit.h"
#include "plotter/multi_graphs.h"
#include "plotter/open_files.h"
#include "plotter/outside_programs.h"
#include "plotter/plot_modes.h"
#include "plotter/preferences_dialog.h"
#include "plotter/profile_commands.h"
#include "plotter/profile_transforms.h"
#include "plotter/preferences_file.h"
#include "plotter/quick_view.h"
#include "plotter/redraw.h"
#include "plotter/xspace.h"

namespace plotter {

namespace {

using guikit::Menu_Item;
using guikit::Toolbar_Button;
using orbelin::text::Trim_Right;

// The short texts of the toolbar buttons (the kit shows texts when a bar
// has no image strip).
struct Button_Text {
  int command;
  const char* text;
  const char* tip;
};
constexpr Button_Text Button_Texts[] = {
    {40014, "Open", "Open Pattern file (*.dat)"},
    {40044, "Save graphic", "Save Graphic into file..."},
    {40122, "Print", "Print..."},
    {40104, "PCR", "Edit a PCR file"},
    {40117, "Bravik", "Run Bravik"},
    {40129, "Somneth", "Run Somneth"},
    {40134, "Ombrix", "Run GOmbrix"},
    {40142, "Trovik", "Run Trovik"},
    {40135, "Engine", "Run the engine"},
    {40016, "PRF", "Open Rietveld/Profile file (*.prf)"},
    {40108, "Vellmar", "Run Vellmar"},
    {40112, "Calc", "Crystallographic calculator"},
    {40161, "Sequential", "Run Quorvane sequential refinement"},
    {40155, "Seq. results", "View result of sequential refinements"},
    {40188, "Praxet", "Run Praxet"},
    {40140, "Cryst. calc", "Crystalographic Calc"},
    {40143, "Calc", "Run Crystallographic Calculator"},
    {40128, "Ondrel", "Run Ondrel"},
    {40132, "Treor", "Run TREOR90"},
    {40107, "Ito", "Run ITO15"},
    {40130, "Help", "Help"},
    {40019, "Reset", "Reset"},
    {40005, "Exit", "Exit"},
    {40095, "Fit on", "Profile fitting: enable"},
    {40099, "Fit off", "Profile fitting: disable"},
    {40096, "Peaks on", "Peak detection: enable"},
    {40097, "Peaks off", "Peak detection: disable"},
    {40138, "Bgr on", "Background: enable"},
    {40139, "Bgr off", "Background: disable"},
    {40110, "Excl.", "Select excluded regions"},
    {40027, "2D", "Graph 2D"},
    {40031, "Contour", "Graph 2D Contour"},
    {40028, "3D", "Graph 3D"},
    {40125, "Surface", "Graph 3D Surface"},
    {40022, "Model", "OpenGL 3D model"},
    {40153, "CIF", "View CIF file"},
    {40133, "|<", "All left"},
    {40106, "<", "Left"},
    {40109, ">", "Right"},
    {40116, ">|", "All right"},
    {40118, "Up", "Go Up"},
    {40119, "Down", "Go Down"},
    {40136, "-", "Contract graph"},
    {40137, "+", "Expand graph"},
    {40113, "Zoom", "Zoom"},
    {40105, "Drag", "Shift all profiles graphically"},
    {40021, "Focus", "Focus"},
};

std::vector<Toolbar_Button> buttons(std::initializer_list<int> commands) {
  std::vector<Toolbar_Button> out;
  for (int c : commands) {
    if (c == 0) {
      out.push_back({});
      continue;
    }
    Toolbar_Button b;
    b.command = c;
    b.text = std::to_string(c);
    for (const Button_Text& t : Button_Texts)
      if (t.command == c) {
        b.text = t.text;
        b.tip = t.tip;
      }
    out.push_back(b);
  }
  return out;
}

std::vector<Menu_Item> main_menu() {
  return {
      {0, 0, "&File"},
      {1, 40014, "Open Pattern file (*.dat)"},
      {1, 40016, "Open Rietveld/Profile file (*.prf)"},
      {1, 40015, "Open Buffer file (*.buf)"},
      {1, 40157, "Open Raw Data file (ZQJ: lx01, lx05)"},
      {1, 40030, "Quick View PRF"},
      {1, 40169, "Drevant 2D"},
      {1, 40179, "Drevant Generic Graphs"},
      {1, 0, ""},
      {1, 40009, "Save Buffer file..."},
      {1, 40044, "Save Graphic into file..."},
      {1, 40122, "Print..."},
      {1, 0, ""},
      {1, 40019, "Reset"},
      {1, 0, ""},
      {1, 40038, "1. <Empty>"},
      {1, 40067, "2. <Empty>"},
      {1, 40068, "3. <Empty>"},
      {1, 40069, "4. <Empty>"},
      {1, 40070, "5. <Empty>"},
      {1, 0, ""},
      {1, 40005, "E&xit"},
      {0, 0, "&Plot"},
      {1, 40021, "Focus"},
      {1, 40111, "View target at centre"},
      {1, 0, ""},
      {1, 40027, "Graph 2D"},
      {1, 40028, "Graph 3D"},
      {1, 40031, "Graph 2D Contour"},
      {1, 40125, "Graph 3D Surface"},
      {1, 40022, "OpenGL 3D model"},
      {0, 0, "P&rofiles"},
      {1, 40141, "Shift"},
      {1, 40149, "Offset/Align"},
      {1, 40124, "Scaling X"},
      {1, 40115, "Scaling Y"},
      {1, 40026, "Normalize(Monitor)"},
      {1, 40102, "Copy profile"},
      {1, 40023, "Show"},
      {1, 40025, "Sorting"},
      {1, 40037, "Delete"},
      {0, 0, "&Options"},
      {1, 40110, "Select excluded regions"},
      {1, 40151, "Insert excluded regions"},
      {1, 40034, "Admin excluded regions"},
      {1, 40158, "Playing"},
      {1, 40033, "Preferences..."},
      {0, 40006, "&X space"},
      {1, 40042, "2theta"},
      {1, 40043, "Time (TOF)"},
      {1, 40017, "d-space"},
      {1, 40089, "Q-space"},
      {1, 40081, "s-space"},
      {1, 0, ""},
      {1, 40087, "Change wavelength"},
      {1, 40088, "Change ddt1/dtt2"},
      {0, 0, "&Calculations"},
      {1, 40100, "Summation"},
      {1, 40101, "Difference"},
      {1, 40123, "Average"},
      {1, 40162, "Multiply Y / Shift X / Normalize"},
      {1, 40163, "Apply Eff. Corr."},
      {1, 40035, "Smoothing"},
      {2, 40020, "Fourier filtering"},
      {2, 40090, "Polynomial filtering"},
      {1, 40024, "Profile fitting"},
      {2, 40095, "Enable"},
      {2, 40099, "Disabled"},
      {2, 40194, "Auto detection"},
      {2, 40146, "Clear all"},
      {2, 40150, "Start Refinement"},
      {1, 40091, "Peak detection"},
      {2, 40096, "Enable"},
      {2, 40097, "Disabled"},
      {2, 40092, "Auto detection"},
      {2, 40180, "Satellites detection"},
      {2, 40147, "Clear all"},
      {2, 40093, "Insert peak"},
      {2, 40094, "Delete peak"},
      {2, 40008, "Save peaks"},
      {1, 40120, "Background"},
      {2, 40138, "Enable"},
      {2, 40139, "Disabled"},
      {2, 40159, "Auto detection"},
      {2, 40148, "Clear all"},
      {2, 40144, "Insert point"},
      {2, 40145, "Delete point"},
      {2, 40002, "Save background"},
      {0, 0, "&Tools"},
      {1, 40140, "Crystalographic Calc", "", false, false},
      {1, 40154, "HKL Gen"},
      {1, 40215, "Spectral Lines"},
      {2, 40220, "Enable"},
      {2, 40221, "Disabled"},
      {2, 40216, "K-alpha1"},
      {2, 40217, "K-alpha2"},
      {2, 40218, "K-beta"},
      {2, 40219, "L-alpha1 (W)"},
      {2, 40222, "Settings"},
      {0, 0, "E&xt. Applications"},
      {1, 40128, "Open Cmd window"},
      {1, 40132, "Explorer"},
      {1, 40107, "Text editor"},
      {1, 0, ""},
      {1, 40135, "Run Quorvane"},
      {1, 40117, "Run Tolvex"},
      {1, 40129, "Run GBravik"},
      {1, 40142, "Run Somneth"},
      {1, 40134, "Run GOmbrix"},
      {1, 40108, "Run Vellmar"},
      {1, 0, ""},
      {1, 40188, "Run Ondrel"},
      {1, 40192, "Run Ito"},
      {1, 40178, "Run Trovik"},
      {1, 40193, "Run Treor"},
      {1, 40197, "Run Praxet"},
      {1, 0, ""},
      {1, 40213, "Prepare a QRL file for Sarnoth"},
      {1, 40207, "Run Sarnoth"},
      {0, 0, "&Help"},
      {1, 40082, "Quorvane user's guide (ASCII)"},
      {1, 0, "Quorvane Manual"},
      {2, 40085, "PDF file"},
      {2, 40084, "HTML format"},
      {1, 40086, "Vellmar user's guide"},
      {1, 0, ""},
      {1, 40076, "Drevant news?"},
      {1, 0, "Quorvane news?"},
      {2, 40121, "Text version"},
      {2, 40156, "HTML version"},
      {1, 0, ""},
      {1, 40130, "Drevant/Quorvane Web Site"},
      {1, 40080, "Download Drevant"},
      {1, 40079, "Download Quorvane Suite"},
      {1, 0, ""},
      {1, 40018, "About"},
  };
}


void define_clipboard_dialog() {
  guikit::Dialog_Spec d{Clipboard_Dialog, "Drevant ClipBoard", 0, 0, {}};
  d.controls = {{Clipboard_Text, guikit::Control::Text_Block, ""},
                {Clipboard_Clear, guikit::Control::Push_Button, "Clear"},
                {Clipboard_Close, guikit::Control::Push_Button, "Close"}};
  guikit::Define_Dialog(d);
}

// The window size of a command-line argument, or the fallback.
int size_argument(const std::string& text, int fallback) {
  const std::string t(orbelin::text::Trim(text.substr(0, 30)));
  int v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || end != t.data() + t.size()) return fallback;
  return v;
}

// The path of the preferences file, empty when none exists.
std::string find_preferences(const Plotter_State& st) {
  const Plotter_Config& c = st.config;
  std::vector<std::string> places;
  if (c.os_kind == "WIND") {
    places.push_back(guikit::Current_Folder() + c.dir_sep + c.prefs_file);
    if (!c.suite_dir.empty()) places.push_back(c.suite_dir + c.dir_sep + c.prefs_file);
  } else {
    places.push_back(std::string(Trim_Right(guikit::Environment("HOME"))) + c.dir_sep + ".zxq" +
                     c.dir_sep + c.prefs_file);
  }
  for (const std::string& p : places)
    if (guikit::File_Exists(p)) return p;
  return {};
}

void open_command_line_file(Plotter_State& st, const std::string& start_folder) {
  guikit::Change_Folder(start_folder);
  const std::string& name = st.Command_Line_File;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) {
    guikit::Message_Box(guikit::Buttons_OK, guikit::Icon_Information, 1,
                        "ERROR: Unkown Data File format", "Drevant");
    return;
  }
  const std::string ext = orbelin::text::Lower_Case(name.substr(dot + 1, 6));
  if (ext == "prf") {
    Open_Prf_File(st, name);
    Plot_ReMake(st);
  } else if (ext == "dat" || ext == "xys" || ext == "xy" || ext == "uxd" || ext == "xrdml" ||
             ext == "csv" || ext == "xye" || ext == "udf") {
    Open_Data_Files(st, name);
    Plot_ReMake(st);
  }
}

void status1(std::string_view text) { guikit::Status_Bar_Text(guikit::Main_Window, 1, text); }

// Profile 1 copied into a new last profile titled after its file.
void Copy_First_Profile(Plotter_State& st) {
  if (st.nperfiles < 1 || st.nperfiles >= Max_Profiles) return;
  const int n = st.nperfiles + 1;
  Init_Diffraction_Pattern(st.pattern(n));
  Init_Profile_File_Record(st.record(n));
  Copy_Diffraction_Pattern(st.pattern(1), st.pattern(n));
  Copy_Profile_File_Record(st.record(1), st.record(n));
  st.pattern(n).title =
      ("Copy of " + std::string(Trim_Right(st.record(1).file_name))).substr(0, 180);
  st.record(n).file_name = "<copy>";
  Set_Profile_Kind(st.record(n), "COPY");
  st.nperfiles = n;
}

// The Spectral Lines submenu switched on or off.
void Switch_Spectral_Lines(Plotter_State& st, bool on) {
  using namespace cmd;
  guikit::Select_Window(guikit::Main_Window);
  st.Spectral_Lines_On = on;
  guikit::Menu_Set_Enabled(Spectral_On, !on);
  guikit::Menu_Set_Enabled(Spectral_Off, on);
  for (int k = Spectral_K_Alpha1; k <= Spectral_L_Alpha1; ++k) {
    guikit::Menu_Set_Enabled(k, on);
    if (!on) guikit::Menu_Set_Checked(k, false);
  }
  guikit::Menu_Set_Checked(Spectral_Lines, on);
  if (!on) st.Spectral_Line_Shown.fill(0);
}

// The outcome of a dialog routine: its message unless the user cancelled.
void show_unless_cancelled(const std::string& message) {
  const std::string_view m = Trim_Right(message.substr(0, std::min<std::size_t>(message.size(), 500)));
  if (m != "Cancelled") orbelin::messages::Error_Message_Box(m);
}

// The navigation commands of the second toolbar.
bool navigate(Plotter_State& st, int command) {
  using namespace cmd;
  const float dx = st.Plot_XMax - st.Plot_XMin, dy = st.Plot_YMax - st.Plot_YMin;
  switch (command) {
    case Nav_Left: st.Plot_XMin -= 0.1f * dx; st.Plot_XMax -= 0.1f * dx; break;
    case Nav_Right: st.Plot_XMin += 0.1f * dx; st.Plot_XMax += 0.1f * dx; break;
    case Nav_All_Left: st.Plot_XMax = st.Data_XMin + dx; st.Plot_XMin = st.Data_XMin; break;
    case Nav_All_Right: st.Plot_XMin = st.Data_XMax - dx; st.Plot_XMax = st.Data_XMax; break;
    case Nav_Up: st.Plot_YMin -= 0.05f * dy; st.Plot_YMax -= 0.05f * dy; break;
    case Nav_Down: st.Plot_YMin += 0.05f * dy; st.Plot_YMax += 0.05f * dy; break;
    case Nav_Expand: st.Plot_XMin += 0.05f * dx; st.Plot_XMax -= 0.05f * dx; break;
    case Nav_Contract: st.Plot_XMin -= 0.05f * dx; st.Plot_XMax += 0.05f * dx; break;
    default: return false;
  }
  const std::string_view mode = Trim_Right(st.Plot_Mode);
  if (mode != "single" && mode != "multi" && mode != "calculation") {
    const bool vertical = command == Nav_Expand || command == Nav_Contract || command == Nav_Up ||
                          command == Nav_Down;
    Fault(vertical ? "/Fault: /dvr_win_root/ihand_winroot/035 Op. not permited"
                   : "/Fault: /dvr_win_root/ihand_winroot/035 Op. not permitted");
  }
  Plot_by_Mode(st);
  return true;
}

bool command(Plotter_State& st, int c) {
  using namespace cmd;
  if (navigate(st, c)) return true;
  for (int k = 0; k < 5; ++k)
    if (c == Last_File[k]) {
      Open_File_By_Extension(st, st.config.last_files[static_cast<std::size_t>(k)]);
      Plot_ReMake(st);
      return true;
    }
  switch (c) {
    case Open_Pattern:
      Open_Data_Files(st, "");
      Plot_ReMake(st);
      break;
    case Open_Prf: {
      guikit::File_Request request;
      request.title = "Select PRF files to open";
      request.filter = "Input PRF File (*.prf)|*.prf|";
      const guikit::File_Choice choice = guikit::Select_File(request);
      if (choice.ok) Open_Prf_File(st, choice.path);
      Plot_ReMake(st);
      break;
    }
    case Open_Buffer:
      Load_Buffer_File(st, "");
      Plot_ReMake(st);
      break;
    case Save_Buffer:
      Save_Buffer_File(st);
      break;
    case Reset:
      Clear_All_Profiles(st);
      Enter_Mode_None(st);
      Draw_Title_Screen(st);
      break;
    case Focus: {
      const std::string_view mode = Trim_Right(st.Plot_Mode);
      if (mode != "single" && mode != "multi" && mode != "calculation")
        Fault("Fault: dvr_win_root/ihand_win_root/017 focus no permited");
      Get_Plot_Limits(st);
      Plot_by_Mode(st);
      break;
    }
    case View_Target:
      st.Centre_Target = !st.Centre_Target;
      guikit::Select_Window(guikit::Main_Window);
      guikit::Menu_Set_Checked(View_Target, st.Centre_Target);
      Plot_by_Mode(st);
      break;
    case Graph_2D:
      Enter_Mode_Multi(st);
      plot_graph2d(st, st.nperfiles, st.Plot_XMin, st.Plot_XMax, st.Plot_YMin, st.Plot_YMax);
      break;
    case Graph_3D:
      Enter_Mode_Graph3D(st);
      st.View_Rotation = 0;
      st.View_Elevation = 22.0f;
      Plot_Graph3D(st, st.nperfiles, st.Plot_XMin, st.Plot_XMax, st.Data_YMin, st.Data_YMax,
                   st.View_Rotation, st.View_Elevation);
      Show_View_Angles(st);
      break;
    case Model_3D: {
      std::string message;
      if (Build_Multi_Grid(st, st.Plot_XMin, st.Plot_XMax, st.First_Pattern, st.Last_Pattern,
                           message) != 0) {
        orbelin::messages::Error_Message_Box("ERROR: " + message.substr(0, 500));
        break;
      }
      Model3D_Main(st, st.Model3D);
      break;
    }
    case Graph_2D_Contour:
    case Graph_3D_Surface: {
      const bool contour = c == Graph_2D_Contour;
      std::string message;
      if (Build_Multi_Grid(st, st.Plot_XMin, st.Plot_XMax, contour ? st.First_Pattern : 1,
                           contour ? st.Last_Pattern : st.nperfiles, message) != 0) {
        orbelin::messages::Error_Message_Box("ERROR: " + message.substr(0, 500));
        break;
      }
      if (contour) {
        Enter_Mode_Graph2DContour(st);
        Plot_Graph2D_Contour(st, st.nperfiles, st.Plot_XMin, st.Plot_XMax, st.First_Pattern,
                             st.Last_Pattern);
      } else {
        Enter_Mode_Graph3DSurf(st);
        st.View_Rotation = 0;
        st.View_Elevation = 22.0f;
        Plot_Graph3D_Surface(st, st.View_Rotation, st.View_Elevation);
        Show_View_Angles(st);
      }
      break;
    }
    case Zoom_Mode:
      guikit::Select_Window(guikit::Main_Window);
      guikit::Set_Cursor(guikit::Main_Window, guikit::Cursor_Shape::Arrow);
      guikit::Menu_Set_Enabled(Zoom_Mode, false);
      guikit::Menu_Set_Enabled(Shift_Graphically, true);
      st.MoveMode = 0;
      break;
    case Shift_Graphically:
      guikit::Select_Window(guikit::Main_Window);
      guikit::Set_Cursor(guikit::Main_Window, guikit::Cursor_Shape::Move);
      guikit::Menu_Set_Enabled(Zoom_Mode, true);
      guikit::Menu_Set_Enabled(Shift_Graphically, false);
      st.MoveMode = 1;
      break;
    case X_2Theta:
    case X_TOF:
      if (st.Mixed_Scattering_Variables) {
        orbelin::messages::Error_Message_Box(
            "Profiles with diferent scat_var were loaded.\rUnable to converter xspace to scar_var of origin.");
        break;
      }
      [[fallthrough]];
    case X_D:
    case X_Q:
    case X_S: {
      const char* target = c == X_2Theta ? "2theta" : c == X_TOF ? "TOF" : c == X_D ? "d-space"
                           : c == X_Q    ? "q-space" : "s-space";
      std::string message;
      if (Convert_XSpace(st, target, message) != 0)
        orbelin::messages::Error_Message_Box(message.substr(0, 500));
      Plot_ReMake(st);
      break;
    }
    case Change_Wavelength:
      Edit_Wavelengths(st);
      break;
    case Generic_Graphs:
    case Sequential_Results: {
      Generic_Graphics_State generic;
      Generic_Graphics_Mode(st, generic, c == Generic_Graphs ? 0 : -1);
      if (c == Generic_Graphs) {
        guikit::Select_Window(guikit::Main_Window);
        // The remake belongs to the modes it can remake; the calculation
        // and multi-pattern views are redrawn as they are.
        const std::string_view mode = Trim_Right(st.Plot_Mode);
        if (mode == "none" || mode == "single" || mode == "multi")
          Plot_ReMake(st);
        else
          Plot_by_Mode(st);
      }
      break;
    }
    case Save_Graphic:
      Export_Graphics(st);
      break;
    case Print:
      Print_Graph_PS(st);
      break;
    case Drevant_2D:
      // The detector mode runs its own loop until its window is closed.
      if (st.Detector2D_Mode) {
        st.Detector2D_Mode(st);
        st.Detector2D_Used = true;
      }
      break;
    case Quick_View:
      guikit::Select_Window(guikit::Main_Window);
      guikit::Menu_Set_Enabled(Quick_View, false);
      Open_QuickView(st);
      st.QuickView_Open = true;
      break;
    case Preferences:
      Show_Preferences(st);
      break;
    case HKL_Gen:
      Start_HKL_Gen(st);
      break;
    case Copy_Profile:
      Copy_First_Profile(st);
      Plot_ReMake(st);
      break;
    case About:
      Show_About(st);
      break;
    case Fit_Enable:
      Reset_Fit_Peaks(st);
      Enter_Mode_Calculation(st, 1);
      status1("Select the range for fitting procedure on two Background points");
      Plot_by_Mode(st);
      break;
    case Fit_Disable:
    case Peaks_Disable:
    case Background_Disable:
      Enter_Mode_Calculation(st, 0);
      Enter_Mode_Single(st);
      if (c != Fit_Disable) guikit::Set_Cursor(guikit::Main_Window, guikit::Cursor_Shape::Arrow);
      status1(" ");
      Plot_by_Mode(st);
      break;
    case Fit_Clear:
      guikit::Select_Window(guikit::Main_Window);
      if (guikit::Menu_Checked(Fit_Auto)) guikit::Menu_Set_Checked(Fit_Auto, false);
      Reset_Fit_Peaks(st);
      status1("Select the range for fitting procedure on two Background points");
      Plot_by_Mode(st);
      break;
    case Peaks_Enable:
      st.Peak_Insert_On = st.Peak_Delete_On = false;
      Enter_Mode_Calculation(st, 2);
      status1("Peaks allocation: ");
      Plot_by_Mode(st);
      break;
    case Peaks_Clear:
      st.Detected_Peaks.clear();
      Plot_by_Mode(st);
      break;
    case Peaks_Insert:
    case Peaks_Delete:
      st.Peak_Insert_On = c == Peaks_Insert;
      st.Peak_Delete_On = c == Peaks_Delete;
      guikit::Set_Cursor(guikit::Main_Window, guikit::Cursor_Shape::Cross_Hair);
      status1(c == Peaks_Insert ? "Peaks allocation: Insert peak" : "Peaks allocation: Delete peak");
      break;
    case Background_Enable:
      st.Background_Insert_On = st.Background_Delete_On = false;
      Enter_Mode_Calculation(st, 3);
      status1("Background allocation: ");
      Plot_by_Mode(st);
      break;
    case Background_Clear:
      st.Background_Points.clear();
      Plot_by_Mode(st);
      break;
    case Background_Insert:
    case Background_Delete:
      st.Background_Insert_On = c == Background_Insert;
      st.Background_Delete_On = c == Background_Delete;
      guikit::Set_Cursor(guikit::Main_Window, guikit::Cursor_Shape::Cross_Hair);
      status1(c == Background_Insert ? "Background allocation: Insert point"
                                     : "Background allocation: Delete point");
      break;
    case Spectral_On:
    case Spectral_Off: {
      Switch_Spectral_Lines(st, c == Spectral_On);
      // Profile 1 without its three wavelengths: the table opens at once.
      const auto& w = st.pattern(1).conversion;
      if (c == Spectral_On && (w[0] < 0.1f || w[1] < 0.1f || w[3] < 0.1f)) Edit_Spectral_Lines(st);
      break;
    }
    case Spectral_K_Alpha1:
    case Spectral_K_Alpha2:
    case Spectral_K_Beta:
    case Spectral_L_Alpha1: {
      guikit::Select_Window(guikit::Main_Window);
      const bool on = !guikit::Menu_Checked(c);
      guikit::Menu_Set_Checked(c, on);
      st.Spectral_Line_Shown[static_cast<std::size_t>(c - Spectral_K_Alpha1)] = on ? 1 : 0;
      break;
    }
    case Select_Excluded:
      st.MoveMode = 2;
      guikit::Select_Window(guikit::Main_Window);
      guikit::Menu_Set_Enabled(Select_Excluded, false);
      break;
    case Insert_Excluded: {
      std::string message;
      if (Add_Excluded_Region(st, 0, 0, message) != 0) {
        show_unless_cancelled(message);
      } else if (st.prefs.ignore_excluded_sides) {
        Plot_ReMake(st);
      } else {
        Plot_by_Mode(st);
      }
      break;
    }
    case Change_Dtt:
      Edit_Dtt_Values(st);
      break;
    case Exit:
      return Exit_Plotter(st) ? false : true;
    default:
      if (!Profile_Command(st, c)) Outside_Program_Command(st, c);
      break;
  }
  return true;
}

}  // namespace

void Define_Plotter_Resources() {
  guikit::Define_Menu(Main_Menu, main_menu());
  guikit::Define_Toolbar(Toolbar_None, "",
                         buttons({40014, 40044, 0, 40122, 0, 40104, 40117, 40129, 40134, 40142,
                                  40135, 40016, 40108, 40112, 40161, 40155, 0, 40188, 0, 40140,
                                  40128, 40132, 40107, 0, 40130, 0, 40019, 0, 40005}));
  guikit::Define_Toolbar(Toolbar_Single, "",
                         buttons({40014, 40044, 0, 40122, 0, 40095, 40099, 0, 40096, 40097, 0,
                                  40138, 40139, 0, 40110, 0, 40104, 40117, 40129, 40134, 40142,
                                  40135, 40016, 40108, 40112, 40161, 40155, 0, 40188, 0, 40140,
                                  40128, 40132, 40107, 0, 40130, 0, 40019, 0, 40005}));
  guikit::Define_Toolbar(Toolbar_Multi, "",
                         buttons({40014, 40044, 0, 40122, 0, 40027, 40031, 40028, 40125, 40022,
                                  0, 40110, 0, 40104, 40117, 40129, 40134, 40142, 40135, 40016,
                                  40108, 40153, 40161, 40155, 0, 40188, 0, 40143, 40128, 40132,
                                  40107, 0, 40130, 0, 40019, 0, 40005}));
  guikit::Define_Toolbar(Toolbar_Navigation, "",
                         buttons({40133, 40106, 40109, 40116, 0, 40118, 40119, 0, 40136, 40137,
                                  0, 40113, 40105, 0, 40021}));
  define_clipboard_dialog();
  Define_About_Dialog();
  Define_Format_Dialog();
  Define_Conversion_Dialogs();
  Define_XSpace_Dialogs();
  Define_Excluded_Region_Dialogs();
  Define_HKL_Gen_Dialogs();
  Define_Preferences_Dialog();
  Define_QuickView_Resources();
  Define_Export_Dialog();
  Define_Generic_Resources();
  Define_Sequential_Dialog();
  Define_Model3D_Resources();
}

void Plotter_Startup(Plotter_State& st, const std::vector<std::string>& args) {
  if (!args.empty()) {
    std::string f = args[0].substr(0, 256);
    if (!f.empty() && f.front() == '"') f.front() = ' ';
    const std::size_t last = f.find_last_not_of(' ');
    if (last != std::string::npos && f[last] == '"') f[last] = ' ';
    st.Command_Line_File = std::string(orbelin::text::Trim(f));
  }
  Define_Plotter_Resources();
  Install_Profile_Runners(st);
  init_configure(st.config);
  st.prefs.default_window_width = st.config.window_width;
  st.prefs.default_window_height = st.config.window_height;
  st.prefs.window_background = st.config.colour_1;
  st.prefs.window_foreground = st.config.colour_2;
  st.prefs.confirm_exit = st.config.confirm_exit;
  st.prefs.text_editor = st.config.editor;
  st.prefs.web_browser = st.config.web_browser;
  st.prefs.pdf_reader = st.config.pdf_reader;
  st.prefs.archiver = st.config.compressor;
  st.prefs.engine_executable = st.config.suite_programs[0];
  st.prefs.console_prefix = st.config.console_prefix;
  int width = st.prefs.default_window_width, height = st.prefs.default_window_height;
  if (args.size() >= 3) {
    width = size_argument(args[1], width);
    height = size_argument(args[2], height);
  }
  const std::string start_folder = guikit::Current_Folder();
  init_directories(st.config);
  st.prefs.suite_folder = st.config.suite_dir;
  Set_Default_Plot_Preferences(st.prefs);
  st.Preferences_Path = find_preferences(st);
  const bool found = !st.Preferences_Path.empty();
  int status = -1;
  std::string reason;
  if (found) {
    Read_Preferences_File(st.Preferences_Path, st.prefs, status, reason);
    if (status == 0) {
      width = st.prefs.default_window_width;
      height = st.prefs.default_window_height;
    }
  }
  if (status != 0) Set_Default_Plot_Preferences(st.prefs);
  const std::string title = std::string(Trim_Right(st.config.program_title)) + " " +
                            std::string(Trim_Right(st.config.version_text)) + "-2026";
  guikit::Window_Spec spec;
  spec.title = title;
  spec.width = width >= 1 ? width : guikit::Screen_Width() * 8 / 10;
  spec.height = height >= 1 ? height : guikit::Screen_Height() * 8 / 10;
  spec.menu = Main_Menu;
  spec.toolbar = Toolbar_None;
  spec.status_parts = {45, 15, 15, 15, 10};
  guikit::Open_Main_Window(spec);
  guikit::Select_Window(guikit::Main_Window);
  Read_Last_Files(st);
  Update_Last_Files_Menu(st);
  if (!found) {
    guikit::Message_Box(guikit::Buttons_OK, guikit::Icon_Information, 1,
                        "WARNING: No preferences file.\rDefault preferences will be used\r"
                        "Go to <Options> menu, click on <Preferences>\r"
                        "and then on <Save global preferences>",
                        "Loading preferences file");
  } else if (status != 0) {
    guikit::Message_Box(guikit::Buttons_OK, guikit::Icon_Information, 1,
                        "ERROR: loading preferences file.\r" + std::string(Trim_Right(reason)) +
                            "\rDefault preferences will be used",
                        "Loading preferences file");
  }
  Draw_Title_Screen(st);
  Clear_All_Profiles(st);
  Enter_Mode_None(st);
  Draw_Title_Screen(st);
  guikit::Select_Window(guikit::Main_Window);
  if (!st.Command_Line_File.empty()) open_command_line_file(st, start_folder);
}

void Plotter_Event_Loop(Plotter_State& st) {
  for (;;) {
    st.Event_Message = guikit::Next_Event(true);
    st.Event_Window = st.Event_Message.window;
    const int w = st.Event_Window;
    if (w == guikit::Main_Window && !Ihand_WinRoot(st)) return;
    if (w == st.Editor_Window) Ihand_Editor_Window(st);
    if (w == Clipboard_Dialog) Ihand_Clipboard_Dialog(st);
    if (w == HKL_Gen_Dialog) Cell_Dialog_Markers(st);
    if (st.QuickView_Open && w == st.QuickView_Window) ihand_winqvprf(st);
  }
}

bool Ihand_WinRoot(Plotter_State& st) {
  using guikit::Event_Kind;
  const guikit::Event& e = st.Event_Message;
  switch (e.kind) {
    case Event_Kind::Menu_Select:
      return command(st, e.values[0]);
    case Event_Kind::Mouse_Down:
    case Event_Kind::Mouse_Up:
    case Event_Kind::Mouse_Move: {
      const std::string_view mode = Trim_Right(st.Plot_Mode);
      if (mode == "calculation" || ((mode == "single" || mode == "multi") && st.MoveMode == 0)) {
        MouseMovement_Zoom(st);
      } else if ((mode == "single" || mode == "multi") && st.MoveMode == 1) {
        MouseMovement_DragPlot(st);
      } else if (mode == "graph2dcontour") {
        MouseMovement_graph2dcontour(st);
      } else if (mode == "graph3d" || mode == "graph3dsurf") {
        MouseMovement_View3D(st);
      } else if (mode == "single" || mode == "multi") {
        switch (st.MoveMode) {
          case 2: MouseMovement_SelExclReg(st); break;
          case 3: MouseMovement_OffsetAlign(st, st.Selection_List); break;
          case 4: MouseMovement_ScaleY(st, st.Selection_List); break;
          case 5: MouseMovement_ScaleX(st, st.Selection_List); break;
          default: Fault("Fault: /dvr_win_root/Ihand_WinRoot/17 Unknown MoveMode");
        }
      }
      return true;
    }
    case Event_Kind::Expose:
      Refresh_by_Mode(st);
      return true;
    case Event_Kind::Resize:
      Plot_by_Mode(st);
      return true;
    case Event_Kind::Close_Request:
      return !Exit_Plotter(st);
    default:
      return true;
  }
}

void Ihand_Editor_Window(Plotter_State& st) {
  const guikit::Event& e = st.Event_Message;
  guikit::Select_Window(st.Editor_Window);
  if (e.kind == guikit::Event_Kind::Close_Request ||
      (e.kind == guikit::Event_Kind::Push_Button && e.values[0] == 2))
    guikit::Close_Window(st.Editor_Window);
}

void Ihand_Clipboard_Dialog(Plotter_State& st) {
  const guikit::Event& e = st.Event_Message;
  if (e.kind == guikit::Event_Kind::Push_Button && e.values[0] == Clipboard_Clear) {
    guikit::Dialog_Select(Clipboard_Dialog);
    guikit::Put_Text(Clipboard_Text, " ");
  } else if ((e.kind == guikit::Event_Kind::Push_Button && e.values[0] == Clipboard_Close) ||
             e.kind == guikit::Event_Kind::Close_Request) {
    guikit::Dialog_Select(Clipboard_Dialog);
    guikit::Dialog_Unload();
    st.Clipboard_Open = false;
  }
}

bool Exit_Plotter(Plotter_State& st) {
  st.config.last_dir = guikit::Current_Folder();
  if (!Trim_Right(st.config.settings_dir).empty()) {
    std::ofstream out(std::string(Trim_Right(st.config.settings_dir)) + st.config.dir_sep +
                          "drevant.dir",
                      std::ios::trunc);
    if (out.is_open()) out << Trim_Right(st.config.last_dir) << '\n';
  }
  if (st.prefs.confirm_exit) {
    guikit::Message_Box(guikit::Buttons_Yes_No, guikit::Icon_Question, 2, "Are you sure?", "Exit");
    if (guikit::Last_Button() != guikit::Button_Yes) return false;
  }
  Write_Last_Files(st);
  return true;
}

}  // namespace plotter
