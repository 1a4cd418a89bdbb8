/*
 * Measures how well the calculated intensities of one phase agree with the observed ones in a
 * pattern of integrated intensities. Integrated_Fit_Agreement walks the phase's reflections from
 * last to first, adds their calculated intensities until a row closes the group, and compares that
 * sum with the observation. The differences build up in Sums and Every_Observation and become R
 * factors and Chi2, with Phase_Parameter_Count giving the number of parameters to subtract. The
 * observed sums SumF and SumF2 and the count Nobserv are read from the phase's statistics, so they
 * have to be filled beforehand; the results are stored there too.
 */
#include "engine/intensities/agreement.h"
#include "engine/intensities/flipping.h"

#include <cmath>
#include <set>

#include "engine/intensities/integrated_lsq.h"
#include "engine/intensities/laue.h"
#include "engine/model/flag_codes.h"
#include "engine/run/messages.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::intensities {

namespace {

// Numerators of the factors: sums of |Io - G|, of the difference of the square roots, and of the
// weighted squares. One set is kept for all groups, one for fundamentals and one for satellites.
struct Sums {
  double F2 = 0, F = 0, w = 0;
};

// RF over every observation of a calculated reflection, fitted or not (a
// negative observation taken as F 0), and their count.
struct Every_Observation {
  double dF = 0, F = 0;
  int count = 0;
  // For Io 100 and G 81 this adds 10 to F and 1 to dF. For a negative Io it adds nothing to F but
  // the whole root of |G| to dF.
  void add(float Io, double G) {
    const double F_obs = std::sqrt(std::max(0.0f, Io));
    ++count;
    F += F_obs;
    dF += std::fabs(F_obs - std::sqrt(std::fabs(G)));
  }
};

// The factors of the agreement kept in the phase's statistics.
void keep_factors(model::Intensity_Statistics& st, const Integrated_Agreement& r, const Every_Observation& every) {
  st.RF = r.RF;
  st.RF2w = r.RF2w;
  st.Chi2 = r.Chi2;
  // Stays 0 when no observation is positive, which would otherwise divide by 0.
  st.RF_All = every.F > 0.0 ? static_cast<float>(100.0 * every.dF / every.F) : 0.0f;
  st.Observed_All = every.count;
}

}  // namespace

// The scale for reflection code d. Without domains each code has its own slot. With them, d 0 is
// the overall scale and the others multiply it by a domain fraction, the last being what the
// others leave of 1: for scale 10, three domains and fractions 0.2 and 0.3, codes 1 to 3 give 2, 3
// and 5.
float Code_Scale(const model::Phase_Pattern_Record& pp, int domains, int d) {
  if (domains <= 0) return pp.slot(Scale_Place(d)).value;
  if (d == 0) return pp.value(model::Phase_Slot::Scale);
  float sum = 0.0f;
  for (int j = 1; j < domains; ++j) sum += pp.slot(Scale_Place(j + 1)).value;
  const float T = d == domains ? 1.0f - sum : pp.slot(Scale_Place(d + 1)).value;
  return pp.value(model::Phase_Slot::Scale) * T;
}

namespace {

// A set, because several slots may carry the same parameter number and it must count once. Slots
// with number 0 or less are left out.
std::set<int> atom_parameter_numbers(const model::PCR_Model& m, int p) {
  std::set<int> numbers;
  // Atoms of all phases are numbered in one run from 1; a phase without atoms gives last below
  // first and an empty loop.
  const int first = m.atoms_before(p) + 1, last = m.atoms_before(p) + m.phase(p).Nat;
  for (int a = first; a <= last; ++a)
    for (const model::Param_Slot& s : m.atom(a).Par)
      if (s.number > 0) numbers.insert(s.number);
  return numbers;
}

}  // namespace

int Phase_Parameter_Count(const run::Run_Context& rc, int n, int p) {
  std::set<int> numbers = atom_parameter_numbers(rc.Model, p);
  // Added to the same set, so a number shared by an atom and a profile slot still counts once.
  for (const model::Param_Slot& s : rc.Model.phase_pattern(p, n).Profile)
    if (s.number > 0) numbers.insert(s.number);
  return static_cast<int>(numbers.size());
}

int Atom_Parameter_Count(const run::Run_Context& rc, int p) {
  return static_cast<int>(atom_parameter_numbers(rc.Model, p).size());
}

