#pragma once
// The further parameters of a phase after a cycle: the amplitudes of its
// symmetry modes (|Jbt| 6), its TLS parameters (|Jbt| 4) or further
// parameters without a heading, bounded by the phase's maximum amplitude
// when it gave one, and reported to the listing, the summary (with the
// note on amplitudes that could be nullified) and, with the summary, the
// .rpa file.  Written once per phase, in the call for pattern 1 (whose
// further slots hold them): a phase that takes no part in pattern 1 has them
// neither bounded nor reported.
#include "engine/run/run_context.h"

namespace engine::results {

// After the shifts of the phase's slots in the pattern: nothing unless the
// pattern is pattern 1 and the phase has further parameters.
void Write_Further_Results(run::Run_Context& rc, int pattern, int phase, bool listing, bool summary);

}  // namespace engine::results
