#pragma once
// The sequential driver of the console engine: one control file run over a
// series of numbered data files (yy001.dat, yy002.dat, ...), one Chi2 line
// per run on the console, the listing and summary of every run deleted, the
// result files asked for kept under names of their data file, every engine
// message of every run in the log file code.log.  In a multi-pattern series
// the control file names the data files itself and its writer advances them
// from run to run.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/job/sequential.h"
#include "engine/run/run_context.h"

namespace engine::console {

// The items of a sequential job text (the console's form, see
// engine/job/sequential.h):
//   code data first last [flags [prompt [count]]] [-temp file]
// The data-file name is split at the first "." of its file-name part; the
// five flag characters (blanks between them allowed) keep the profile,
// reflection, micro-structure and distance files and write the calculated
// pattern of every run; prompt "n" ends without waiting for Enter.
using Sequential_Job = job::Sequential_Series;

// The job of a command text; nullopt when the code, the data-file name or
// the two numbers are missing or unreadable.
inline std::optional<Sequential_Job> Parse_Sequential_Job(std::string_view text) {
  return job::Parse_Sequential_Series(text, job::Series_Form::Console);
}

// The number of a data-file name: its own digits for width 0, else W digits
// with zeros in front (a number with more digits keeps them all).
inline std::string Number_Text(int n, int width) { return job::Series_Number_Text(n, width); }

// How one run of the series is made: the context of the job (the services
// installed) and the run itself.
struct Job_Hooks {
  std::function<void(run::Run_Context&)> Prepare;
  std::function<void(run::Run_Context&)> Run;
};

// Runs the job of the text (a blank text: the questions are asked at the
// console) with rc as the shell's context: its log channel 34 stays open
// for the caller's closing line.  A run that ends through its stop (a data
// file that cannot be read, too many points, an output that cannot be
// opened) ends the series there, said with its reason.  Returns the exit
// status: 0 when every run and every file operation succeeded, non-zero
// when the command text is unusable, the temperature file cannot give
// every data file its temperature, the data files are not found or their
// numbers are negative, a run failed or stopped the series, a file could
// not be deleted or copied, or a multi-pattern series did not advance its
// data files.
int Sequential_Driver(run::Run_Context& rc, std::string_view text, const Job_Hooks& hooks);

}  // namespace engine::console
