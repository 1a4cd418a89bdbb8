#pragma once
// The output options of the control model (dialog 326): how the control
// file is updated, its classical layout, the summary, CIF and symmetry
// files, and per pattern the listing, simulated-pattern, summary,
// background, structure-factor, reflection, profile and calculated-profile
// files with the reflection-list and plot limits.
#include "editor/editor_state.h"
#include "guikit/guikit.h"

namespace editor::dialogs {

inline constexpr int Output_Dialog_Id = 326;

void Output_Dialog(Editor& ed);

// The mode letters of the output pages: fill from the model, store into it,
// react to a changed cell of one of the page's grids.
void General_Output_Page(Editor& ed, char mode, const guikit::Event* event = nullptr);
void Pattern_Output_Page(Editor& ed, char mode, const guikit::Event* event = nullptr);

// Declares the dialog resources of this file (each dialog declares them
// itself when it first opens).
void Define_Output_Dialog();

}  // namespace editor::dialogs
