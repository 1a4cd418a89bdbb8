#pragma once
// The atoms of phases whose moments are Fourier components: |Jbt| 10
// (crystal and magnetic structure together, or magnetic form factors) and
// |Jbt| 15 (modulated structures, with displacement waves per atom).  One
// grid of atoms with their kind; a grid of the moments of the magnetic
// atoms; a grid of the betas (and, for |Jbt| 10, form-factor parameters);
// for |Jbt| 15 a grid of the displacement waves, one row per wave.
#include "editor/editor_state.h"

namespace editor::dialogs {

inline constexpr int Fourier_Atoms_Dialog_Id = 180;
inline constexpr int Modulated_Atoms_Dialog_Id = 183;

void Fourier_Atoms_Page(Editor& ed, int& phase);   // |Jbt| 10
void Modulated_Atoms_Page(Editor& ed, int& phase); // |Jbt| 15

// Declares the dialog resources of this file (each dialog declares them
// itself when it first opens).
void Define_Fourier_Atoms_Dialogs();

}  // namespace editor::dialogs
