#pragma once
// The editor's dialogs as a whole: the calls that the main window, the
// Patterns, Phases and Refinement dialogs open, and the declaration of every
// dialog resource at once (each dialog otherwise declares its own when it
// first opens), for the checks of how the dialogs are shown.
#include "editor/editor_state.h"

namespace editor::dialogs {

// Every dialog that edits the model, wired into the editor's calls.
void Connect_Dialogs(Editor_Commands& c);

// Declares every dialog resource of the model's dialogs.
void Define_Editor_Dialogs();

}  // namespace editor::dialogs
