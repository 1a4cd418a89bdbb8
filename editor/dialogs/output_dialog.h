#pragma once
// The output options of the control model (dialog 326): how the control
// file is updated, its classical layout, the summary, CIF and symmetry
// files, and per pattern the listing, simulated-pattern, summary,
// background, structure-factor, reflection, profile and calculated-profile
// files with the reflection-list and plot limits.
#include "editor/dialogs/page_bindings.h"
#include "editor/editor_state.h"
#include "guikit/guikit.h"

namespace editor::dialogs {

inline constexpr int Output_Dialog_Id = 326;

namespace output {
enum Field : int {
  Combo_Pcr = 1016,
  Check_Classical = 1299,
  Check_Rpa = 1019,
  Check_Cif = 1020,
  Check_Sym = 1018,
  Tabs = 1550,
  Page_General = 108,
  Page_Patterns = 327,
  Page_Phases = 328,
  Tabs_General = 1551,
  Tabs_Patterns = 1552,
  Tabs_Phases = 1553,
  Check_Sho = 1031,
  Combo_Mat = 1032,
  Grid_Out = 1514,
  Grid_Sim = 1515,
  Grid_Sum = 1516,
  Grid_Bac = 1517,
  Grid_Fou = 1518,
  Grid_Hkl = 1519,
  Grid_Prf = 1520,
  Grid_Sub = 1521,
  Grid_Sav = 1525,
  Grid_Plot = 1526,
};

}  // namespace output

// The fields of the dialog, with their model places (the whole model,
// Take_Model), and those of its general and patterns pages with the boxes
// of the reflection list (SAV) and of each pattern's plot limits as given.
// The summary files, the classical layout and the phases' pages are read
// apart.
Bindings Output_Fields(const engine::model::PCR_Model& m);
Bindings General_Output_Fields(const engine::model::PCR_Model& m);
Bindings Pattern_Output_Fields(const engine::model::PCR_Model& m, bool sav, const std::vector<bool>& plot);

void Output_Dialog(Editor& ed);

// The mode letters of the output pages: fill from the model ('F'), react to
// a changed cell of one of the page's grids ('M'); the dialog's OK reads
// them through their fields.
void General_Output_Page(Editor& ed, char mode, const guikit::Event* event = nullptr);
void Pattern_Output_Page(Editor& ed, char mode, const guikit::Event* event = nullptr);

// Declares the dialog resources of this file (each dialog declares them
// itself when it first opens).
void Define_Output_Dialog();

}  // namespace editor::dialogs
