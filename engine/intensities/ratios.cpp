/*
 * Recalculates the reflections of a pattern's integrated-intensity phases, leaves their values in
 * FF and CORR, and divides summed observations by summed calculated values phase by phase. The
 * flipping-ratio entry runs the same pass for what it leaves in the tables.
 */
#include "engine/intensities/ratios.h"

#include <cmath>

#include "engine/intensities/agreement.h"
#include "engine/intensities/extinction.h"
#include "engine/intensities/integrated_lsq.h"
#include "engine/intensities/reflection_f2.h"
#include "engine/refine/cycle_state.h"
#include "engine/model/flag_codes.h"
#include "engine/run/messages.h"

namespace engine::intensities {

// R only grows; entries of phases not processed keep what the caller had in them.
void Observed_To_Calculated_Ratios(run::Run_Context& rc, int n, std::vector<float>& R) {
  model::PCR_Model& m = rc.Model;
  run::Work_Arrays& A = rc.Arrays;
  const auto N = static_cast<std::size_t>(n);
  if (static_cast<int>(R.size()) < m.Nph) R.resize(static_cast<std::size_t>(m.Nph), 0.0f);
  int total = 0;
  for (const Phase_Frame& f : Integrated_Phases(rc, n, total)) {
    const int p = f.phase;
    const model::Phase_Record& ph = m.phase(p);
    model::Phase_Pattern_Record& pp = m.phase_pattern(p, n);
    const bool flipping = std::abs(ph.Jbt) == model::jbt::Nuclear_Magnetic && pp.Itypdata == 2;
    double sum_obs = 0.0, sum_calc = 0.0, G = 0.0;
    int c = f.companion_base;
    float lambda_i = f.lambda;
    // Rows run from last to first while the companion counter c runs upwards, so c depends on
    // every earlier row of this loop.
    for (int i = f.last; i >= f.first; --i) {
      const auto I = static_cast<std::size_t>(i);
      const Reflection_Geometry g = Reflection_Of(rc, f, n, i);
      const int icod = A.ICOD(I, N);
      double s = 0.0;
      if (icod == 0) {
        A.FF(I, N) = 0.0f;
        A.CORR(I, N) = 1.0f;
        if (f.half_lambda) s = Code_Scale(pp, ph.N_Domains, std::abs(A.IWW(I, N)));
      } else {
        const float F2 = Calc_Reflection_F2(rc, n, i, p, g.hkl, g.v, g.h, g.s2, false);
        A.FF(I, N) = F2;
        if (flipping) {
          // The value is already a ratio, so scale and correction are both 1. In the calculation
          // mode FOBS is replaced before the grouping below reads it.
          A.CORR(I, N) = 1.0f;
          s = 1.0;
          if (m.Cry == model::cry::Single_Crystal_Calculation) A.FOBS(I, N) = F2;
        } else {
          s = Code_Scale(pp, ph.N_Domains, std::abs(icod));
          lambda_i = pp.Jtyp == -1 ? A.REFS(I, model::Refs_Column::Alpha, N) : f.lambda;
          Extinction_Factor(rc, n, i, p, g.h, g.s2, lambda_i);
        }
      }
      if (f.half_lambda && A.IWW(I, N) != 0 && !flipping) {
        // The companion's FF and CORR are stored; it takes no part in R.
        ++c;
        // Doubled indices at half the wavelength reflect at the same angle: (1 0 2) at 0.84 pairs
        // with (2 0 4) at 0.42.
        const int i2 = Companion_Row(rc, n, total, c);
        const auto I2 = static_cast<std::size_t>(i2);
        const std::array<float, 3> h2{2 * g.h[0], 2 * g.h[1], 2 * g.h[2]};
        const float s22 = f.s2(h2);
        A.FF(I2, N) = Calc_Reflection_F2(rc, n, i2, p, {2 * g.hkl[0], 2 * g.hkl[1], 2 * g.hkl[2]}, g.v, h2, s22, false);
        Extinction_Factor(rc, n, i2, p, h2, s22, lambda_i / 2.0f);
      }
      // G gathers the calculated sum of the open group, and only the closing row's FOBS is
      // counted. Members of 3 and 4 closed by an observation of 14 add 7 and 14, a ratio of 2.
      G += s * A.FF(I, N) * A.CORR(I, N);
      switch (Group_Rule(pp, A.FOBS(I, N), A.SIGM(I, N), icod != 0)) {
        case Group_Step::Member:
          break;
        case Group_Step::Dropped:
          G = 0.0;
          break;
        case Group_Step::Closed:
          sum_calc += G;
          sum_obs += A.FOBS(I, N);
          G = 0.0;
          break;
      }
    }
    R[static_cast<std::size_t>(p - 1)] = sum_calc > 0.0 ? static_cast<float>(sum_obs / sum_calc) : 0.0f;
  }
  // Written after the loops, so one call gives at most one message.
  const refine::Run_Warnings& warn = rc.State<refine::Run_Warnings>();
  if (warn.Ext_Warning_Pending) run::Write_Msg(rc, warn.Ext_Warning_Text);
}

void Simulate_Flipping_Ratios(run::Run_Context& rc, int n) {
  std::vector<float> R;
  Observed_To_Calculated_Ratios(rc, n, R);
}

}  // namespace engine::intensities
