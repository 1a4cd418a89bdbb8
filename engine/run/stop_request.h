#pragma once
// The stop file: a way in from outside while a refinement runs.  A text file
// "quorvane.tmp" in the folder named by the environment variable QUORVANE
// (the current folder when it is blank) is read between cycles; its first
// line, leading blanks removed, asks either to end the program now or to
// make the current cycle the last one.  The engine never writes, changes or
// deletes the file.
#include <string>
#include <string_view>

namespace engine::run {

struct Run_Context;

enum class Stop_Request { None, Stop, Finish };

// The stop file's name: the folder of QUORVANE (trimmed) with Path_Sep and
// "quorvane.tmp", or the plain name when QUORVANE is blank or unset.
std::string Stop_File_Name(const Run_Context& rc);

// What the file asks: "QUORVANE STOP REQUIRED" Stop, "QUORVANE FINISH
// REQUIRED" Finish (both exactly, in upper case, trailing blanks and a
// line's carriage return ignored); anything else, an empty first line, a
// missing or unreadable file None.
Stop_Request Read_Stop_Request(const std::string& path);

// What the stop file of the context asks now.
Stop_Request Stop_File_Request(const Run_Context& rc);

// The windowed engine's poll between cycles (its Check_Stop_Request slot):
// Stop shows "QUORVANE INTERRUPTED" in the stop box and ends the program
// through the stop hook with a non-zero status; Finish sets the cycle
// counter to NCY + 1, so that the cycle loop ends after this cycle and the
// run goes on to its final output.
void Check_Stop_Request(Run_Context& rc, int& cycle);

}  // namespace engine::run
