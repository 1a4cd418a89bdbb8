#pragma once
// The solution files of a search: for each kept solution k (at most nine,
// the worst first, so that the model ends at solution 1) the file Code.so<k>
// with the phase sections of every phase as the control-file writer writes
// them, the searched atom parameters at the values of solution k, so that
// a block pasted into the control file reads back into the same phase.
#include "engine/run/run_context.h"

namespace engine::search {

// searched_phase: the phase whose kept solutions the table holds (its
// phase line shows the cost of solution k), 0 for none.
void Write_Solution_Files(run::Run_Context& rc, int pattern, int searched_phase);

}  // namespace engine::search
