#pragma once
// The neighbour table: for every atom of a list, the images of atoms found
// around it by a distance search (which atom, which operator, which
// translation, how far and with what uncertainty).  The caller owns the table
// and passes it to the searches that fill it (List_Distances_Angles,
// Write_Restraints, Fill_Neighbour_Table, Update_Neighbour_Table); the
// bond-valence sums read it afterwards.
//
// The fill and the update search every operator of the group (centring
// included) and whole-cell translations, with no listing.
#include <vector>

#include "orbelin/crystal/atoms.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/math/arrays.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::geometry {

struct Neighbour {
  int Atom = 0;  // 0-based position of the neighbour's atom in the atom list
  int Op = 0;    // number (1-based) of the operator that gives it; 0 when not recorded
  float Dist = 0.0f;
  float Sigma = 0.0f;  // standard uncertainty of Dist; 0 when not computed
  // Added to the operator image: a whole-cell translation (plus a centring
  // vector when the operators are applied without their centring).
  Vec3F Trans{};
};

struct Neighbour_Table {
  int Atom_Count = 0;      // as allocated, kept also when zero or negative
  int Max_Neighbours = 0;  // the most neighbours a listing accepts around one atom
  // Rows[i]: the neighbours of atom i in the order found; the row holds what
  // was found, with no room reserved beyond it.
  std::vector<std::vector<Neighbour>> Rows;

  int Neighbour_Count(int i) const {
    return static_cast<int>(Rows[static_cast<std::size_t>(i)].size());
  }
};

// The positions of the atoms of the list, in order.
std::vector<Vec3F> Atom_Positions(const crystal::Atom_List& atoms);

// Empties the table for atom_count atoms and sets the per-atom limit to the
// larger of atom_count x operator_count and trunc((dmax / 0.4)^3); returns it.
int Allocate_Neighbour_Table(int atom_count, int operator_count, float dmax,
                             Neighbour_Table& table);
// Releases every row; Atom_Count and Max_Neighbours become 0.
void Deallocate_Neighbour_Table(Neighbour_Table& table);

// The rows of every atom: atom, operator, distance and whole-cell translation
// of each image within dmax (sigma untouched, zero).  max_images is the size
// the caller expects of the images of one pair; the search is not bounded by
// it.  The table grows to the atoms of the list when it was allocated for
// fewer.  Geometry_Error is neither cleared nor set.
void Fill_Neighbour_Table(int max_images, float dmax, const crystal::Cell_Type& cell,
                          const symmetry::Spg_Record& group, const crystal::Atom_List& atoms,
                          Neighbour_Table& table);

// After atom `moved` (0-based) has changed its position in `atoms`: searches
// again that atom and every atom that was or has become its neighbour, and
// rewrites their rows as the fill writes them; other rows are not touched.
void Update_Neighbour_Table(int moved, int max_images, float dmax, const crystal::Cell_Type& cell,
                            const symmetry::Spg_Record& group, const crystal::Atom_List& atoms,
                            Neighbour_Table& table);

}  // namespace orbelin::geometry
