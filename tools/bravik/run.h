#pragma once
// The run of Bravik: the code from the command line or the console, the
// structure read from code.qrl (or else code.cif, or code.cif when it is
// the newer of the two, which the screen and the listing say), the
// instruction lines of a QRL input, and the listing code.bvs with the cell
// and atom reports, the distances (and restraints), the bond-length
// distribution, the polyhedron distortions and the bond-valence sums
// (summary code_sum.bvs, map code.map).  A CIF input is also written as
// code.qrl, to which the user may add instruction lines for the next run;
// the restraints go to code_restraints.tpcr.  No file of another name is
// written.  Values that are no numbers, distance limits that would make a
// run without end and map grids finer than the cell or larger than memory
// make sensible are refused, with the file, the line and the field, before
// any file is written.
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "orbelin/crystal/atoms.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/geometry/neighbour_table.h"
#include "orbelin/symmetry/space_group.h"
#include "tools/bravik/instructions.h"

namespace tools::bravik {

// The files of a run: the inputs of one code (a path without extension),
// the outputs of another (the same in the program).
struct Bravik_Files {
  std::string qrl, cif;                                 // inputs
  std::string output, listing, summary, restraints;     // outputs (output: the stem)
};
Bravik_Files Files_Of(const std::string& input_code, const std::string& output_code);

// What a run read and built, for the checks of its callers.
struct Bravik_State {
  orbelin::crystal::Cell_Type cell;
  orbelin::symmetry::Spg_Record spg;
  orbelin::crystal::Atom_List atoms;
  Bravik_Settings settings;
  orbelin::geometry::Neighbour_Table table;
  bool cif = false;
  bool charges = false;
  // With both code.qrl and code.cif there: the line that says which is read.
  std::string input_choice;
};

// One run after the banner and the code: reads input_code.qrl (or else
// input_code.cif, or input_code.cif when it is the newer) and writes the
// files of output_code.  Returns the exit status.
int Run_Bravik(const std::string& input_code, const std::string& output_code, std::ostream& out,
               Bravik_State* state = nullptr);

// The whole program; args are the command-line arguments after the program
// name (only the first is used).  Returns the exit status: 0 after a run
// that reported no error, 1 otherwise (a blank code included).
int Bravik_Main(const std::vector<std::string>& args, std::istream& in, std::ostream& out);

}  // namespace tools::bravik
