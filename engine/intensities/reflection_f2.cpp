#include "engine/intensities/reflection_f2.h"

#include <cmath>

#include "engine/intensities/flipping.h"
#include "engine/rigid_bodies/rigid_kernel.h"
#include "engine/model/flag_codes.h"
#include "engine/structure_factors/kernels.h"
#include "engine/refine/cycle_state.h"
#include "engine/structure_factors/magnetic_domains.h"
#include "engine/structure_factors/magnetic_kernel.h"
#include "engine/structure_factors/nuclear_kernel.h"

namespace engine::intensities {

namespace {

// Nuclear and magnetic scatterers in one phase (Jbt 10 and -10): a
// satellite is magnetic only; a fundamental reflection is the nuclear F^2
// (not calculated for an observed slot that is neither fitted nor a
// half-wavelength source, unless always_nuclear) plus, for a phase with
// magnetic matrices and no propagation vector, the magnetic part.
float nuclear_and_magnetic(run::Run_Context& rc, int n, int i, int p, int v, const std::array<float, 3>& h,
                           float s2, bool derivatives, bool always_nuclear) {
  const model::Phase_Record& ph = rc.Model.phase(p);
  const orbelin::Vec3F H{h[0], h[1], h[2]};
  if (v != 0) {
    const float M = structure_factors::StrFac_Jbt1_Phase(rc, n, i, p, H, v, s2, derivatives);
    rc.Arrays.Store_Magnetic_F2(i, n, M);
    return M;
  }
  const run::Work_Arrays& A = rc.Arrays;
  const auto I = static_cast<std::size_t>(i), N = static_cast<std::size_t>(n);
  float N2 = 0.0f;
  if (always_nuclear || A.ICOD(I, N) >= 1 || A.IWW(I, N) >= 1)
    N2 = structure_factors::StrFac_Jbt0_Phase(rc, n, i, p, H, s2, derivatives);
  float M = 0.0f;
  if (ph.MagMat >= 1 && ph.Nvk == 0) {
    M = structure_factors::Magnetic_Value(rc, n, i, p, H, 0, s2, derivatives, false);
    rc.Arrays.Store_Magnetic_F2(i, n, M);
  }
  return N2 + M;
}

// The two entries: observed slots (flipping ratios, Jbt 15) or the Laue
// rows.
float reflection_value(run::Run_Context& rc, int n, int i, int p, const std::array<int, 3>& hkl, int v,
                       const std::array<float, 3>& h, float s2, bool derivatives, bool laue) {
  const int jbt = rc.Model.phase(p).Jbt;
  float value = 0.0f;
  if (std::abs(jbt) == model::jbt::Nuclear_Magnetic) {
    if (!laue && rc.Model.phase_pattern(p, n).Itypdata == 2)
      value = Flipping_Ratio(rc, n, i, p, h, v, s2, derivatives);
    else
      value = nuclear_and_magnetic(rc, n, i, p, v, h, s2, derivatives, laue);
  } else {
    if (laue && std::abs(jbt) == model::jbt::Modulated) return 0.0f;
    const structure_factors::Kernel k = rigid_bodies::Kernel_For(jbt);
    if (k == nullptr) return 0.0f;
    value = k(rc, n, i, p, orbelin::Vec3F{h[0], h[1], h[2]}, std::array<int, 4>{hkl[0], hkl[1], hkl[2], v}, s2,
              derivatives);
  }
  // The domain trace of the first cycle (not of the set-up's estimate of
  // the starting scales, before it).
  if (rc.Model.phase(p).Domain_Set != 0 && rc.Model.pattern(n).Hkl == 10 &&
      rc.State<refine::Cycle_State>().Cycle == 1)
    structure_factors::Write_Domain_Trace_Row(rc, p, orbelin::Vec3F{h[0], h[1], h[2]}, value);
  return value;
}

}  // namespace

float Calc_Reflection_F2(run::Run_Context& rc, int n, int i, int p, const std::array<int, 3>& hkl,
                         int v, const std::array<float, 3>& h, float s2, bool derivatives) {
  return reflection_value(rc, n, i, p, hkl, v, h, s2, derivatives, false);
}

float Squared_Structure_Factor(run::Run_Context& rc, int n, int r, int p, const std::array<int, 3>& hkl,
                               int v, const std::array<float, 3>& h, float s2, bool derivatives) {
  return reflection_value(rc, n, r, p, hkl, v, h, s2, derivatives, true);
}

}  // namespace engine::intensities
