#pragma once
// The session of the visualiser's event handlers and the redraws they share:
// the redo routines rebuild the lists and redraw after a parameter changed.
#include <ostream>

#include "guikit/commands.h"
#include "orbelin/math/arrays.h"
#include "visualiser/plot/plot_frame.h"
#include "visualiser/state/quendra_state.h"

namespace visualiser::events {

// The session: the state, the plot's ranges and the console of the reports.
struct Session {
  state::Quendra_State& st;
  std::ostream& console;
  plot::Plot_Ranges ranges{};
};

// The command table of a window of the program: each command with its menu
// place, toolbar caption, tip and handler.
using Commands = guikit::Command_Table<Session>;

void REDO_PLOT_2D(Session& s);
void REDO_PLOT_3D(Session& s);

// Shared by the commands: a new off-screen picture of the window's size for
// the 3-D display, and "Observed reflections" switched on when the job has
// reflections (with "I_Obs" checked too when a job is opened).
void New_Bitmap(state::Quendra_State& st);
void Observed_On(state::Quendra_State& st, bool check_i_obs);

// Row r (0 or 1) of the plane's two vectors.
orbelin::Vec3F Plane_Row(const state::Quendra_State& st, int r);

}  // namespace visualiser::events
