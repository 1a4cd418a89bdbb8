#include "guikit/scripted_backend.h"

namespace guikit {

namespace {

Script script;

int scripted_message_box(int buttons, int icon, int default_button, std::string_view message,
                         std::string_view title) {
  script.calls.push_back(
      {"message_box", {buttons, icon, default_button}, {std::string(message), std::string(title)}});
  if (script.buttons.empty()) return default_button;
  int b = script.buttons.front();
  script.buttons.pop_front();
  return b;
}

int scripted_screen_height() {
  script.calls.push_back({"screen_height", {}, {}});
  return script.screen_height;
}

int scripted_open_child_window(std::string_view title, int height) {
  int handle = script.next_handle++;
  script.calls.push_back({"open_child_window", {height, handle}, {std::string(title)}});
  script.editor_text[handle];
  return handle;
}

void scripted_attach_text_editor(int handle, int font, int options) {
  script.calls.push_back({"attach_text_editor", {handle, font, options}, {}});
}

void scripted_append_editor_text(int handle, std::string_view text) {
  script.calls.push_back({"append_editor_text", {handle}, {std::string(text)}});
  script.editor_text[handle] += text;
}

void scripted_close_child_window(int handle) {
  script.calls.push_back({"close_child_window", {handle}, {}});
}

}  // namespace

Script& Use_Scripted_Backend() {
  script = Script{};
  Backend b;
  b.message_box = scripted_message_box;
  b.screen_height = scripted_screen_height;
  b.open_child_window = scripted_open_child_window;
  b.attach_text_editor = scripted_attach_text_editor;
  b.append_editor_text = scripted_append_editor_text;
  b.close_child_window = scripted_close_child_window;
  Set_Backend(b);
  return script;
}

Script& Current_Script() { return script; }

}  // namespace guikit
