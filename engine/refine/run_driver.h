#pragma once
// The run of one control file: its run files opened, the control file read
// and set up, the least-squares cycles (or the annealing or the Monte Carlo
// search) run, the final output written unless the cycles ended abnormally,
// the times reported and the listing and summary closed.  Every failure ends
// the program through the stop hook with its lines written first.
#include <optional>
#include <string>

#include "engine/run/run_context.h"

namespace engine::refine {

// The last extinction warning of the run, raised by the calculators when an
// extinction correction had to be set to 1: repeated at the end of the run.
struct Run_Warnings {
  bool Ext_Warning_Pending = false;
  std::string Ext_Warning_Text;  // 120 characters at most
};

// from_new 1 reads the code's ".new" file, anything else its ".pcr" file;
// the reader option is handed to the control-file reader.
void Run_PCR_Job(run::Run_Context& rc, int from_new, std::optional<int> reader_option = std::nullopt);

}  // namespace engine::refine
