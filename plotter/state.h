#pragma once
// Everything the plotter's modules share, in four parts: the settings (the
// start-up configuration and the preferences), the table of loaded
// profiles, the view (the plot mode and the state the redraw routines read
// and write) and the calculation tools' overlays; then the record of the
// last event of the windowing layer and the handles of the secondary
// windows and modeless dialogs.  One Plotter_State lives for the whole run
// and is passed by reference; a test makes its own.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "guikit/graphics_types.h"
#include "guikit/guikit_types.h"
#include "plotter/calc/nalfit_model.h"
#include "plotter/calc/peak_search.h"
#include "plotter/config.h"
#include "plotter/model3d_settings.h"
#include "plotter/preferences.h"
#include "plotter/profile_record.h"

namespace plotter {

inline constexpr int Max_Profiles = 2000;

struct PDF_Input_State;  // pdf_input.h

// Numbers of the plotter's windows and dialogs.
inline constexpr int Main_Menu = 30001;
inline constexpr int Toolbar_None = 30101, Toolbar_Single = 30102, Toolbar_Multi = 30103,
                     Toolbar_Navigation = 30104;
inline constexpr int Clipboard_Dialog = 128, Clipboard_Text = 1264, Clipboard_Clear = 1266,
                     Clipboard_Close = 1267;
inline constexpr int HKL_Gen_Dialog = 156;

struct Fit_Point {
  float x = 0, y = 0;
  bool set = false;
};
struct Fit_Peak {
  std::string name{};
  float position = 0, height = 0;
  bool set = false;
  float half_x = 0, half_y = 0, fwhm = 0, further = 0;
  bool half_set = false;
  std::array<int, 4> refine{1, 1, 1, 1};
  std::array<int, 3> further_values{};
};
struct Detected_Peak {
  float position = 0, intensity = 0, background = 0;
};
struct HKLGen_Reflection {
  float position = 0, height = 0;
  std::string label{};
};

struct Plotter_State;

// The file side's routines that run a program and load the profile it
// wrote into slot 1 (0 when loaded, -1 when it failed, Run_Cancelled when
// the user cancelled one of its dialogs), the dialog that writes a QRL file
// and may ask to run it, and the dialog of a sequential job (0 and its
// argument text, or -1 and a message).  Empty ones do nothing.
inline constexpr int Run_Cancelled = -2;
struct Profile_Runners {
  std::function<int(Plotter_State&)> engine{};
  std::function<int(Plotter_State&, const std::string& qrl)> pair_distribution{};
  std::function<int(Plotter_State&, std::string& qrl, bool& run)> qrl_dialog{};
  std::function<int(Plotter_State&, std::string& args, std::string& message)> sequential{};
};

// The plot modes of the main window.  The contour map of the
// detector-image mode is a mode of its own: the preferences do not redraw
// the main graph in it.  Plot_Mode_Name gives the word shown in part 5 of
// the status bar.
enum class Plot_Mode { None, Single, Multi, Calculation, Graph2D_Contour, Graph3D, Graph3D_Surface, Detector_Contour };
const char* Plot_Mode_Name(Plot_Mode mode);

// The configuration, the preferences and the files and folders the run
// starts from.
struct Plotter_Settings {
  Plotter_Config config{};
  Plotter_Preferences prefs{};
  std::string Command_Line_File{};
  std::string Numor_Folder{};
  bool Numor_Folder_Set = false;
  std::string Preferences_Path{};
  // Opening pattern files.
  int Data_Format = 1;
  bool Uniform_Profiles = false;
  bool Efficiency_Correction = false;
};

// The table of loaded profiles: entries 0 .. nperfiles-1 of both arrays are
// profiles 1 .. nperfiles.
struct Profile_Table {
  std::vector<Diffraction_Pattern> patterns = std::vector<Diffraction_Pattern>(Max_Profiles);
  std::vector<Profile_File_Record> records = std::vector<Profile_File_Record>(Max_Profiles);
  int nperfiles = 0;
  int ProfilePRFactive = 0;  // the profile read from a profile file, 1-based; 0 none
  bool PRF_Loaded = false;
  std::vector<bool> Profile_Shown = std::vector<bool>(Max_Profiles, true);
  std::vector<bool> Profile_Has_Calc = std::vector<bool>(Max_Profiles, false);
  // The shifts and multipliers applied to each profile position through the
  // Multiply Y / Shift X dialog since the start.
  std::vector<float> Profile_X_Shifts = std::vector<float>(Max_Profiles, 0.0f);
  std::vector<float> Profile_Y_Multipliers = std::vector<float>(Max_Profiles, 1.0f);
  bool Mixed_Scattering_Variables = false;
  // Profile i (1-based) of the table.
  Diffraction_Pattern& pattern(int i) { return patterns[static_cast<std::size_t>(i - 1)]; }
  Profile_File_Record& record(int i) { return records[static_cast<std::size_t>(i - 1)]; }
};

// The main graph: its mode, limits, frame and bitmap, the mouse over it,
// what it shows, its scattering variable and titles, and the grid of
// several patterns that the contour map and the 3-D views draw.
struct Plot_View {
  plotter::Plot_Mode Plot_Mode = plotter::Plot_Mode::None;
  int MoveMode = 0;
  float Plot_XMin = 0, Plot_XMax = 0, Plot_YMin = 0, Plot_YMax = 0;
  float Data_XMin = 0, Data_XMax = 0, Data_YMin = 0, Data_YMax = 0;
  int First_Pattern = 0, Last_Pattern = 0;
  int PRF_Phase_Count = 0;
  int Plot_Bitmap = 0;
  guikit::Rect Graph_Area{0.15, 0.15, 0.85, 0.85};
  guikit::Rect Window_Units{0, 0, 1200, 800};
  float View_Rotation = 0, View_Elevation = 22.0f;
  bool Centre_Target = false;

