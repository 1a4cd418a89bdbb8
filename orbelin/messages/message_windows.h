#pragma once
// The library's message windows: modal information, warning and error boxes,
// two yes/no question boxes and a child text window, the Info_Window, to
// which lines are appended.  The three message boxes can also copy their text,
// framed by marker lines, to an open stream (a listing file).  The error box
// can end the program; it does so through Program_Stop_Hook, which tests
// replace.
//
// A question box does not return the answer: the caller asks the kit
// afterwards (guikit::Last_Button: 1 Yes, 2 No).
#include <functional>
#include <optional>
#include <ostream>
#include <string_view>

namespace orbelin::messages {

struct Info_Window_State {
  int handle = -1;  // the kit's handle, -1 while there is none
  bool open = false;
};
// The state of the message-window module: one instance for the program, reached
// through the names below; orbelin::Owned_State (math/module_state.h) gives a
// run or a test its own.
struct Message_Windows_Module_State {
  Info_Window_State Info_Window;
  // Called by Error_Message_Box to end the program; when empty the program
  // exits normally (exit code 0).
  std::function<void()> Program_Stop_Hook;
};
inline Message_Windows_Module_State Message_Windows_Module;
inline Info_Window_State& Info_Window = Message_Windows_Module.Info_Window;
inline std::function<void()>& Program_Stop_Hook = Message_Windows_Module.Program_Stop_Hook;

void Info_Message_Box(std::string_view message, std::ostream* unit = nullptr);
void Warning_Message_Box(std::string_view message, std::ostream* unit = nullptr);
void Error_Message_Box(std::string_view message, std::ostream* unit = nullptr,
                       std::optional<std::string_view> routine = std::nullopt, bool stop = false);
void Question_Box(std::string_view question, std::optional<std::string_view> title = std::nullopt);
void Question_Box_Stop(std::string_view question,
                       std::optional<std::string_view> title = std::nullopt);

// Appends the line to the Info_Window, opening it first when needed (half
// the screen high; `option` 0 or 1 chooses the editor's option set, any other
// value leaves the window without an editor).
void Info_Window_Line(std::string_view line, int option = 0);
void Close_Info_Window();

}  // namespace orbelin::messages
