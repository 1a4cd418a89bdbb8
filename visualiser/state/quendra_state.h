#pragma once
// The working state of the visualiser Quendra: one record that the event
// handlers, dialogs, job-file readers and drawing routines read and change.
// The program keeps one instance for its whole run (main.cpp) and passes it
// by reference; tests make their own.
//
// The reciprocal-space tables that the computations fill and the drawing
// reads live in `Recip` (visualiser/reciprocal/reciprocal_space.h), and the
// job-file reader writes its crystal description there too:
//   the crystal cells and their count   Recip.Display_Cells, N_Display_Cells
//   resolution limit d_min              Recip.D_Min
//   wavelength, detector distance       Recip.Wavelength, Recip.Det_Distance
//   geometry code (-1 none, 5 ED)       Recip.Diff_Geometry
//   ED planes read, angles read         Recip.Ed_Mode, Recip.Angle_Mode
//   ED planes, their count, zone axes   Recip.Ed_Planes, N_Ed_Planes, Zone_Axes
//   reflections of the job              Recip.Obs_Reflections
//   reflections of the drawn plane      Recip.Gen_Reflections, Gen_Cartesian
//   points of the 3-D display           Recip.Spots
//   measured angles                     Recip.Angle_Records
//   layer index and range per view      Recip.Layer, Recip.Layer_Range
//   cell axes, as turned for drawing    Recip.Cell_Vectors, Cell_Vectors_View
//   Cartesian to cell indices           Recip.Cart_To_Hkl
//   spot size of the 2-D markers        Recip.Spot_Radius
//   shown region of the 3-D display     Recip.Xyz_Limits
//   intensities shown (obs, calc, diff) Recip.Intensity_Mode
//   failure of a reader or builder      Recip.Error_Flag
// Lengths in Angstrom, reciprocal lengths in reciprocal Angstrom, angles in
// degrees; colours red + 256 green + 65536 blue.  Positions in arrays count
// from 0 (view direction d is Layer[d - 1]).
#include <array>
#include <map>
#include <string>
#include <vector>

#include "guikit/guikit.h"
#include "orbelin/crystal/atoms.h"
#include "orbelin/instrument/area_detector.h"
#include "orbelin/math/arrays.h"
#include "orbelin/symmetry/space_group.h"
#include "visualiser/reciprocal/reciprocal_space.h"

namespace visualiser::state {

using orbelin::Mat3F;
using orbelin::Vec3I;

inline constexpr int Rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

inline constexpr int Num_Intensity_Colours = 20;
inline constexpr int Max_Res_Circles = 10;

// One resolution circle of the plane drawing; d < 0 means unset.
struct Res_Circle {
  int colour = 0;
  float d = -1.0f;
};

// An observed spot of the job's observed-spot file: indices (may be
// fractional), three zeros and the intensity.
using Obs_Spot = std::array<float, 7>;

// A text editor window of the program: the file it edits and the text last
// read from or written to it (the window's text differs while unsaved).
struct Editor_Window {
  std::string path;
  std::string saved;
};

struct Quendra_State {
  // ----- program, windows and events
  bool Exit_Requested = false;
  guikit::Event Event_Message{};
  int Contour_Window = -1;
  int Bitmap_3D = 0;
  // The open editor windows by handle.
  std::map<int, Editor_Window> Editors;

  // ----- files and folders
  std::string OS_Kind;  // "WIND" or "UNIX"
  std::string Path_Sep;
  std::string Suite_Folder;
  std::string Settings_File;
  std::string Last_Folder;
  std::string Work_Folder;
  std::string Arg_Folder;
  std::string File_Code;
  std::string Input_File;  // blank when no file is loaded
  std::string Editor_File;
  std::string Hkl_File;  // also the name of the measured-angle file
  std::string Obs_File;
  std::string ED_File;
  std::string Export_Name;

