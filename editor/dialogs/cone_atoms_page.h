#pragma once
// The atoms of a conical magnetic phase (|Jbt| 5): position, B and
// occupancy with their codes in one grid; the moment, the cone's
// half-angle, the magnetic phase and the spherical angles of the cone axis
// in a second grid of the same rows.
#include "editor/dialogs/page_bindings.h"
#include "editor/editor_state.h"

namespace editor::dialogs {

inline constexpr int Cone_Atoms_Dialog_Id = 179;

namespace cone_atoms {
// The count of atoms sizes the two grids.
enum Field : int {
  Group_List = 1640,
  Spin_Count = 1641,
  Grid_Atoms = 1642,
  Grid_Cone = 1643,
  Button_Positions = 1644,
  Button_Biso = 1645,
  Button_Fix = 1646,
};

}  // namespace cone_atoms

// The fields the page shows for the phase's atoms (Take_Atoms), with their
// model places.
Bindings Cone_Atoms_Fields(const engine::model::PCR_Model& m, int phase);

void Cone_Atoms_Page(Editor& ed, int& phase);

// Declares the dialog resources of this file (each dialog declares them
// itself when it first opens).
void Define_Cone_Atoms_Dialog();

}  // namespace editor::dialogs
