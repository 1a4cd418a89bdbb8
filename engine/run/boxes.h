#pragma once
// Boxes and pane lines of the window shell (shown through the message
// window of rc.Services when the windowed engine installed it, else in their
// console form) and the splitting of a path.  The stop-file poll is in
// stop_request.h.
#include <string>
#include <string_view>


namespace engine::run {

struct Run_Context;

// The box "Stop/Warning Box" with the trimmed text, or in the console the
// message line ("  " when blank, as it is when its first or second character
// is "=", else after " => "); with stop not 0 the program then ends through
// the stop hook with a non-zero status.
void Stop_Warning_Box(Run_Context& rc, std::string_view text, int stop);

// The error box of the shell's dialogs (title "Error Message" when none is
// given); in the console a message line with the text.
void Error_Box(Run_Context& rc, std::string_view text, std::string_view title = {});

// A line of the window's text pane: the trimmed text (on the console when
// there is no window).
void Append_Pane_Line(Run_Context& rc, std::string_view text);

// Splits a path at its last Path_Sep: folder the part up to and including
// it (blank when there is none), name the rest up to its last non-blank.
void Split_Path(const Run_Context& rc, std::string_view path, std::string& name,
                std::string& folder);

}  // namespace engine::run
