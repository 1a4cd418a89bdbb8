#include "engine/intensities/flipping.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "engine/intensities/polarised_extinction.h"
#include "engine/run/boxes.h"
#include "engine/model/flag_codes.h"
#include "engine/structure_factors/magnetic_domains.h"
#include "engine/structure_factors/magnetic_form_factors.h"
#include "engine/structure_factors/magnetic_kernel.h"
#include "engine/structure_factors/nuclear_kernel.h"
#include "orbelin/crystal/cell.h"

namespace engine::intensities {

namespace {

using cplx = std::complex<double>;

// M(h) of the phase in the Cartesian frame of its cell.
std::array<cplx, 3> cartesian(const run::Run_Context& rc, int n, int p, const std::array<cplx, 3>& M) {
  const model::Phase_Record& ph = rc.Model.phase(p);
  const auto& cell = rc.Model.phase_pattern(p, n).Phase_Cell;
  const orbelin::Mat3F cr = orbelin::crystal::Crystal_To_Orthonormal_Matrix(
      {cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, ph.Cell.Cartesian_Frame);
  std::array<cplx, 3> c{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      if (cell[j] != 0.0f) c[i] += static_cast<double>(cr[i][j]) / cell[j] * M[j];
  return c;
}

// An I- below this (in (10^-12 cm)^2, far below any intensity a structure
// gives) counts as 0: the ratio of two vanishing intensities (a reflection
// without nuclear and magnetic scattering) is undefined.
constexpr double Zero_Intensity = 1.0e-10;

// The reflections of each pattern whose I- is 0 (slot i of pattern n at
// [n - 1][i]).
struct Undefined_Marks {
  std::vector<std::vector<char>> slots;
  char& at(int n, int i) {
    const auto N = static_cast<std::size_t>(std::max(n, 1) - 1), I = static_cast<std::size_t>(std::max(i, 0));
    if (slots.size() <= N) slots.resize(N + 1);
    if (slots[N].size() <= I) slots[N].resize(I + 1, 0);
    return slots[N][I];
  }
};

// The direction of the field in the Cartesian frame of the cell: that of
// the net moment of the phase as given (M(0), no domain); zero without one.
std::array<double, 3> field_direction(run::Run_Context& rc, int n, int p) {
  const structure_factors::Magnetic_Interaction net =
      structure_factors::Magnetic_Interaction_Of(rc, n, p, {0.0f, 0.0f, 0.0f}, 0, 1.0e-8f);
  const std::array<cplx, 3> m0 = cartesian(rc, n, p, net.M);
  std::array<double, 3> e{m0[0].real(), m0[1].real(), m0[2].real()};
  const double len = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
  if (!(len > 1.0e-12)) return {};
  for (double& x : e) x /= len;
  return e;
}

// The moment model's share of F_M0: M(h) of the domain (options) along e.
cplx magnetic_amplitude(run::Run_Context& rc, int n, int p, const std::array<float, 3>& h, int v, float s2,
                        const std::array<double, 3>& e, const structure_factors::Magnetic_Call_Options& domain) {
  if (e[0] == 0.0 && e[1] == 0.0 && e[2] == 0.0) return {};
  const structure_factors::Magnetic_Interaction mi =
      structure_factors::Magnetic_Interaction_Of(rc, n, p, {h[0], h[1], h[2]}, v, s2, domain);
  const std::array<cplx, 3> M = cartesian(rc, n, p, mi.M);
  return M[0] * e[0] + M[1] * e[1] + M[2] * e[2];
}

// One term of the sum of intensities: a magnetic domain (with its
// chirality) or the phase itself, its weight (population), the parameter
// of that weight and the term's values.
struct Term {
  structure_factors::Magnetic_Call_Options domain;
  double weight = 1.0;
  const model::Param_Slot* population = nullptr;  // null: not a parameter of its own
  cplx FM{};
  Flip_Terms values;
};

// The terms of phase p: one per domain (and per domain with the opposite
// chirality) of its domain set, the two chiralities mixed by the chiral
// fraction when k and -k differ, or the phase alone.  The population
// slots are kept as places of the model: a domain entry holds its number
// and code, the chiral fraction is the phase place 39.
struct Terms_State {
  std::vector<Term> terms;
  std::vector<model::Param_Slot> population_slots;
  std::size_t reference = 0;  // the term whose population the others' compensate
};

void domain_terms(run::Run_Context& rc, int n, int p, Terms_State& st) {
  model::PCR_Model& m = rc.Model;
  const model::Phase_Record& ph = m.phase(p);
  st.terms.clear();
  st.population_slots.clear();
  if (ph.Domain_Set >= 1 && ph.Domain_Set <= static_cast<int>(m.Domain_Sets.size()) &&
      !m.Domain_Sets[static_cast<std::size_t>(ph.Domain_Set - 1)].Domains.empty()) {
    const model::Domain_Set& ds = m.Domain_Sets[static_cast<std::size_t>(ph.Domain_Set - 1)];
    const int kinds = ds.Chirality ? 2 : 1;
    st.population_slots.reserve(ds.Domains.size() * static_cast<std::size_t>(kinds));
    for (const model::Domain_Entry& e : ds.Domains)
      for (int c = 0; c < kinds; ++c) {
        Term t;
        t.domain.Record = &e.Rot;
        t.domain.Mode = ds.Twin ? 'T' : 'N';
        t.domain.Shift = ds.MagdomT ? &e.Tr : nullptr;
        t.domain.Opposite = c == 1;
        t.weight = e.Population[static_cast<std::size_t>(c)];
        model::Param_Slot slot;
        slot.value = e.Population[static_cast<std::size_t>(c)];
        slot.code = e.Code[static_cast<std::size_t>(c)];
        slot.number = static_cast<int>(e.Number[static_cast<std::size_t>(c)]);
        st.population_slots.push_back(slot);
        st.terms.push_back(t);
      }
    for (std::size_t k = 0; k < st.terms.size(); ++k) st.terms[k].population = &st.population_slots[k];
    st.reference = st.terms.size() - 1;
    return;
  }
  if (ph.Chiral_Flag != 0) {
    const model::Param_Slot& c = m.phase_pattern(p, n).slot(model::Phase_Slot::Shift2);
    Term one, two;
    one.weight = 1.0 - c.value;
    two.weight = c.value;
    two.domain.Opposite = true;
    two.population = &c;
    st.terms = {one, two};
    st.reference = 0;
    return;
  }
  st.terms.assign(1, Term{});
  st.reference = 0;
}

// The nuclear structure factor: the file's (iNuc) or the nuclear kernel's.
cplx nuclear_amplitude(run::Run_Context& rc, int n, int i, int p, const std::array<float, 3>& h, float s2) {
  run::Work_Arrays& A = rc.Arrays;
  const auto I = static_cast<std::size_t>(i), N = static_cast<std::size_t>(n);
  if (rc.Model.iNuc != 0) return {A.REFS_at(I, 5, N), A.REFS_at(I, 6, N)};
  structure_factors::StrFac_Jbt0_Phase(rc, n, i, p, {h[0], h[1], h[2]}, s2, false);
  const model::Phase_Record& ph = rc.Model.phase(p);
  const double fmult = ph.Mult_Real != 0.0f ? ph.Mult_Real : 1.0f;
  return {A.ASFA(I, N) / fmult, A.BSFA(I, N) / fmult};
}


// The atom places that carry the magnetic model of a phase: the moment
// (or helix, or basis-function coefficients) and its phase.
std::vector<int> magnetic_columns(const model::Phase_Record& ph) {
  if (ph.Hel == 2) return {6, 7, 8, 9, 10, 12};
  if (ph.Isy == model::isy::Basis_Functions) return {6, 7, 8, 9, 10, 11, 13, 14, 15};
  return {6, 7, 8, 9, 10, 11, 12};
}

}  // namespace

Flip_Terms Flipping_Ratio_Terms(std::complex<double> FN, std::complex<double> FM, double G, double Pp, double Pm,
                                const Polarised_Extinction& e) {
  const cplx A = FN + G * FM, B = FN - G * FM;
  const double nA = std::norm(A), nB = std::norm(B), sf = G * (1.0 - G) * std::norm(FM);
  // By y+, y-, y0.
  const double p_y[3] = {0.5 * (1.0 + Pp) * nA, 0.5 * (1.0 - Pp) * nB, sf};
  const double m_y[3] = {0.5 * (1.0 - Pm) * nA, 0.5 * (1.0 + Pm) * nB, sf};
  const double y[3] = {e.y_plus, e.y_minus, e.y0};
  Flip_Terms t;
  for (std::size_t k = 0; k < 3; ++k) {
    t.plus += y[k] * p_y[k];
    t.minus += y[k] * m_y[k];
  }
  t.R = t.minus != 0.0 ? t.plus / t.minus : 1.0;
  if (t.minus == 0.0) return t;
  // By Re F_M and Im F_M at fixed factors, then through the factors.
  const double dA[2] = {2.0 * G * A.real(), 2.0 * G * A.imag()};
  const double dB[2] = {-2.0 * G * B.real(), -2.0 * G * B.imag()};
  const double dS[2] = {2.0 * G * (1.0 - G) * FM.real(), 2.0 * G * (1.0 - G) * FM.imag()};
  const std::array<double, 6>* dy[3] = {&e.dy_plus, &e.dy_minus, &e.dy0};
  for (std::size_t c = 0; c < 2; ++c) {
    double dp = y[0] * 0.5 * (1.0 + Pp) * dA[c] + y[1] * 0.5 * (1.0 - Pp) * dB[c] + y[2] * dS[c];
    double dm = y[0] * 0.5 * (1.0 - Pm) * dA[c] + y[1] * 0.5 * (1.0 + Pm) * dB[c] + y[2] * dS[c];
    for (std::size_t k = 0; k < 3; ++k) {
      dp += p_y[k] * e.dyF[2 * k + c];
      dm += m_y[k] * e.dyF[2 * k + c];
    }
    t.dplus_F[c] = dp;
    t.dminus_F[c] = dm;
  }
  for (std::size_t j = 0; j < 6; ++j)
    for (std::size_t k = 0; k < 3; ++k) {
      t.dplus_ext[j] += p_y[k] * (*dy[k])[j];
      t.dminus_ext[j] += m_y[k] * (*dy[k])[j];
    }
  t.dR_re = (t.dplus_F[0] - t.R * t.dminus_F[0]) / t.minus;
  t.dR_im = (t.dplus_F[1] - t.R * t.dminus_F[1]) / t.minus;
  for (std::size_t j = 0; j < 6; ++j) t.dR_ext[j] = (t.dplus_ext[j] - t.R * t.dminus_ext[j]) / t.minus;
  return t;
}

namespace {

// The flipping ratio of one reflection: its nuclear amplitude, the terms of
// its magnetic domains, the ratio of their weighted intensities with the
// amplitudes it lists, and its derivatives.
struct Flipping_Calc {
  struct Sums {
    double plus = 0, minus = 0, R = 1;
  };
  run::Run_Context& rc;
  model::PCR_Model& m;
  run::Work_Arrays& A;
  const int n, i, p, v;
  const std::array<float, 3>& h;
  const float s2;
  const model::Phase_Record& ph;
  model::Phase_Pattern_Record& pp;
  const std::size_t I, N;
  const cplx FN;
  const bool refining;
  structure_factors::Density_Magnetic_Amplitude& dens;
  const model::Param_Slot* scale = nullptr;
  double s = 0.0, G = 0.0, Pp = 0.0, Pm = 0.0;
  bool extinction = false;
  Terms_State* st = nullptr;
  std::array<double, 3> e{};
  Sums T;
  double R = 1.0;

  Flipping_Calc(run::Run_Context& rc_, int n_, int i_, int p_, const std::array<float, 3>& h_, int v_, float s2_,
                bool derivatives)
      : rc(rc_), m(rc_.Model), A(rc_.Arrays), n(n_), i(i_), p(p_), v(v_), h(h_), s2(s2_), ph(m.phase(p_)),
        pp(m.phase_pattern(p_, n_)), I(static_cast<std::size_t>(i_)), N(static_cast<std::size_t>(n_)),
        FN(nuclear_amplitude(rc_, n_, i_, p_, h_, s2_)), refining(derivatives && m.NPARAM != 0 && std::abs(m.Cry) < model::cry::Monte_Carlo),
        dens(rc_.State<structure_factors::Density_Magnetic_Amplitude>()) {
    // The density-model and MPOL atoms' share, with its derivatives by
    // their refined form-factor parameters: the same in every domain.
    structure_factors::Density_Magnetic_Structure_Factor(rc, n, p, {h[0], h[1], h[2]}, s2, refining, dens);
    const int code = std::abs(A.ICOD(I, N));
    if (code >= 1 && code <= 6) {
      // Scale1..Scale5 and Scale6 (phase places 1..5 and 12).
      scale = &pp.slot(model::Place_Number<model::Phase_Slot>(code <= 5 ? code : 12));
    } else {
      run::Error_Box(rc, "  Warning!!, Integer identifying scale factor larger than 6. A zero is assumed.");
    }
    s = scale != nullptr ? scale->value : 0.0;
    G = A.GAM(I, N);
    Pp = m.Polarp;
    Pm = m.Polarm;
    extinction = ph.Ext_Model != 0;
    // The intensities of every domain term, weighted by its population:
    // R = sum_t w_t I+_t / sum_t w_t I-_t.
    st = &rc.State<Terms_State>();
    domain_terms(rc, n, p, *st);
    e = field_direction(rc, n, p);
  }

  // The reflection's factors for F_M (1 without an extinction model).
  Polarised_Extinction factors(cplx fm) const {
    return extinction ? Polarised_Extinction_Factors(rc, n, i, p, h, s2, FN, fm) : Polarised_Extinction{};
  }

  Sums evaluate() {
    Sums t;
    for (Term& term : st->terms) {
      term.FM = s * (magnetic_amplitude(rc, n, p, h, v, s2, e, term.domain) + dens.F);
      term.values = Flipping_Ratio_Terms(FN, term.FM, G, Pp, Pm, factors(term.FM));
      t.plus += term.weight * term.values.plus;
      t.minus += term.weight * term.values.minus;
    }
    t.R = t.minus > Zero_Intensity ? t.plus / t.minus : 1.0;
    return t;
  }

  // Each domain's own ratio, for the domain trace.
  void domain_trace() const {
    structure_factors::Domain_Values& dv = structure_factors::Domain_Values_Of(rc);
    dv.Phase = p;
    dv.M.clear();
    dv.Mc.clear();
    const std::size_t kinds = st->terms.size() > 0 && st->terms.back().domain.Opposite ? 2 : 1;
    for (std::size_t k = 0; k < st->terms.size(); ++k)
      (k % kinds == 0 ? dv.M : dv.Mc).push_back(static_cast<float>(st->terms[k].values.R));
  }

  // The listed amplitude of F_M and the magnetic part: the population
  // means over the terms.  A centric phase's sums run over half the atoms
  // (cosines only): the listed amplitudes and the magnetic part are those
  // of the whole cell.
  void listed_amplitudes() {
    double wsum = 0.0, FM2 = 0.0;
    cplx FM{};
    for (const Term& term : st->terms) {
      wsum += term.weight;
      FM += term.weight * term.FM;
      FM2 += term.weight * std::norm(term.FM);
    }
    if (wsum != 0.0) {
      FM /= wsum;
      FM2 /= wsum;
    } else {
      FM = st->terms.front().FM;
      FM2 = std::norm(FM);
    }
    const double icent = ph.Cen == 2 ? 2.0 : 1.0;
    A.GGI(I, N) = static_cast<float>(icent * FN.real());
    A.CCI(I, N) = static_cast<float>(icent * FN.imag());
    A.ASFA(I, N) = static_cast<float>(icent * FM.real());
    A.BSFA(I, N) = static_cast<float>(icent * FM.imag());
    A.Store_Magnetic_F2(i, n, static_cast<float>(icent * icent * FM2));
    if (m.pattern(n).Fou != 0 || m.Rpa == -1) {
      double phase = 0.0;
      if (ph.Cen == 2) {
        phase = FM.real() < 0.0 ? 3.141592653589793 : 0.0;
      } else {
        const double a = std::abs(FM);
        phase = std::asin(a * a >= 1.0e-5 ? std::clamp(FM.imag() / a, -1.0, 1.0) : 0.0);
        if (FM.real() < 0.0) phase = 3.141592653589793 - phase;
        if (phase < 0.0) phase += 2.0 * 3.141592653589793;
      }
      A.FHASEN(I, N) = static_cast<float>(phase);
    }
  }

  void add(const model::Param_Slot& ps, double d) {
    if (ps.number >= 1 && static_cast<std::size_t>(ps.number) <= A.DERIV.data.size())
      A.DERIV(ps.number) += static_cast<float>(d * (ps.code < 0.0f ? -1.0 : 1.0));
  }
  // dR/dq = sum_t w_t (dI+_t/dq - R dI-_t/dq) / sum_t w_t I-_t.
  template <class DF>
  double by_F(DF&& dF_of) const {
    double d = 0.0;
    for (const Term& term : st->terms) {
      const Flip_Terms& f = term.values;
      const cplx dF = dF_of(term);
      d += term.weight * ((f.dplus_F[0] - R * f.dminus_F[0]) * dF.real() + (f.dplus_F[1] - R * f.dminus_F[1]) * dF.imag());
    }
    return d / T.minus;
  }

  // The derivatives by the scale, the extinction parameters, the density
  // atoms' parameters and the populations, then by the moments.
  void derivatives() {
    if (scale != nullptr && s > 1.0e-4) add(*scale, by_F([&](const Term& t) { return t.FM / s; }));
    if (extinction)
      for (std::size_t j = 0; j < 6; ++j) {
        double d = 0.0;
        for (const Term& term : st->terms)
          d += term.weight * (term.values.dplus_ext[j] - R * term.values.dminus_ext[j]);
        add(pp.slot(model::Phase_Slot::Ext1 + static_cast<int>(j)), d / T.minus);
      }
    for (const auto& term : dens.Terms) add(*term.Slot, by_F([&](const Term&) { return s * term.dF; }));
    // The populations: each against the compensating reference term.
    const Term& ref = st->terms[st->reference];
    for (std::size_t k = 0; k < st->terms.size(); ++k) {
      const Term& term = st->terms[k];
      if (k == st->reference || term.population == nullptr) continue;
      add(*term.population, ((term.values.plus - ref.values.plus) - R * (term.values.minus - ref.values.minus)) / T.minus);
    }
    moment_derivatives();
  }

  // The moment parameters: R(p + d) - R(p - d) over 2d, the model restored.
  void moment_derivatives() {
    const int first = m.atoms_before(p) + 1;
    const std::vector<int> columns = magnetic_columns(ph);
    for (int a = first; a < first + ph.Nat; ++a) {
      model::Atom_Record& at = m.atom(a);
      for (const int c : columns) {
        model::Param_Slot& ps = at.slot_at(c);
        if (ps.number == 0) continue;
        const float x0 = ps.value;
        const float d = 1.0e-3f * std::max(1.0f, std::fabs(x0));
        // The field stays the direction of the model at the current values.
        ps.value = x0 + d;
        const float up = ps.value;
        const double Ru = evaluate().R;
        ps.value = x0 - d;
        const float down = ps.value;
        const double Rd = evaluate().R;
        ps.value = x0;
        add(ps, (Ru - Rd) / (static_cast<double>(up) - down));
      }
    }
  }
};

}  // namespace

float Flipping_Ratio(run::Run_Context& rc, int n, int i, int p, const std::array<float, 3>& h, int v, float s2,
                     bool derivatives) {
  Flipping_Calc c(rc, n, i, p, h, v, s2, derivatives);
  c.T = c.evaluate();
  c.R = c.T.R;
  const bool undefined = !(c.T.minus > Zero_Intensity);
  rc.State<Undefined_Marks>().at(n, i) = undefined ? 1 : 0;
  if (c.ph.Domain_Set != 0) c.domain_trace();
  c.listed_amplitudes();
  if (!c.refining || undefined) return static_cast<float>(c.R);
  c.derivatives();
  // The kernel's cache of the moments keys on their values: leave it on
  // the model as it is (the terms' values are those of the model too).
  c.evaluate();
  return static_cast<float>(c.R);
}

bool Flipping_Ratio_Undefined(run::Run_Context& rc, int n, int i) {
  return rc.State<Undefined_Marks>().at(n, i) != 0;
}

int Undefined_Flipping_Ratios(run::Run_Context& rc, int n, int first, int last) {
  int count = 0;
  for (int i = first; i <= last; ++i) count += Flipping_Ratio_Undefined(rc, n, i) ? 1 : 0;
  return count;
}

}  // namespace engine::intensities
