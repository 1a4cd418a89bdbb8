#pragma once
// The binary map file (.bin) of the suite's Fourier-map programs: a finished
// density map with everything needed to draw it, as a byte stream without
// record markers or padding (4-byte little-endian integers, reals and
// logicals, blank-padded fixed-width texts):
//
//   title (80), version (5), cell record (297 bytes), space-group record,
//   atom list (count, 339 bytes per atom),
//   files: input, binary, reflections, atoms (150 each), the nine columns of
//     h, k, l, fo, fc, sigma, phase, a, b, the listing code, the minimum and
//     maximum distance and the angle limit,
//   job: F000, scale, synthesis type, s_min, s_max, sigma cut, number of peaks,
//   grid: nx, ny, nz, rho_min, rho_max, six limits (x from, x to, y ..., z ...),
//     three steps, rho_mean, rho_sigma,
//   density: for i, for j, the nz values rho(i, j, 1..nz) (third index fastest),
//   peaks, when the number of peaks is above 0: an atom list (the atoms with a
//     peak near them, the other atoms, then the peaks near no atom).
//
// Ombrix writes it, the windowed map program and the engine's map writers use
// the same layout.
#include <array>
#include <istream>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orbelin/crystal/atoms.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/symmetry/space_group.h"
#include "orbelin/text/file_replace.h"

namespace orbelin::geometry {

inline constexpr int Map_Title_Length = 80;
inline constexpr int Map_Version_Length = 5;
// The version of the layout that the suite's programs write.
inline constexpr const char* Map_Version = "04.06";
inline constexpr int Map_File_Name_Length = 150;

struct Map_File_Record {
  std::string title;
  std::string version = Map_Version;
  crystal::Cell_Type cell;
  symmetry::Spg_Record spg;
  crystal::Atom_List atoms;
  std::string input_file, binary_file, reflections_file, atoms_file;
  std::array<int, 9> column_map{};  // h, k, l, fo, fc, sigma, phase, a, b
  int list_code = 0;
  float dist_min = 0.0f, dist_max = 0.0f, dist_angle = 0.0f;
  float f000 = 0.0f, scale = 1.0f;
  int synthesis_type = 1;
  float s_min = 0.0f, s_max = 0.0f, sigma_cut = 0.0f;
  int n_peaks = 0;
  std::array<int, 3> grid{};  // nx, ny, nz
  float rho_min = 0.0f, rho_max = 0.0f;
  std::array<float, 6> limits{};
  std::array<float, 3> steps{};
  float rho_mean = 0.0f, rho_sigma = 0.0f;
  crystal::Atom_List peak_atoms;  // written and read when n_peaks > 0
};

// Writes the record and the density, given with the x index fastest
// (value (i, j, k), 0-based, at i + nx (j + ny k)), in the file's order.
// False when the density does not hold nx ny nz values (nothing is written)
// or when the stream fails.
bool Write_Map_File(const Map_File_Record& map, std::span<const float> density, std::ostream& out);

// The items of the file in reading order, for the staged reading below: the
// first item that could not be read (None when all were).  Grid_Counts is a
// grid count below 1, Too_Short a file too short for the density it announces.
enum class Map_Item {
  None, Title, Version, Cell, Space_Group, Atoms, Files, Columns, Job, Grid, Statistics,
  Grid_Counts, Too_Short, Density, Peaks
};

// Staged reading: everything before the density (through rho_mean and
// rho_sigma, with the grid checked against the bytes left), the density into
// a grid of nx ny nz values with the x index fastest, and the peak block
// (read into peak_atoms only when n_peaks is above 0; else it is emptied).
Map_Item Read_Map_Header(std::istream& in, Map_File_Record& map);
bool Read_Map_Density(std::istream& in, const Map_File_Record& map, std::span<float> density);
bool Read_Map_Peaks(std::istream& in, Map_File_Record& map);

// Reads a file written by Write_Map_File; the density comes back with the x
// index fastest.  False, with `message` saying which item could not be read
// (or which count is impossible), on a damaged or short file; the record
// then holds what was read before.
bool Read_Map_File(std::istream& in, Map_File_Record& map, std::vector<float>& density,
                   std::string& message);

// Whether a file is a map of this title in the layout's current version
// (its title and version fields), for a program that keeps any other file
// under the name of a map it writes.
text::Own_Output_Test Map_File_Test(std::string_view title);

}  // namespace orbelin::geometry
