#pragma once
// Praxet's commands: the command text from the program's arguments, the
// instruction file that holds commands over several lines, the parse of one
// command into the settings of the run, the usage text, and the whole run
// (every command in turn, then the end).
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "orbelin/text/text_files.h"
#include "tools/praxet/praxet_run.h"

namespace tools::praxet {

// The arguments joined by single blanks, as the command line a user typed:
// an argument holding a blank, or a "-" after its first character that is
// not part of a number, is put back between double quotes (the shell took
// them away), so that it stays one option argument.
std::string Command_Text_From_Arguments(const std::vector<std::string>& args);

// Parses one command into run.settings (the fields that are not kept are
// reset first).  True on an error; the error's own message, when it has
// one, is already on the console.
bool Parse_Praxet_Command(Praxet_Run& run, std::string_view command);

// The usage text, 69 lines.
void Write_Praxet_Usage(Praxet_Run& run);

// The instruction file of a run: commands of one or more lines, each line
// before the last of a command ending in "&".
struct Instruction_File {
  std::string name;
  orbelin::text::Text_Input stream;
  int processed_lines = 0;
  int commands_read = 0;
};

// The next command of the file; blank when the commands are over (the end
// of the file, a read error, an empty line or a line beginning with "!" or
// "#").  Ends the run when the file holds no command at all and cannot be
// read.
std::string Next_Instruction(Praxet_Run& run, Instruction_File& file);

// The option word of the first segment of the command whose word is `word`
// ("-fil"), and its argument text; false when no segment has that word.
bool Find_Option(std::string_view command, std::string_view word, std::string& argument);

// The whole program on its arguments (the program's name not included):
// returns the exit status, 0 when every command was carried out.
int Praxet_Main(Praxet_Run& run, const std::vector<std::string>& args);

}  // namespace tools::praxet
