#pragma once
// The hkl-dependent shifts of the Bragg positions of a phase in a pattern:
// the three general shift parameters and one shift model, a shift along an
// axis, a set of relations between the indices, or the second- and
// fourth-order parameters of a Laue class.
#include "editor/dialogs/page_bindings.h"
#include "editor/editor_state.h"

namespace editor::dialogs {

inline constexpr int Hkl_Shifts_Dialog_Id = 199;

namespace hkl_shifts {
enum Field : int {
  Check_In_Use = 1386,
  Group_Shifts = 1387,
  Grid_Shifts = 1259,  // Shf1 Shf2 Shf3
  Tabs = 1204,
  Page_Axis = 130,
  Page_Rules = 207,
  Page_Laue = 261,
  Grid_Axis = 1260,
  Grid_Rules = 1277,  // n1..n5 and the shift of each relation
  Label_Rules = 1278,
  Label_Laue = 1283,
  List_Laue = 1284,
  Grid_Laue = 1412,  // the second- and fourth-order parameters of the class
};
}  // namespace hkl_shifts

// The fields the page shows for the phase in the pattern, with their model
// places.
Bindings Hkl_Shifts_Fields(const engine::model::PCR_Model& m, int phase, int pattern);

void Hkl_Shifts_Page(Editor& ed, int& phase, int& pattern);

// Declares the dialog resources of this file (each dialog declares them
// itself when it first opens).
void Define_Hkl_Shifts_Dialog();

}  // namespace editor::dialogs
