/*
 * Composes located messages and stores them in the module's shared state. Errors and warnings both
 * pass through Located_Message, which reads Format_Source at that moment, so the file is named
 * only if the source is set when the message is made.
 */
#include "orbelin/formats/format_error.h"

#include "orbelin/text/string_utilities.h"

namespace orbelin::formats {

void Reset_Format_Error() {
  Format_Error.clear();
  Format_Warnings.clear();
}

std::string Located_Message(std::string_view message, int line_index, std::string_view field) {
  std::string where;
  if (!Format_Source.empty()) where = "file " + Format_Source;
  if (line_index >= 0) {
    if (!where.empty()) where += ", ";
    where += "line " + std::to_string(line_index + 1);
  }
  // A long field (a whole line) is cut so that the message keeps its place.
  std::string item = text::Adjust_Left(field);
  // A field of 60 characters becomes its first 45 and "...", 48 in all; one of exactly 48 stays
  // whole.
  if (item.size() > 48) item = item.substr(0, 45) + "...";
  if (!item.empty()) {
    if (!where.empty()) where += ": ";
    where += item;
  }
  std::string text(message);
  if (!where.empty()) text += " (" + where + ")";
  return text;
}

std::string Held_Message(std::string_view text) {
  // Passing the text through a real Error_State makes the result match what Format_Error would
  // hold.
  Error_State state;
  state.set(text);
  return state.message;
}

void Set_Format_Error(std::string_view message, int line_index, std::string_view field) {
  Format_Error.set(Located_Message(message, line_index, field));
}

void Keep_First_Format_Error(std::string_view message, int line_index, std::string_view field) {
  if (!Format_Error.flag) Set_Format_Error(message, line_index, field);
}

void Add_Format_Warning(std::string_view message, int line_index, std::string_view field) {
  // Stored as composed, without the length limit an Error_State puts on its message.
  Format_Warnings.push_back(Located_Message(message, line_index, field));
}

}  // namespace orbelin::formats
