#pragma once
// The atoms of a phase of plain crystallographic atoms (|Jbt| 0 and 2):
// label, scattering type, coordinates, B and occupancy with their codes,
// the kind (isotropic, anisotropic, form-factor parameters, B to betas) and
// the bond-valence species; the betas or form-factor parameters of the
// atoms that have them in a second grid.
#include <vector>

#include "editor/editor_state.h"

namespace editor::dialogs {

inline constexpr int Atoms_Dialog_Id = 137;
inline constexpr int Modes_Atoms_Dialog_Id = 115;
inline constexpr int Max_Page_Atoms = 500;

void Atoms_Page(Editor& ed, int& phase);
// The same page for a phase described by symmetry modes (|Jbt| 6), with its
// polarisation vectors and mode amplitudes (the phase's further parameters).
void Symmetry_Modes_Page(Editor& ed, int& phase);

// Gives phase p n atoms in the one atom list of the model: new atoms are
// empty and put after the phase's last atom, removed atoms are its last
// ones; the atoms of the later phases keep their data.  False, with nothing
// changed, when the list would pass its 830 atoms.
bool Resize_Phase_Atoms(engine::run::PCR_Model& m, int p, int n);

// The OK of an atoms page: with every cell read (`readable`), the phase's
// atoms become `atoms`; otherwise, or when the atom list would pass its
// limit, the page's message (or the limit's) is shown, the dialog made
// current again and nothing stored.  True when stored.
bool Store_Phase_Atoms(engine::run::PCR_Model& m, int p, std::vector<engine::run::Atom_Record> atoms,
                       bool readable, const char* message, int dialog);

// Declares the dialog resources of this file (each dialog declares them
// itself when it first opens).
void Define_Atoms_Dialogs();

}  // namespace editor::dialogs
