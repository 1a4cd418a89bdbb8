// The console backend: message boxes are written to standard error and
// answered with their default button; a child window's text goes to standard
// error as it is appended.  Choosers and modal dialogs are cancelled; there
// are no events.
#include <iostream>
#include <string>

#include "guikit/kit_state.h"

namespace guikit {

namespace {

const char* button_names(int buttons) {
  switch (buttons) {
    case Buttons_OK_Cancel:
      return "[OK/Cancel]";
    case Buttons_Retry_Cancel:
      return "[Retry/Cancel]";
    case Buttons_Yes_No:
      return "[Yes/No]";
    case Buttons_Yes_No_Cancel:
      return "[Yes/No/Cancel]";
    default:
      return "[OK]";
  }
}

int console_message_box(int buttons, int /*icon*/, int default_button, std::string_view message,
                        std::string_view title) {
  std::cerr << "== " << title << " == " << button_names(buttons) << '\n' << message << '\n';
  return default_button;
}

void console_window_opened(int handle) {
  if (Window_Model* w = Window_Of(handle)) std::cerr << "== " << w->title << " ==\n";
}

void console_text_appended(int, std::string_view text) {
  // Lines arrive ended by carriage return and line feed.
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  std::cerr << out;
}

}  // namespace

Backend Console_Backend() {
  Backend b;
  b.message_box = console_message_box;
  b.window_opened = console_window_opened;
  b.text_appended = console_text_appended;
  return b;
}

}  // namespace guikit
