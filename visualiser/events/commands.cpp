#include "visualiser/events/commands.h"

#include "visualiser/events/editor_windows.h"
#include "visualiser/events/event_loop.h"
#include "visualiser/events/view_commands.h"
#include "visualiser/window/main_window.h"

namespace visualiser::events {

namespace w = visualiser::window;

const Commands& Main_Commands() {
  static const Commands table = [] {
    Commands t;
    w::Declare_Main_Commands(t);
    Add_File_Handlers(t);
    Add_View_Handlers(t);
    // The help pages and the reflection list are not part of the program:
    // their items are shown greyed and do nothing.
    t.Handle({w::Cmd_Help, w::Cmd_Help_Button, w::Cmd_List_Reflections}, [](Session&, int) {});
    return t;
  }();
  return table;
}

const Commands& Editor_Commands() {
  static const Commands table = [] {
    Commands t;
    w::Declare_Editor_Commands(t);
    Add_Editor_Handlers(t);
    return t;
  }();
  return table;
}

}  // namespace visualiser::events
