/*
 * Resets the model first, since Resolution then takes one fresh entry per model pattern.
 */
#include <algorithm>

#include "engine/control/model.h"

namespace engine::control {

void Reset_PCR_Model(Run_Context& rc) {
  model::Reset_Model(rc.Model);
  rc.Engine_Error.clear();
  rc.Resolution.assign(rc.Model.Patterns.size(), run::Resolution_File_Values{});
}

}  // namespace engine::control
