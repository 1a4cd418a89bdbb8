#pragma once
// The records of one GOmbrix session: the settings that outlive a map, the
// marks of the current input, the one map with the job that made it, and
// the drawing state of the plot window.  Every routine of the program takes
// the session by reference; nothing else carries state from one command to
// the next.
#include <array>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "guikit/commands.h"
#include "orbelin/contour/isosurface.h"
#include "orbelin/contour/rho_map.h"
#include "orbelin/crystal/atoms.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/math/arrays.h"
#include "orbelin/symmetry/space_group.h"
#include "orbelin/text/program_version.h"
#include "orbelin/text/work_directory.h"

namespace fourier::gombrix {

using orbelin::Mat3F;
using orbelin::Vec3F;

// Version texts of the program; the version is also written into the binary
// map files that the MAP-format import makes.
inline const std::string Program_Date = orbelin::text::Release_Date(" - ");
inline constexpr const char* Program_Version = "04.06";
inline constexpr const char* Program_Title = "GOmbrix Program";

// Palette entries of the drawing.
inline constexpr int Palette_Background = 0;
inline constexpr int Palette_Foreground = 120;
inline constexpr int Palette_First_Level = 197;  // levels 1..20: 197..216
inline constexpr int Palette_Swatch = 217;
inline constexpr int Palette_Atom_On = 16, Palette_Atom_Below = 128, Palette_Atom_Above = 192;
inline constexpr int Palette_Height_Axis = 60;
inline constexpr int Palette_Shade_Near = 83, Palette_Shade_Far = 95;

// The main menu and its commands.
inline constexpr int Main_Menu = 30001, Main_Toolbar = 30101;
inline constexpr int Popup_File = 40001, Popup_Edit = 40011, Popup_Calculations = 40021,
                     Popup_Help = 40023;
inline constexpr int Cmd_New = 40025, Cmd_Open = 40026, Cmd_Save = 40027, Cmd_Print = 40028,
                     Cmd_Exit = 40007, Cmd_Title = 40010, Cmd_Data_Files = 40017,
                     Cmd_Cell = 40013, Cmd_Space_Group = 40014, Cmd_Atoms = 40009,
                     Cmd_List = 40019, Cmd_Procedure = 40015, Cmd_Reflections = 40012,
                     Cmd_Peaks = 40020, Cmd_Run = 40005, Cmd_Output = 40008, Cmd_Plot = 40022,
                     Cmd_Help = 40029, Cmd_About = 40016, Cmd_Quit = 40024;
// The plot window's toolbars and commands.
inline constexpr int Plot_Toolbar = 30102, Plot_Toolbar_2 = 30103;
inline constexpr int Cmd_Contour_2D = 40072, Cmd_Fill_2D = 40074, Cmd_Contour_3D = 40075,
                     Cmd_Isosurface = 40076, Cmd_Next_Axis = 40034, Cmd_Layer_Up = 40036,
                     Cmd_Layer_Down = 40037, Cmd_Layer_Sum = 40048, Cmd_Simulation = 40004,
                     Cmd_Pointer = 40030, Cmd_Show_Atoms = 40032, Cmd_Print_View = 40040,
                     Cmd_Export_WMF = 40041, Cmd_Export_PS = 40042, Cmd_Export_ASCII = 40043,
                     Cmd_Init_Graphics = 40044, Cmd_Leave_Plot = 40033, Cmd_Limits = 40035,
                     Cmd_Plane = 40038, Cmd_Levels = 40047, Cmd_Perspective = 40006,
                     Cmd_Legends = 40049, Cmd_Background = 40002, Cmd_Foreground = 40003;
// Dialogs of the main window.
inline constexpr int Dialog_Running = 107, Dialog_About = 113;
inline constexpr int Field_About_Date = 1058, Field_About_Version = 1033;

inline constexpr int Max_Levels = 20;
inline constexpr int Max_Job_Atoms = 800;
inline constexpr int Iso_Capacity = 150000;

struct Program_Settings {
  std::string os_kind = "UNIX";  // "WIND" or "UNIX"
  char dir_sep = '/';
  std::string suite_folder, settings_file, browser;
  int background_rgb = 0, foreground_rgb = 0;
  int level_colour_mode = 1;  // 1 set 1, 2 set 2, 3 the user's colours
  std::array<std::array<int, 3>, Max_Levels> level_rgb{};
  // Per level: palette entry, line type (1 solid, 2 dots, 3 dashes, 4
  // dot/dash, 0 not chosen) and width (1..5).
  std::array<std::array<int, 3>, Max_Levels> level_line{};
  bool settings_changed = false;
};

struct Input_State {
  std::string working_folder, code, output_file;
  bool error_flag = false, cancelled = false, modified = false, run_done = false;
  int output_window = 0;  // -1 when no listing window is open
};

// The map and the job that made it.  The job fields are those of a Fourier
// input file; the editor fields at the end exist only for the input dialog.
struct Fourier_Map {
  std::string title, version;
  orbelin::crystal::Cell_Type cell;
  orbelin::symmetry::Spg_Record spg;
  orbelin::crystal::Atom_List atoms;
  std::string input_file, binary_file, reflections_file, atoms_file, map_file;
  int input_kind = 0;  // 0 input file, 1 binary map, 2 ASCII map, 3 MAP-format map
  std::array<int, 9> columns{};  // h, k, l, fo, fc, sigma, phase, a, b
  int list_option = 0;
  std::array<float, 3> list_dist{};
  float f000_value = 0.0f, scale = 1.0f;
  int synthesis = 1;
  float stl_min = 0.0f, stl_max = 0.0f, sigma_cut = 0.0f;
  int n_peaks = 0;
  std::array<int, 3> grid{};
  float rho_min = 0.0f, rho_max = 0.0f;
  std::array<float, 6> limits{};  // x from, x to, y from, y to, z from, z to
  std::array<float, 3> steps{};
  float rho_mean = 0.0f, rho_sigma = 0.0f;
  orbelin::contour::Rho_Map rho;         // nx x ny x nz, 0-based here
  orbelin::contour::Rho_Map rho_closed;  // (nx + 1) x (ny + 1) x (nz + 1)
  std::array<bool, 3> oblique{};
  // Editor fields.
  std::array<float, 6> cell_values{};  // a, b, c, alpha, beta, gamma
  std::string spg_symbol;              // Hermann-Mauguin symbol, 20 characters at most
  Mat3F transformation{};
  bool binary_box = false, scan_box = false;
  // The job's atoms as the input file or the Atoms page gave them (a map
  // opened as a file gives its atom list): what a save writes.  The peak
  // block of a map replaces `atoms` only, whose occupancies are the sites'
  // and whose peaks are no atoms of the job.
  orbelin::crystal::Atom_List job_atoms;
};

// One row of the atom cluster of the isosurface view.
struct Cluster_Atom {
  int atom = 0;
  int bonds = 0;
  std::array<int, 10> bonded{};
  Vec3F frac{};
  Vec3F cart{};
};

struct Contour_View {
  int view_mode = 1;  // 1 lines, 2 filled, 3 surface, 4 isosurface
  int section_axis = 1;
  int layer_x = 1, layer_y = 1, layer_z = 1;
  bool plane_mode = false;
  bool layer_sum = false;
  int sum_count = 1;
  std::array<float, 2> sum_lower{}, sum_upper{};
  float sum_from = 0.0f, sum_to = 0.0f;
  bool sum_all = true, sum_positive = false, sum_negative = false;
  bool legends = false, pointer = false, atoms_shown = false, peaks_shown = false;
  bool atoms_expanded = false;
  int level_count = Max_Levels;
  std::array<double, Max_Levels> level_value{};
  bool sigma_levels = false, user_range = false;
  std::array<float, 2> density_range{}, sigma_range{};
  bool user_colours_set = false;
  // Frame of a layer section.
  double h_min = 0, h_max = 0, v_min = 0, v_max = 0, s_min = 0, s_max = 0;
  double h_step = 0, v_step = 0, s_step = 0;
  // The section being drawn, section[i + section_nx * j], with its size; m_h
  // and m_v are the points of a layer section (grid counts + 1).
  std::vector<double> section;
  int section_nx = 0, section_ny = 0;
  int m_h = 0, m_v = 0;
  std::array<std::array<double, 2>, 4> section_corners{};
  // Box of an oblique section or plane, or the extent of the isosurface view.
  double x_min = 0, x_step = 0, x_max = 0, y_min = 0, y_step = 0, y_max = 0;
  // Where the section was drawn: the area (fractions of the window) and its
  // units, x1, y1, x2, y2, for turning pointer positions into section units.
  std::array<double, 4> plot_area{0, 0, 1, 1}, plot_units{0, 0, 1, 1};
  std::array<float, 2> view_angles{-90.0f, 22.5f};  // azimuth, elevation
  float iso_sigma = 1.5f;
  bool iso_box_set = false;
  std::vector<orbelin::contour::Iso_Vertex> vertex;  // Iso_Capacity records
  int vertex_count = 0;
  Vec3F scene_centre{};
  Mat3F rotation{};
  bool enl_loaded = false;
  int mouse_button = 0;
  double mouse_x = 0, mouse_y = 0;
  int view_bitmap = 0;
  int child_window = -1;
  // The plane through three points.
  std::array<std::string, 3> plane_texts{};
  std::array<Vec3F, 3> plane_points{};
  std::array<double, 3> plane_normal{};  // not normalised
  double plane_theta = 0, plane_phi = 0;
  double plane_u_from = 0, plane_u_to = 0, plane_v_from = 0, plane_v_to = 0;
  double plane_offset = 0, plane_constant = 0;
};

struct Gombrix;
// The command table of a window of the program: each command with its menu
// place, toolbar caption, tip and handler.
using Commands = guikit::Command_Table<Gombrix>;

struct Gombrix {
  Program_Settings settings;
  std::string argument;  // the command-line argument
  // The binary map file opened by the file-open command while it is read.
  std::ifstream map_in;
  Input_State input;
  Fourier_Map map;
  Contour_View view;
  // The names of the graphic exports (blanked with the map state).
  std::string metafile_name, postscript_name;
  // The enabled states of 40011, 40022, 40027, 40028 and 40005 kept while
  // the plot window runs.
  std::array<bool, 5> menu_states{};
  // The map's atoms expanded to the cell, while atoms_expanded is set.
  orbelin::crystal::Atom_List expanded_atoms;
  std::vector<Cluster_Atom> cluster;
  // Set by the exit commands: the main loop ends; by the plot window's exit
  // command: the plot window is left.
  bool program_ends = false, plot_left = false;
  // How Ombrix is started: the program name (looked for beside GOmbrix,
  // then along PATH).
  std::string ombrix_program = "ombrix";
  // The clock of the date in the status bar (the system's when empty).
  std::function<orbelin::text::Clock_Reading()> clock;
};

}  // namespace fourier::gombrix
