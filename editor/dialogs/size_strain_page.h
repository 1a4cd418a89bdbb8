#pragma once
// The microstructure of a phase in a pattern: the formulation of the size
// and strain broadening, the strain model (axial vector, additional or
// general parameters, quartic form by Laue class) and the size model
// (platelet-needle vector, rules on the indices, spherical harmonics by
// Laue class, generalised parameters), with their refinement codes.
#include "editor/dialogs/page_bindings.h"
#include "editor/editor_state.h"

namespace editor::dialogs {

inline constexpr int Size_Strain_Dialog_Id = 198;

namespace size_strain {
enum Field : int {
  List_Formulation = 1413,
  Tabs_Main = 1208,
  Page_Strain = 210,
  Page_Size = 134,
  List_Strain = 1310,
  Grid_Str = 1385,  // Str1 Str2 Str3
  Grid_Xi = 1414,   // the Lorentzian strain mixing
  Tabs_Strain = 1410,
  Page_Axial = 169,
  Page_Additional = 244,
  Page_Quartic = 269,
  Grid_Axial = 1247,
  Grid_Additional = 1398,
  List_Quartic = 1392,
  Grid_Quartic = 1402,
  List_Size = 1255,
  Tabs_Size = 1290,
  Page_Platelet = 205,
  Page_Rules = 265,
  Page_Harmonics = 280,
  Page_General_Size = 286,
  Grid_Platelet = 1294,
  Grid_Rules = 1387,
  List_Harmonics = 1393,
  Grid_Harmonics = 1391,
  Grid_General_Size = 1394,
};
}  // namespace size_strain

// The fields the page shows for the phase in the pattern, with their model
// places.
Bindings Size_Strain_Fields(const engine::model::PCR_Model& m, int phase, int pattern);

void Size_Strain_Page(Editor& ed, int& phase, int& pattern);

// The Laue-class labelling of the quartic strain and spherical-harmonic size
// models: parameters of a model code and the code of a list entry.
int Quartic_Count(int code);
int Ylm_Count(int code);
int Quartic_Code_Of_Entry(int entry);  // entries 1..15; 0 otherwise
int Ylm_Code_Of_Entry(int entry);      // entries 1..11; 0 otherwise

// Declares the dialog resources of this file (each dialog declares them
// itself when it first opens).
void Define_Size_Strain_Dialog();

}  // namespace editor::dialogs
