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

// The labels of a molecule's atoms in its blocks.  The engine reads a rigid
// body as the atoms from a label numbered 1 on whose labels carry the same
// letters (at most two, before the number) and higher numbers: a label
// numbered 1 starts another body, a label without a number is a free atom,
// a label with other letters stops the run.  The molecule's own labels are
// kept when they read so in the block's four characters; otherwise the
// atoms are numbered on from 1 after letters of the molecule's own (MA for
// molecule 1, MB for 2, ...; M alone beyond 99 atoms), and `fault` says
// why its own were not kept.
struct Body_Labels {
  std::vector<std::string> labels;  // one per atom, at most 4 characters
  std::string fault;                // empty when the molecule's own are kept
};
// Labels of 4 characters number at most 999 atoms: a larger molecule gets
// no labels (and no blocks), and `fault` says so.
Body_Labels Rigid_Body_Labels(const orbelin::molecules::Molecule_Type& molecule, int number);

// The spherical, Cartesian and Z-matrix blocks, leaving out every one whose
// description failed.  Every block takes the fractional coordinates of its
// atoms from the fractional description: when that one failed no block is
// written, and a line says why.  `labels` are the atoms' labels in the
// blocks (Rigid_Body_Labels).
void Write_Rigid_Body_Lines(const Work_Molecules& work, const std::vector<int>& failed,
                            const std::vector<std::string>& labels, std::ostream& out);

}  // namespace tools::ferrindo
