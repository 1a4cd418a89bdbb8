#pragma once
// The search of an unknown unit cell from the measured spots: all spot and
// inter-spot vectors merged into distinct directions, triples of them tried
// as reciprocal bases, the bases that index every direction close to
// integers reduced and given their conventional cell, ranked by an indexing
// R factor; the best becomes the crystal cell and indexes the spots (and,
// for electron-diffraction planes, their basis vectors and zone axes).  The
// progress and the results are written to `out`.
#include <array>
#include <ostream>
#include <string>

#include "visualiser/reciprocal/reciprocal_space.h"

namespace visualiser::reciprocal {

// True when at least one cell was accepted; false leaves the cell, the
// indices and the planes as they were.
bool SEARCH_SHORTEST_VECTORS(Reciprocal_Space& rs, std::ostream& out);

// Why a search found no cell, for the user: what it works on (the spots of
// the 3-D view, at least three of them in non-coplanar directions) and how
// many spots it had.
std::string Search_Failure_Reason(const Reciprocal_Space& rs);

// Whether the spots are the job's observed reflections, one spot per
// reflection with its indices (LIST_REFLEC_3D made them).
bool Spots_Are_Observed(const Reciprocal_Space& rs);
// After a search that indexed spots made from the observed reflections: each
// reflection takes the indices of its spot and its sin(theta)/lambda in the
// crystal cell, and the index limits are found again.  True when an index
// changed, i.e. the indices of the job's cell no longer hold.
bool Reindex_Observed(Reciprocal_Space& rs);

// The cell of three reflections of known indices h1, h2, h3 from their
// reciprocal lengths and the angles between them (degrees: between
// reflections 2 and 3, 1 and 3, 1 and 2): the conventional cell when the
// lattice has two-fold axes, else the Niggli cell, with the matrix M from the
// indices' cell to it (rows: the new basis on the old) and the cell-type
// text.  ok false when the lattice fits no conventional cell.
struct Three_Reflection_Cell {
  Cell_Type cell;
  Mat3F m{};
  bool ok = false;
  std::string text;
};
Three_Reflection_Cell GET_CELL_FROM_3REFLECTIONS(const std::array<float, 3>& lengths,
                                                 const std::array<float, 3>& angles, const Vec3I& h1,
                                                 const Vec3I& h2, const Vec3I& h3);

}  // namespace visualiser::reciprocal
