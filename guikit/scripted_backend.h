#pragma once
// The scripted backend for tests: every call is recorded, message boxes are
// answered from a queue of buttons (the default button once it is empty) and
// each window's editor text is kept.
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "guikit/guikit.h"

namespace guikit {

struct Recorded_Call {
  std::string operation;  // "message_box", "screen_height", "open_child_window",
                          // "attach_text_editor", "append_editor_text", "close_child_window"
  std::vector<int> numbers;  // the integer arguments in order (and a returned handle)
  std::vector<std::string> texts;  // the text arguments in order
};

struct Script {
  std::vector<Recorded_Call> calls;
  std::deque<int> buttons;     // answers of the next message boxes
  int screen_height = 1000;
  std::map<int, std::string> editor_text;  // by window handle
  int next_handle = 1;
};

// Installs the scripted backend with an empty script and returns the script.
Script& Use_Scripted_Backend();
Script& Current_Script();

}  // namespace guikit
