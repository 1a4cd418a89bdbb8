/*
 * Measures how well one powder pattern determines its refined model, then prints the result.
 * Analysis fills a Refinement_Indicators record from the run's arrays, the phase analysis and the
 * agreement factors; Analysis_Writer only reads that record and turns it into sections of the
 * summary, with short records to a second stream if there is one. The sections depend on one
 * another: the global one stores the ratios that the verdict reads, and the correlation one
 * returns the warning weight that the verdict starts from.
 */
#include "engine/results/refinement_analysis.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <span>
#include <string>

#include "engine/refine/agreement.h"
#include "engine/results/end_of_run.h"
#include "engine/model/flag_codes.h"
#include "engine/run/messages.h"
#include "engine/run/point_index.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::results {

using orbelin::text::Edit_Value;
using orbelin::text::Write_Formatted;
using run::Run_Context;

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double deg = pi / 180.0;
// Points, phases, reflections and parameters are numbered with signed ints, mostly from 1. A
// negative value would wrap to a huge index, so ranges have to be checked before the cast.
std::size_t Z(int i) { return static_cast<std::size_t>(i); }

// none marks a parameter that classes() has not met yet, which is how the first match wins.
enum class Kind { none, global, profile, intensity };

// The point of abscissa t (run::Point_Index); 0 when it lies outside the
// points.
int point_of(const Run_Context& rc, int u, double t) {
  // The abscissa is narrowed to float for the lookup. Point numbers start at 1, which leaves 0
  // free as the answer that reflections() tests for.
  const int i = run::Point_Index(rc, u, static_cast<float>(t));
  return i >= 1 && i <= rc.Model.pattern(u).NPTS ? i : 0;
}

// A number or "n/a" right-aligned in the field of the format.
std::string or_na(const std::optional<double>& v, std::string_view format, int width) {
  // An empty optional, a NaN and an infinity print alike. The width is passed separately and has
  // to agree with the format: with 8, five blanks and n/a fill the same column as F8.4.
  if (v && std::isfinite(*v)) return Write_Formatted(format, {static_cast<float>(*v)});
  std::string s(static_cast<std::size_t>(std::max(width - 3, 0)), ' ');
  return s + "n/a";
}

// Built for a single run(): the sums in r are added to and not cleared. The order of the members
// matters, because pat is initialized from m.
struct Analysis {
  Run_Context& rc;
  int u;
  const model::PCR_Model& m;
  const model::Pattern_Record& pat;
  const refine::Pattern_Agreement& ag;
  Refinement_Indicators r;

  Analysis(Run_Context& rc_, int u_)
      : rc(rc_), u(u_), m(rc_.Model), pat(m.pattern(u_)),
        ag(rc_.State<refine::Agreement_State>().of(u_)) {}

  // The corrected position of reflection j.
  double position(int j, int phase) const {
    // The stored position plus the zero and the shifts that belong to the pattern's abscissa, so
    // that it can be compared with excluded ranges and looked up as a point.
    auto& w = rc.Arrays;
    const double T = w.REFS(Z(j), model::Refs_Column::Position, Z(u));
    const double zero = pat.slot(model::Pattern_Slot::Zero).value;
    if (pat.Uni == model::uni::Time_Of_Flight) {
      const double d = w.REFS(Z(j), model::Refs_Column::Spacing, Z(u));
      // The time-of-flight shift grows with the square of the spacing: Dtt2 = 2 and d = 1.5 add
      // 4.5.
      return T + zero + pat.slot(model::Pattern_Slot::Dtt2).value * d * d;
    }
    if (pat.Uni == model::uni::Energy) {
      const double d = w.REFS(Z(j), model::Refs_Column::Spacing, Z(u));
      // In energy the same slot is divided by the squared spacing, so a zero spacing has to be
      // caught; it then gets the zero shift alone.
      return T + zero + (d != 0.0 ? pat.slot(model::Pattern_Slot::Dtt2).value / (d * d) : 0.0);
    }
    // The phase's own shifts apply to angular patterns only. They stay 0 when the decoded phase
    // number is outside 1..Nph, which also keeps phase_pattern() from being called with it.
    double zph = 0, cph = 0, sph = 0;
    if (phase >= 1 && phase <= m.Nph) {
      const model::Phase_Pattern_Record& pp = m.phase_pattern(phase, u);
      zph = pp.value(model::Phase_Slot::Zero_ph);
      cph = pp.value(model::Phase_Slot::SyCos_ph);
      sph = pp.value(model::Phase_Slot::SySin_ph);
    }
    // T is in degrees. The neutron jobs take the cosine of the whole angle, the others that of
    // half of it: for T = 60 the factor is 0.5 or about 0.866. The sine term below uses the whole
    // angle in both cases.
    const double c = (std::abs(pat.Job) == model::job::Neutron || std::abs(pat.Job) == model::job::Neutron_Calculation) ? std::cos(T * deg)
                                                                          : std::cos(0.5 * T * deg);
    return T + zero + (pat.slot(model::Pattern_Slot::SyCos).value + cph) * c + zph +
           (pat.slot(model::Pattern_Slot::SySin).value + sph) * std::sin(T * deg);
  }

