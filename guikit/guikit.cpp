#include "guikit/guikit.h"

#include <set>

namespace guikit {

Backend Console_Backend();

namespace {

struct Kit_State {
  Backend backend = Console_Backend();
  int last_button = Button_Cancel;
  std::set<int> editors;  // windows that hold a text editor
};

Kit_State& state() {
  static Kit_State s;
  return s;
}

}  // namespace

void Set_Backend(const Backend& backend) {
  state().backend = backend;
  state().editors.clear();
  state().last_button = Button_Cancel;
}

void Use_Console_Backend() { Set_Backend(Console_Backend()); }

void Message_Box(int buttons, int icon, int default_button, std::string_view message,
                 std::string_view title) {
  state().last_button = state().backend.message_box(buttons, icon, default_button, message, title);
}

int Last_Button() { return state().last_button; }

int Screen_Height() { return state().backend.screen_height(); }

int Open_Child_Window(std::string_view title, int height) {
  return state().backend.open_child_window(title, height);
}

void Attach_Text_Editor(int handle, int font, int options) {
  state().backend.attach_text_editor(handle, font, options);
  state().editors.insert(handle);
}

void Append_Editor_Text(int handle, std::string_view text) {
  if (state().editors.count(handle) == 0) return;
  state().backend.append_editor_text(handle, text);
}

void Close_Child_Window(int handle) {
  state().backend.close_child_window(handle);
  state().editors.erase(handle);
}

}  // namespace guikit
