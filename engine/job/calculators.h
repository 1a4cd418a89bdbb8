#pragma once
// Where the calculations that this version does not build are registered:
// the calculator slots of run::Run_Services (integrated intensities, the
// Fourier filter of the background, the global searches).
#include "engine/run/run_context.h"

namespace engine::job {

// Fills the calculator slots of the services with the routines of the
// groups that build them.  None is built yet, so every slot stays empty and
// the run set-up refuses a control file that needs one, naming the item.
void Install_Calculators(run::Run_Services& services);

}  // namespace engine::job
