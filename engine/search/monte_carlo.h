#pragma once
// The Monte Carlo search for starting configurations (|Cry| 2): per phase
// with |Irf| 4 in pattern 1, Nconfg configurations drawn uniformly inside
// the boxes of the limit lines, each scored by the integrated R factor of
// its last Num_Ref reflections (the scale from the observed and calculated
// sums when Nscalef is set), the Nsolu best kept; the phase ends at the
// best, scored once over all its reflections, and the solution files are
// written.  Cry -2 titles the run a grid search; the trials are the same.
#include "engine/run/run_context.h"

namespace engine::search {

void MonteCarlo_Search(run::Run_Context& rc);

}  // namespace engine::search