  bool excluded_reflection(double t, double fwhm) const {
    // Each excluded range is widened on both sides by Wdt widths, ends included, so a peak whose
    // tail reaches into the range is dropped too. With Wdt = 4 and fwhm = 0.2, the range 30 to 32
    // rejects positions from 29.2 to 32.8.
    const double wj = pat.Wdt * fwhm;
    for (const auto& e : pat.Excluded)
      if (e[0] - wj <= t && t <= e[1] + wj) return true;
    return false;
  }

  void fractions() {
    // Takes two passes, since a fraction needs the total over the counted phases. Integrated
    // intensities of 300 and 100 give x = 0.75 and 0.25, and Bragg factors of 4 and 8 then average
    // to 5.
    r.phases.assign(Z(m.Nph), {});
    double T = 0.0;
    End_Of_Run_State& st = End_Of_Run(rc);
    for (int k = 1; k <= m.Nph; ++k) {
      Phase_Indicators& f = r.phases[Z(k - 1)];
      const Phase_Analysis& an = st.analysis(u, k);
      // A phase with the Integrated code keeps its entry, so that phase k stays at k - 1, but it
      // is left out of the total and the averages.
      f.counted = m.phase_pattern(k, u).Irf != model::irf::Integrated;
      f.S = an.Sw;
      f.Bragg_R = an.Bragg_R;
      f.RF = an.RF_Factor;
      f.x = an.SIo;
      if (f.counted) T += f.x;
    }
    for (Phase_Indicators& f : r.phases) {
      // A zero total gives every phase a fraction of 0 instead of dividing by it; the weighted
      // averages then stay 0 as well.
      f.x = f.counted && T != 0.0 ? f.x / T : 0.0;
      if (!f.counted) continue;
      r.weighted_Bragg += f.x * f.Bragg_R;
      r.weighted_RF += f.x * f.RF;
    }
  }

  void expected_rp() {
    auto& w = rc.Arrays;
    // Simulates the misfit that counting noise alone would produce: each accepted point is redrawn
    // from a Poisson law and the absolute differences are summed in D. The loop stops at the rows
    // that Y really has.
    const int n = std::min(pat.NPTS, static_cast<int>(w.Y.rows));
    const std::vector<char> excluded = run::Excluded_Points(rc, u);
    const bool use_all = false;  // the statistics of the points with Bragg contributions
    double D = 0.0;
    // Integer division, so the last region takes the remainder: n = 10 gives q = 2 and the regions
    // 1-2, 3-4, 5-6 and 7-10.
    const int q = n / 4;
    for (int i = 1; i <= n; ++i) {
      const run::Point_Reflections kr = w.KR(Z(i), Z(u));
      if (kr.Excluded) continue;
      // First and Last both 0 mean that no reflection reaches the point, so pure background enters
      // neither D nor the regional residuals.
      if (kr.First == 0 && kr.Last == 0 && !use_all) continue;
      // This vector starts at 0 while points start at 1. A point past its end counts as not
      // excluded.
      if (Z(i - 1) < excluded.size() && excluded[Z(i - 1)] != 0) continue;
      const double y = w.Y(Z(i), Z(u)), var = w.VAR(Z(i), Z(u));
      // g converts intensity to counts. With y = 200 and var = 400, g = 0.5 and the mean is 100
      // counts; a draw of 90 goes back to 180 and adds 20 to D. A ratio that is zero, negative or
      // tiny becomes 1, which also protects the division by g below.
      double g = var > 0.0 ? y / var : 0.0;
      if (g < 0.0001) g = 1.0;
      const double mean = y * g;
      double drawn = 0.0;
      // The distribution requires a positive mean. A point with y at or below 0 keeps drawn = 0
      // and adds its absolute value to D. Each draw advances rc.Random, so the result depends on
      // the generator's state on entry.
      if (mean > 0.0) {
        std::poisson_distribution<long long> pd(mean);
        drawn = static_cast<double>(pd(rc.Random));
      }
      D += std::fabs(y - drawn / g);
      const int region = i <= q ? 0 : i <= 2 * q ? 1 : i <= 3 * q ? 2 : 3;
      r.region[Z(region)] += y - w.YC(Z(i), Z(u));
    }
    // The same D is set against two sums, the observed one and the net one; a zero sum gives 0,
    // which the writer later treats as no ratio.
    r.expected_Rp = ag.bragg.SumYobs != 0.0 ? 100.0 * D / ag.bragg.SumYobs : 0.0;
    r.expected_cRp = ag.bragg.SumYnet != 0.0 ? 100.0 * D / ag.bragg.SumYnet : 0.0;
  }

