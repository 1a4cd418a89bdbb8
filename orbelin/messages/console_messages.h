#pragma once
// The console form of the library's message routines, linked into the
// console programs in place of the message windows: each message becomes
// lines of text on the given output, or on the screen when none is given.
#include <istream>
#include <optional>
#include <ostream>
#include <string_view>

namespace orbelin::messages::console {

// The state of the console message module: where the console form writes
// without an output, and reads the line that ends a fatal error (tests
// replace them).  One instance for the program, reached through the names
// below; orbelin::Owned_State (math/module_state.h) gives a run or a test its
// own.
struct Console_Messages_Module_State {
  std::ostream* Screen = nullptr;    // null: std::cout
  std::istream* Keyboard = nullptr;  // null: std::cin
};
inline Console_Messages_Module_State Console_Messages_Module;
inline std::ostream*& Screen = Console_Messages_Module.Screen;
inline std::istream*& Keyboard = Console_Messages_Module.Keyboard;

// With a routine name first " => Error in Subroutine: " and the name; then
// " => Message Error: " and the message without trailing blanks.  With stop,
// " => Fatal error: the program stops here." follows, " => Press <enter> to
// finish " goes to the screen, one line is read from the keyboard and the
// program ends through Program_Stop_Hook (exit code 1 when the hook is empty).
void Error_Message_Box(std::string_view message, std::ostream* unit = nullptr,
                       std::optional<std::string_view> routine = std::nullopt, bool stop = false);

// " => " and the whole message.
void Info_Message_Box(std::string_view message, std::ostream* unit = nullptr);

}  // namespace orbelin::messages::console
