#pragma once
// The per-phase output options of the output dialog: the graphical
// structure files, the list of overlapped peaks, the distance, angle and
// bond-valence calculations, and the atom files.  The page follows the
// output dialog's modes: 'F' fills from the model, 'S' stores into it, 'M'
// reacts to a changed cell of one of its grids.
#include "editor/editor_state.h"
#include <string>

#include "guikit/dialogs.h"
#include "guikit/guikit.h"

namespace editor::dialogs {

// Adds the four sub-pages to the output dialog's phase tab control.
void Define_Phase_Output_Pages(guikit::Dialog_Spec& d, int tabs);
void Phase_Output_Page(Editor& ed, char mode, const guikit::Event* event = nullptr);
// The store of the pages: their boxes and cells read into the model's
// phases.
void Store_Phase_Output(engine::model::PCR_Model& m);
// True for the grids whose changes go to Phase_Output_Page's 'M' mode.
bool Phase_Output_Grid(int field);

// The column counts of the geometric-calculation grid's cation and anion
// names; the grid keeps every entry when they change.
void Layout_Geometry_Grid(int cations, int anions, int phases, const std::string& mode);

}  // namespace editor::dialogs
