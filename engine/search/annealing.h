#pragma once
// The simulated-annealing search of a run with |Cry| 3: phase by phase
// (the phases with |Irf| 4 in pattern 1), a Metropolis search over the
// parameters of the control file's limit lines that the phase carries, with
// a geometric temperature schedule, one trial move per parameter per Monte
// Carlo cycle, per-parameter step adaptation and the list of the best
// configurations met; the model ends at the best configuration of every
// annealed phase.
//
// Each phase moves, counts and adapts only its own limit lines (those whose
// parameter some slot of the phase carries); the steps and the values of
// the lines are kept apart, and the final steps of every annealed phase's
// lines go back to the limit lines.  The mean step of the stop test is
// taken as a percentage of the box widths, like Accept.
#include <string>
#include <vector>

#include "engine/run/run_context.h"

namespace engine::search {

// The checks of the search's limit lines and phases made before a search
// starts: every line names a parameter some phase carries, has a box of
// positive width and (when the steps come from the file) a positive step,
// and every searched phase has a structure model the search evaluates.
// Returns the first fault as a message (empty when all is well).
std::string Check_Search_Setup(const run::Run_Context& rc, bool annealing);

void Simulated_Annealing_Run(run::Run_Context& rc, int nre);

// The Metropolis rule at temperature T: a change of cost dE <= 0 is taken;
// a rise with probability exp(-dE / T) (none when dE / T exceeds 88.7228),
// one deviate of the run's generator drawn for it.
bool Metropolis_Accept(run::Run_Context& rc, float dE, float T);

}  // namespace engine::search
