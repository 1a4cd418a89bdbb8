#pragma once
// The limits and linear restraints of refinable parameters (dialog 139):
// the range-limit relations (parameter, low and high limit, step and the
// boundary flag of the simulated annealing) and the global linear
// restraints (identifier, value, sigma, up to ten coefficients and
// parameters).
#include <string>
#include <vector>

#include "editor/dialogs/page_bindings.h"
#include "editor/editor_state.h"

namespace editor::dialogs {

inline constexpr int Restraints_Dialog_Id = 139;
inline constexpr int Max_Linear_Restraints = 30;

namespace restraints {
// The counts size the grids of range limits and of linear restraints; a
// restraint's number of terms decides which of its cells are read.
enum Field : int {
  Tabs = 1508,
  Page_Limits = 294,
  Page_Linear = 296,
  Spin_Limits = 1214,
  Grid_Limits = 1215,
  Spin_Linear = 1371,
  Grid_Linear = 1427,
};

}  // namespace restraints

void Restraints_Dialog(Editor& ed);

// The fields of the linear restraints with their model places (the whole
// model, Take_Model); the range limits are the engine's work arrays, the
// distance, angle and moment pages are read apart.  The parameters are
// numbered as the dialog numbers them.
Bindings Restraints_Fields(Editor& ed);

// "Relation #" and the row number as (I2) writes it, moved to the left.
std::string Relation_Row_Label(int row);

// Declares the dialog resources of this file (each dialog declares them
// itself when it first opens).
void Define_Restraints_Dialog();

}  // namespace editor::dialogs
