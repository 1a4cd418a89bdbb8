#pragma once
// The atoms of a phase of plain crystallographic atoms (|Jbt| 0 and 2):
// label, scattering type, coordinates, B and occupancy with their codes,
// the kind (isotropic, anisotropic, form-factor parameters, B to betas) and
// the bond-valence species; the betas or form-factor parameters of the
// atoms that have them in a second grid.
#include "editor/editor_state.h"

namespace editor::dialogs {

inline constexpr int Atoms_Dialog_Id = 137;
inline constexpr int Max_Page_Atoms = 500;

void Atoms_Page(Editor& ed, int& phase);

// Gives phase p n atoms in the one atom list of the model: new atoms are
// empty and put after the phase's last atom, removed atoms are its last
// ones; the atoms of the later phases keep their data.  False, with nothing
// changed, when the list would pass its 830 atoms.
bool Resize_Phase_Atoms(engine::run::PCR_Model& m, int p, int n);

}  // namespace editor::dialogs
