#include "editor/editor_state.h"

namespace editor {

namespace {
// The engine's message lines go nowhere in the editor.
std::ostream& Dropped_Lines() {
  static std::ostream dropped(nullptr);
  return dropped;
}
}  // namespace

Editor::Editor() {
  rc.Message_Channel = engine::run::Console_Channel;
  rc.Console_Out = &Dropped_Lines();
  rc.Stop = [](int status) { throw Engine_Stop_Request{status}; };
}

}  // namespace editor
