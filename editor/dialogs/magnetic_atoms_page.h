#pragma once
// The atoms of a magnetic phase (|Jbt| 1): position, B and occupancy with
// the magnetic-matrix set and propagation vector of each atom, and either
// the Fourier components of the moment (Cartesian or spherical) with the
// magnetic phase and the betas, or, with symmetry by basis functions, the
// coefficients of those functions.
#include "editor/dialogs/page_bindings.h"
#include "editor/editor_state.h"

namespace editor::dialogs {

inline constexpr int Magnetic_Atoms_Dialog_Id = 178;

namespace magnetic_atoms {
// The count of atoms sizes the three grids.
enum Field : int {
  Spin_Count = 1620,
  Grid_Atoms = 1621,
  Grid_Moments = 1622,
  Grid_Other = 1623,
  Label_Moments = 1624,
  Label_Other = 1625,
  Button_Positions = 1626,
  Button_Biso = 1627,
  Button_Fix = 1628,
};

}  // namespace magnetic_atoms

// The fields the page shows for the phase's atoms (Take_Atoms), with their
// model places.
Bindings Magnetic_Atoms_Fields(const engine::model::PCR_Model& m, int phase);

void Magnetic_Atoms_Page(Editor& ed, int& phase);

// Declares the dialog resources of this file (each dialog declares them
// itself when it first opens).
void Define_Magnetic_Atoms_Dialog();

}  // namespace editor::dialogs
