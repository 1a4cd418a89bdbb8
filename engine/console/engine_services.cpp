#include "engine/console/engine_services.h"

namespace engine::console {

void Install_Engine_Services(run::Run_Context& rc) {
  run::Run_Services& s = rc.Services;
  // The console shows no live plot and polls no stop file.
  s.Plot_Refresh = [](run::Run_Context&, int) {};
  s.Check_Stop_Request = [](run::Run_Context&, int&) {};
}

}  // namespace engine::console
