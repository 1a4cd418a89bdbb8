// Weight fractions of the phases of a pattern (quantitative phase analysis
// from the refined scale factors) and the per-pattern summary of the Bragg R
// factors, cell volumes and fractions.
//
// The fraction of phase m is f_m = W_m / sum_k W_k with W = S V ATZ / B.
// Taking the W_k as independent with relative variances r_k = var(S)/S^2 +
// var(V)/V^2, first-order propagation gives
//   var(f_m) / f_m^2 = r_m (1 - 2 f_m) + sum_k f_k^2 r_k,
// so the fraction of a single phase is exact (deviation 0), and the
// deviation of each phase includes its own share of the normalising sum.
#include <cmath>
#include <fstream>

#include "engine/results/end_of_run.h"
#include "engine/model/flag_codes.h"
#include "engine/run/run_files.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::results {

using orbelin::text::Write_Formatted;
using model::PCR_Model;

namespace {

bool crystalline(int jbt) {
  const int a = std::abs(jbt);
  return jbt == model::jbt::Nuclear || a == model::jbt::Profile_Matching_Scaled || a == model::jbt::Rigid_Body || a == model::jbt::Symmetry_Modes || a == model::jbt::Nuclear_Magnetic;
}

void both(Run_Context& rc, const std::string& text) {
  for (int ch : {7, 8})
    if (std::fstream* s = run::Channel_Stream(rc, ch)) *s << text << '\n';
}

}  // namespace

void Phase_Weight_Fractions(Run_Context& rc, int u) {
  PCR_Model& m = rc.Model;
  End_Of_Run_State& st = End_Of_Run(rc);
  const int nph = m.Nph;
  if (static_cast<int>(st.Phase_Frac.size()) < nph) {
    st.Phase_Frac.resize(static_cast<std::size_t>(nph), 0.0f);
    st.Phase_Frac_Sigma.resize(static_cast<std::size_t>(nph), 0.0f);
  }
  std::vector<double> W(static_cast<std::size_t>(nph), 0.0), r(W.size(), 0.0);
  double sum = 0.0;
  for (int k = 1; k <= nph; ++k) {
    model::Phase_Record& ph = m.phase(k);
    if (ph.Phase_Inactive) continue;
    const int a = std::abs(ph.Jbt);
    if (a == model::jbt::Magnetic || a == model::jbt::Cone) continue;  // purely magnetic phases
    model::Phase_Pattern_Record& pp = m.phase_pattern(k, u);
    if (pp.Brind < 1.0e-4f) pp.Brind = 1.0f;
    if (pp.Contribution == 0 || !crystalline(ph.Jbt)) continue;
    const double S = pp.slot(model::Phase_Slot::Scale).value, V = pp.Cell_Volume;
    const double w = S * V * ph.ATZ / pp.Brind;
    // A phase of zero scale, volume or mass has no share; its relative
    // variance would divide by zero.
    if (!(w != 0.0) || !std::isfinite(w)) continue;
    W[static_cast<std::size_t>(k - 1)] = w;
    r[static_cast<std::size_t>(k - 1)] = pp.Scale_Var / (S * S) + pp.Cell_Volume_Var / (V * V);
    sum += w;
  }
  if (sum < 1.0e-11) sum = 1.0;
  double total = 0.0;  // sum_k f_k^2 r_k
  for (int k = 0; k < nph; ++k) {
    const double f = W[static_cast<std::size_t>(k)] / sum;
    total += f * f * r[static_cast<std::size_t>(k)];
  }
  for (int k = 1; k <= nph; ++k) {
    const auto i = static_cast<std::size_t>(k - 1);
    const double f = W[i] / sum;
    const double rel2 = r[i] * (1.0 - 2.0 * f) + total;
    st.Phase_Frac[i] = static_cast<float>(100.0 * f);
    st.Phase_Frac_Sigma[i] = static_cast<float>(std::sqrt(std::fabs(rel2)) * 100.0 * std::fabs(f));
  }
}

void Write_Agreement_Summary(Run_Context& rc, int u) {
  PCR_Model& m = rc.Model;
  End_Of_Run_State& st = End_Of_Run(rc);
  const std::string rule = "     -----------------------------------------------------";
  both(rc, "\n" + rule);
  both(rc, Write_Formatted("(a,i3)", {"     BRAGG R-Factors and weight fractions for Pattern #", u}));
  both(rc, rule);
  std::fstream* rpa = m.Rpa > 0 ? run::Channel_Stream(rc, run::Rpa_Channel) : nullptr;
  for (int k = 1; k <= m.Nph; ++k) {
    const model::Phase_Record& ph = m.phase(k);
    const model::Phase_Pattern_Record& pp = m.phase_pattern(k, u);
    if (std::abs(pp.Irf) == model::irf::Integrated) continue;
    const Phase_Analysis& an = st.analysis(u, k);
    const int a = std::abs(ph.Jbt);
    if (a == model::jbt::Magnetic || a == model::jbt::Cone) {
      both(rc, Write_Formatted("(/,' => Phase:',i3,5x,a,/,' => Magnetic R-factor: ',g10.3)",
                               {k, std::string_view(ph.Name), an.Bragg_R}));
      continue;
    }
    const auto i = static_cast<std::size_t>(k - 1);
    const float frac = i < st.Phase_Frac.size() ? st.Phase_Frac[i] : 0.0f;
    const float sig = i < st.Phase_Frac_Sigma.size() ? st.Phase_Frac_Sigma[i] : 0.0f;
    const float sv = std::sqrt(std::fabs(pp.Cell_Volume_Var));
    both(rc, Write_Formatted(
                 "(/,' => Phase:',i3,5x,a,/,' => Bragg R-factor: ',g10.3,'   Vol:',f9.3,'(',f6.3,"
                 "')  Fract(%): ',f7.2,'(',f5.2,')',/,' => Rf-factor=',g10.3,'         ATZ:',f16.3,"
                 "'   Brindley: ',f7.4)",
                 {k, std::string_view(ph.Name), an.Bragg_R, pp.Cell_Volume, sv, frac, sig,
                  an.RF_Factor, ph.ATZ, pp.Brind}));
    if (rpa)
      *rpa << Write_Formatted("('BRAG',i1,2f9.3,4f12.3)",
                              {k, an.Bragg_R, an.RF_Factor, pp.Cell_Volume, frac, ph.ATZ, pp.Brind})
           << '\n';
  }
}

}  // namespace engine::results
