#pragma once
// The list of phases of the control model (dialog 101): one phase shown at a
// time with its name, kind of calculation (Jbt) and weight coefficient
// (ATZ), moving through them, adding one at the end, deleting the one shown,
// and the contribution and symmetry pages of the phase shown.
#include "editor/dialogs/page_bindings.h"
#include "editor/editor_state.h"

namespace editor::dialogs {

inline constexpr int Phase_Dialog_Id = 101;
inline constexpr int Editor_Max_Phases = 16;

namespace phases {
enum Field : int {
  Field_Name = 1239,
  List_Calculation = 1270,
  Radio_Auto = 1205,
  Radio_User = 1206,
  Field_ATZ = 1268,
  Button_First = 1136,
  Button_Previous = 1137,
  Button_Add = 1138,
  Button_Delete = 1139,
  Button_Next = 1140,
  Button_Last = 1141,
  Button_Contribution = 1283,
  Button_Symmetry = 1232,
};
}  // namespace phases

// The fields the dialog shows for a phase, with their model places: the
// name, the kind of calculation and, when given by the user, the weight
// coefficient (the radio "Calculated automatically", which a coefficient
// within 0.001 of 0 shows, stores 0).
Bindings Phase_Fields(const engine::model::PCR_Model& m, int phase);

void Phase_Dialog(Editor& ed);

// The list position of a Jbt (1..14; 0 for a Jbt the list does not hold)
// and the Jbt of a position.
int Calculation_Position(int jbt);
int Calculation_Jbt(int position);

// Adds a phase after the last (at most 16): a phase slot the model still
// holds past its phases is taken as it is, otherwise a new slot with the
// defaults of a reset model.  False at sixteen phases.
bool Add_Phase(Editor& ed);
// Removes phase p (its atoms with it); the later phases move down and the
// model keeps no slot past its phases; the only phase only lowers the count
// (its slot stays for a later Add, as after New).
void Remove_Phase(Editor& ed, int p);

// Declares the dialog resources of this file (each dialog declares them
// itself when it first opens).
void Define_Phase_Dialog();

}  // namespace editor::dialogs
