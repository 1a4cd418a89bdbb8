#pragma once
// The error state of the structure-file readers and writers, and the helpers
// that compose their messages.  A message is the reader's own text followed,
// in parentheses, by where the fault lies: the file (when the text came from
// one), the 1-based line number and the field or statement concerned, for
// example " Bad Cell Parameters... (file fe.qrl, line 4: Cell 5.2 5.2)".
#include <string>
#include <string_view>
#include <vector>

#include "orbelin/math/error_state.h"

namespace orbelin::formats {

void Reset_Format_Error();

// The state of the structure-file module: one instance for the program, reached
// through the names below; orbelin::Owned_State (math/module_state.h) gives a
// run or a test its own.
struct Format_Module_State {
  // Set by every reader and writer of the module on failure; cleared by the
  // reading front doors on entry and by Reset_Format_Error.
  Error_State Format_Error;
  // What a read accepted but the caller should be told (a symbol that names
  // another group than the file's operators, an ion without scattering
  // factors read as its neutral atom), in the order met, each a located
  // message.  Cleared with Format_Error by Reset_Format_Error.
  std::vector<std::string> Format_Warnings;
  // Name of the file whose lines are being read, for the messages; the front
  // doors set it for the length of one call (empty otherwise).
  std::string Format_Source;
};
inline Format_Module_State Format_Module;
inline Error_State& Format_Error = Format_Module.Format_Error;
inline std::vector<std::string>& Format_Warnings = Format_Module.Format_Warnings;
inline std::string& Format_Source = Format_Module.Format_Source;

void Add_Format_Warning(std::string_view message, int line_index = -1,
                        std::string_view field = {});

// "message (file F, line N: field)"; the parts that are unknown (no source,
// line_index below 0, empty field) are left out.  line_index is 0-based.
std::string Located_Message(std::string_view message, int line_index = -1,
                            std::string_view field = {});

// The text as an error state holds it: at most 150 characters, without
// trailing blanks.
std::string Held_Message(std::string_view text);

// Sets Format_Error with the located message.
void Set_Format_Error(std::string_view message, int line_index = -1, std::string_view field = {});

// Sets Format_Error only when it is clear, so that the first failure of a
// read is the one reported.
void Keep_First_Format_Error(std::string_view message, int line_index = -1,
                             std::string_view field = {});

// Sets Format_Source for the lifetime of the guard and restores it after.
class Format_Source_Guard {
 public:
  explicit Format_Source_Guard(std::string_view name) : saved_(Format_Source) {
    Format_Source = std::string(name);
  }
  ~Format_Source_Guard() { Format_Source = saved_; }
  Format_Source_Guard(const Format_Source_Guard&) = delete;
  Format_Source_Guard& operator=(const Format_Source_Guard&) = delete;

 private:
  std::string saved_;
};

}  // namespace orbelin::formats
