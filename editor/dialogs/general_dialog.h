#pragma once
// The general information of the control model: the title, the kind of
// calculation and the optimisation flag (dialog 103), and the options of the
// simulated annealing (dialog 146, opened from its "S.A. Options" button).
#include "editor/editor_state.h"

namespace editor::dialogs {

inline constexpr int General_Dialog_Id = 103;
inline constexpr int Annealing_Dialog_Id = 146;

void General_Dialog(Editor& ed);
void Annealing_Options_Dialog(Editor& ed);

// Declares the dialog resources of this file (each dialog declares them
// itself when it first opens).
void Define_General_Dialogs();

}  // namespace editor::dialogs
