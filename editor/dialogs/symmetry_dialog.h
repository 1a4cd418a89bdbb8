#pragma once
// How the symmetry of a phase is given (dialog 148): by its space-group
// symbol alone, by explicit operators with magnetic and displacement
// rotation matrices, or by operators with the basis functions of
// irreducible representations.  The explicit forms are the phase's keyword
// lines (SYMM, MSYM, DSYM, BASR, BASI), taken apart into grids and put
// together again.
#include <string>
#include <vector>

#include "editor/editor_state.h"

namespace editor::dialogs {

inline constexpr int Symmetry_Dialog_Id = 148;

void Phase_Symmetry_Dialog(Editor& ed, int& phase, int jbt);

// A rotation line as the dialog writes it: the text left-adjusted, a comma
// right after it and the phase in six characters with three decimals.
std::string Rotation_Line(const std::string& keyword, const std::string& rotation, double phase);
// The rotation and phase of a stored rotation line's text (cut at its last
// comma; a text without a comma has phase 0).
void Split_Rotation(const std::string& text, std::string& rotation, double& phase);

// Declares the dialog resources of this file (each dialog declares them
// itself when it first opens).
void Define_Symmetry_Dialog();

}  // namespace editor::dialogs