  // The mouse: the zoom rectangle (window units) and the pan.
  int Zoom_Held = 0;
  guikit::Point Zoom_Start{}, Zoom_Current{};
  bool Pointer_In_Plot = false;
  bool Drag_Held = false;
  guikit::Point Drag_Last{};

  // What the graph shows.
  bool Show_Ycalc = true, Show_Ydiff = true, Show_Reflections = true;
  float PRF_Bottom = 0, Diff_Baseline = 0, Tick_Zone = 0, Tick_Unit = 0;
  std::array<float, 16> Tick_Top{}, Tick_Bottom{};
  std::array<float, 4> Drawn_Limits{};

  // The scattering variable and the axis titles.
  std::string Present_XSpace = "----";
  std::string XAxis_Title{}, YAxis_Title{};

  // The reflections under the pointer: for each kind (the profile file's
  // ticks, the HKL Gen lines) the found list (1-based numbers, at most 28)
  // and the list of the move before.
  struct Hover_List {
    std::vector<int> found{}, previous{};
    bool previous_set = false;
    bool is_new = false, cleared = false;
  };
  Hover_List Hover_PRF{}, Hover_HKLGen{};

  // The mouse tools that change profiles (excluded-region band, offset,
  // scaling in x and y): each keeps its own drag, in window units.
  struct Edit_Drag {
    bool held = false;
    bool reference_chosen = false;  // the scaling tools' pivot line
    bool reference_positive = true;
    guikit::Point start{}, end{};
  };
  Edit_Drag Excluded_Drag{}, Offset_Drag{}, ScaleX_Drag{}, ScaleY_Drag{};

  // The grid of several patterns at their common abscissae, shared by the
  // contour map, the 3-D surface and the 3-D model: intensity (j, k) of
  // abscissa j and pattern k (0-based) at Grid_Intensity[k * Grid_X.size() + j].
  std::vector<float> Grid_X{}, Grid_Pattern_Values{}, Grid_Intensity{};
  std::string Grid_Pattern_Title{};
  std::array<int, 2> Drawn_Pattern_Range{};  // the patterns of the contour on screen
  // The mouse in the contour map (a zoom rectangle, window units) and the
  // drag that turns the 3-D views.
  bool Contour_Drag_Held = false;
  guikit::Point Contour_Start{}, Contour_End{};
  bool View3D_Drag_Held = false;
  guikit::Point View3D_Last{};
};

// The calculation tools and what they draw over the graph: the peak fits,
// the found peaks, the background points, the HKL Gen reflections, the
// spectral lines and the profiles chosen for the mouse tools.
struct Tool_Overlays {
  int Calc_Tool = 0;
  bool Spectral_Lines_On = false;
  std::array<int, 4> Spectral_Line_Shown{};
  bool Peak_Insert_On = false, Peak_Delete_On = false;
  bool Background_Insert_On = false, Background_Delete_On = false;
  // The profiles chosen in the last selection dialog (Offset/Align,
  // Scaling X or Y), 1 = chosen: the mouse tools act on them and the two
  // pattern exports write the first of them.
  std::vector<int> Selection_List{};

