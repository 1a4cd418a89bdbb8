// Tolvex, the control-file editor: opens its window (with the control file
// named on the command line, when one is), runs until the user exits and
// writes its settings.
#include <memory>

#include "editor/dialogs/dialogs.h"
#include "editor/editor_main.h"
#include "guikit/qt/qt_backend.h"
#include "guikit/system.h"

int main(int argc, char** argv) {
  guikit::Use_Qt_Backend(argc, argv);
  guikit::Set_Command_Line(argc, argv);
  auto ed = std::make_unique<editor::Editor>();
  editor::dialogs::Connect_Dialogs(ed->Commands);
  editor::Editor_Main(*ed);
  return 0;
}
