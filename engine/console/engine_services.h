#pragma once
// The engine's groups joined for one job: every service slot of the run
// filled with the routine of the group that owns it.
#include "engine/run/run_context.h"

namespace engine::console {

// Fills rc.Services and registers the structure-factor kernels with the
// pattern calculation of this job (the registration lives in the job's own
// state, so every new job context needs this call again).
void Install_Engine_Services(run::Run_Context& rc);

}  // namespace engine::console
