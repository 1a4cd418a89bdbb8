#pragma once
// The atoms of an asymmetric unit expanded into their symmetry-equivalent
// positions in the cell: as a new atom list with the occupancy of coinciding
// images folded into their site, into a cell-atom set with an optional
// listing, or as lists of positions per atom with their Cartesian coordinates.
//
// Positions are compared modulo lattice translations, so an image that lands
// at 0.99999 is the site at 0.
#include <iosfwd>
#include <string>
#include <vector>

#include "orbelin/crystal/atoms.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/math/arrays.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::crystal {

// One record per distinct position of every active atom: the first keeps the
// atom's label and fields (coordinates reduced into [0, 1)), the others are
// labelled label_2, label_3, ... with Mult 1.  conventional: every operator
// of the group; otherwise the operators without centring translations.
void Atoms_In_Cell(const symmetry::Spg_Record& group, const Atom_List& atoms,
                   Atom_List& cell_atoms, bool conventional);

// Fills the set with the labels, coordinates, charges and moments of all
// positions of all atoms and replaces every atom's Mult by its number of
// positions; with print, lists them on out.  The primitive listing counts
// positions that differ by a centring vector once, the conventional one only
// those that differ by whole cell translations.  False, with Atoms_Error set,
// when the set has no room for every position (the set then holds those
// that fitted).
bool Fill_Cell_Atoms(std::ostream& out, bool print, bool conventional,
                     const symmetry::Spg_Record& group, Atom_List& atoms, Cell_Atom_Set& cell);

struct Atom_Equiv {
  int Num_Positions = 0;
  std::string Chem_Symbol;
  std::vector<std::string> Labels;
  std::vector<Vec3F> Coords;
};

struct Atom_Equiv_List {
  int Count = 0;
  std::vector<Atom_Equiv> Sites;  // one per input atom, in input order
};

// The positions of every atom in the conventional cell (centring copies
// included); with out, a listing with fractional and Cartesian coordinates.
void Atom_Equiv_Positions(const symmetry::Spg_Record& group, const Cell_Type& cell,
                          const Atom_List& atoms, Atom_Equiv_List& equiv,
                          std::ostream* out = nullptr);

}  // namespace orbelin::crystal
