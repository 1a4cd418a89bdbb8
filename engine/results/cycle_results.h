#pragma once
// The results of one least-squares cycle: the solved shifts applied to the
// control model (atoms, profile parameters of every phase in every pattern,
// global parameters of every pattern), the record of every parameter's value,
// deviation and applied shift (VALX, SVALX, Applied_Shift), the values derived from
// refined ones, and the cycle's sections of the listing and the summary.
// The rules of one shift are in engine/results/shifts.h.
#include "engine/run/run_context.h"

namespace engine::results {

// One call per cycle after the solution, and one more with status 123 after
// convergence (the shifts are then zero).  The summary switch is set on the
// last cycle (NCY) and on the call after convergence; the listing switch
// also when short output (Sho) is off.
void Write_Cycle_Results(run::Run_Context& rc, int cycle, int status);

}  // namespace engine::results
