#pragma once
// The console form of the library's message routines, linked into the
// console programs in place of the message windows: each message becomes
// lines of text on the given output, or on the screen when none is given.
#include <istream>
#include <optional>
#include <ostream>
#include <string_view>

namespace orbelin::messages::console {

// Where the console form writes without an output, and reads the line that
// ends a fatal error; tests replace them.
inline std::ostream* Screen = nullptr;  // null: std::cout
inline std::istream* Keyboard = nullptr;  // null: std::cin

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
