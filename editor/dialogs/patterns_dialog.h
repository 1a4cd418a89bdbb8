#pragma once
// The list of patterns of the control model (dialog 107): one pattern shown
// at a time with its weight, moving through them, adding one at the end,
// deleting the one shown, and the pages of the pattern shown.
#include "editor/editor_state.h"

namespace editor::dialogs {

inline constexpr int Patterns_Dialog_Id = 107;
inline constexpr int Editor_Max_Patterns = 7;

void Patterns_Dialog(Editor& ed);

// Adds a pattern after the last one (at most seven): a slot the model still
// holds past its patterns is taken as it is, otherwise a new slot with the
// defaults of a reset model; its weight is 1 and it is refined.  False at
// seven patterns or when the engine's arrays cannot grow.
bool Add_Pattern(Editor& ed);
// Removes pattern p: the later patterns move down and the model keeps no
// slot past its patterns; the only pattern only lowers the count (its slot
// stays for a later Add, as after New).
void Remove_Pattern(Editor& ed, int p);

// Declares the dialog resources of this file (each dialog declares them
// itself when it first opens).
void Define_Patterns_Dialog();

}  // namespace editor::dialogs
