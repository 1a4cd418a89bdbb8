#pragma once
// The programs the editor starts: the engine on the current control file
// (waited for, then the offer to read the file again), the Fourier-map and
// representation-analysis programs and the user's tools (not waited for),
// the viewers of the run's files (the external editor of the settings or
// the kit's text window), the model shown as a control file without saving
// it, and the printing of a control file or listing.  Every program is
// started with an argument vector, never through a shell; the console ones
// (the console engine, somneth) in a terminal window of their own.
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor_state.h"

namespace editor {

void Run_Engine(Editor& ed);
void View_Run_File(Editor& ed, std::string_view extension);
void Edit_Unsaved_Model(Editor& ed);
void Print_File(Editor& ed);
// A command line (a program and its arguments, words separated by blanks,
// a word in double quotes kept whole) started without waiting; a console
// program in a terminal window of its own (guikit::Start_Console_Program).
void Start_Program(Editor& ed, std::string_view command_line, bool console = false);


// The first file of the run named like the code with the extension
// (code*.ext, Run_Files), or blank.
std::string Run_File_Of(const Editor& ed, std::string_view extension);

}  // namespace editor
