#pragma once
// The rigid-body blocks of one molecule for the engine's control file: the
// atoms in spherical internal coordinates, in Cartesian internal
// coordinates and as a Z-matrix, each a title, two comment lines naming the
// columns and four lines per atom (the first atom also carries the
// orientation, the centre and the kind of description of the whole body).
// Every refinement code is written 0.
#include <ostream>
#include <vector>

#include "orbelin/molecules/molecule.h"

namespace tools::ferrindo {

// The descriptions of one molecule, numbered as the failures name them.
enum Description : int { Fractional = 1, Spherical = 2, Cartesian = 3, Zmatrix = 4 };

struct Work_Molecules {
  orbelin::molecules::Molecule_Type fractional, spherical, cartesian, zmatrix;
};

// Whether a description is among the failed ones.
bool Failed(const std::vector<int>& failed, int description);

// The spherical, Cartesian and Z-matrix blocks, leaving out every one whose
// description failed.  Every block takes the fractional coordinates of its
// atoms from the fractional description: when that one failed no block is
// written, and a line says why.
void Write_Rigid_Body_Lines(const Work_Molecules& work, const std::vector<int>& failed,
                            std::ostream& out);

}  // namespace tools::ferrindo
