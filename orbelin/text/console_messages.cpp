/*
 * Formats error and information messages as whole lines on the given stream; an error message
 * loses its trailing blanks, while an information text goes out unchanged.
 */
#include "orbelin/text/console_messages.h"

#include <string>

#include "orbelin/text/string_utilities.h"

namespace orbelin::text {

void Console_Error_Message(std::ostream& out, std::string_view message,
                           std::optional<std::string_view> routine) {
  if (routine) out << " => Error in Subroutine: " << Trim(*routine) << '\n';
  out << " => Message Error: " << Trim_Right(message) << '\n';
}

void Console_Info_Message(std::ostream& out, std::string_view message) {
  out << " => " << message << '\n';
}

}  // namespace orbelin::text
