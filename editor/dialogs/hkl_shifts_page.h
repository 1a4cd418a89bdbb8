#pragma once
// The hkl-dependent shifts of the Bragg positions of a phase in a pattern:
// the three general shift parameters and one shift model, a shift along an
// axis, a set of relations between the indices, or the second- and
// fourth-order parameters of a Laue class.
#include "editor/editor_state.h"

namespace editor::dialogs {

inline constexpr int Hkl_Shifts_Dialog_Id = 199;

void Hkl_Shifts_Page(Editor& ed, int& phase, int& pattern);

}  // namespace editor::dialogs
