#pragma once
// The console forms of the library's message boxes, as the console programs
// write them: whole lines beginning with " => ".  The windowed programs use
// the boxes of orbelin/messages instead.
#include <optional>
#include <ostream>
#include <string_view>

namespace orbelin::text {

// " => Error in Subroutine: <routine>" when a routine is named, then
// " => Message Error: <message>", each trimmed on the right, to `out`.
void Console_Error_Message(std::ostream& out, std::string_view message,
                           std::optional<std::string_view> routine = std::nullopt);

// " => <message>" to `out`.
void Console_Info_Message(std::ostream& out, std::string_view message);

}  // namespace orbelin::text
