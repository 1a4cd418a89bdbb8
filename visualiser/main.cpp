// Quendra, the reciprocal-space visualiser: reads its settings, takes the
// folder of its command line, runs its window until the user quits and saves
// the last working folder.
#include <iostream>

#include "guikit/guikit.h"
#include "guikit/qt/qt_backend.h"
#include "guikit/system.h"
#include "visualiser/events/event_loop.h"
#include "visualiser/startup/settings.h"
#include "visualiser/state/quendra_state.h"
#include "visualiser/window/main_window.h"

int main(int argc, char** argv) {
  guikit::Use_Qt_Backend(argc, argv);
  guikit::Set_Command_Line(argc, argv);
  visualiser::state::Quendra_State st;
  visualiser::startup::LOAD_SETTINGS_QNDV(st);
  visualiser::startup::LINE_ARGUMENTS(st);
  visualiser::window::MAIN_WINDOW(st);
  visualiser::events::Session session{st, std::cout};
  visualiser::events::GENERAL_PROC(session);
  visualiser::startup::SAVE_SETTINGS_QNDV(st);
  guikit::Close_Window(guikit::Main_Window);
  return 0;
}
