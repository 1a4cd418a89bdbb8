// The console backend: message boxes are written to standard error and
// answered with their default button; a child window's text goes to standard
// error as it is appended.
#include <iostream>
#include <string>

#include "guikit/guikit.h"

namespace guikit {

namespace {

int next_handle = 0;

const char* button_names(int buttons) { return buttons == Buttons_Yes_No ? "[Yes/No]" : "[OK]"; }

int console_message_box(int buttons, int /*icon*/, int default_button, std::string_view message,
                        std::string_view title) {
  std::cerr << "== " << title << " == " << button_names(buttons) << '\n' << message << '\n';
  return default_button;
}

int console_screen_height() { return 0; }

int console_open_child_window(std::string_view title, int /*height*/) {
  std::cerr << "== " << title << " ==\n";
  return ++next_handle;
}

void console_attach_text_editor(int, int, int) {}

void console_append_editor_text(int, std::string_view text) {
  std::string t(text);
  // Lines arrive ended by carriage return and line feed.
  std::string out;
  for (char c : t)
    if (c != '\r') out += c;
  std::cerr << out;
}

void console_close_child_window(int) {}

}  // namespace

Backend Console_Backend() {
  Backend b;
  b.message_box = console_message_box;
  b.screen_height = console_screen_height;
  b.open_child_window = console_open_child_window;
  b.attach_text_editor = console_attach_text_editor;
  b.append_editor_text = console_append_editor_text;
  b.close_child_window = console_close_child_window;
  return b;
}

}  // namespace guikit
