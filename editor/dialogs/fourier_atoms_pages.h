#pragma once
// The atoms of phases whose moments are Fourier components: |Jbt| 10
// (crystal and magnetic structure together, or magnetic form factors) and
// |Jbt| 15 (modulated structures, with displacement waves per atom).  One
// grid of atoms with their kind; a grid of the moments of the magnetic
// atoms; a grid of the betas (and, for |Jbt| 10, form-factor parameters);
// for |Jbt| 15 a grid of the displacement waves, one row per wave.
#include "editor/dialogs/page_bindings.h"
#include "editor/editor_state.h"

namespace editor::dialogs {

inline constexpr int Fourier_Atoms_Dialog_Id = 180;
inline constexpr int Modulated_Atoms_Dialog_Id = 183;

namespace fourier_atoms {
// The count of atoms sizes the atom grid; the kinds of its rows decide the
// rows of the moment and parameter grids, and their numbers of waves those
// of the wave grid.
enum Field : int {
  Group_List = 1650,
  Spin_Count = 1651,
  Grid_Atoms = 1652,
  Grid_Moments = 1653,
  Grid_Params = 1654,
  Grid_Waves = 1655,
  Button_Positions = 1656,
  Button_Biso = 1657,
  Button_Baniso = 1658,
  Button_Fix = 1659,
};

}  // namespace fourier_atoms

// The fields each page shows for the phase's atoms (Take_Atoms), with their
// model places.
Bindings Fourier_Atoms_Fields(const engine::model::PCR_Model& m, int phase);
Bindings Modulated_Atoms_Fields(const engine::model::PCR_Model& m, int phase);

void Fourier_Atoms_Page(Editor& ed, int& phase);   // |Jbt| 10
void Modulated_Atoms_Page(Editor& ed, int& phase); // |Jbt| 15

// Declares the dialog resources of this file (each dialog declares them
// itself when it first opens).
void Define_Fourier_Atoms_Dialogs();

}  // namespace editor::dialogs
