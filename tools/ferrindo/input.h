#pragma once
// Ferrindo's file names and input: the molecules of a QRL file (at most
// ten), the frame line that may follow each one ("XYZ_Frame" and the
// fractional coordinates of three points P1, P2, P3) and the cell (the last
// readable "Cell" line of the file).
#include <array>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "orbelin/crystal/cell.h"
#include "orbelin/math/arrays.h"
#include "orbelin/molecules/molecule.h"

namespace tools::ferrindo {

using orbelin::Vec3F;

inline constexpr int Max_Molecules = 10;
// Lines longer than this are read cut.
inline constexpr std::size_t Line_Length = 132;

// The input name completed: ".qrl" appended when its file-name part (after
// the last / or \) has no dot.
std::string Complete_Input_Name(const std::string& name);
// The output name of a name (the output given, or else the input): the text
// after the first dot of its file-name part replaced by "tpcr", or ".tpcr"
// appended when that part has no dot.
std::string Output_Name(const std::string& name);

struct Ferrindo_Input {
  std::vector<orbelin::molecules::Molecule_Type> molecules;  // in file order
  std::vector<std::array<Vec3F, 3>> frames;                  // P1, P2, P3 of each molecule
  std::vector<bool> frame_given;
  orbelin::crystal::Cell_Type cell;  // all zeros without a cell line
  bool cell_given = false;
  bool molecule_failed = false;  // a molecule of the file could not be read
};

// Reads the molecules with their frame lines, then the cell, from the open
// stream (rewound for the cell).  A molecule that cannot be read is written
// to `screen` with the line of `file_name` where the reading failed (the
// absence of a further MOLE line after the first molecule is the end of the
// list, said nothing of); the reading ends there.
void Read_Input(std::istream& in, Ferrindo_Input& input, std::ostream& screen,
                const std::string& file_name = "the input file");

}  // namespace tools::ferrindo
