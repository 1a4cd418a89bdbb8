#pragma once
// Two refinement pages of a phase in a pattern: the further parameters
// (named values of the phase, dialog 172) and, for integrated intensities,
// the cell, scale factors and extinction parameters (dialog 194).
#include "editor/dialogs/page_bindings.h"
#include "editor/editor_state.h"

namespace editor::dialogs {

inline constexpr int Further_Dialog_Id = 172;
inline constexpr int Intensities_Dialog_Id = 194;

namespace further {
// The count of parameters sizes the grid of their names and values.
enum Field : int { Spin_Count = 1274, Grid_Further = 1350 };
}  // namespace further
namespace intensities {
enum Field : int { Grid_Cell = 1267, Grid_Scales = 1359, Grid_Extinction = 1369 };
}  // namespace intensities

// The fields each page shows for the phase in the pattern, with their model
// places.
Bindings Further_Fields(const engine::model::PCR_Model& m, int phase, int pattern);
Bindings Intensities_Fields(const engine::model::PCR_Model& m, int phase, int pattern);

void Further_Params_Page(Editor& ed, int& phase, int& pattern);
void Intensities_Page(Editor& ed, int& phase, int& pattern);

// Declares the dialog resources of this file (each dialog declares them
// itself when it first opens).
void Define_Phase_Pages();

}  // namespace editor::dialogs
