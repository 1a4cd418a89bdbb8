#pragma once
// The sites of the analysis.  A site is one orbit of atoms under G_k: atom 1
// is the position given, the others its images under the operators of G_k
// that are not lattice-equivalent to atoms already found.  An ATOM line gives
// a position whose orbit under the space group may split into several G_k
// orbits, one site each; a SUBL line lists the orbit itself, which is checked.
#include <cstddef>
#include <string>

#include "tools/somneth/records.h"

namespace tools::somneth {

// The ATOM line at index `index` of the input lines.
void Atom_Line(Somneth_Run& run, std::size_t index);

// The SUBL line at `index` and the lines of its positions.
void Sublattice_Line(Somneth_Run& run, std::size_t index);

// Fills site s (already counted and allocated) with the orbit of x under
// G_k; `cell` brings the images into the cell and shows the shift in labels.
void Build_Site_Orbit(Somneth_Run& run, bool cell, const std::string& label, const Vec3F& x, int s);

}  // namespace tools::somneth
