#pragma once
// The microstructure of a phase in a pattern: the formulation of the size
// and strain broadening, the strain model (axial vector, additional or
// general parameters, quartic form by Laue class) and the size model
// (platelet-needle vector, rules on the indices, spherical harmonics by
// Laue class, generalised parameters), with their refinement codes.
#include "editor/editor_state.h"

namespace editor::dialogs {

inline constexpr int Size_Strain_Dialog_Id = 198;

void Size_Strain_Page(Editor& ed, int& phase, int& pattern);

// The Laue-class labelling of the quartic strain and spherical-harmonic size
// models: parameters of a model code and the code of a list entry.
int Quartic_Count(int code);
int Ylm_Count(int code);
int Quartic_Code_Of_Entry(int entry);  // entries 1..15; 0 otherwise
int Ylm_Code_Of_Entry(int entry);      // entries 1..11; 0 otherwise

}  // namespace editor::dialogs
