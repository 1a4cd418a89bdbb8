#pragma once
// The atoms of a rigid-body phase (|Jbt| 4): free atoms, rigid blocks (one
// position and orientation each) and the internal coordinates of the
// blocks' atoms, read from and written back to the phase's atom list, whose
// labels say which atoms are free, which open a block and which continue it.
#include "editor/editor_state.h"

namespace editor::dialogs {

inline constexpr int Rigid_Atoms_Dialog_Id = 182;

void Rigid_Atoms_Page(Editor& ed, int& phase);

// Declares the dialog resources of this file (each dialog declares them
// itself when it first opens).
void Define_Rigid_Atoms_Dialog();

}  // namespace editor::dialogs
