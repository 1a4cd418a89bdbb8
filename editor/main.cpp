// Tolvex, the control-file editor: opens its window (with the control file
// named on the command line, when one is), runs until the user exits and
// writes its settings.
#include <memory>

#include "editor/dialogs/background_dialogs.h"
#include "editor/dialogs/data_file_dialog.h"
#include "editor/dialogs/general_dialog.h"
#include "editor/dialogs/geometry_dialog.h"
#include "editor/dialogs/patterns_dialog.h"
#include "editor/dialogs/scattering_dialog.h"
#include "editor/editor_main.h"
#include "guikit/qt/qt_backend.h"
#include "guikit/system.h"

int main(int argc, char** argv) {
  guikit::Use_Qt_Backend(argc, argv);
  guikit::Set_Command_Line(argc, argv);
  auto ed = std::make_unique<editor::Editor>();
  ed->Commands.General_Dialog = editor::dialogs::General_Dialog;
  ed->Commands.Patterns_Dialog = editor::dialogs::Patterns_Dialog;
  ed->Commands.Pattern_Data_File_Dialog = editor::dialogs::Pattern_Data_File_Dialog;
  ed->Commands.Background_Type_Dialog = editor::dialogs::Background_Type_Dialog;
  ed->Commands.Excluded_Regions_Dialog = editor::dialogs::Excluded_Regions_Dialog;
  ed->Commands.Pattern_Geometry_Dialog = editor::dialogs::Pattern_Geometry_Dialog;
  ed->Commands.Scattering_Sets_Dialog = editor::dialogs::Scattering_Sets_Dialog;
  editor::Editor_Main(*ed);
  return 0;
}