  void classes() {
    const int np = m.NPARAM;
    // Sorts the refined parameters into kinds in a first pass over all the places that can hold
    // one, then in a second pass counts how often each occurs and how often outside its own kind.
    r.occurrences.assign(Z(std::max(np, 0)), 0);
    r.distinct.assign(Z(std::max(np, 0)), 0);
    std::vector<Kind> kind(Z(std::max(np, 0)), Kind::none);
    std::vector<int> phase_of(Z(std::max(np, 0)), 0);
    // Slots hold a parameter number; numbers outside 1..np are passed over in both passes, which
    // keeps every k - 1 index in range.
    auto valid = [&](int k) { return k >= 1 && k <= np; };
    // The first match of every parameter gives its class.
    for (const model::Param_Slot& s : pat.Global)
      if (valid(s.number) && kind[Z(s.number - 1)] == Kind::none) kind[Z(s.number - 1)] = Kind::global;
    // Global slots have been scanned already, so they take precedence. Within a phase the order is
    // profile slots, propagation vectors, atoms, and a parameter shared by several phases belongs
    // to the lowest-numbered one.
    for (int ph = 1; ph <= m.Nph; ++ph) {
      const model::Phase_Pattern_Record& pp = m.phase_pattern(ph, u);
      for (int s = 1; s <= static_cast<int>(pp.Profile.size()); ++s) {
        const int k = pp.Profile[Z(s - 1)].number;
        if (!valid(k) || kind[Z(k - 1)] != Kind::none) continue;
        // Slots 12 and 13 sit among the profile parameters but hold the preferred orientation,
        // which changes intensities, so they are classed with the atoms. The second pass repeats
        // this test and has to stay in step with it.
        const bool po = s == 12 || s == 13;
        kind[Z(k - 1)] = po ? Kind::intensity : Kind::profile;
        phase_of[Z(k - 1)] = ph;
        if (po) r.preferred_orientation = true;
      }
      for (const model::Propagation_Vector& v : m.phase(ph).Vectors)
        for (int c = 0; c < 3; ++c) {
          const int k = v.Number[Z(c)];
          if (!valid(k) || kind[Z(k - 1)] != Kind::none) continue;
          kind[Z(k - 1)] = Kind::profile;
          phase_of[Z(k - 1)] = ph;
        }
      // The atoms of all phases lie in one list, numbered from 1: with 5 atoms before the phase
      // and Nat = 3 the loop covers 6 to 8. The second bound stops it at the end of the list.
      const int first = m.atoms_before(ph) + 1;
      for (int a = first; a < first + m.phase(ph).Nat && a <= static_cast<int>(m.Atoms.size()); ++a)
        for (const model::Param_Slot& s : m.atom(a).Par) {
          const int k = s.number;
          if (!valid(k) || kind[Z(k - 1)] != Kind::none) continue;
          kind[Z(k - 1)] = Kind::intensity;
          phase_of[Z(k - 1)] = ph;
        }
    }
    // Each parameter is counted once, however many slots share it, and is credited to the phase of
    // its first match. Global ones have no phase and enter no phase count.
    for (int k = 1; k <= np; ++k) {
      const Kind c = kind[Z(k - 1)];
      const int ph = phase_of[Z(k - 1)];
      if (c == Kind::global) ++r.Nglob;
      if (c == Kind::profile) {
        ++r.Nprof;
        if (ph >= 1) ++r.phases[Z(ph - 1)].Nprof;
      }
      if (c == Kind::intensity) {
        ++r.Nint;
        if (ph >= 1) ++r.phases[Z(ph - 1)].Nint;
      }
    }
    // Every occurrence, and those in a place of another class.
    auto occurs = [&](int k, Kind place) {
      // Relies on the finished kinds. A parameter found first in a global slot and again in an
      // atom has occurrences 2 and distinct 1, the atom being a place of another kind.
      if (!valid(k)) return;
      ++r.occurrences[Z(k - 1)];
      if (kind[Z(k - 1)] != place) ++r.distinct[Z(k - 1)];
    };
    for (const model::Param_Slot& s : pat.Global) occurs(s.number, Kind::global);
    for (int ph = 1; ph <= m.Nph; ++ph) {
      const model::Phase_Pattern_Record& pp = m.phase_pattern(ph, u);
      for (int s = 1; s <= static_cast<int>(pp.Profile.size()); ++s)
        occurs(pp.Profile[Z(s - 1)].number, s == 12 || s == 13 ? Kind::intensity : Kind::profile);
      for (const model::Propagation_Vector& v : m.phase(ph).Vectors)
        for (int c = 0; c < 3; ++c) occurs(v.Number[Z(c)], Kind::profile);
      const int first = m.atoms_before(ph) + 1;
      for (int a = first; a < first + m.phase(ph).Nat && a <= static_cast<int>(m.Atoms.size()); ++a)
        for (const model::Param_Slot& s : m.atom(a).Par) occurs(s.number, Kind::intensity);
    }
  }

