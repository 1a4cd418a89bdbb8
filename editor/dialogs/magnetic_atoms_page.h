#pragma once
// The atoms of a magnetic phase (|Jbt| 1): position, B and occupancy with
// the magnetic-matrix set and propagation vector of each atom, and either
// the Fourier components of the moment (Cartesian or spherical) with the
// magnetic phase and the betas, or, with symmetry by basis functions, the
// coefficients of those functions.
#include "editor/editor_state.h"

namespace editor::dialogs {

inline constexpr int Magnetic_Atoms_Dialog_Id = 178;

void Magnetic_Atoms_Page(Editor& ed, int& phase);

// Declares the dialog resources of this file (each dialog declares them
// itself when it first opens).
void Define_Magnetic_Atoms_Dialog();

}  // namespace editor::dialogs
