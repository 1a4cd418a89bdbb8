#pragma once
// orbelin/crystal in one include.  Crystals: the cell and its metrics, atoms
// and atom lists, magnetic atoms, the atoms of a whole cell, cell reduction and
// the lattice type, constraints of site symmetry on tensors, density peaks
// merged with atoms and the atom listing.

#include "orbelin/crystal/atom_report.h"
#include "orbelin/crystal/atoms.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/crystal/cell_atoms.h"
#include "orbelin/crystal/cell_reduction.h"
#include "orbelin/crystal/lattice_type.h"
#include "orbelin/crystal/magnetic_atoms.h"
#include "orbelin/crystal/metrics.h"
#include "orbelin/crystal/peaks_to_atoms.h"
#include "orbelin/crystal/tensor_constraints.h"