  void reflections() {
    auto& w = rc.Arrays;
    // Counts the reflections that stand alone once resolution is allowed for. Slots run from 1 to
    // the total over the active phases, capped at the rows of IREFS.
    int R = 0;
    for (int ph = 1; ph <= m.Nph; ++ph)
      if (!m.phase(ph).Phase_Inactive) R += m.phase_pattern(ph, u).Reflection_Count;
    R = std::min(R, static_cast<int>(w.IREFS.rows));
    auto fraction = [&](int ph) { return ph >= 1 && ph <= m.Nph ? r.phases[Z(ph - 1)].x : 0.0; };
    for (int j = 1; j <= R; ++j) {
      const run::Reflection_Code cj = run::Reflection_Code::Decode(w.IREFS(Z(j), Z(u)));
      const double fwhm = w.REFS(Z(j), model::Refs_Column::Width, Z(u));
      const double tj = position(j, cj.phase);
      if (excluded_reflection(tj, fwhm)) continue;
      // Only reflections of the first wavelength are counted, and the neighbour loop applies the
      // same test, so lines of another wavelength add neither reflections nor overlaps.
      if (cj.wavelength != 1) continue;
      // A reflection kept beyond the last point (the margin up to
      // Thmax + the peak range) has no point code to read.
      const int i = point_of(rc, u, tj);
      if (i == 0) continue;
      ++r.n_ind;
      r.fwhm_sum += fwhm;
      // Slots start at 1, so 0 means that none has been accepted yet. Both ends are slot numbers,
      // not positions.
      if (r.first == 0) r.first = j;
      r.last = j;
      const run::Point_Reflections kr = w.KR(Z(i), Z(u));
      // Neighbours are sought only among the reflections that reach the point under this peak.
      // Clamping to 1..R keeps the indices valid, and an empty list simply skips the loop.
      const int k1 = std::max(1, kr.First), k2 = std::min(kr.Last, R);
      Phase_Indicators* own = cj.phase >= 1 && cj.phase <= m.Nph ? &r.phases[Z(cj.phase - 1)] : nullptr;
      // The strict comparison keeps the first of equally narrow reflections. The position stored
      // with it is the uncorrected one.
      if (own && fwhm < own->min_fwhm) {
        own->min_fwhm = fwhm;
        own->sharpest = w.REFS(Z(j), model::Refs_Column::Position, Z(u));
      }
      // A sums the fractions of neighbours of any phase, B those of the same phase only, one entry
      // for each window width.
      std::array<double, 3> A{}, B{};
      for (int k = k1; k <= k2; ++k) {
        const run::Reflection_Code ck = run::Reflection_Code::Decode(w.IREFS(Z(k), Z(u)));
        if (ck.wavelength != 1) continue;
        const double tk = position(k, ck.phase);
        const double xk = fraction(ck.phase);
        for (int level = 0; level < 3; ++level) {
          // The windows are 1, 1/2 and 1/4 of the width to either side, ends included: fwhm = 0.2
          // gives 0.2, 0.1 and 0.05. The reflection itself lies inside all three, so if it is in
          // the list it adds its own fraction.
          const double half = fwhm / (level == 0 ? 1.0 : level == 1 ? 2.0 : 4.0);
          if (tj - half <= tk && tk <= tj + half) {
            A[Z(level)] += xk;
            if (ck.phase == cj.phase) B[Z(level)] += xk;
          }
        }
      }
      const double xj = fraction(cj.phase);
      for (int level = 0; level < 3; ++level) {
        // The floor of 1 keeps a reflection from contributing more than its own fraction. In a
        // single-phase pattern x = 1: a lone reflection adds 1, and each of three within one
        // window adds 1/3. Overlap with another phase lowers the pattern's number but not the
        // phase's own, which divides by B.
        const double a = std::max(A[Z(level)], 1.0), b = std::max(B[Z(level)], 1.0);
        r.Enref[Z(level)] += xj / a;
        if (own) own->Enref[Z(level)] += xj / b;
      }
      if (own) ++own->Nref;
    }
    // Without an accepted reflection both optionals stay empty and print as n/a.
    if (r.n_ind > 0) {
      r.average_fwhm = r.fwhm_sum / r.n_ind;
      const int n = pat.NPTS;
      if (pat.Const_Step == 1 && pat.Step != 0.0f) {
        r.fwhm_over_step = *r.average_fwhm / pat.Step;
      } else if (n >= 2) {
        // Without a constant step the mean one is used: a span of 100 over 1001 points is 0.1, so
        // an average width of 0.3 makes 3 steps.
        const double span = w.TXV(Z(n), Z(u)) - w.TXV(1, Z(u));
        if (span != 0.0) r.fwhm_over_step = *r.average_fwhm * (n - 1) / span;
      }
    }
  }

  Refinement_Indicators run() {
    // Has to come first: it sizes r.phases, which classes() and reflections() index, and sets the
    // fractions that reflections() uses as weights.
    fractions();
    expected_rp();
    classes();
    reflections();
    return r;
  }
};

}  // namespace

Refinement_Indicators Refinement_Analysis_Indicators(Run_Context& rc, int u) { return Analysis(rc, u).run(); }

namespace {

// The writer of the analysis of pattern u: the summary (8) and, when Rpa is
// above 0, the records of the .rpa file (2).
struct Analysis_Writer {
  // Most members are references, so the context, the indicators and the stream must outlive the
  // writer. The declaration order is also the initialization order: pat and rpa need m, s needs
  // ag, and dtt1 needs pat.
  Run_Context& rc;
  int u;
  const Refinement_Indicators& r;
  const model::PCR_Model& m;
  const model::Pattern_Record& pat;
  const refine::Pattern_Agreement& ag;
  const refine::Agreement_Set& s;
  std::fstream& out;
  std::fstream* rpa;
  const float dtt1;
  const std::string dq = "\"";
  // (Effective number of reflections)/(number of intensity parameters) at
  // p = 1, 1/2, 1/4, set by the global indicators.
  std::array<double, 3> ratios{};

  Analysis_Writer(Run_Context& rc_, int u_, const Refinement_Indicators& r_, std::fstream& out_)
      : rc(rc_), u(u_), r(r_), m(rc_.Model), pat(m.pattern(u_)),
        ag(rc_.State<refine::Agreement_State>().of(u_)), s(ag.bragg), out(out_),
        rpa(m.Rpa > 0 ? run::Channel_Stream(rc_, run::Rpa_Channel) : nullptr),
        dtt1(pat.slot(model::Pattern_Slot::Dtt1).value) {}

