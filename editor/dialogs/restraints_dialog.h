#pragma once
// The limits and linear restraints of refinable parameters (dialog 139):
// the range-limit relations (parameter, low and high limit, step and the
// boundary flag of the simulated annealing) and the global linear
// restraints (identifier, value, sigma, up to ten coefficients and
// parameters).
#include <string>
#include <vector>

#include "editor/editor_state.h"

namespace editor::dialogs {

inline constexpr int Restraints_Dialog_Id = 139;
inline constexpr int Max_Linear_Restraints = 30;

void Restraints_Dialog(Editor& ed);

// "Relation #" and the row number as (I2) writes it, moved to the left.
std::string Relation_Row_Label(int row);

// Declares the dialog resources of this file (each dialog declares them
// itself when it first opens).
void Define_Restraints_Dialog();

}  // namespace editor::dialogs
