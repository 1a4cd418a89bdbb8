#pragma once
// The services of a console job: the console's front end (no live plot and
// no stop file: both steps do nothing).
#include "engine/run/run_context.h"

namespace engine::console {

// Fills rc.Services; every new job context carries them over
// (run::Next_Job_Context).
void Install_Engine_Services(run::Run_Context& rc);

}  // namespace engine::console