  void L(std::string_view t) const { out << t << '\n'; }
  // Formats the values and ends the line through L, so a format needs no newline of its own.
  void F(std::string_view f, std::initializer_list<Edit_Value> v) const { L(Write_Formatted(f, v)); }
  void lines(std::initializer_list<const char*> ts) const {
    for (const char* t : ts) L(t);
  }

  // The phases of the phase tables: counted and contributing to the pattern.
  bool shown(int k) const { return r.phases[Z(k - 1)].counted && m.phase_pattern(k, u).Contribution != 0; }

  // The title and the positions of the first and last independent reflections.
  void reflection_range() const {
    const std::string dashes = "       ----------------------------------------------------";
    L("");
    L("");
    L(dashes);
    F("(A,I2,A)", {"       -    ANALYSIS OF THE REFINEMENT FOR PATTERN # ", u, "   -"});
    L(dashes);
    L("");
    L("");
    L(" => GLOBAL INDICATORS:");
    L("");
    L("    The first and last reflections appears at:");
    auto& w = rc.Arrays;
    // The stored position, without the corrections that position() adds; 0 stands for no slot.
    auto T_of = [&](int j) { return j >= 1 ? w.REFS(Z(j), model::Refs_Column::Position, Z(u)) : 0.0f; };
    // The reciprocal spacing 1/d in each abscissa. Time of flight is taken as dtt1 * d and energy
    // as dtt1 / d; angles use 2 sin(theta) / lambda with half of the stored angle. Zero divisors
    // give 0.
    auto s_of = [&](double T) -> double {
      if (pat.Uni == model::uni::Time_Of_Flight) return T != 0.0 ? dtt1 / T : 0.0;
      if (pat.Uni == model::uni::Energy) return dtt1 != 0.0f ? T / dtt1 : 0.0;
      return pat.Lambda1 != 0.0f ? 2.0 * std::sin(0.5 * T * deg) / pat.Lambda1 : 0.0;
    };
    if (r.n_ind > 0) {
      const double T1 = T_of(r.first), T2 = T_of(r.last);
      const double s1 = s_of(T1), s2 = s_of(T2);
      const double D1 = s1 != 0.0 ? 1.0 / s1 : 0.0, D2 = s2 != 0.0 ? 1.0 / s2 : 0.0;
      // Half of s, so 4 pi times it is Q = 2 pi / D. For s = 0.5: D = 2, q = 0.25 and Q = 3.1416.
      const double q1 = D1 != 0.0 ? 0.5 / D1 : 0.0, q2 = D2 != 0.0 ? 0.5 / D2 : 0.0;
      F("(A,2F14.3)", {"    2theta(degrees)/T.O.F(microsecs)/Energy(KeV) => ", T1, T2});
      F("(A,2F10.4)", {"    s (angstroms-1) => ", s1, s2});
      F("(A,2F10.4)", {"    D (angstroms  ) => ", D1, D2});
      F("(A,2F10.4)", {"    sin(theta/lamb) => ", q1, q2});
      F("(A,2F10.4)", {"    Q (angstroms-1) => ", 4.0 * pi * q1, 4.0 * pi * q2});
    } else {
      L("    2theta(degrees)/T.O.F(microsecs)/Energy(KeV) =>            n/a           n/a");
    }
  }

