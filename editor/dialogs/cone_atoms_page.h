#pragma once
// The atoms of a conical magnetic phase (|Jbt| 5): position, B and
// occupancy with their codes in one grid; the moment, the cone's
// half-angle, the magnetic phase and the spherical angles of the cone axis
// in a second grid of the same rows.
#include "editor/editor_state.h"

namespace editor::dialogs {

inline constexpr int Cone_Atoms_Dialog_Id = 179;

void Cone_Atoms_Page(Editor& ed, int& phase);

// Declares the dialog resources of this file (each dialog declares them
// itself when it first opens).
void Define_Cone_Atoms_Dialog();

}  // namespace editor::dialogs
