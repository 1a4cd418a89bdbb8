#pragma once
// How a phase contributes to each pattern (dialog 168): a tab per pattern
// (the first seven) with the contribution, the pattern type for the phase,
// the peak shape, the source of the reflection list and the phase's special
// controls of peak overlap and rejected reflections.
#include "editor/dialogs/page_bindings.h"
#include "editor/editor_state.h"

namespace editor::dialogs {

inline constexpr int Contribution_Dialog_Id = 168;
inline constexpr int Contribution_Tabs = 1170;
inline constexpr int Contribution_First_Page = 216;  // pattern j: 215 + j

namespace contribution {
enum Field : int {
  Check_Contributes = 1300,
  Radio_First_Type = 1301,
  List_Shape = 1307,
  Radio_Code_Shp = 1286,
  Radio_Global_Shp = 1288,
  List_Reflections = 1308,
  Check_More = 1568,
  Field_Brind = 1309,
  Field_Rmua = 1313,
  Field_Rmub = 1314,
  Field_Rmuc = 1315,
  Label_Rmub = 1317,
  Label_Rmuc = 1318,
};

}  // namespace contribution

// The fields the page of a pattern shows for the phase, with their model
// places.
Bindings Contribution_Fields(const engine::model::PCR_Model& m, int phase, int pattern);

void Pattern_Contribution_Dialog(Editor& ed, int& phase);

// The reflection-list position of an Irf (0 when the list holds none) and
// the Irf a position stores given the one the model holds.
int Reflection_List_Position(int irf);
int Reflection_List_Irf(int position, int irf);

// Declares the dialog resources of this file (each dialog declares them
// itself when it first opens).
void Define_Contribution_Dialog();

}  // namespace editor::dialogs
