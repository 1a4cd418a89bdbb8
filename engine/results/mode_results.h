#pragma once
// The further parameters of a phase after a cycle: the amplitudes of its
// symmetry modes (|Jbt| 6), its TLS parameters (|Jbt| 4) or further
// parameters without a heading, bounded by the phase's maximum amplitude
// when it gave one, and reported to the listing, the summary (with the
// note on amplitudes that could be nullified) and the .rpa file.  Written
// once per phase, in the call for its home pattern (the first pattern it
// contributes to, PCR_Model::further_home), whose further slots hold them.
#include "engine/run/run_context.h"

namespace engine::results {

// After the shifts of the phase's slots in the pattern: nothing unless the
// pattern is the phase's home and the phase has further parameters.
void Write_Further_Results(run::Run_Context& rc, int pattern, int phase, bool listing, bool summary);

}  // namespace engine::results
