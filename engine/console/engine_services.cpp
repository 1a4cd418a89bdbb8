#include "engine/console/engine_services.h"

#include "engine/data/resolution.h"
#include "engine/outputs/outputs.h"
#include "engine/profile/pattern_pass.h"
#include "engine/refine/symmetry_constraints.h"
#include "engine/results/cycle_results.h"
#include "engine/results/end_of_run.h"
#include "engine/setup/setup.h"
#include "engine/structure_factors/nuclear_kernel.h"

namespace engine::console {

void Install_Engine_Services(run::Run_Context& rc) {
  run::Run_Services& s = rc.Services;
  refine::Install_Refine_Services(s);
  s.Read_Resolution_File = [](run::Run_Context& c, int pattern) {
    data::Read_Resolution_File(c, pattern);
  };
  profile::Install_Profile_Services(s);
  structure_factors::Install_Structure_Factor_Services(s);
  structure_factors::Install_Structure_Factor_Kernels(rc);
  // The set-up, with the data input's readers and generators.
  setup::Install_Setup_Services(s);
  // The results of every cycle and the writers of the end of run.
  results::Install_Cycle_Results_Services(s);
  outputs::Install_Output_Services(s);
  // The end of the run, which calls those writers.
  results::Install_End_Of_Run_Services(s);
  // The console has no live plot and no stop file: both slots stay empty.
  s.Plot_Refresh = nullptr;
  s.Check_Stop_Request = nullptr;
}

}  // namespace engine::console
