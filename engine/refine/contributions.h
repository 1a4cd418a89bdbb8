#pragma once
// Phase contribution files: the share of one phase in the calculated
// profile of a pattern, point by point, written to the phase's ".sub" file
// for plotting programs.
#include "engine/run/run_context.h"

namespace engine::refine {

// The phase of a reflection slot from its packed code IREFS (1..16).
int Reflection_Phase(int irefs);

// Writes the contribution of phase k to pattern n (the pattern's Ipr above
// 1): the phase's peaks only (Ipr 2) or with the background (Ipr 3 or
// more).  The profile of each reflection at a point comes from the profile
// calculation (Reflection_Profile_At).  A file that cannot be created stops
// the program with its message.
void Write_Phase_Contributions(run::Run_Context& rc, int n, int k);

}  // namespace engine::refine
