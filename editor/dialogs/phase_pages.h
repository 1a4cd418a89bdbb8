#pragma once
// Two refinement pages of a phase in a pattern: the further parameters
// (named values of the phase, dialog 172) and, for integrated intensities,
// the cell, scale factors and extinction parameters (dialog 194).
#include "editor/editor_state.h"

namespace editor::dialogs {

inline constexpr int Further_Dialog_Id = 172;
inline constexpr int Intensities_Dialog_Id = 194;

void Further_Params_Page(Editor& ed, int& phase, int& pattern);
void Intensities_Page(Editor& ed, int& phase, int& pattern);

}  // namespace editor::dialogs
