#pragma once
// Where the calculations that this version does not build are registered:
// the calculator slots of run::Run_Services (integrated intensities, the
// Fourier filter of the background, the global searches).
#include "engine/run/run_context.h"

namespace engine::job {

// Fills the calculator slots of the services with the routines of the
// groups that build them.  A slot still empty makes the run set-up refuse a
// control file that needs it, naming the item.
void Install_Calculators(run::Run_Services& services);

}  // namespace engine::job