Integrated_Agreement Integrated_Fit_Agreement(run::Run_Context& rc, int n, int p,
                                              std::vector<Listed_Reflection>* rows) {
  model::PCR_Model& m = rc.Model;
  run::Work_Arrays& A = rc.Arrays;
  model::Phase_Pattern_Record& pp = m.phase_pattern(p, n);
  const model::Phase_Record& ph = m.phase(p);
  const auto N = static_cast<std::size_t>(n);
  Integrated_Agreement r;
  r.N = pp.Int_Stats.Nobserv;
  r.P = Phase_Parameter_Count(rc, n, p);
  int total = 0;
  const std::vector<Phase_Frame> frames = Integrated_Phases(rc, n, total);
  const Phase_Frame* f = nullptr;
  for (const Phase_Frame& x : frames)
    if (x.phase == p) f = &x;
  // Without a frame for this phase only N and P are filled, and the stored statistics stay as they
  // were.
  if (f == nullptr) return r;
  // Laue patterns: every negative observation is a group member, no
  // half-wavelength companion, and observations matched to no generated
  // reflection take no part (as in their least squares).
  const bool laue = m.pattern(n).Uni == model::uni::Laue;
  const bool flipping = pp.Itypdata == 2 && !laue;
  const std::vector<std::vector<int>>& laue_match = rc.State<Laue_Tables>().match;
  // With twin domains the observed rows are calculated directly.
  const std::vector<int>* matched =
      laue && !Run_Has_Twin_Domains(m) && laue_match.size() >= N ? &laue_match[N - 1] : nullptr;
  const bool half_lambda = f->half_lambda && !laue;
  const float frac = pp.value(model::Phase_Slot::Asy2);
  const double chi_factor = Chi2_Variance_Factor(pp);
  // The plot arrays are written only if they exist and have a column for this pattern.
  const bool plot = m.pattern(n).Ls2 == 4 && m.pattern(n).Ipr >= 0 && A.Y.allocated && A.Y.cols >= N;
  // Flipping ratios are compared as calculated: no scale, no correction.
  const bool flip_phase = flipping && std::abs(ph.Jbt) == model::jbt::Nuclear_Magnetic;
  const auto scale_of = [&](int d) { return flip_phase ? 1.0f : Code_Scale(pp, ph.N_Domains, d); };
  Sums all, fund, sat;
  double sumF2w = 0, sumF2w_fund = 0, sumF2w_sat = 0;
  Every_Observation every;
  double G = 0.0;
  int c = f->companion_base, top = 0;
  for (int i = f->last; i >= f->first; --i) {
    const auto I = static_cast<std::size_t>(i);
    // A 0 in the match table marks an observation without a generated reflection.
    if (matched && (I >= matched->size() || (*matched)[I] == 0)) continue;
    const int icod = A.ICOD(I, N);
    Listed_Reflection L;
    L.row = i;
    L.excluded = icod == 0 && !half_lambda;
    if (icod != 0 || half_lambda) {
      const float s = icod != 0 ? scale_of(std::abs(icod)) : scale_of(std::abs(A.IWW(I, N)));
      L.scale = s;
      L.Ical = static_cast<double>(s) * A.CORR(I, N) * A.FF(I, N);
      if (half_lambda && A.IWW(I, N) != 0) {
        // c moves on for each row with a companion, even when j falls below 1, since the position
        // of the next companion depends on it. With MaxREFLX 1000, total 200 and c 1, j is 799.
        ++c;
        const int j = rc.Dims.MaxREFLX - total - c;
        if (j >= 1)
          L.half = static_cast<double>(s) * frac * A.CORR(static_cast<std::size_t>(j), N) *
                   A.FF(static_cast<std::size_t>(j), N);
        L.Ical += L.half;
      }
      L.Imag = static_cast<double>(s) * A.Magnetic_F2(i, n) * A.CORR(I, N);
      // Has to precede the reading of Io below, which then takes the calculated value as the
      // observation.
      if (m.Cry == model::cry::Single_Crystal_Calculation) A.FOBS(I, N) = static_cast<float>(L.Ical);
    }
    G += L.Ical;
    const float Io = A.FOBS(I, N), sigma = A.SIGM(I, N);
    L.Iobs = Io;
    L.sigma = sigma;
    // 0 means that a new group starts; top keeps its first visited row, the one with the highest
    // index.
    if (top == 0) top = i;
    const Group_Step step = Group_Rule(pp, Io, sigma, icod != 0, laue);
    // A member leaves G and top untouched for the next row. If rows 7 and 6 are members with 10
    // and 20 and row 5 closes with 30, row 5 is compared with G 60 and has top 7.
    if (step == Group_Step::Member) {
      L.member = true;
      if (rows) rows->push_back(L);
      continue;
    }
    L.G = G;
    L.top = top;
    if (step == Group_Step::Closed || icod != 0) every.add(Io, G);
    // A flipping ratio whose I- is 0 takes no part (weight 0).
    if (step == Group_Step::Closed && !(flip_phase && icod != 0 && Flipping_Ratio_Undefined(rc, n, i))) {
      const double delta = Io - G;
      const double dF = std::fabs(std::sqrt(std::max(0.0f, Io)) - std::sqrt(std::fabs(G)));
      Sums& part = A.IHKL(I, N) != 0 ? sat : fund;
      all.F += dF;
      all.F2 += std::fabs(delta);
      part.F += dF;
      part.F2 += std::fabs(delta);
      const Variance var = Observation_Variance(rc, n, p, Io, sigma, static_cast<float>(G),
                                                A.REFS(I, model::Refs_Column::Spacing, N), Iwg2_Agreement_Factor);
      // The floor keeps a variance of 0 from dividing by 0.
      const double v = std::max(var.v * chi_factor, 1.0e-10);
      // With Io 100, G 94, q 1 and v 9, wd is 36 / 9 = 4 and delta_sigma below is 2, its root with
      // the sign of the difference.
      const double wd = var.q * delta * delta / v;
      // A flipping ratio is weighed by its distance from 1, so 1.2 counts as 0.2.
      const double X = flipping ? Io - 1.0 : Io;
      const double wx = var.q * X * X / v;
      all.w += wd;
      part.w += wd;
      sumF2w += wx;
      (A.IHKL(I, N) != 0 ? sumF2w_sat : sumF2w_fund) += wx;
      L.delta_sigma = delta * std::sqrt(var.q / v);
      r.Max_Delta_Sigma = std::max(r.Max_Delta_Sigma, static_cast<float>(std::fabs(L.delta_sigma)));
      if (plot && static_cast<std::size_t>(r.Plot_Points) < A.Y.rows) {
        const auto P = static_cast<std::size_t>(++r.Plot_Points);
        A.Y(P, N) = Io;
        A.YC(P, N) = static_cast<float>(G);
        A.TXV(P, N) = A.REFS(I, model::Refs_Column::Spacing, N);
      }
    } else {
      L.excluded = true;
    }
    if (rows) rows->push_back(L);
    // Reset after every row that is not a member, excluded ones too, so their intensity does not
    // run into the next group.
    G = 0.0;
    top = 0;
  }
  model::Intensity_Statistics& st = pp.Int_Stats;
  st.SumF2w = static_cast<float>(sumF2w);
  st.SumF2w_Main = static_cast<float>(sumF2w_fund);
  st.SumF2w_Sat = static_cast<float>(sumF2w_sat);
  // Both give percentages, and 0 for a denominator that is not positive. The weighted one takes
  // the root: 4 over 400 gives 10.
  const auto ratio = [](double a, double b) { return b > 0.0 ? static_cast<float>(100.0 * a / b) : 0.0f; };
  const auto wratio = [](double a, double b) { return b > 0.0 ? static_cast<float>(100.0 * std::sqrt(a / b)) : 0.0f; };
  if (flipping) {
    // R(Flip) from the sum of the ratios, R(1-Flip) from the sum of |1 - R|.
    r.RF = ratio(all.F2, std::max(1.0, static_cast<double>(st.SumR)));
    r.RFlipW = wratio(all.w, std::max(1.0, static_cast<double>(st.SumRw)));
  } else {
    r.RF = ratio(all.F, st.SumF);
  }
  r.RF2 = ratio(all.F2, st.SumF2);
  r.RF2w = wratio(all.w, sumF2w);
  if (flip_phase) {
    r.Undefined = Undefined_Flipping_Ratios(rc, n, f->first, f->last);
    // Has to come before the degrees of freedom, as these ratios added nothing to the residual.
    r.N -= r.Undefined;
  }
  const int dof = r.N - r.P;
  r.Residual = all.w;
  // With no degrees of freedom left, Chi2 is the plain residual. Otherwise a residual of 80 with N
  // 50 and P 10 gives 2.
  r.Chi2 = dof > 0 ? static_cast<float>(all.w / dof) : static_cast<float>(all.w);
  if (ph.Nvk != 0) {
    // Below this threshold the separate factors keep their initial values; the satellites have
    // their own test.
    if (st.SumF_Main > 1.0f) {
      r.RF_Fund = ratio(fund.F, st.SumF_Main);
      r.RF2_Fund = ratio(fund.F2, st.SumF2_Main);
      r.RF2w_Fund = wratio(fund.w, sumF2w_fund);
    }
    if (st.SumF_Sat > 1.0f) {
      r.RF_Sat = ratio(sat.F, st.SumF_Sat);
      r.RF2_Sat = ratio(sat.F2, st.SumF2_Sat);
      r.RF2w_Sat = wratio(sat.w, sumF2w_sat);
    }
  }
  pp.Chi2_Intens = r.Chi2;
  pp.Current_RBragg = r.RF2;
  keep_factors(st, r, every);
  return r;
}

}  // namespace engine::intensities
