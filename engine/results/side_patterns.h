#pragma once
// The side patterns of the end of a run: the pattern's .bac file (refined
// background, difference, or difference plus background as XYDATA, by
// Ppl 2, 3, 4) and the simulated pattern with counting noise (.sim).
#include "engine/run/run_context.h"

namespace engine::results {

// The .bac file of pattern u by its Ppl (2, 3 or 4; any other value writes
// nothing).  Called before the background joins the calculated profile.
// False when the file cannot be opened (Engine_Error then holds the text).
bool Write_Background_File(run::Run_Context& rc, int u);

// Every point of pattern u becomes a Poisson draw of mean Y(j) from the
// run's generator as it is seeded (a mean not above 0 gives 0).
void Add_Counting_Noise(run::Run_Context& rc, int u);

// The .sim file of pattern u: the range and title, then the counts (8I10).
// False when the file cannot be opened (Engine_Error then holds the text).
bool Write_Simulated_Pattern(run::Run_Context& rc, int u);

// The end-of-run step of a simulated pattern (|Job| > 1, Dum not 0): the
// generator seeded from the clock, the noise drawn (the observed profile
// keeps it for the rest of the run) and the .sim file written.  False when
// the file cannot be opened.
bool Simulated_Pattern_With_Noise(run::Run_Context& rc, int u);

}  // namespace engine::results
