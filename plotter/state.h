#pragma once
// Everything the plotter's modules share: the table of loaded profiles, the
// record of the last event of the windowing layer, the handles of the
// secondary windows and modeless dialogs, the start-up configuration and
// the preferences, the switches that the commands set, and the plot state
// that the redraw routines read and write.  One Plotter_State lives for the
// whole run and is passed by reference; a test makes its own.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "guikit/graphics_types.h"
#include "guikit/guikit_types.h"
#include "plotter/config.h"
#include "plotter/nalfit_model.h"
#include "plotter/peak_search.h"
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

struct Plotter_State {
  Plotter_Config config{};
  Plotter_Preferences prefs{};

  // The table of loaded profiles: entries 0 .. nperfiles-1 of both arrays
  // are profiles 1 .. nperfiles.
  std::vector<Diffraction_Pattern> patterns = std::vector<Diffraction_Pattern>(Max_Profiles);
  std::vector<Profile_File_Record> records = std::vector<Profile_File_Record>(Max_Profiles);
  int nperfiles = 0;
  int ProfilePRFactive = 0;  // the profile read from a profile file, 1-based; 0 none
  bool PRF_Loaded = false;
  std::vector<bool> Profile_Shown = std::vector<bool>(Max_Profiles, true);
  std::vector<bool> Profile_Has_Calc = std::vector<bool>(Max_Profiles, false);
  // Profiles chosen for the list operations and the exports (entry i - 1
  // for profile i).
  std::vector<bool> Profile_Selected = std::vector<bool>(Max_Profiles, false);
  // Profile i (1-based) of the table.
  Diffraction_Pattern& pattern(int i) { return patterns[static_cast<std::size_t>(i - 1)]; }
  Profile_File_Record& record(int i) { return records[static_cast<std::size_t>(i - 1)]; }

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

  // Files and folders beyond the configuration.
  std::string Command_Line_File{};
  std::string Numor_Folder{};
  bool Numor_Folder_Set = false;
  std::string Preferences_Path{};

  // Switches of the commands.
  bool Spectral_Lines_On = false;
  std::array<int, 4> Spectral_Line_Shown{};
  bool Peak_Insert_On = false, Peak_Delete_On = false;
  bool Background_Insert_On = false, Background_Delete_On = false;
  float View_Rotation = 0, View_Elevation = 22.0f;
  bool Centre_Target = false;
  std::vector<int> Selection_List{};

  // Plot modes and the redraw.
  std::string Plot_Mode = "none";
  int Calc_Tool = 0;
  int MoveMode = 0;
  float Plot_XMin = 0, Plot_XMax = 0, Plot_YMin = 0, Plot_YMax = 0;
  float Data_XMin = 0, Data_XMax = 0, Data_YMin = 0, Data_YMax = 0;
  int First_Pattern = 0, Last_Pattern = 0;
  int PRF_Phase_Count = 0;
  int Plot_Bitmap = 0;
  guikit::Rect Graph_Area{0.15, 0.15, 0.85, 0.85};
  guikit::Rect Window_Units{0, 0, 1200, 800};

  // The mouse: the zoom rectangle (window units) and the pan.
  int Zoom_Held = 0;
  guikit::Point Zoom_Start{}, Zoom_Current{};
  bool Pointer_In_Plot = false;
  bool Drag_Held = false;
  guikit::Point Drag_Last{};

  // Overlays of the calculation tools.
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

  // The main graph.
  bool Show_Ycalc = true, Show_Ydiff = true, Show_Reflections = true;
  float PRF_Bottom = 0, Diff_Baseline = 0, Tick_Zone = 0, Tick_Unit = 0;
  std::array<float, 16> Tick_Top{}, Tick_Bottom{};
  std::array<float, 4> Drawn_Limits{};

  // The scattering variable and the axis titles.
  std::string Present_XSpace = "----";
  std::string XAxis_Title{}, YAxis_Title{};
  bool Mixed_Scattering_Variables = false;

  // The shifts and multipliers applied to each profile position through the
  // Multiply Y / Shift X dialog since the start.
  std::vector<float> Profile_X_Shifts = std::vector<float>(Max_Profiles, 0.0f);
  std::vector<float> Profile_Y_Multipliers = std::vector<float>(Max_Profiles, 1.0f);

  // What the pair-distribution input dialog shows, kept for the whole run.
  std::shared_ptr<PDF_Input_State> PDF_Input{};

  // Opening pattern files.
  int Data_Format = 1;
  bool Uniform_Profiles = false;
  bool Efficiency_Correction = false;
  float Shift_Step_X = 0, Shift_Step_Y = 0;
};

}  // namespace plotter
