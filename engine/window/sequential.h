#pragma once
// The sequential mode of the windowed engine: one control file run over a
// numbered series of data files, one Chi2 line per run in the text pane,
// every message of the runs in the log file code.log, the result files asked
// for kept under names of their data file, and the listing and summary of
// each run kept as data-file.out and data-file.sum.  Settings come from a
// command text or from the dialog "Quorvane Sequential Options".
#include <optional>
#include <string>
#include <string_view>

#include "engine/job/sequential.h"
#include "engine/window/window_shell.h"

namespace engine::window {

inline constexpr int Sequential_Dialog = 101;

// A series (the window's form, see engine/job/sequential.h).
using Series = job::Sequential_Series;

// The items of a command text:
//   code data first last [flags] [count] [-temp file]
// nullopt when it has no blank, the data-file name no blank after it, or
// the numbers cannot be read.
inline std::optional<Series> Parse_Series(std::string_view text) {
  return job::Parse_Sequential_Series(text, job::Series_Form::Window);
}

// The number of a data-file name: its own digits for width 0 (0 is "0"),
// else `width` digits with zeros in front.
inline std::string Series_Number(int n, int width) { return job::Series_Number_Text(n, width); }

// Declares dialog 101.
void Define_Sequential_Dialog();
// Shows dialog 101; nullopt when cancelled.
std::optional<Series> Sequential_Options_Dialog();

// Runs the series of the command (a blank command: the dialog asks).
void Run_Sequential(Shell& shell, std::string_view command);

}  // namespace engine::window
