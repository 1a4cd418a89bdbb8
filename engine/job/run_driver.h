#pragma once
// The run of one control file: its run files opened, the control file read
// and set up, the least-squares cycles (or the annealing or the Monte Carlo
// search) run, the final output written unless the cycles ended abnormally,
// the times reported and the listing and summary closed.  Every failure ends
// the program through the stop hook with its lines written first.
#include <functional>
#include <optional>

#include "engine/job/cycle.h"
#include "engine/run/run_context.h"

namespace engine::job {

// What a job calls in the other groups besides the reader: the run set-up
// (engine/setup), the global searches (engine/search), the cycles'
// calculators (Cycle_Calls) and the end of the run (engine/outputs).  A default-made Job_Calls holds those routines, and
// the program uses nothing else; the tests of the driver's own order and
// stops put steps of their own in their place.
struct Job_Calls {
  std::function<void(run::Run_Context&)> Setup_Run_Conditions;
  std::function<void(run::Run_Context&, int nre)> Simulated_Annealing_Run;
  std::function<void(run::Run_Context&)> MonteCarlo_Search;
  Cycle_Calls Cycles;
  std::function<void(run::Run_Context&)> Final_Output;
  Job_Calls();
};

// from_new 1 reads the code's ".new" file, anything else its ".pcr" file;
// the reader option is handed to the control-file reader.  A context whose
// front-end slots are not both installed is stopped first, with the message
// " => Engine service not installed: " and the slot's name.
void Run_PCR_Job(run::Run_Context& rc, int from_new, std::optional<int> reader_option = std::nullopt,
                 const Job_Calls& calls = Job_Calls());

}  // namespace engine::job
