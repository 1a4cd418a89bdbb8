#pragma once
// The records of one Ombrix run: the job read from the Fourier input file,
// the reflection table, the density map, the peaks and the run's error flag,
// with the files the run holds open.  One run per process; the steps meet
// only through this record.
#include <array>
#include <cstddef>
#include <fstream>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "orbelin/contour/rho_map.h"
#include "orbelin/crystal/atoms.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/math/arrays.h"
#include "orbelin/symmetry/space_group.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/text_files.h"
#include "orbelin/text/work_directory.h"

namespace fourier::ombrix {

using orbelin::Mat3F;
using orbelin::Vec3F;
using orbelin::Vec3I;

// The version text of the program; its last five characters are the version
// number of the binary map file.
inline constexpr std::string_view Version_Text = "(Version: Windows XP/Vista/7)   04.06";

// Capacities: atoms of the job, reflections of the table, grid points along
// one axis and in the whole map.
inline constexpr int Max_Atoms = 800;
inline constexpr int Max_Reflections = 100000;
inline constexpr int Max_Grid_Axis = 1 << 20;
inline constexpr long long Max_Grid_Points = 1LL << 28;

// Columns (1-based positions among the numbers of a reflection line) of
// h, k, l, fo, fc, sigma, phase, a, b; 0 for an absent column.
enum Column { Col_H, Col_K, Col_L, Col_Fo, Col_Fc, Col_Sigma, Col_Phase, Col_A, Col_B };

struct Fourier_Job {
  std::string title;  // 80 characters at most
  orbelin::crystal::Cell_Type cell;
  std::string spg_symbol;
  orbelin::symmetry::Spg_Record spg;
  orbelin::crystal::Atom_List atoms;  // at most Max_Atoms
  int synthesis_type = 1;             // 1 fobs, 2 fcal, 3 diff, 4/5 Patterson, 6/7 A and B
  bool signed_fobs = false;
  bool list_sf = false;
  bool use_mem = false;
  std::string mem_file;
  float f000 = 0.0f;
  float scale = 1.0f;
  Mat3F u_matrix{};
  std::array<int, 9> column_map{};
  std::array<int, 3> grid{};
  float s_min = 0.0f, s_max = 0.0f;
  bool s_min_given = false, s_max_given = false;
  float sigma_cut = 0.0f;
  int peaks_wanted = 0;  // after the search: the number found
  int list_code = 0;     // 1 atoms, 2 distances, 3 both
  float dist_min = 1.0f, dist_max = 2.5f, dist_angle = 0.0f;
  int file_mode = 0;  // 1 reflection file, 2 atom file, 3 both
  bool write_binary = false;
  bool search_peaks = false;
  std::string input_file, output_file, reflections_file, atoms_file, peaks_file, binary_file, stem;
  std::array<float, 6> limits{};  // x from, x to, y from, y to, z from, z to
  std::array<float, 3> steps{};
  float rho_min = 0.0f, rho_max = 0.0f, rho_mean = 0.0f, rho_sigma = 0.0f;
  int refl_used = 0;
  // The directives given.
  bool cell_given = false, spg_given = false, atoms_given = false, synthesis_given = false,
       limits_given = false, grid_given = false, format_given = false;
  // The title as the listing shows it (prepared by the listing).
  std::string display_title;
};

struct Fourier_Reflection {
  Vec3I h{};
  int mult = 0;
  float fo = 0.0f, fc = 0.0f, sigma = 0.0f;
  float s = 0.0f;  // sin(theta)/lambda
  float weight = 1.0f;
  float phase = 0.0f;  // degrees, [0, 360)
  float a = 0.0f, b = 0.0f;
  float coef_a = 0.0f, coef_b = 0.0f;
};

struct Fourier_Reflections {
  int n_refl = 0;
  Vec3I hkl_min{}, hkl_max{};
  std::vector<Fourier_Reflection> records;
};

struct Peak_Record {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  float occupancy = 0.0f;
  float density = 0.0f;
};

struct Ombrix_Run {
  Fourier_Job job;
  Fourier_Reflections refl;
  orbelin::contour::Rho_Map rho;
  std::vector<Peak_Record> peaks;
  bool error = false;         // Fourier_Error
  bool density_done = false;  // the density step has made the map
  orbelin::text::Text_Input input, reflections_in, atoms_in;
  // The listing and the result files (peaks, binary map, exports) are
  // written to temporary files: the results replace earlier ones together,
  // and only after a run without error; the listing replaces the earlier
  // one when it is closed.
  orbelin::text::Replacing_File listing;
  std::vector<std::unique_ptr<orbelin::text::Replacing_File>> results;
  // Where the reader stands (file, line and item), added to the messages of
  // its errors; empty outside the readers.
  std::string where;
  std::ostream* screen = nullptr;   // the console's output
  std::istream* keyboard = nullptr;  // the console's input
  double cpu_start = 0.0, cpu_end = 0.0;
  // The clock of the banners and the processor time in seconds (the system's
  // when empty; tests fix them).
  std::function<orbelin::text::Clock_Reading()> clock;
  std::function<double()> processor_time;
};

// The listing when it is open, else the screen.
std::ostream& Listing_Or_Screen(Ombrix_Run& run);
// An error of the run: the console error line, with where the reader stands,
// on the screen and on the listing (on the screen alone when `on_screen` or
// while no listing is open), and the error flag.
void Fail(Ombrix_Run& run, std::string_view message, bool on_screen = false);
// A result file of the run, written to a temporary file that the end of a
// run without error puts in place; null (the error reported with the file
// and the system's reason) when it cannot be made.
orbelin::text::Replacing_File* Result_File(Ombrix_Run& run, const std::string& path,
                                           std::string_view what);
// A warning line " => " and the text on the listing.
void Warn(Ombrix_Run& run, std::string_view message);

// The part of a path after its last folder separator.
std::string_view File_Name_Part(std::string_view path);
// The position of the first "." of the file-name part, npos when it has none.
std::size_t Extension_Dot(std::string_view path);

}  // namespace fourier::ombrix
