#pragma once
// The user-given scattering sets of one pattern (dialog 122): analytical
// sets (a scattering length, anomalous corrections, expansion coefficients)
// in one grid and tabulated form factors in the other.
#include "editor/editor_state.h"

namespace editor::dialogs {

inline constexpr int Scattering_Dialog_Id = 122;
inline constexpr int Max_Scattering_Sets = 16;
inline constexpr int Max_Table_Points = 59;

void Scattering_Sets_Dialog(Editor& ed, int& pattern);

// Declares the dialog resources of this file (each dialog declares them
// itself when it first opens).
void Define_Scattering_Dialog();

}  // namespace editor::dialogs
