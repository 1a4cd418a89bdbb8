#pragma once
// The preferences dialog: eight tab pages over the preferences record, a
// working copy of what the colour buttons and lists change, Apply, the saving
// to the global or local preferences file and the loading of the local one.
// The dialog runs its own loop until Exit or a close request.
#include "plotter/state.h"

namespace plotter {

inline constexpr int Preferences_Dialog = 115;

void Define_Preferences_Dialog();

// Opens the dialog (owned by the window `parent`, the main window when 0)
// and returns when it is closed.
void Show_Preferences(Plotter_State& st, int parent = 0);

// The page the dialog opens on: by the plot mode, the quick-view page while
// the quick-view window is open.
int Preferences_Start_Page(const Plotter_State& st);

// Copies the preferences into the working copy and fills every page.
void Fill_Preferences_Dialog(Plotter_State& st);
// Apply: the pages into the preferences, then the redraw.
void Apply_Preferences(Plotter_State& st);
// A push button other than Exit, and a field change, of the dialog.
void Preferences_Button(Plotter_State& st, int button);
void Preferences_Field_Changed(Plotter_State& st, int field);

}  // namespace plotter
