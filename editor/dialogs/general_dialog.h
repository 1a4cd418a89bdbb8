#pragma once
// The general information of the control model: the title, the kind of
// calculation and the optimisation flag (dialog 103), and the options of the
// simulated annealing (dialog 146, opened from its "S.A. Options" button).
#include "editor/dialogs/page_bindings.h"
#include "editor/editor_state.h"

namespace editor::dialogs {

inline constexpr int General_Dialog_Id = 103;
inline constexpr int Annealing_Dialog_Id = 146;

namespace general {
enum Field : int {
  Title_Field = 1023,
  Radio_Powder = 1001,
  Radio_Crystal = 1002,
  Radio_Annealing = 1003,
  Button_Options = 1040,
  Check_Opt = 1038,
};
}  // namespace general
namespace annealing {
// The count of switched coefficients sizes the grid of their switches.
enum Field : int {
  List_Algorithm = 1220,
  List_Initial = 1223,
  Field_T_Ini = 1221,
  Field_Anneal = 1285,
  Spin_NumTemps = 1224,
  Field_Accept = 1225,
  Label_Accept = 1009,
  Spin_NCyclM = 1226,
  Spin_NumThCyc = 1227,
  Spin_Nsolu = 1217,
  Spin_Num_Ref = 1218,
  Spin_Seed = 1029,
  Check_Nscalef = 1219,
  Check_Swap = 1228,
  Spin_ISwap = 1229,
  Spin_Switches = 1230,
  Grid_Switches = 1231,
};
}  // namespace annealing

// The fields each dialog shows for the model, with their model places (the
// whole model's records, Take_Model).
Bindings General_Fields(const engine::model::PCR_Model& m);
Bindings Annealing_Fields(const engine::model::PCR_Model& m);

void General_Dialog(Editor& ed);
void Annealing_Options_Dialog(Editor& ed);

// Declares the dialog resources of this file (each dialog declares them
// itself when it first opens).
void Define_General_Dialogs();

}  // namespace editor::dialogs
