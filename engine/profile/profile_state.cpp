#include "engine/profile/profile_state.h"

#include <algorithm>
#include <cstdlib>

namespace engine::profile {

Profile_State& Profile(run::Run_Context& rc) { return rc.State<Profile_State>(); }

void Prepare_Profile_State(run::Run_Context& rc, int n) {
  Profile_State& s = Profile(rc);
  const auto rows = static_cast<std::size_t>(std::max(rc.Dims.MaxOVERL, 1));
  if (s.slots.size() != rows) s.slots.resize(rows);
  for (Reflection_Slot& slot : s.slots) {
    slot.reflection = 0;
    slot.pattern = 0;
    slot.entries.clear();
    slot.cache.ready = false;
  }
  // Only the keys say whether a slot keeps terms.
  if (s.values.size() != rows) s.values.assign(rows, Value_Terms{});
  for (Value_Terms& v : s.values) v.key = 0;
  s.n = std::max(n, 0);
  s.point_deriv.assign(static_cast<std::size_t>(s.n), 0.0);
}

}  // namespace engine::profile
