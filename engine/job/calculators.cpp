#include "engine/job/calculators.h"

namespace engine::job {

void Install_Calculators(run::Run_Services&) {
  // A group that builds one of the calculations puts its routine into the
  // slot here, for example services.Calc_Integrated_LSQ = ...
}

}  // namespace engine::job
