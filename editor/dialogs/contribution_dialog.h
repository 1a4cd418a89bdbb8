#pragma once
// How a phase contributes to each pattern (dialog 168): a tab per pattern
// (the first seven) with the contribution, the pattern type for the phase,
// the peak shape, the source of the reflection list and the phase's special
// controls of peak overlap and rejected reflections.
#include "editor/editor_state.h"

namespace editor::dialogs {

inline constexpr int Contribution_Dialog_Id = 168;
inline constexpr int Contribution_Tabs = 1170;
inline constexpr int Contribution_First_Page = 216;  // pattern j: 215 + j

void Pattern_Contribution_Dialog(Editor& ed, int& phase);

// The reflection-list position of an Irf (0 when the list holds none) and
// the Irf a position stores given the one the model holds.
int Reflection_List_Position(int irf);
int Reflection_List_Irf(int position, int irf);

// Declares the dialog resources of this file (each dialog declares them
// itself when it first opens).
void Define_Contribution_Dialog();

}  // namespace editor::dialogs