  // The global indicators: widths, residuals by region, expected and
  // observed agreement, effective numbers of reflections and parameters by
  // kind with their ratios (and their .rpa records).
  void global_indicators() {
    L("");
    L("    The average FWHM is: " + or_na(r.average_fwhm, "(F8.4)", 8) + "  Fwhm(av)/step = " +
      or_na(r.fwhm_over_step, "(F8.4)", 8));
    L("");
    F("(A,4F11.2,A)", {" => Sum(Yiobs-Yical): ", r.region[0], r.region[1], r.region[2], r.region[3],
                       " <- Four regions"});
    F("(A,F11.2)", {"            Total ->  ", r.region[0] + r.region[1] + r.region[2] + r.region[3]});
    L("");
    // Left empty when the expected factor is 0, for instance when no point passed the filters. The
    // summary then shows n/a, while the EXRP record carries 0.
    const std::optional<double> ratio =
        r.expected_Rp > 0.0 ? std::optional<double>(s.Rp / r.expected_Rp) : std::nullopt;
    F("(A,F8.2,A,F8.2)", {"  Expected Rp (background uncorrected): ", r.expected_Rp, " Observed-> ", s.Rp});
    F("(A,F8.2,A,F8.2)", {"  Expected cRp(background   corrected): ", r.expected_cRp, " Observed-> ", s.cRp});
    L("  -> Ratio Rp/Exp=cRp/cExp: " + or_na(ratio, "(F8.2)", 8));
    F("(A,F8.2)", {"  Weighted Average Bragg R-factor: ", r.weighted_Bragg});
    F("(A,F8.2)", {"  Weighted Average      RF-factor: ", r.weighted_RF});
    F("(A,F8.2)", {"  Reduced Chi-square : ", s.Chi2});
    L("");
    F("(A,I6)", {" => Total number of " + dq + "independent" + dq + " reflections: ", r.n_ind});
    L("    Effective number (account for resolution) of reflections: ");
    F("(A,F6.1)", {"                      at level p=1.00  :", r.Enref[0]});
    F("(A,F6.1)", {"                      at level p=0.50  :", r.Enref[1]});
    F("(A,F6.1)", {"                      at level p=0.25  :", r.Enref[2]});
    L("");
    L("    A reflection contributes as x/(x+nearest), where " + dq + "x" + dq + "  ");
    L("    is the fraction of the total area of the current phase and ");
    L("   " + dq + "nearest" + dq + " is the number of adjacent reflections verifying the formula:");
    L("");
    L("    Postn-p*FWHM <= Postn(adjacent) <= Postn+p*FWHM ");
    L("");
    L("   " + dq + "nearest" + dq + " is weighted by the corresponding " + dq + "x(s)" + dq + " ");
    L("");
    F("(A,I6)", {" =>             Number of global  refined parameters: ", r.Nglob});
    F("(A,I6)", {"                Number of profile refined parameters: ", r.Nprof});
    F("(A,I6)", {"    Number of intensity-affecting refined parameters: ", r.Nint});
    L("      (Preferred orientation belongs to this class)   ");
    // With no intensity parameter the divisor is 1 and the ratios equal the effective numbers.
    const double nint1 = std::max(r.Nint, 1);
    // Kept in the object for verdict(), which is why this method is not const. The order is p = 1,
    // 1/2, 1/4; the lines below print it as 1/4, 1, 1/2, whereas the SOLV record keeps it.
    ratios = {r.Enref[0] / nint1, r.Enref[1] / nint1, r.Enref[2] / nint1};
    L("");
    L(" => (Effective Number of reflections)/(Number of intensity parameters)= refni");
    F("(A,F6.1)", {"      Ratio ( Optimistic view,p=0.25): ", ratios[2]});
    F("(A,F6.1)", {"      Ratio (Pessimistic view,p=1.00): ", ratios[0]});
    F("(A,F6.1)", {"      Ratio (   Eclectic view,p=0.50): ", ratios[1]});
    if (rpa) {
      *rpa << Write_Formatted("(A,2F8.3)", {"EXRP ", r.expected_Rp, ratio.value_or(0.0)}) << '\n'
           << Write_Formatted("(A,I5,3F8.2)", {"REFL ", r.n_ind, r.Enref[0], r.Enref[1], r.Enref[2]}) << '\n'
           << Write_Formatted("(A,3I5)", {"REFP ", r.Nglob, r.Nprof, r.Nint}) << '\n'
           << Write_Formatted("(A,3F8.2)", {"SOLV ", ratios[0], ratios[1], ratios[2]}) << '\n';
    }
  }

  // The phase tables: the sharpest reflection of every phase, then its
  // share of the intensity, parameters and effective reflections.
  void phase_indicators() const {
    L("");
    L(" => PHASE DEPENDENT INDICATORS:");
    L("");
    L(" => Positions and FWHM of the sharpest reflection");
    L("");
    L("     Phase  2Theta/TOF  FWHM     Q       DQ      Delta   Dd/d(%)");
    L("");
    for (int k = 1; k <= m.Nph; ++k) {
      if (!shown(k)) continue;
      const Phase_Indicators& f = r.phases[Z(k - 1)];
      const double F_ = f.min_fwhm, P = f.sharpest;
      double Q = 0, DQ = 0, rel = 0;
      if (pat.Uni == model::uni::Time_Of_Flight || pat.Uni == model::uni::Energy) {
        Q = pat.Uni == model::uni::Time_Of_Flight ? (P != 0.0 ? 2.0 * pi * dtt1 / P : 0.0) : (dtt1 != 0.0f ? 2.0 * pi * P / dtt1 : 0.0);
        // Position and Q are proportional or inversely proportional here, so to first order the
        // relative width is the same in both: a width of 1 % in P is 1 % in Q.
        DQ = P != 0.0 ? F_ * Q / P : 0.0;
        rel = P != 0.0 ? 100.0 * F_ / P : 0.0;
      } else if (pat.Lambda1 != 0.0f) {
        Q = 4.0 * pi * std::sin(0.5 * P * deg) / pat.Lambda1;
        // The derivative of Q with respect to the angle times the width: the factor is 2 pi * pi /
        // 180, which covers the half angle and a width given in degrees.
        DQ = 0.1096622 * F_ * std::cos(0.5 * P * deg) / pat.Lambda1;
        rel = Q != 0.0 ? 100.0 * DQ / Q : 0.0;
      }
      const double V = m.phase_pattern(k, u).Cell_Volume;
      // The step counts the reduced operators: a group with its centre off
      // the origin gives the step it gives with its centre at the origin.
      const double delta = V * Q * Q != 0.0 ? 19.739208 * m.phase(k).Reduced_Operators() / (V * Q * Q) : 0.0;
      F("(I8,2X,F9.2,F9.4,F9.4,2F9.5,F7.3)", {k, P, F_, Q, DQ, delta, rel});
    }
    L("");
    L("   Q ,DQ(FWHM in Q-space) and Delta are given in 1/angstroms");
    L(" Delta is the expected step between consecutive reflections at Q");
    L("");
    L(" Phase    %Cont  Nintdp  Nprofp   Nref      Enref(Effective)");
    L("                                         R:p=1  R:p=1/2  R:p=1/4");
    for (int k = 1; k <= m.Nph; ++k) {
      if (!shown(k)) continue;
      const Phase_Indicators& f = r.phases[Z(k - 1)];
      const double n1 = std::max(f.Nint, 1);
      F("(1X,I5,F8.2,3I8,3F8.2)", {k, 100.0 * f.x, f.Nint, f.Nprof, f.Nref, f.Enref[0], f.Enref[1], f.Enref[2]});
      // The ratios belong under the effective numbers of the line above: 38 columns are 1 + 5 + 8
      // + 3 * 8, the width of everything before them. Changing one format means changing the
      // other.
      F("(38X,3F8.2)", {f.Enref[0] / n1, f.Enref[1] / n1, f.Enref[2] / n1});
    }
    lines({"  Where:", "  %Cont: percentage of the total integrated intensity (100x)",
           " Nintdp: Number of intensity-affecting refined parameters",
           " Nprofp: Number of profile refined parameters"});
    L("   Nref: Number " + dq + "independent" + dq + " contributing reflections");
    L("  Enref: Effective Number of reflections for each p-value");
    L("R:p=1/n: Ratio Enref(Effective)/Nintdp");
  }

