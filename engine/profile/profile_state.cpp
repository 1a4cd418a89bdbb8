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

Sum_Cache& Profile_State::scratch(int p, int r, bool& fresh) {
  fresh = true;
  if (memo.open == 0 || r < 0) return scratch_cache;
  const auto R = static_cast<std::size_t>(r);
  if (memo.pattern != p) {
    memo.caches.clear();
    memo.pattern = p;
  }
  if (memo.caches.size() <= R) memo.caches.resize(std::max(R + 1, 2 * memo.caches.size()));
  Sum_Cache& k = memo.caches[R];
  fresh = !k.ready;
  return k;
}

const Sum_Cache& Profile_State::evaluated(int p, int r) {
  Reflection_Slot& held = slot(r);
  if (held.holds(r, p)) return held.cache;
  if (memo.open > 0 && memo.pattern == p && r >= 0 && static_cast<std::size_t>(r) < memo.caches.size() &&
      memo.caches[static_cast<std::size_t>(r)].ready)
    return memo.caches[static_cast<std::size_t>(r)];
  return scratch_cache;
}

Scratch_Memo::Scratch_Memo(run::Run_Context& rc) : st_(Profile(rc)) { ++st_.memo.open; }

Scratch_Memo::~Scratch_Memo() {
  if (--st_.memo.open == 0) {
    st_.memo.caches.clear();
    st_.memo.pattern = 0;
  }
}

}  // namespace engine::profile
