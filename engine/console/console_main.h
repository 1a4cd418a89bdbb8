#pragma once
// The console engine's main program: a single job from the command line
// ("code [data ["lprompt" | log stem]]"), a sequential job ("seq" or "cyc"
// and the items of the series), or, without arguments, jobs asked for at
// the console with the offer to run again.
#include <span>
#include <string>

#include "engine/console/sequential.h"
#include "engine/run/run_context.h"

namespace engine::console {

// The hooks of the real program: every service installed, Run_PCR_Job.
Job_Hooks Engine_Job_Hooks();

// Runs the program on the arguments with rc as the shell's context and
// returns the exit status: 0 after the normal " END ", non-zero when a
// sequential series failed.  A stop of the engine ends the program through
// rc's stop hook with a non-zero status.
int Console_Main(run::Run_Context& rc, std::span<const std::string> args, const Job_Hooks& hooks);

}  // namespace engine::console