  // The analysis of the standard deviations: degrees of freedom and chi2
  // of every phase, the parameter-count estimate and the SCOR factors
  // (with their .rpa records).
  void standard_deviations() const {
    L("");
    L("");
    L(" => ANALYSIS OF STANDARD DEVIATIONS");
    L("");
    const double chi2 = s.Chi2;
    for (int k = 1; k <= m.Nph; ++k) {
      if (!shown(k)) continue;
      const Phase_Indicators& f = r.phases[Z(k - 1)];
      std::array<double, 3> df{}, c2{};
      for (int p = 0; p < 3; ++p) {
        // Never below 1, so a phase with more parameters than effective reflections still gets a
        // finite chi2: Enref = 12.5 and Nint = 4 give 8.5, while Nint = 20 gives 1.
        df[Z(p)] = std::max(1.0, f.Enref[Z(p)] - f.Nint);
        c2[Z(p)] = f.S / df[Z(p)];
      }
      F("(A,I2,A,3F8.2)", {"    Phase: ", k, " Degrees of freedom for p=1, 1/2, 1/4: ", df[0], df[1], df[2]});
      F("(13X,A,3F8.2)", {" Chi2 based on integrated intensities: ", c2[0], c2[1], c2[2]});
    }
    // The parameter-count estimate; undefined where Enref equals Nint.
    const int M = static_cast<int>(r.Nglob - s.N + r.Nprof + 0);
    std::array<std::optional<double>, 3> est;
    for (int p = 0; p < 3; ++p) {
      const double den = r.Enref[Z(p)] - r.Nint;
      if (den != 0.0) est[Z(p)] = std::fabs(M / den + 1.0);
    }
    L(std::string(13, ' ') + " Parameter-count estimate (eq. of LS): " + or_na(est[0], "(F8.2)", 8) +
      or_na(est[1], "(F8.2)", 8) + or_na(est[2], "(F8.2)", 8));
    L("");
    L(" => Standard deviations concern the PRECISION of parameters and");
    L("    represent ACCURACY only if there is no systematic errors");
    L("    A better estimate of the accuracy of structural parameters");
    L("    is obtained multiplying sigmas by the parameter SCOR");
    F("(A,F8.4,A)", {" -> SCOR = ", ag.Scor, " {serial correl.}  "});
    // The square root of the average width in steps: 9 steps give a factor of 3. It stays empty,
    // and prints n/a, when that width is undefined.
    const std::optional<double> resolution =
        r.fwhm_over_step ? std::optional<double>(std::sqrt(std::fabs(*r.fwhm_over_step))) : std::nullopt;
    L(" -> SCOR = " + or_na(resolution, "(F8.4)", 8) + " {resolution}      ");
    if (rpa) *rpa << Write_Formatted("(A,F10.4)", {"SCOR ", ag.Scor}) << '\n';
    L("  Modified parameter-count formula applied:");
    for (int k = 1; k <= m.Nph; ++k) {
      const Phase_Indicators& f = r.phases[Z(k - 1)];
      // Tests counted and not shown(), so a phase with no contribution, missing from the tables
      // above, still gets its line here.
      if (!f.counted) continue;
      std::array<double, 3> e{};
      for (int p = 0; p < 3; ++p) {
        const double df = std::max(1.0, f.Enref[Z(p)] - f.Nint);
        // The phase's chi2 over the pattern's, under a square root: S = 34, df = 8.5 and chi2 = 1
        // give 2. A phase without reflections, or a chi2 that is not positive, gives 0.
        e[Z(p)] = f.Nref > 0 && chi2 > 0.0 ? std::sqrt(std::fabs((f.S / df) / chi2)) : 0.0;
      }
      F("(A,3F8.4)", {"    SCOR(p=1,1/2,1/4) = ", e[0], e[1], e[2]});
      // The phase number with all its digits.
      if (rpa) *rpa << "SCOR" << k << "  " << Write_Formatted("(3F8.2)", {e[0], e[1], e[2]}) << '\n';
    }
    std::string expected = "    SCOR(expected Si) = ";
    // The optional is tested for presence, not for its value. The n/a text is 8 characters wide,
    // like F8.4.
    for (int p = 0; p < 3; ++p)
      expected += est[Z(p)] && chi2 > 0.0 ? Write_Formatted("(F8.4)", {std::sqrt(*est[Z(p)] / chi2)})
                                           : std::string("     n/a");
    L(expected);
    L(" => WARNING: parameter-count estimate uncertain! ");
    L("            These indicators are under test....");
  }

