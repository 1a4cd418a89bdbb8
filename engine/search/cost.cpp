/*
 * Turns a trial configuration into one number to minimise. The calculated F2 of the phase's slots
 * is written into FF first, by the atom sums or by a kernel, and the cost then reads FF and
 * compares it either with profile points or with groups of integrated observations. The label, the
 * chi-square switch, the atom sums and the layout of the profile points live in the run's
 * Cost_State, so the run's label has to be set before a phase's label or cost. Evaluating a cost
 * may also change the model: with Nscalef set, the scales are renormalised in place.
 */
#include "engine/search/cost.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "engine/intensities/agreement.h"
#include "engine/intensities/flipping.h"
#include "engine/intensities/integrated_lsq.h"
#include "engine/rigid_bodies/groups.h"
#include "engine/rigid_bodies/rigid_kernel.h"
#include "engine/model/flag_codes.h"
#include "engine/structure_factors/magnetic_domains.h"

namespace engine::search {

using model::Phase_Slot;

Cost_State& Search_Cost(run::Run_Context& rc) { return rc.State<Cost_State>(); }

// Phase 0 stands for the run and is the call that sets Chi2, which the calls for single phases
// read. The chi-square label is assigned last and so wins over the one for flipping ratios.
void Set_Cost_Label(run::Run_Context& rc, int phase) {
  Cost_State& s = Search_Cost(rc);
  const model::PCR_Model& m = rc.Model;
  const int ipr = m.pattern(1).Ipr;
  if (phase == 0) {
    s.Label = ipr == -1 || ipr == -2 ? "<Rp-Factor(y)> " : "<R-factor(F2)> ";
    s.Chi2 = m.Accept_Negative;
    return;
  }
  if (m.phase_pattern(phase, 1).Itypdata == 2) s.Label = "<R-factor(Flip)";
  if (s.Chi2) s.Label = "<Chi-squared>  ";
}

// With rmub 0.5 and sigma 1, an observation of 0.1 is a member in the Monte Carlo score but closes
// its group in the annealing cost.
Observation_Role Role_Of(float fobs, float sigma, float rmub, bool powder, bool monte_carlo) {
  if (monte_carlo) return fobs < rmub * sigma ? Observation_Role::Member : Observation_Role::Closes;
  return fobs < 0.0f && powder ? Observation_Role::Member : Observation_Role::Closes;
}

float Observed_Sum(const run::Run_Context& rc, int pattern, int phase, int upper, int lower) {
  const auto& A = rc.Arrays;
  const float rmub = rc.Model.phase_pattern(phase, pattern).Rmub;
  const auto N = static_cast<std::size_t>(pattern);
  double sum = 0.0;
  for (int r = upper; r >= lower; --r) {
    const auto R = static_cast<std::size_t>(r);
    const float f = A.FOBS(R, N);
    // The second test keeps zero and negative observations out even when Rmub or sigma is 0. With
    // Rmub 0.5 and sigma 1, the observations -1, 10, 0.1 and 7 sum to 17.
    if (f >= rmub * A.SIGM(R, N) && f > 0.0f) sum += f;
  }
  return static_cast<float>(sum);
}

bool Has_Search_Model(int jbt) {
  return jbt == model::jbt::Nuclear || std::abs(jbt) == model::jbt::Symmetry_Modes || rigid_bodies::Kernel_For(jbt) != nullptr;
}

namespace {

// The models without atom sums of their own (moments, rigid groups, cones,
// modulated phases): the phase's kernel without derivatives on every slot
// of the cached block down to lower; nuclear and magnetic scatterers add
// their magnetic part to the atom sums.
// The magnetic kernels sum the phase's magnetic domains at their current
// populations and read the atoms' magnetic form factors from the cache
// (the helix kernel forms its own); the rigid groups are placed again at
// every evaluation.
void kernel_f2(run::Run_Context& rc, int phase, int lower) {
  const Atom_FF_Cache& c = rc.State<Atom_FF_Cache>();
  // The reflections, form factors and slot range below all come from the cache, so a cache made
  // for another phase leaves FF untouched.
  if (!c.valid || c.phase != phase) return;
  const int jbt = rc.Model.phase(phase).Jbt, n = c.pattern;
  const auto N = static_cast<std::size_t>(n);
  auto& A = rc.Arrays;
  if (std::abs(jbt) == model::jbt::Rigid_Body) {
    rigid_bodies::Rigid_Body_State& st = rigid_bodies::State(rc);
    st.fit(rc.Model.Nph, static_cast<int>(rc.Model.Atoms.size()));
    st.Setup_Done[static_cast<std::size_t>(phase - 1)] = 0;
  }
  const model::Phase_Record& ph = rc.Model.phase(phase);
  const bool flipping = std::abs(jbt) == model::jbt::Nuclear_Magnetic && rc.Model.phase_pattern(phase, n).Itypdata == 2;
  // Nuclear and magnetic scatterers: the nuclear part from the atom sums,
  // a satellite magnetic only, a fundamental reflection of a phase without
  // vectors plus the magnetic part of its moments (never a helix).
  const bool combined = std::abs(jbt) == model::jbt::Nuclear_Magnetic && !flipping;
  // Has to precede the loop, which replaces this FF by the magnetic value for a satellite and adds
  // to it for a fundamental reflection.
  if (combined) Search_Cost(rc).Sums.Evaluate(rc, lower);
  // Whether a phase without propagation vectors carries moments: told by Ireps when it is
  // described by basis functions, by MagMat otherwise.
  const bool k0_moments = ph.Nvk == 0 && (ph.Isy == model::isy::Basis_Functions ? ph.Ireps != 0 : ph.MagMat > 0);
  const structure_factors::Kernel k = rigid_bodies::Kernel_For(jbt);
  // Flipping ratios do not go through k, so they carry on without a kernel; for other models
  // without one, FF stays as it was.
  if (k == nullptr && !flipping) return;
  for (int r = c.upper; r >= std::max(lower, c.lower); --r) {
    const auto R = static_cast<std::size_t>(r);
    // Cache entries run downwards from the highest slot: with c.upper = 10, slot 8 is entry 2, and
    // its form factors start at 2 * n_at.
    const auto e = static_cast<std::size_t>(c.upper - r);
    const std::array<float, 3>& h = c.H[e];
    const int v = A.IHKL(R, N);
    // The magnetic form factors of the phase's atoms for this reflection,
    // from the cache.
    const std::span<const float> fm(c.fm.data() + e * static_cast<std::size_t>(c.n_at),
                                    static_cast<std::size_t>(c.n_at));
    if (flipping) {
      A.FF(R, N) = intensities::Flipping_Ratio(rc, n, r, phase, h, v, c.s2[e], false);
      continue;
    }
    if (combined) {
      const orbelin::Vec3F H{h[0], h[1], h[2]};
      float M = 0.0f;
      if (v != 0) {
        M = structure_factors::Magnetic_Value(rc, n, r, phase, H, v, c.s2[e], false, true, fm);
        A.FF(R, N) = M;
      } else if (k0_moments) {
        M = structure_factors::Magnetic_Value(rc, n, r, phase, H, 0, c.s2[e], false, false, fm);
        A.FF(R, N) += M;
      }
      // Stored even when M is 0, so that a reflection without a magnetic part does not keep the
      // value of an earlier trial.
      rc.Arrays.Store_Magnetic_F2(r, n, M);
      continue;
    }
    float F2 = 0.0f;
    if (std::abs(jbt) == model::jbt::Magnetic) {
      F2 = structure_factors::Magnetic_Value(rc, n, r, phase, orbelin::Vec3F{h[0], h[1], h[2]}, v, c.s2[e], false, true, fm);
    } else {
      const run::Reflection_Code code = run::Reflection_Code::Decode(A.IREFS(R, N));
      F2 = k(rc, n, r, phase, orbelin::Vec3F{h[0], h[1], h[2]}, std::array<int, 4>{code.h, code.k, code.l, v}, c.s2[e],
             false);
    }
    A.FF(R, N) = F2;
    if (std::abs(jbt) == model::jbt::Magnetic || std::abs(jbt) == model::jbt::Cone) rc.Arrays.Store_Magnetic_F2(r, n, F2);
  }
}

}  // namespace

void Calculate_Trial_F2(run::Run_Context& rc, int phase, int lower) {
  const model::Phase_Record& ph = rc.Model.phase(phase);
  Cost_State& s = Search_Cost(rc);
  // Cleared before the evaluation, so that no mode positions kept for this phase carry over from
  // the previous trial.
  if (std::abs(ph.Jbt) == model::jbt::Symmetry_Modes) rc.State<Mode_Positions>().Clear(phase);
  if (ph.Jbt == model::jbt::Nuclear || std::abs(ph.Jbt) == model::jbt::Symmetry_Modes)
    s.Sums.Evaluate(rc, lower);
  else
    kernel_f2(rc, phase, lower);
}

namespace {

// Works in three passes: lay out the contributions if the points are new, sum them per point
// without the scale, then scale and compare. Keeping the scale out of the sums lets it be
// renormalised without summing again. The new ycal and the new scale stay in the model.
float profile_cost(run::Run_Context& rc, int pattern, int phase, bool plot) {
  model::PCR_Model& m = rc.Model;
  auto& A = rc.Arrays;
  const auto N = static_cast<std::size_t>(pattern);
  model::Phase_Pattern_Record& pp = m.phase_pattern(phase, pattern);
  model::Param_Slot& scale = pp.slot(Phase_Slot::Scale);
  const int npts = std::min<int>(m.Npoi, static_cast<int>(m.SPR_Points.size()));
  Cost_State& cs = Search_Cost(rc);
  constexpr std::size_t lanes = 4;
  const auto n_points = static_cast<std::size_t>(std::max(npts, 0));
  if (cs.Points_Source != m.SPR_Points.data() || cs.Points_Count != npts) {
    // Point i contributes jLPC_x_Omega[k] times FF of slot Slot_Last - k.
    cs.Group_Start.assign(1, 0);
    cs.Lane_Slot.clear();
    cs.Lane_Weight.clear();
    for (std::size_t i0 = 0; i0 < n_points; i0 += lanes) {
      // The longest of the four points sets the number of rows: points with 1 and 2 contributions
      // take 2 rows, hence 8 entries, of which 3 carry a weight of their own.
      int rows = 0;
      for (std::size_t i = i0; i < std::min(n_points, i0 + lanes); ++i)
        rows = std::max(rows, m.SPR_Points[i].NRef_Count);
      for (int k = 0; k < rows; ++k)
        for (std::size_t lane = 0; lane < lanes; ++lane) {
          const std::size_t i = i0 + lane;
          const bool own = i < n_points && k < m.SPR_Points[i].NRef_Count;
          cs.Lane_Weight.push_back(own ? m.SPR_Points[i].jLPC_x_Omega[static_cast<std::size_t>(k)] : 0.0f);
          // Slots count from 1 and the array from 0, so Slot_Last = 10 with k = 0 gives index 9.
          // Padding entries point at index 0, a valid read that their zero weight cancels.
          cs.Lane_Slot.push_back(own ? static_cast<std::size_t>(m.SPR_Points[i].Slot_Last - k - 1) : 0);
        }
      cs.Group_Start.push_back(cs.Lane_Slot.size() / lanes);
    }
    cs.Points_Source = m.SPR_Points.data();
    cs.Points_Count = npts;
  }
  // Each point's sum of contributions, formed once for the scale and the
  // cost, in the order of its contributions (a zero weight past the end
  // adds nothing).
  const float* ff = A.FF.data.data() + (N - 1) * A.FF.rows;
  std::vector<double>& y = cs.Point_Sums;
  // Group_Start holds one entry more than there are groups, so y has a spare group at its end; it
  // also covers the padding lanes of an incomplete last group.
  y.resize(cs.Group_Start.size() * lanes);
  for (std::size_t g = 0; g + 1 < cs.Group_Start.size(); ++g) {
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    const float* w = cs.Lane_Weight.data();
    const std::size_t* slot = cs.Lane_Slot.data();
    for (std::size_t e = lanes * cs.Group_Start[g]; e < lanes * cs.Group_Start[g + 1]; e += lanes) {
      s0 += static_cast<double>(w[e]) * ff[slot[e]];
      s1 += static_cast<double>(w[e + 1]) * ff[slot[e + 1]];
      s2 += static_cast<double>(w[e + 2]) * ff[slot[e + 2]];
      s3 += static_cast<double>(w[e + 3]) * ff[slot[e + 3]];
    }
    y[lanes * g] = s0;
    y[lanes * g + 1] = s1;
    y[lanes * g + 2] = s2;
    y[lanes * g + 3] = s3;
  }
  if (m.Nscalef != 0) {
    double total = 0.0;
    for (int i = 0; i < npts; ++i) total += scale.value * y[static_cast<std::size_t>(i)];
    // Makes the calculated total equal the observed one: scale 1 with sums 4 and 5 against
    // Sum_Yobs = 14 gives 14 / 9. A total of 0 or less leaves the scale alone.
    if (total > 0.0) scale.value = static_cast<float>(scale.value * m.Sum_Yobs / total);
  }
  const bool chi2 = cs.Chi2;
  const int iwg = m.pattern(pattern).Iwg;
  double num = 0.0;
  for (int i = 0; i < npts; ++i) {
    model::SPR_Point& p = m.SPR_Points[static_cast<std::size_t>(i)];
    p.ycal = static_cast<float>(scale.value * y[static_cast<std::size_t>(i)]);
    const double d = static_cast<double>(p.yobs) - p.ycal;
    if (chi2) {
      double v = p.sigma2;
      if (iwg == model::iwg::Maximum_Likelihood) {
        // One mean variance serves all points here, in place of the variance of each.
        v = m.Mean_Sigma2;
      } else if (iwg == model::iwg::Unit || iwg == model::iwg::Weight_File) {
        // The weights of the agreement factors, with the point's variance.
        v = intensities::Observation_Variance(rc, pattern, phase, p.yobs, std::sqrt(std::max(p.sigma2, 0.0f)),
                                              p.ycal, 0.0f, intensities::Iwg2_Agreement_Factor).v;
      }
      // The floor keeps a zero variance from dividing by zero.
      num += d * d / std::max(v, 1.0e-10);
    } else {
      num += std::abs(d);
    }
    // Points beyond the rows of Y are left out of the plot but still count in the cost.
    if (plot && static_cast<std::size_t>(i + 1) <= A.Y.rows) {
      A.Y(static_cast<std::size_t>(i + 1), N) = p.yobs;
      A.YC(static_cast<std::size_t>(i + 1), N) = p.ycal;
      A.TXV(static_cast<std::size_t>(i + 1), N) = p.Position;
    }
  }
  if (chi2) {
    // Nre is taken off here, unlike the integrated cost, which takes off the atoms' parameters.
    // The divisor is held at 1 or more when there are too few points.
    const int dof = npts - m.Nre;
    return static_cast<float>(num / std::max(dof, 1));
  }
  return m.Sum_Yobs > 0.0f ? static_cast<float>(100.0 * num / m.Sum_Yobs) : 0.0f;
}

// Walks the slots from upper down to lower, gathering calculated intensity in u until an
// observation closes the group. FF must be filled beforehand. The factor k multiplies the scales
// for this evaluation only and is not stored.
float integrated_cost(run::Run_Context& rc, int pattern, int phase, int upper, int lower, float D,
                      bool plot, bool monte_carlo, float k = 1.0f) {
  model::PCR_Model& m = rc.Model;
  auto& A = rc.Arrays;
  const auto N = static_cast<std::size_t>(pattern);
  model::Phase_Pattern_Record& pp = m.phase_pattern(phase, pattern);
  const bool powder = std::abs(pp.iPow) >= 1;
  // k times the scale of each domain code (the codes past 24 take the
  // first), looked up once per evaluation.
  std::array<double, 25> ks{};
  auto fill_ks = [&] {
    for (int d = 0; d <= 24; ++d)
      ks[static_cast<std::size_t>(d)] = static_cast<double>(k) * pp.slot(intensities::Scale_Place(d)).value;
  };
  fill_ks();
  auto g_of = [&](std::size_t R) {
    const int d = std::abs(A.ICOD(R, N));
    // The sign of the code is ignored: -3 uses scale 3, and 30 falls back on scale 1.
    return ks[static_cast<std::size_t>(d > 24 ? 1 : d)] * A.CORR(R, N) * A.FF(R, N);
  };
  if (m.Nscalef != 0) {
    double G = 0.0;
    for (int r = upper; r >= lower; --r)
      if (A.ICOD(static_cast<std::size_t>(r), N) != 0) G += g_of(static_cast<std::size_t>(r));
    if (G > 0.0 && D > 0.0f) {
      // All 24 scales take the same factor, which keeps their ratios. With scale 2, a calculated
      // total of 20 and D = 30, the scale becomes 2 * 30 / 20 = 3.
      for (int d = 1; d <= 24; ++d) {
        model::Param_Slot& s = pp.slot(intensities::Scale_Place(d));
        s.value = static_cast<float>(s.value * D / G);
      }
      // The table still holds the old scales and would otherwise feed them to the comparison
      // below.
      fill_ks();
    }
  }
  const bool chi2 = Search_Cost(rc).Chi2;
  const int iwg = m.pattern(pattern).Iwg;
  double num = 0.0, u = 0.0;
  int groups = 0;
  for (int r = upper; r >= lower; --r) {
    const auto R = static_cast<std::size_t>(r);
    // A slot with code 0 takes no part: it adds nothing to u and closes no group, just as it is
    // left out of G.
    if (A.ICOD(R, N) == 0) continue;
    u += g_of(R);
    const float fobs = A.FOBS(R, N), sigma = A.SIGM(R, N);
    // Skipping here leaves u running. In powder data, observations -1, -1 and 10 with calculated
    // 3, 4 and 2 form one group: u reaches 9 and is compared with 10. Members at the low end with
    // no closing observation after them add no term.
    if (Role_Of(fobs, sigma, pp.Rmub, powder, monte_carlo) == Observation_Role::Member) continue;
    const double d = fobs - u;
    if (chi2) {
      const float s = A.REFS(R, model::Refs_Column::Spacing, N);
      const intensities::Variance v = intensities::Observation_Variance(
          rc, pattern, phase, fobs, sigma, static_cast<float>(u), s, intensities::Iwg2_Agreement_Factor);
      // Only weights from a file enter as a factor; in the other schemes the variance alone weighs
      // the difference.
      const double w = iwg == model::iwg::Weight_File ? v.q : 1.0;
      num += w * d * d / std::max(v.v, 1.0e-10);
    } else {
      num += std::abs(d);
    }
    ++groups;
    // The plot is indexed by closed groups, not by slots, so its points are consecutive whatever
    // was skipped.
    if (plot && static_cast<std::size_t>(groups) <= A.Y.rows) {
      A.Y(static_cast<std::size_t>(groups), N) = fobs;
      A.YC(static_cast<std::size_t>(groups), N) = static_cast<float>(u);
      A.TXV(static_cast<std::size_t>(groups), N) = A.REFS(R, model::Refs_Column::Spacing, N);
    }
    u = 0.0;
  }
  if (chi2) {
    // Over the observations less the refined parameters of the phase's atoms.
    const int dof = pp.Int_Stats.Nobserv - intensities::Atom_Parameter_Count(rc, phase);
    return static_cast<float>(num / std::max(dof, 1));
  }
  return D > 0.0f ? static_cast<float>(100.0 * num / D) : 0.0f;
}

}  // namespace

float Anneal_Cost(run::Run_Context& rc, int pattern, int phase, int offset, int upper, int lower,
                  float D, bool plot) {
  (void)offset;
  (void)upper;
  ++Search_Cost(rc).Evaluations;
  // Comes before either cost, as both read the FF it writes.
  Calculate_Trial_F2(rc, phase, lower);
  const int ipr = rc.Model.pattern(pattern).Ipr;
  // The profile cost runs over all points of the pattern and normalises by Sum_Yobs, so D and the
  // slot range do not enter it.
  if (ipr == -1 || ipr == -2) return profile_cost(rc, pattern, phase, plot);
  return integrated_cost(rc, pattern, phase, upper, lower, D, plot, false);
}

float Integrated_R(run::Run_Context& rc, int pattern, int phase, int upper, int lower, float D, float k) {
  const int nscalef = rc.Model.Nscalef;
  // Switched off for the call and then restored, so that integrated_cost neither renormalises nor
  // alters the phase's scales; the caller's k does the scaling instead.
  rc.Model.Nscalef = 0;
  const float E = integrated_cost(rc, pattern, phase, upper, lower, D, false, true, k);
  rc.Model.Nscalef = nscalef;
  return E;
}

}  // namespace engine::search
