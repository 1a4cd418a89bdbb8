// Quendra, the reciprocal-space visualiser: reads its settings, takes the
// folder of its command line, runs its window until the user quits and saves
// the last working folder.
#include <iostream>

#include "guikit/qt/qt_backend.h"
#include "guikit/system.h"
#include "visualiser/events/program.h"

int main(int argc, char** argv) {
  guikit::Use_Qt_Backend(argc, argv);
  guikit::Set_Command_Line(argc, argv);
  return visualiser::events::Quendra_Main(std::cout);
}
