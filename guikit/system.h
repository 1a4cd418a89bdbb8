#pragma once
// Processes and operating-system services.  Programs are started with an
// argument vector, never through a shell; a program named without a folder
// is looked for in the folder of the running program first, then along
// PATH.
#include <string>
#include <string_view>
#include <vector>

#include "guikit/system_types.h"

namespace guikit {

// Starts `program` with `args` (not counting the program itself) in `folder`
// (empty: the current folder).  With `wait` the call returns when the
// program has ended, else at once.  A program that cannot be found is not
// started; the error then names it and where it was looked for.
Process_Result Start(std::string_view program, const std::vector<std::string>& args,
                     std::string_view folder = {}, bool wait = true);
// A console program started from a windowed one runs in a terminal window
// of its own, where its messages show and its questions are answered.  The
// terminal is the command `terminal` names (a program and its options, up to
// the one after which the command to run follows, such as "xterm -e"), else
// the first of the usual terminals found along PATH (Console_Terminal).  The
// argument vector started is the terminal's words, the program's full path
// and `args`: no shell.  With no terminal at all, a program started from a
// terminal (standard input and output both one) runs in it.  Nothing is
// started, and the error says why, when the program, the terminal named or
// any terminal cannot be found.
Process_Result Start_Console_Program(std::string_view program, const std::vector<std::string>& args,
                                     std::string_view folder = {}, bool wait = true,
                                     std::string_view terminal = {});
// The words of the terminal Start_Console_Program uses: those of
// `configured` when it names a program, else the first known terminal found
// along PATH with the options that keep its window open after the program
// ends; empty when there is none.
std::vector<std::string> Console_Terminal(std::string_view configured = {});
// The argument vector of a command line: words separated by blanks, a
// word in double quotes kept whole without its quotes.
std::vector<std::string> Split_Command_Line(std::string_view line);
// Opens a document (a help page, a web address, a PDF) with the desktop's
// viewer for it, without waiting.
Process_Result Show_Document(std::string_view path);
// The full path `program` is started from; empty when not found.
std::string Find_Program(std::string_view program);
// Where Find_Program looks for it, as a user reads it: the file itself for
// a program named with its folder, else the folder of the running program
// and the folders of PATH.
std::string Program_Places(std::string_view program);
// The same in one line, for a box: "X was not found beside this program or
// along PATH" ("X is not an executable file" for one named with its folder).
std::string Program_Missing(std::string_view program);
// The folder of the running program; empty when the system does not tell.
std::string Program_Folder();

// A file of the suite (a help page, a manual) by its place below the suite
// folder (`below`, such as "tolvex_htman/index.htm"): in `suite_folder` when
// one is named (QUORVANE), else beside the running program, whose folder
// is the suite folder of an installed suite (its bin/) and of a build.
// Suite_File_Path gives the path whether the file is there or not (for a
// viewer the user configured); Find_Suite_File says whether it is and
// where it was looked for.
std::string Suite_File_Path(std::string_view suite_folder, std::string_view below);
struct Suite_File {
  std::string path;    // empty when the file is not there
  std::string places;  // where it was looked for, as a user reads it
};
Suite_File Find_Suite_File(std::string_view suite_folder, std::string_view below);

// The system: "UNIX" or "WIND", "LIN", "MAC" or "WIN", and the separator.
std::string OS_Kind();
std::string OS_Name();
char Path_Separator();

// The command line as the program got it (kept by Set_Command_Line).
void Set_Command_Line(int argc, const char* const* argv);
std::vector<std::string> Command_Arguments();  // without the program name

// Environment variable; empty when not set.
std::string Environment(std::string_view name);

std::string Current_Folder();  // ends without a separator
// `name` in `folder` (with the system's separator), or in the current
// folder when `folder` is blank: where a file dialog starts, never the
// filesystem's root for want of a folder.
std::string Path_In(std::string_view folder, std::string_view name = {});
bool Change_Folder(std::string_view path);
bool Make_Folder(std::string_view path);  // with missing parents
bool File_Exists(std::string_view path);   // a file, not a folder
bool Folder_Exists(std::string_view path);
bool Copy_File(std::string_view from, std::string_view to, bool overwrite = true);
bool Delete_File(std::string_view path);
long long File_Size(std::string_view path);  // -1 when missing
long long File_Time(std::string_view path);  // modification, seconds since 1970; -1 when missing
bool Read_Only(std::string_view path);
bool Set_Read_Only(std::string_view path, bool read_only);
// Names of the files of a folder matching a pattern with * and ? (case
// sensitive), sorted.
std::vector<std::string> List_Files(std::string_view pattern, std::string_view folder = ".");
bool Wildcard_Match(std::string_view pattern, std::string_view name);

}  // namespace guikit
