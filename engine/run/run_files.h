#pragma once
// Run files: every file of a run opened by its kind on the kind's channel,
// its name built from the code, the pattern's data-file name, a pattern
// suffix and a phase number.  A failure sets Engine_Error; nothing else tells
// the caller, and the program never ends here.
#include <string>
#include <string_view>

#include "orbelin/text/file_replace.h"

namespace engine::run {

struct Run_Context;

// nopf the kind (-12, -1, 1 to 15, 17 to 22, 24 to 26, 1000), n the pattern
// number (0 where the kind needs none), k the phase number (1..16) for the
// kinds that name a phase, a signed selector for kind 11.
void Open_Run_File(Run_Context& rc, int nopf, int n, int k);

// What a name of the run that is there but is no regular file is, for the
// messages ("a folder", "a FIFO", "a character device", "a symbolic link
// that leads nowhere (...)"); "" for a regular file or nothing at all.
std::string Not_A_File_Kind(const Run_Context& rc, std::string_view name);

// Before the run writes an output over `name` (a name of the run): a file
// there whose first `lines` lines do not hold the output's `heading` is not
// one an earlier run wrote, and is kept as name + ".bak" (or the next
// numbered copy, see orbelin::text::Keep_User_File); the message
// channel and the listing say so.  False when it could not be kept (the
// message says why): the caller then writes nothing over it.
// A false return also makes the job's exit status non-zero.
bool Keep_User_File(Run_Context& rc, std::string_view name, std::string_view heading, int lines = 1);
// As above, with the test that tells the output an earlier run wrote.
bool Keep_User_File(Run_Context& rc, std::string_view name, const orbelin::text::Own_Output_Test& own);

// The message of an output that is not written (its file cannot be opened):
// on the message channel, and the job's exit status becomes non-zero.
void Output_Not_Written(Run_Context& rc, std::string_view text);

}  // namespace engine::run

namespace engine::run {

// The profile-points file (.spr) of pattern n: its name from the control
// file (the code of the run by default), unchanged when it holds a ".",
// else followed by ".spr".
std::string Points_File_Name(const Run_Context& rc, int n);

// Why the profile-points file of pattern n cannot be written: its name is
// the run's control file or a data file of the run, or leaves the working
// folder; "" when it can.
std::string Points_File_Name_Fault(const Run_Context& rc, int n);

}  // namespace engine::run
