#pragma once
// The list of patterns of the control model (dialog 107): one pattern shown
// at a time with its weight, moving through them, adding one at the end,
// deleting the one shown, and the pages of the pattern shown.
#include "editor/dialogs/page_bindings.h"
#include "editor/editor_state.h"

namespace editor::dialogs {

inline constexpr int Patterns_Dialog_Id = 107;
inline constexpr int Editor_Max_Patterns = 7;

namespace patterns {
enum Field : int {
  Label_Pattern = 1035,
  Field_Weight = 1132,
  Button_First = 1136,
  Button_Previous = 1137,
  Button_Add = 1138,
  Button_Delete = 1139,
  Button_Next = 1140,
  Button_Last = 1141,
  Button_Data = 1022,
  Button_Background = 1133,
  Button_Excluded = 1134,
  Button_Geometry = 1039,
  Button_Scattering = 1129,
};
}  // namespace patterns

// The fields the dialog shows for a pattern, with their model places: its
// weight (none for the one pattern of a file in the classical layout).
Bindings Patterns_Fields(const engine::model::PCR_Model& m, int pattern);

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
