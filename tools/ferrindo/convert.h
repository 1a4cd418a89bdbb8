#pragma once
// The conversion of every molecule read by Ferrindo.  A molecule with a
// frame line is placed in the crystal by its frame (centre P3; orientation
// of the frame z // P1 - P3, x in the plane of P1 - P3 and P2 - P3),
// converted into the four descriptions, reported, and written as rigid-body
// blocks.  A molecule without one is only converted and reported: from
// fractional coordinates when the input has a cell, from a Z-matrix when it
// has none.
#include <ostream>

#include "tools/ferrindo/blocks.h"
#include "tools/ferrindo/input.h"

namespace tools::ferrindo {

// The frame path of one molecule: the descriptions that failed, in the order
// of their conversions (each once), and their messages.
struct Conversion_Result {
  std::vector<int> failed;
  std::vector<std::string> messages;
};

// The copy of the molecule in its own description and the three
// conversions of its row into the others; the molecule must be placed.
Conversion_Result Convert_Placed_Molecule(orbelin::molecules::Molecule_Type& molecule,
                                          const orbelin::crystal::Cell_Type& cell,
                                          Work_Molecules& work);

// What the conversions of a run came to: `ok` false when a molecule was
// left out (a frame without a cell, three points that give no frame, more
// atoms than its labels number) or a conversion of the frame path failed;
// `bodies` the molecules whose rigid-body blocks were written.
struct Convert_Outcome {
  bool ok = true;
  int bodies = 0;
  explicit operator bool() const { return ok; }
};

// The cell report, then every molecule (the rest of the molecules are
// converted whatever failed for one).  A molecule without a frame line gets
// no blocks: the screen and the output say what it lacks.
Convert_Outcome Convert_Molecules(Ferrindo_Input& input, std::ostream& out, std::ostream& screen);

}  // namespace tools::ferrindo
