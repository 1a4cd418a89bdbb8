#pragma once
// A crystal of free atoms and rigid molecules: the cell, the space group,
// the atoms that belong to no molecule and the molecules, with its reports.
// The routines visit N_Free free atoms and N_Mol molecules (never more than
// the arrays hold).
#include <iostream>
#include <span>
#include <vector>

#include "orbelin/crystal/atoms.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/molecules/molecule.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::molecules {

struct Molecular_Crystal {
  int N_Free = 0;
  int N_Mol = 0;
  int Spare_Count_A = 0;  // kept zero
  int Spare_Count_B = 0;  // kept zero
  crystal::Cell_Type Cell;
  symmetry::Spg_Record Space_Group;
  std::vector<crystal::Atom_Record> Free_Atom;
  std::vector<Molecule_Type> Mol;
};

// Empties the crystal, then, for positive counts, gives it n_free atoms at
// their defaults (Clear_Atom_Record) and n_mol empty molecules.
void Init_Molecular_Crystal(Molecular_Crystal& crystal, int n_free = 0, int n_mol = 0);

// The free-atom table of the first n atoms.
void Write_Free_Atoms(std::span<const crystal::Atom_Record> atoms, int n,
                      std::ostream& out = std::cout);

// The cell and space-group reports, the free atoms and every molecule.
void Write_Molecular_Crystal(const Molecular_Crystal& crystal, std::ostream& out = std::cout);

}  // namespace orbelin::molecules
