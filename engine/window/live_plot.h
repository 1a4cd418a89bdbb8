#pragma once
// The live plot of the pattern being refined, in the second pane of the
// main window: observed points, calculated and difference curves, the
// reflection ticks of every phase, excluded regions masked, axes titled by
// the kind of data and a label with the cycle and the chi-square.  Drawn
// into an off-screen bitmap the size of the pane and put into the pane in
// one step; the bitmap is kept for the pane's expose event.  The mouse
// zooms (left button dragged) and goes back to the full view (right
// button).
#include "engine/run/run_context.h"
#include "engine/window/window_shell.h"
#include "guikit/guikit.h"

namespace engine::window {

// The refresh after a cycle: the limits computed at the first refresh of
// the program and after every job, then, above cycle 0, the drawing.
void Plot_Refresh(Shell& shell, run::Run_Context& rc, int cycle);
// The limits from the data of the pattern to plot.
void Plot_Ranges(Shell& shell, run::Run_Context& rc);
// The pane's area and units for the current limits.
void Plot_Area(Shell& shell);
// The drawing; window_option: asked for by a window event (the calculated
// curve then without the background).
void Plot_Draw(Shell& shell, run::Run_Context& rc, int cycle, bool window_option);
// Clears the plot pane (a new job starts).
void Plot_Clear(Shell& shell);
// The plot's mouse, expose and resize events; false when the event is not
// the plot's.
bool Plot_Event(Shell& shell, const guikit::Event& event);

}  // namespace engine::window
