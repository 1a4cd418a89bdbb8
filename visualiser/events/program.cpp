/*
 * Runs the program from start to exit on one state object that the steps share; the command line
 * is read after the settings file, so what it sets replaces the saved values.
 */
#include "visualiser/events/program.h"

#include "guikit/guikit.h"
#include "visualiser/events/event_loop.h"
#include "visualiser/startup/settings.h"
#include "visualiser/state/quendra_state.h"
#include "visualiser/window/main_window.h"

namespace visualiser::events {

int Quendra_Main(std::ostream& console) {
  state::Quendra_State st;
  startup::LOAD_SETTINGS_QNDV(st);
  startup::LINE_ARGUMENTS(st);
  window::MAIN_WINDOW(st);
  Session session{st, console};
  GENERAL_PROC(session);
  startup::SAVE_SETTINGS_QNDV(st);
  guikit::Close_Window(guikit::Main_Window);
  return 0;
}

}  // namespace visualiser::events
