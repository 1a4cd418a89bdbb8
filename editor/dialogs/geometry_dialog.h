#pragma once
// The diffraction geometry of one pattern, its instrumental resolution
// function with the resolution file, and the intensity corrections
// (dialog 302).  In a model made by New or the template, a resolution file
// chosen here is read at once and the phase widths it replaces are cleared.
#include "editor/editor_state.h"

namespace editor::dialogs {

inline constexpr int Geometry_Dialog_Id = 302;

void Pattern_Geometry_Dialog(Editor& ed, int& pattern);

// Declares the dialog resources of this file (each dialog declares them
// itself when it first opens).
void Define_Geometry_Dialog();

}  // namespace editor::dialogs