  // The parameters refined in more than one place, and those in places of
  // distinct kinds; returns the warning weight of the latter (4 each).
  int correlated_parameters() const {
    L("");
    L(" => ANALYSIS OF CORRELATED PARAMETERS ");
    L("");
    int correlated = 0, W = 0;
    // One occurrence is the normal case; from two on, one refined number drives several places.
    // Index k holds parameter k + 1.
    for (std::size_t k = 0; k < r.occurrences.size(); ++k)
      if (r.occurrences[k] > 1) {
        ++correlated;
        F("(A,I4,A,I4,A)", {"  -> The parameter: ", static_cast<int>(k + 1), " appears", r.occurrences[k], " times"});
      }
    F("(A,I4)", {"  -> The number of correlated parameters is :", correlated});
    L("");
    for (std::size_t k = 0; k < r.distinct.size(); ++k)
      if (r.distinct[k] > 0) {
        F("(A,I4,A)", {" => WARNING!!!  Parameter: ", static_cast<int>(k + 1), " -> correlation of distinct kind"});
        // One such parameter is enough to reach the threshold of 4 in verdict(), which then asks
        // for a careful check and prints no favourable message.
        W += 4;
      }
    return W;
  }

  // The warnings on chi2, R-Bragg, preferred orientation and the eclectic
  // ratio, then the verdict on the refinement; W is the warning weight so far.
  void verdict(int W) const {
    const double chi2 = s.Chi2;
    // E is the ratio at p = 1/2. It is 0 until global_indicators() has run, and the low-ratio
    // warning would then appear regardless of the data.
    const double RB = r.weighted_Bragg, E = ratios[1];
    if (chi2 < 0.9) {
      lines({" => WARNING!:", "  Reduced Chi-square  TOO LOW, probably the standard deviations",
             "  of the data are not correct and/or you are using an excessive", "  number of parameters"});
      ++W;
    }
    if (r.preferred_orientation && std::abs(pat.Job) == model::job::Neutron) {
      L(" => WARNING!:");
      L("  Are you really dealing with a preferred orientation problem?");
      ++W;
    }
    // Adds no weight, unlike the other warnings: the model is taken as good and the misfit is put
    // down to the profile.
    if (chi2 > 10.0 && RB < 8.0) {
      lines({" => WARNING!:", "  Reduced Chi-square  TOO HIGH, the model is probably good but",
             "  the residuals are dominated by systematic errors in profile."});
      if (RB > 5.0) L("  Try to improve the peak shape model!");
    }
    if (chi2 > 10.0 && RB >= 8.0) {
      lines({" => WARNING!:", "  Reduced Chi-square and average R-Bragg are TOO HIGH",
             "  the model should be improved  "});
      ++W;
    }
    if (E < 4.0) {
      lines({" => WARNING!:", "  Eclectic-view-ratio is TOO LOW (<4), if there is no constraint",
             "  your intensity-affecting parameters could be rather inaccurate !"});
      ++W;
    }
    // G grades refinements with a weighted Bragg factor below 8, H those from 8 up. Both stay 0
    // for chi2 above 10, where the warnings stand alone. For chi2 = 2: RB = 4 gives G = 10, RB = 6
    // gives G = 1, RB = 12 gives H = 5 and RB = 20 gives H = 1.
    int G = 0, H = 0;
    if (chi2 <= 10.0) {
      if (RB < 5.0)
        G = chi2 < 3.0 ? 10 : chi2 == 3.0 ? 1 : 5;
      else if (RB < 8.0)
        G = 1;
      else if (RB < 15.0)
        H = chi2 < 3.0 ? 5 : 1;
      else
        H = 1;
    }
    // Weights of 2 and 3 print no closing line. One minor warning still allows most of the
    // favourable messages, but the best of them needs a weight of 0.
    if (W >= 4) {
      L(" => Please, check carefully what are you doing!");
    } else if (W <= 1) {
      if (G == 1) L(" => Your refinement could still be improved!");
      if (G == 5) L(" => Your refinement seems to be rather good!");
      if (G == 10 && W == 0) L(" => Your refinement seems to be very good!");
      if (H == 1) {
        L(" => Your Chi-square is NOT HIGH but the model could be improved");
        L("    if the statistic is good enough!");
      }
      if (H == 5) {
        L(" => Chi-square is LOW but the HIGH R-Bragg factor can be due to");
        L("    a bad structural model and/or a rather poor statistic");
      }
    }
  }
};

}  // namespace

void Write_Refinement_Analysis(Run_Context& rc, int u) {
  const int clock[1] = {0};
  // Seeding has to precede the indicators, because expected_rp() draws from rc.Random.
  run::Init_Random_Seed(rc, clock);
  const Refinement_Indicators r = Refinement_Analysis_Indicators(rc, u);
  std::fstream* out = run::Channel_Stream(rc, run::Summary_Channel);
  // Without a summary stream nothing is written, the .rpa records included, though the random
  // draws have been made by then.
  if (!out) return;
  Analysis_Writer a(rc, u, r, *out);
  a.reflection_range();
  a.global_indicators();
  a.phase_indicators();
  a.standard_deviations();
  const int W = a.correlated_parameters();
  a.verdict(W);
}

}  // namespace engine::results
