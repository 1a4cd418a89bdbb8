#include "engine/intensities/reflection_f2.h"

#include "engine/rigid_bodies/rigid_kernel.h"
#include "engine/structure_factors/kernels.h"

namespace engine::intensities {

float Calc_Reflection_F2(run::Run_Context& rc, int n, int i, int p, const std::array<int, 3>& hkl,
                         int v, const std::array<float, 3>& h, float s2, bool derivatives) {
  const int jbt = rc.Model.phase(p).Jbt;
  const structure_factors::Kernel k = rigid_bodies::Kernel_For(jbt);
  if (k == nullptr) return 0.0f;
  return k(rc, n, i, p, run::Vec3F{h[0], h[1], h[2]}, std::array<int, 4>{hkl[0], hkl[1], hkl[2], v},
           s2, derivatives);
}

}  // namespace engine::intensities
