#pragma once
// Phase contribution files: the share of one phase in the calculated
// profile of a pattern, point by point, written to the phase's ".sub" file
// for plotting programs.
#include "engine/profile/pattern_pass.h"
#include "engine/run/run_context.h"

namespace engine::outputs {

// Writes the contribution of phase k to pattern n (the pattern's Ipr above
// 1): the phase's peaks only (Ipr 2) or with the background (Ipr 3 or
// more).  The profile of each reflection at a point is `profile`'s (the
// profile calculation's in a run).  A file that cannot be created stops the
// program with its message.
void Write_Phase_Contributions(run::Run_Context& rc, int n, int k,
                               const profile::Reflection_Profile& profile = profile::Reflection_Profile_At);

}  // namespace engine::outputs
