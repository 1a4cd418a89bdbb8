#pragma once
// The instrumental parameters of a pattern (dialog 131): the zero shift and
// the terms of the conversion to d-spacing, the wavelength (2theta) or the
// bank angle (time of flight, energy), and the thermal side of the
// epithermal time-of-flight form.
#include "editor/dialogs/page_bindings.h"
#include "editor/editor_state.h"

namespace editor::dialogs {

inline constexpr int Instrumental_Dialog_Id = 131;

namespace instrumental {
// The fields of the page: the grid of the zero, the two conversion terms
// and the wavelength or bank angle, and the grid of the thermal side.
enum Field : int { Group_Form = 1345, Grid_Main = 1415, Group_Thermal = 1050, Grid_Thermal = 1416 };
}  // namespace instrumental

// The fields the page shows for the pattern, with their model places.
Bindings Instrumental_Fields(const engine::model::PCR_Model& m, int pattern);

void Instrumental_Page(Editor& ed, int& pattern);

// Declares the dialog resources of this file (each dialog declares them
// itself when it first opens).
void Define_Instrumental_Dialog();

}  // namespace editor::dialogs
