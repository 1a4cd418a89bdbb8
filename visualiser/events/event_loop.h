#pragma once
// The visualiser's event loop and its window and file commands: the loop
// hands each message of the kit to its handler until Exit or the main
// window's close; expose and resize redraw the display in use (or the
// start-up picture); the redo routines rebuild the lists and redraw after a
// parameter changed; the file commands open a job into the 2-D or 3-D
// display, close it, edit it, print and export the plane picture, and exit.
#include <ostream>

#include "visualiser/plot/plot_frame.h"
#include "visualiser/state/quendra_state.h"

namespace visualiser::events {

// The session: the state, the plot's ranges and the console of the reports.
struct Session {
  state::Quendra_State& st;
  std::ostream& console;
  plot::Plot_Ranges ranges{};
};

void GENERAL_PROC(Session& s);
void EVENTO_MENU(Session& s);
void EVENTO_EXPOSE(Session& s);
void EVENTO_RESIZE(Session& s);
void REDO_PLOT_2D(Session& s);
void REDO_PLOT_3D(Session& s);

// Shared by the commands: a new off-screen picture of the window's size for
// the 3-D display, and "Observed reflections" switched on when the job has
// reflections (with "I_Obs" checked too when a job is opened).
void New_Bitmap(state::Quendra_State& st);
void Observed_On(state::Quendra_State& st, bool check_i_obs);

}  // namespace visualiser::events
