#pragma once
// The plotter's two-dimensional detector mode: the frames of single-crystal
// numors measured with area detectors shown as colour maps in detector
// space or as cuts and projections of a reciprocal-space grid built with the
// UB matrix, with cross sections, omega scans and a surface view of a zone.
//
// The mode runs its own event loop inside the plotter's "Drevant 2D"
// command until its window "Graphics in 2D" is closed.  Its state, one
// Detector2D_State for the whole run of the plotter, outlives the mode: a
// second visit finds the numors of the first.  Image arrays are 0-based in
// memory; pixel, frame, numor and slice numbers that the user sees count
// from 1, and so do the fields holding them.
#include <array>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "guikit/commands.h"
#include "orbelin/instrument/numor_records.h"
#include "plotter/state.h"

namespace plotter::detector2d {

// Dialogs, fields, tools and windows of the mode.
inline constexpr int Panel_Dialog = 165, Progress_Dialog = 166, UB_Dialog = 181;
inline constexpr int Mode_Toolbar = 30107;
inline constexpr int Drevant_2D_Command = 40169;
namespace field {
inline constexpr int Instrument = 1577, Load_Settings = 1656, Instrument_File = 1657,
                     Instrument_Browse = 1658, Search_Numor = 1620, Year = 1626, Cycle = 1627,
                     Search = 1628, Data_Directory = 1579, Directory_Browse = 1578,
                     Numor_Initial = 1580, Numor_Final = 1581, Read_From = 1582, Read_To = 1583,
                     Read = 1584, Indicator = 1592, Display_Numor = 1585, First_Numor = 2023,
                     Previous_Numor = 2017, Next_Numor = 2019, Last_Numor = 2021,
                     Display_Frame = 1586, First_Frame = 2022, Previous_Frame = 2016,
                     Next_Frame = 2018, Last_Frame = 2020, Max_Frame = 2024, Header = 1587,
                     Title = 1588, Reflection = 1641, Angles = 1589, N_Frames = 1596,
                     Scan_Type = 1590, Wavelength = 1591, Space = 1648, H_View = 1649,
                     K_View = 1650, L_View = 1651, Accept_View = 1652, Projection = 1653,
                     Read_UB = 1654, Preferences = 1597, Progress = 1595, UB_Text = 1655;
}  // namespace field
namespace tool {
inline constexpr int Cross_Section = 40181, Plot_3D = 40182, Linear = 40183, Root = 40184,
                     Logarithmic = 40185, Rectangle = 40186, Line = 40187, Contour = 40189,
                     Omega_Scan = 40190;
}  // namespace tool

// One drawing region: ten (minimum, maximum) pairs.
struct Zone_Record {
  enum Pair { Area_X, Area_Y, Units_X, Units_Y, Further, Plot_Area_X, Plot_Area_Y, Plot_X, Plot_Y, Z };
  std::array<std::array<double, 2>, 10> pairs{};
  Zone_Record() { Reset(); }
  void Reset() {
    for (auto& p : pairs) p = {0.0, 1.0};
  }
};

struct Detector2D_State {
  std::string Instrm2D_Name{};  // "", "Nx03", "Nx07", "Nx08", "Nx12", "Nx23", "2DMatrix"
  int Det_Nx = 0, Det_Ny = 0;
  int Pixels_by_Frame = 0;
  std::vector<float> Image_X{}, Image_Y{};
  // Image_Counts(i, j) of column i and row j (from 0) at [j * Image_X.size() + i].
  std::vector<float> Image_Counts{};
  float Image_Xmin = 0, Image_Xmax = 0, Image_Ymin = 0, Image_Ymax = 0;
  int N_Frames = 0;
  int Current_Frame = 0;
  int Current_Numor = 0;  // index (from 1) in Numor_List; 0 none
  std::vector<orbelin::instrument::SXtal_Numor_Type> Numor_List{};
  std::vector<orbelin::instrument::Powder_Numor_Type> Powder_Numor_List{};
  // The reciprocal-space grid: Grid_Intensity(h, k, l) (from 0) at
  // [(l * Grid_Ndiv[1] + k) * Grid_Ndiv[0] + h].
  std::array<int, 3> Grid_Ndiv{};
  std::array<float, 3> Hkl_Min{}, Hkl_Max{}, Hkl_Step{};
  std::vector<float> Grid_Intensity{}, Grid_QH{}, Grid_QK{}, Grid_QL{};
  bool View_H = false, View_K = false, View_L = true;
  bool UB_From_Dialog = false;
  orbelin::Mat3F UB_Dialog_Matrix{};
  int Max_Pixel = 0, Max_Frame = 0;
  int Display_Kind = 0;     // 0 the frame's map, 1 the omega scan
  int Aux_View = 0;         // 0 none, 1 cross-section window, 2 surface view
  int Intensity_Scale = 0;  // 0 linear, 1 logarithm, 2 square root
  int Select_Line = 0;      // 0 rectangles, 1 lines
  bool Reciprocal_View = false;
  bool Projection_On = false;
  bool Plot_Ready = false;
  bool Instrm_Known = false;
  bool Load_Instrm_Settings = false;
  // The reading of numors.
  int Numor_From = 0, Numor_To = 0;
  int N_Numors_Read = 0;
  int Current_Numor_No = 0;
  bool Numors_Loaded = false;
  // The listing of the data directory: names and their numbers (-1 for a
  // name that is no whole number); released after a reading.
  std::vector<std::string> Dir_Names{};
  std::vector<int> Dir_Numbers{};
  std::string Instrument_File{};
  std::string Found_Numor_Path{};
  // The cross section and the omega scan.
  std::array<std::array<double, 2>, 50> Section_Pts{};
  std::array<double, 50> Section_Val{};
  std::vector<double> Omega_Val{};
  // The windows.
  int Win2D_Main = 0, Win2D_Panel = 0, Win2D_Graph = 0;
  int Win2D_Section = -1, Win2D_GL = -1;
  int Graph_Bitmap = 0;
  std::vector<std::string> Year_Menu{};
  // Zones 1 (the frame), 2 (omega scan) and 3 (cross section) at 0, 1, 2.
  std::array<Zone_Record, 3> Zones{};
  // What the mode saves of the plotter on entry.
  guikit::Rect Saved_Graph_Area{}, Saved_Window_Units{};
  std::array<bool, 4> Saved_Reports{};  // field changes, moves, presses, releases
  // The mouse: the rubber band (graphics units) and the last (h, k, l).
  bool Band_Active = false;
  guikit::Point Band_Anchor{}, Band_Corner{};
  std::array<float, 3> Last_Hkl{};
  // The plot's zoom window: x from, x to, y from, y to.
  std::array<float, 4> Zoom_Box{};
  // The surface view: the distance of the eye when it was last drawn.
  double View3D_Distance = 0;
  std::string Plot_Title{};  // the title of the map on show
  bool Leave = false;  // the loop ends after this message
};

Zone_Record& Zone(Detector2D_State& d, int n);  // n from 1 to 3
void Reset_Zone(Detector2D_State& d, int n);

// Declares the dialogs and the tool bar of the mode (once per run is enough).
void Define_Detector2D_Resources();

// The mode: returns when the user closes "Graphics in 2D".
void Detector2D_Mode(Plotter_State& st, Detector2D_State& d);
// The mode's entry (window, panel, title screen) and its end (windows
// closed, the plotter's drawing set-up restored), around its loop.
void Enter_Detector2D(Plotter_State& st, Detector2D_State& d);
void Leave_Detector2D(Plotter_State& st, Detector2D_State& d);
// The handling of one message of the mode's loop (st.Event_Message).
void Detector2D_Dispatch(Plotter_State& st, Detector2D_State& d, const guikit::Event& e);
// Redraws what the state asks for: the map or the omega scan, the section
// window, the surface view.
void Refresh_2D_Views(Plotter_State& st, Detector2D_State& d);
void Draw_Title_Screen(Plotter_State& st, Detector2D_State& d);
void Init_Numor_Panel(Plotter_State& st, Detector2D_State& d);
void Init_Graph2D(Plotter_State& st, Detector2D_State& d);
void Refresh_Section(Plotter_State& st, Detector2D_State& d);
void Repaint_Graph(Plotter_State& st, Detector2D_State& d, bool resize);

// The control panel: field changes, the directory scan, the buttons.
void Panel2D_FieldChanged(Plotter_State& st, Detector2D_State& d, const guikit::Event& e);
void Scan_Numor_Directory(Plotter_State& st, Detector2D_State& d, bool keep_range);
void Panel2D_PushButton(Plotter_State& st, Detector2D_State& d, int button);
void Set_Frame_Arrays(Detector2D_State& d);
void Set_Numor_Fields_State(bool enabled);
int Find_Numor_Index(Detector2D_State& d, int numor);
void Read_Numor_Range(Plotter_State& st, Detector2D_State& d);
// The reading alone (no indicator, display fields, tool bar or drawing);
// true when no numor failed.
bool Read_Numor_Files(Plotter_State& st, Detector2D_State& d, bool busy = false);
void Show_Frame_Angles(Detector2D_State& d);
void Show_Numor_Info(Detector2D_State& d);
void Read_UB_Dialog(Plotter_State& st, Detector2D_State& d);
// The matrix as the UB dialog shows it: three rows of three numbers in
// 10 columns with 6 decimals, joined by the line end.
std::string UB_Matrix_Text(const orbelin::Mat3F& ub, std::string_view eol);
// The frame (from 1) holding the largest count of the current numor (1 when
// it has none), the first one met; Max_Pixel and Max_Frame (from 1) record
// where it is.
int Largest_Count_Frame(Detector2D_State& d);

// The reciprocal-space grid of the current numor (report to `out`).
void Build_Reciprocal_Grid(Detector2D_State& d, std::ostream& out);

// The maps.
void Contour_Plot_2D(Plotter_State& st, Detector2D_State& d);
void Reciprocal_Cut(Detector2D_State& d);
void Build_Frame_Image(Detector2D_State& d);
void Apply_Intensity_Scale(Detector2D_State& d);
void Draw_Frame_Image(Plotter_State& st, Detector2D_State& d, float x_min, float x_max,
                      float y_min, float y_max);
bool In_Plot_Limits(const Plotter_State& st, float x, float y);

// The cross section and the omega scan.
void Compute_Section(Detector2D_State& d);
void Draw_Section(Plotter_State& st, Detector2D_State& d);

// The mouse in the drawing pane.
void Graph2D_Mouse(Plotter_State& st, Detector2D_State& d, const guikit::Event& e);

// The tool bar: its buttons and their handlers, and one command run
// through them.
struct Detector2D_Window {
  Plotter_State& st;
  Detector2D_State& d;
};
using Detector2D_Command_Table = guikit::Command_Table<Detector2D_Window>;
const Detector2D_Command_Table& Detector2D_Commands();
void Toolbar2D_Command(Plotter_State& st, Detector2D_State& d, int command);
void Reset_Tool_States();
void Read_Tool_States(Detector2D_State& d);

// The surface of a zone: the view with its own loop, and the mesh alone
// (-1 when built, 0 when the zone is too small).
void Surface3D_View(Plotter_State& st, Detector2D_State& d);
int Zone_Mesh3D(Detector2D_State& d);

}  // namespace plotter::detector2d
