#pragma once
// Bravik's instruction lines: extra lines of the QRL input that the
// structure reader passes over and that select the calculations of a run.
//
// A line is compared in upper case with its leading blanks removed; it is an
// instruction when it begins with a keyword (a longer word that begins with
// the keyword counts too).  Values are read in free format from the column
// right after the letters compared, so "TOLERANCE 25" fails its read and
// takes the start value:
//   BVPAR  cation anion d0 [B0]   one more bond-valence parameter line (the
//                                 text after the first blank)
//   DMAX   dmax dangl             distance and angle limits (both 3.2, 0.0
//                                 when either is missing or not a number)
//   TOL    tol                    bond-valence tolerance, per cent (20.0
//                                 when missing or below 0.001)
//   DISTAN                        list the distances
//   RESTR                         write the restraints file
//   MAP    nx ny nz species dmax  valence map (all five back to 32, 32, 32,
//                                 blank, 4.0 when one is unreadable)
//   VDIST                         coordination-polyhedron distortions
// A later DMAX, TOL or MAP line replaces the values of an earlier one;
// BVPAR lines accumulate, as many as the file holds.
#include <string>
#include <string_view>
#include <vector>

namespace tools::bravik {

struct Bravik_Settings {
  float distance_limit = 3.2f;
  float angle_limit = 0.0f;
  float tolerance = 20.0f;  // per cent
  bool list_distances = false;
  bool restraints = false;
  bool distortion = false;
  bool map = false;
  int map_divisions[3] = {32, 32, 32};
  std::string map_species;  // blank: the first species
  float map_distance = 4.0f;
  std::vector<std::string> bvpar;  // in file order, each at most 80 characters
  int dmax_line = 0;               // 1-based line of the DMAX in force; 0: none
  int map_line = 0;                // 1-based line of the MAP in force; 0: none
};

// Applies one line of the input file (its 1-based number `line_number`) to
// the settings; returns true when the line is an instruction.
bool Apply_Instruction_Line(std::string_view line, Bravik_Settings& settings,
                            int line_number = 0);

// The first value of an instruction or structure line (CELL, ATOM, U_IJ,
// B_IJ, BETA, DMAX, TOL, MAP, BVPAR) that is written as a number but is none
// (NaN, an infinity, a value beyond single precision): the free-format reads
// refuse it and a start value would silently take its place.  Empty when
// the line has none.
std::string Non_Finite_Value(std::string_view line);

}  // namespace tools::bravik