  // ----- crystal description (the rest is in Recip)
  std::string Title;
  orbelin::symmetry::Spg_Record SpG;
  orbelin::crystal::Atom_List Atoms;
  std::string Laue_Class;
  std::string Radiation_Text;
  std::string Radiation_Code;  // "NUC", "ELE" or "XRA"
  float D_Max = 50.0f;
  std::vector<std::string> ED_Plane_Labels;
  int Max_Unindexed = 0;
  float Camera_Constant = 1.0f;
  float Angular_Tol = 0.5f;
  float Recip_Length_Tol = 0.002f;
  // The detector of the job's psd_data block (no display reads it).
  std::string Psd_Name;
  orbelin::instrument::Detector_Params_Type Psd{};

  // ----- reflection lists (the rest is in Recip)
  std::vector<Obs_Spot> Obs_Refl;

  // ----- display
  bool Plot_2D = false;
  bool Plot_3D = false;
  bool Show_Resolution = false;
  bool Show_Absences = false;
  bool Show_Observed = false;
  bool Show_Rec_Cell = false;
  std::array<bool, 3> Plot_Cell{false, false, false};
  std::array<bool, 3> Move_Cell{true, true, true};
  // Cell_Range[c][axis] = {lowest, highest} cell index drawn in 3-D.
  std::array<std::array<std::array<int, 2>, 3>, 3> Cell_Range = Full_Cell_Range();
  // 0 rotation about X or Y, 1 about Z, 2 translation, 3 zoom.
  std::array<bool, 4> Mouse_Mode{};
  int View_Direction = 0;                               // 1 a*, 2 b*, 3 c*, 4 the zone axis; 0 none
  std::array<std::array<float, 3>, 2> Plane_Vectors{};  // U1, U2
  Vec3I Zone_Axis{};
  Vec3I Zone_Basis_1{};
  Vec3I Zone_Basis_2{};
  float Plot_Scale = 1.0f;
  float Zoom_Factor = 1.0f;
  std::array<float, 2> Shift_3D{};
  Mat3F Rot_Matrix = Identity();
  Mat3F Base_Matrix = Identity();
  bool Mouse_Drag = false;
  std::array<int, 2> Last_Mouse_Px{};
  std::array<double, 2> Last_Mouse_G{};
  float View_Elevation = 22.5f;
  float View_Azimuth = 0.0f;
  bool Dialog_ED_Open = false;
  bool Dialog_Cells_Open = false;

  // ----- colours
  int Colour_Grid = Rgb(255, 0, 0);
  int Colour_Plane = Rgb(255, 255, 255);
  int Colour_Abs_Plane = Rgb(255, 0, 255);
  std::array<int, Num_Intensity_Colours> Intensity_Colours = Default_Intensity_Colours();
  // Cell_Colours[c][k]: axis k of cell c.
  std::array<std::array<int, 3>, 3> Cell_Colours = Default_Cell_Colours();
  std::array<Res_Circle, Max_Res_Circles> Res_Circles = Default_Res_Circles();
  int Num_Res_Circles = 0;

  // ----- dynamic change of the unit cell
  std::array<float, 6> Dyn_Cell{5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f};
  std::array<float, 6> Dyn_Cell_Ref{};
  std::array<float, 6> Dyn_Percent{};
  std::string Dyn_Crystal_System;

  // ----- reciprocal-space tables and the crystal description they use
  reciprocal::Reciprocal_Space Recip = Initial_Recip();

  static Mat3F Identity() { return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }
  static std::array<std::array<std::array<int, 2>, 3>, 3> Full_Cell_Range();
  static std::array<int, Num_Intensity_Colours> Default_Intensity_Colours();
  static std::array<std::array<int, 3>, 3> Default_Cell_Colours();
  static std::array<Res_Circle, Max_Res_Circles> Default_Res_Circles();
  static reciprocal::Reciprocal_Space Initial_Recip();
};

// Puts the program back into its state without a loaded file: the display,
// the lists, the reciprocal tables, the orientation and the colours.  The
// file and folder names, the contour window, the cells, the space group, the
// cell ranges, the zone axis, the electron-diffraction planes and settings
// and the dynamic-cell values keep their values.
void INIT_GLOBAL_PARAMETERS(Quendra_State& st);

}  // namespace visualiser::state
