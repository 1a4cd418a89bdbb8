/*
 * Writes messages as text lines to the given stream, or to the replaceable screen when there is
 * none. A fatal error also waits for a line of input and then ends the program through the hook
 * shared with the message windows.
 */
#include "orbelin/messages/console_messages.h"

#include <cstdlib>
#include <iostream>
#include <string>

#include "orbelin/messages/message_windows.h"
#include "orbelin/text/console_messages.h"

namespace orbelin::messages::console {

namespace {

std::ostream& screen() { return Screen ? *Screen : std::cout; }

}  // namespace

void Error_Message_Box(std::string_view message, std::ostream* unit,
                       std::optional<std::string_view> routine, bool stop) {
  std::ostream& out = unit ? *unit : screen();
  text::Console_Error_Message(out, message, routine);
  if (!stop) return;
  out << " => Fatal error: the program stops here." << '\n';
  out.flush();
  // Goes to the screen even when the message went to a listing, and is flushed before the read
  // blocks.
  screen() << " => Press <enter> to finish " << std::flush;
  std::string line;
  std::getline(Keyboard ? *Keyboard : std::cin, line);
  if (Program_Stop_Hook)
    Program_Stop_Hook();
  else
    std::exit(1);
}

void Info_Message_Box(std::string_view message, std::ostream* unit) {
  text::Console_Info_Message(unit ? *unit : screen(), message);
}

}  // namespace orbelin::messages::console