  std::array<Fit_Point, 2> Fit_Range{};
  std::vector<Fit_Peak> Fit_Peaks = std::vector<Fit_Peak>(100);
  int Fit_Peak_Count = 0;
  int Fit_Cycles = 30;
  Peak_Fit_Globals Peak_Fit{};  // the flags and global values of the peak fits
  std::vector<Detected_Peak> Detected_Peaks{};  // the selected peaks
  int Peak_Type = 1;  // of the last automatic peak search: 1 single, 2 Cu, 3 Mo, 4 Co doublets
  Search_Module Search{};  // the settings, error state and lists of the automatic search
  std::vector<guikit::Point> Background_Points{};
  std::vector<HKLGen_Reflection> HKLGen_Reflections{};
  int HKLGen_Count = 0;
  // The HKL Gen tool: its group, the group's crystal system, the cell
  // (a, b, c, alpha, beta, gamma) and each cell parameter's slider base and
  // divisor.
  std::string HKLGen_Spg_Symbol = "P b m n";
  std::string HKLGen_Crystal_System{};
  std::array<float, 6> HKLGen_Cell{5, 5, 5, 90, 90, 90};
  std::array<float, 6> Slider_Base{}, Slider_Step{200, 200, 200, 200, 200, 200};
};

// The run's state: its four parts, whose members a routine reaches by their
// own names (st.prefs, st.nperfiles, st.Plot_XMin, st.Fit_Peaks) and which a
// routine that needs one part alone takes by itself; then the last event,
// the other windows and the routines the program installs.
struct Plotter_State : Plotter_Settings, Profile_Table, Plot_View, Tool_Overlays {
  // The user chose to leave (the exit command, confirmed).
  bool Leaving = false;

  // The last event and the window it belongs to.
  guikit::Event Event_Message{};
  int Event_Window = 0;

  // Windows and dialogs.
  int Editor_Window = 41;
  int QuickView_Window = 40;
  int QuickView_Bitmap = 0;
  bool QuickView_Open = false;
  bool Clipboard_Open = false;
  bool HKL_Gen_Dialog_Open = false;
  bool Detector2D_Used = false;

  Profile_Runners Runners{};
  // The profile file the last run of a program was to write, named when it
  // cannot be loaded.
  std::string Run_Profile{};
  // Why the last run gave no profile (a program that could not be started,
  // a profile file missing or unreadable), blank when that is not known:
  // said in the one box of the failure.
  std::string Run_Failure{};
  // The two-dimensional detector mode ("Drevant 2D"), installed by the
  // program; empty: the command does nothing.
  std::function<void(Plotter_State&)> Detector2D_Mode{};
  Model3D_Settings Model3D{};

  // The quick view: the folder, the profile files read from it, the one
  // shown with its own pattern and record, its limits and rubber band.
  std::string QuickView_Folder{};
  std::vector<std::string> QuickView_Files{};
  int QuickView_Index = 0;
  Diffraction_Pattern QuickView_Pattern{};
  Profile_File_Record QuickView_Profile_File{};
  std::array<float, 4> QuickView_Home_Limits{}, QuickView_View_Limits{}, QuickView_Drawn_Limits{};
  bool QuickView_Band = false;
  guikit::Point QuickView_Band_Start{}, QuickView_Band_End{};

  // What the pair-distribution input dialog shows, kept for the whole run.
  std::shared_ptr<PDF_Input_State> PDF_Input{};

  float Shift_Step_X = 0, Shift_Step_Y = 0;
};

}  // namespace plotter
