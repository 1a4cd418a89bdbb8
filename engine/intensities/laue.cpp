/*
 * Compares Laue intensities, where each observation has its own wavelength, with calculated ones
 * and adds the rows to the least squares. Setup_Laue_Spectrum generates a reflection list per
 * phase, and Assign_Laue_Reflections ties observed rows to entries of that list.
 * Calc_Laue_Intensities_LSQ then computes F^2 once per matched entry, has
 * Laue_Reflection_Corrections scale it for each observation, and sums overlap groups into rows of
 * the normal equations. The steps share the Laue_Tables kept in the run state, so the setup has to
 * come before the calculation. Match indices count from 1, and 0 means no generated reflection.
 */
#include "engine/intensities/laue.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "engine/intensities/integrated_lsq.h"
#include "engine/intensities/reflection_f2.h"
#include "engine/intensities/spectrum.h"
#include "engine/refine/cycle_state.h"
#include "engine/refine/normal_equations.h"
#include "engine/model/flag_codes.h"
#include "engine/run/messages.h"
#include "engine/run/run_files.h"
#include "orbelin/reflections/reflection_generation.h"
#include "orbelin/reflections/reflection_records.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::intensities {

namespace {

using orbelin::text::Write_F;
using orbelin::text::Write_I;
using model::Pattern_Slot;

constexpr double kDegree = 3.14159265358979323846 / 180.0;

// The rows of phase p in pattern n: last (its top) down to first.
void Phase_Rows(const run::Run_Context& rc, int n, int p, int& first, int& last) {
  // Phases are stacked downwards from MaxREFLX. With 1000 rows, 119 reflections in phase 1 and 7
  // in phase 2, phase 1 takes rows 1000 to 882 and phase 2 rows 881 to 875. A phase without
  // reflections gets first = last + 1, so loops over it do nothing.
  int top = rc.Dims.MaxREFLX;
  for (int q = 1; q < p; ++q) top -= rc.Model.phase_pattern(q, n).Nrefl_Int;
  last = top;
  first = std::max(1, top - rc.Model.phase_pattern(p, n).Nrefl_Int + 1);
}

// The sign of Irf is ignored, and in a single-crystal calculation a phase of a Laue pattern counts
// whatever its Irf.
bool Laue_Phase_Of(const model::PCR_Model& m, int p, int n) {
  const model::Phase_Pattern_Record& pp = m.phase_pattern(p, n);
  return m.pattern(n).Uni == model::uni::Laue && (std::abs(pp.Irf) == model::irf::Integrated || m.Cry == model::cry::Single_Crystal_Calculation);
}

// Adds v (times the place's multiplier) at the parameter of the place.
void Put(std::span<float> deriv, const model::Param_Slot& s, float v) {
  // Parameter numbers count from 1; a number outside the span, such as 0 for an unrefined place,
  // writes nothing. The entry is overwritten, not accumulated, so callers must not leave other
  // derivatives in the span that they still need.
  if (s.number >= 1 && s.number <= static_cast<int>(deriv.size()))
    deriv[static_cast<std::size_t>(s.number - 1)] = s.code * v;
}

}  // namespace

// Replaces the tables whole, so matches, F^2 values and listings from an earlier call are lost. A
// phase has one list for the whole run, which therefore has to span the limits of the Laue
// patterns together.
void Setup_Laue_Spectrum(run::Run_Context& rc) {
  const model::PCR_Model& m = rc.Model;
  Laue_Tables& T = rc.State<Laue_Tables>();
  T = Laue_Tables{};
  T.phases.assign(static_cast<std::size_t>(m.Nph), {});
  T.match.assign(static_cast<std::size_t>(std::max(m.NPATT, 0)), {});
  T.listing.assign(T.match.size(), {});
  T.listed.assign(T.match.size(), 0);
  float smin = 50.0f, smax = 0.0f, vmax = 0.0f;
  int mult = 0;
  std::vector<char> laue(static_cast<std::size_t>(m.Nph), 0);
  for (int p = 1; p <= m.Nph; ++p) {
    const model::Phase_Record& ph = m.phase(p);
    vmax = std::max(vmax, ph.Cell.Volume);
    // The largest volume and the smallest nonzero multiplicity give one estimate large enough to
    // share among the phases, since a bigger cell or lower symmetry has more unique reflections.
    // The value 0 stands for no multiplicity seen yet.
    if (ph.Spg.Multiplicity > 0) mult = mult == 0 ? ph.Spg.Multiplicity : std::min(mult, ph.Spg.Multiplicity);
    for (int n = 1; n <= m.NPATT; ++n) {
      if (m.pattern(n).Uni != model::uni::Laue || m.phase_pattern(p, n).Contribution == 0) continue;
      laue[static_cast<std::size_t>(p - 1)] = 1;
      smin = std::min(smin, m.pattern(n).Thmin);
      smax = std::max(smax, m.pattern(n).Thmax);
    }
  }
  // Clamped because it becomes the length of a vector.
  const int estimate = std::max(0, orbelin::reflections::Estimate_Reflection_Count(smax, vmax, smin, mult));
  for (int p = 1; p <= m.Nph; ++p) {
    if (!laue[static_cast<std::size_t>(p - 1)]) continue;
    const model::Phase_Record& ph = m.phase(p);
    std::vector<orbelin::reflections::Hkl_Record> list(static_cast<std::size_t>(estimate));
    int count = estimate;
    orbelin::reflections::Generate_Hkl_Sorted(ph.Cell, ph.Spg, true, smin, smax, "S", count, list);
    Laue_Tables::Phase_List& L = T.phases[static_cast<std::size_t>(p - 1)];
    // The bound holds even if count comes back larger than the room given to the generator.
    for (int j = 0; j < std::min(count, estimate); ++j) {
      const auto& r = list[static_cast<std::size_t>(j)];
      L.hkl.push_back({r.H[0], r.H[1], r.H[2]});
      L.s.push_back(r.S);
    }
    // F2 and matched run parallel to hkl and s: one index addresses the same reflection in the
    // four vectors.
    L.F2.assign(L.s.size(), 0.0f);
    L.matched.assign(L.s.size(), 0);
  }
  // Matching waits until the lists of the phases are complete, because it walks through the phases
  // of a pattern.
  for (int n = 1; n <= m.NPATT; ++n)
    if (m.pattern(n).Uni == model::uni::Laue) Assign_Laue_Reflections(rc, n);
}

// Ties each observed row of pattern n to the first generated reflection that is
// symmetry-equivalent and close enough in s. It rebuilds the pattern's match and listing, but the
// matched flags of the phase lists are only set here, never cleared, so they gather over patterns.
void Assign_Laue_Reflections(run::Run_Context& rc, int n) {
  const model::PCR_Model& m = rc.Model;
  run::Work_Arrays& A = rc.Arrays;
  const model::Pattern_Record& pat = m.pattern(n);
  Laue_Tables& T = rc.State<Laue_Tables>();
  const auto N = static_cast<std::size_t>(n);
  if (T.match.size() < N) {
    T.match.resize(N);
    T.listing.resize(N);
  }
  T.listed.resize(T.match.size(), 0);
  std::vector<int>& match = T.match[N - 1];
  // Indexed directly by row number, 1 to MaxREFLX; element 0 is unused.
  match.assign(static_cast<std::size_t>(rc.Dims.MaxREFLX) + 1, 0);
  int rows = 0;
  for (int p = 1; p <= m.Nph; ++p) rows += m.phase_pattern(p, n).Nrefl_Int;
  T.listing[N - 1].assign(static_cast<std::size_t>(rows), Laue_Listing_Entry{});
  // The histogram of the observed wavelengths: 100 abscissae over the band.
  T.histogram.fill(0);
  const float step = (pat.Lambda_max - pat.Lambda_min) / 99.0f;
  std::ostream& con = run::Console_Output(rc);
  for (int u = 1; u <= m.Nph; ++u) {
    if (!Laue_Phase_Of(m, u, n) || T.phases.size() < static_cast<std::size_t>(u)) continue;
    const Laue_Tables::Phase_List& L = T.phases[static_cast<std::size_t>(u - 1)];
    if (L.s.empty()) continue;
    const model::Phase_Record& ph = m.phase(u);
    int first = 0, last = 0, assigned = 0, unassigned = 0;
    Phase_Rows(rc, n, u, first, last);
    if (m.phase_pattern(u, n).Nrefl_Int <= 0) continue;
    for (int M = last; M >= first; --M) {
      const auto R = static_cast<std::size_t>(M);
      // Rows with a nonzero IHKL keep match 0 and stay out of the histogram and the counts.
      if (A.IHKL(R, N) != 0) continue;
      if (pat.Multiphase && A.Code_ph(static_cast<std::size_t>(first), N) != u) continue;
      const run::Reflection_Code c = run::Reflection_Code::Decode(A.IREFS(R, N));
      const float lambda = A.REFS(R, model::Refs_Column::Alpha, N);
      // For a band of 0.8 to 3.0 the step is 2.2 / 99 = 0.0222, so a wavelength of 1.7 gives 40.5
      // and falls in bin 40. Wavelengths outside the band are counted in the end bins, and a band
      // of no width puts everything in bin 0.
      int bin = step > 0.0f ? static_cast<int>(std::floor((lambda - pat.Lambda_min) / step)) : 0;
      bin = std::clamp(bin, 0, 99);
      ++T.histogram[static_cast<std::size_t>(bin)];
      const float s = A.REFS(R, model::Refs_Column::Spacing, N), ds = pat.Delta_SinT_Lamb;
      // The binary searches rely on the list ascending in s. With s = 0.25 and a tolerance of
      // 0.001 the candidates lie between 0.249 and 0.251; the first equivalent one is taken, not
      // the nearest.
      const auto lo = std::lower_bound(L.s.begin(), L.s.end(), s - ds) - L.s.begin();
      const auto hi = std::upper_bound(L.s.begin(), L.s.end(), s + ds) - L.s.begin();
      int found = 0;
      for (auto j = lo; j < hi && found == 0; ++j) {
        const auto& g = L.hkl[static_cast<std::size_t>(j)];
        if (orbelin::reflections::Hkl_Equiv({c.h, c.k, c.l}, {g[0], g[1], g[2]}, ph.Spg, true))
          found = static_cast<int>(j) + 1;
      }
      match[R] = found;
      if (found) {
        T.phases[static_cast<std::size_t>(u - 1)].matched[static_cast<std::size_t>(found - 1)] = 1;
        ++assigned;
      } else {
        ++unassigned;
      }
    }
    // Never 0, since phases with an empty list were skipped above, so the percentage can be
    // formed.
    const int total = static_cast<int>(L.s.size());
    con << " => Unasigned    reflections: " << Write_I(unassigned, 5) << '\n'
        << " => Asigned      reflections: " << Write_I(assigned, 5) << '\n'
        << " => Non measured reflections: " << Write_I(total - assigned, 5) << '\n'
        << " => Non measured reflections% " << Write_F((total - assigned) * 100.0 / total, 8, 3) << '\n';
  }
  // An earlier run's histogram: its range line, then its first counts.
  const orbelin::text::Own_Output_Test earlier = orbelin::text::Line_By_Line_Test(
      {{"{#12}{#12}{#12}  !  Histogram of observed wavelengths"}, {orbelin::text::Number_Fields(10, 8)}});
  run::Output_File file(rc, "exp_wavelength_histogram.dat",
                        run::Output_Form{}
                            .said(" => The wavelength histogram cannot be written: exp_wavelength_histogram.dat")
                            .told_by(earlier));
  // The matches are already stored by now; without the file only the written histogram is missing.
  if (!file.is_open()) return;
  std::ostream& h = *file;
  h << Write_F(pat.Lambda_min, 12, 5) << Write_F(step, 12, 5) << Write_F(pat.Lambda_max, 12, 5)
    << "  !  Histogram of observed wavelengths\n";
  for (std::size_t i = 0; i < 100; ++i) h << Write_I(T.histogram[i], 8) << (i % 10 == 9 ? "\n" : "");
  file.close();
}

// Sets CORR of the row to the product of base factor, extinction, flux and efficiency. Into deriv
// go logarithmic derivatives, d ln CORR / d parameter, which the caller later multiplies by the
// intensity. The dependence of extinction on F^2 comes back separately as dlnF2, because the
// derivatives of F^2 are held by the caller. entry may be null, and then nothing is listed.
void Laue_Reflection_Corrections(run::Run_Context& rc, int n, int row, int p, const std::array<float, 3>& h,
                                 float s, float lambda, float F2, std::span<float> deriv, float& dlnF2,
                                 Laue_Listing_Entry* entry) {
  model::PCR_Model& m = rc.Model;
  run::Work_Arrays& A = rc.Arrays;
  const model::Pattern_Record& pat = m.pattern(n);
  model::Phase_Pattern_Record& pp = m.phase_pattern(p, n);
  const auto R = static_cast<std::size_t>(row), N = static_cast<std::size_t>(n);
  dlnF2 = 0.0f;
  // With no spectrum, absorption or efficiency model selected, the stored factor is not applied
  // and CORR holds the extinction alone; the 1/cos(beta) term is skipped too.
  const bool models = pat.Inc_Spect != 0 || pat.Abs_Model != 0 || pat.Det_Eff != 0;
  const float base = models ? A.REFS(R, model::Refs_Column::Factor, N) : 1.0f;
  float& corr = A.CORR(R, N);
  // corr refers to the array element itself, so the early returns below leave a usable value
  // behind.
  corr = base;
  if (std::fabs(h[0]) + std::fabs(h[1]) + std::fabs(h[2]) <= 1.0e-5f) return;
  // Extinction.
  const int model = m.phase(p).Ext_Model;
  if (model == 1 || model == 4) {
    // This is sin(theta), s being sin(theta)/lambda. Above 1 no diffraction angle exists, so the
    // extinction stays at 1 and a warning is kept for the end of the calculation.
    const float x = lambda * s;
    if (std::fabs(x) > 1.0f) {
      refine::Run_Warnings& w = rc.State<refine::Run_Warnings>();
      w.Ext_Warning_Text = " ----> WARNING!: Extinction correction fixed to 1.0 for reflection: " +
                           Write_F(h[0], 8, 2) + Write_F(h[1], 8, 2) + Write_F(h[2], 8, 2) +
                           "  Check cell parameters !!!";
      w.Ext_Warning_Pending = true;
    } else {
      const double sin2t = std::sin(2.0 * std::asin(static_cast<double>(x)));
      const double l3 = static_cast<double>(lambda) * lambda * lambda;
      double y = 1.0, E = 0.0, pE = 0.0;
      if (model == 1) {
        model::Param_Slot& e1 = pp.slot(model::Phase_Slot::Ext1);
        // Changes the model's parameter, not a copy: a negative coefficient could make the
        // argument of the root below negative.
        if (e1.value < 0.0f) e1.value = 1.0e-5f;
        E = 0.001 * F2 * l3 / sin2t;
        pE = e1.value * E;
        y = 1.0 / std::sqrt(1.0 + pE);
        // From y = (1 + pE)^(-1/2) follows d ln y / d Ext1 = -E y^2 / 2. With E = 10 and Ext1 =
        // 0.3, pE is 3, y is 0.5 and the derivative is -1.25; dlnF2 becomes -0.375.
        if (y >= 1.0e-10) Put(deriv, e1, static_cast<float>(-0.5 * E * y * y));
      } else {
        const double c = pp.Jtyp == 0 || pp.Jtyp == 2 ? 1.0e-6 : 0.001;
        // The factor 0.25/s^2 is d^2, which offsets the growth of the quadratic form Q with the
        // size of the indices. Q takes six coefficients from Ext1 onwards, in the order of mono:
        // hh, kk, ll, hk, hl, kl.
        E = c * F2 * l3 / sin2t * 0.25 / (static_cast<double>(s) * s);
        const double mono[6] = {h[0] * h[0], h[1] * h[1], h[2] * h[2], h[0] * h[1], h[0] * h[2], h[1] * h[2]};
        double Q = 0.0;
        for (int i = 0; i < 6; ++i) Q += pp.slot(model::Phase_Slot::Ext1 + i).value * mono[i];
        pE = E * Q;
        y = 1.0 / std::sqrt(1.0 + pE);
        if (y >= 1.0e-10)
          for (int i = 0; i < 6; ++i) Put(deriv, pp.slot(model::Phase_Slot::Ext1 + i), static_cast<float>(-0.5 * E * y * y * mono[i]));
      }
      // E grows with F^2: d ln y / d ln F^2 = -pE y^2 / 2.
      dlnF2 = static_cast<float>(-0.5 * pE * y * y);
      corr = static_cast<float>(base * y);
      if (entry) entry->Extinction = static_cast<float>(y);
    }
  }
  if (!models) return;
  // The incident flux.
  float flux = 1.0f;
  if (pat.Inc_Spect == 1) {
    std::vector<float> a;
    for (int k = 0; k < 60; ++k) {
      const float c = pat.slot(Pattern_Slot::Laue_Flux + k).value;
      // The first zero coefficient ends the series. Of 0.5, -0.2, 0, 0.1 only the first two are
      // used, and the later ones get no derivative either.
      if (std::fabs(c) <= 1.0e-10f) break;
      a.push_back(c);
    }
    if (!a.empty()) {
      std::vector<float> d(a.size());
      flux = Spectrum_Chebyshev_Exp(pat, lambda, a, d);
      if (flux >= 1.0e-10f)
        for (std::size_t k = 0; k < a.size(); ++k)
          Put(deriv, pat.slot(Pattern_Slot::Laue_Flux + static_cast<int>(k)), d[k] / flux);
    }
  } else if (pat.Inc_Spect == 2) {
    const std::vector<float>& W = pat.Histogram_Lambda;
    if (W.size() >= 2) {
      // The segment of lambda, the first or the last one beyond the table.
      std::size_t i = static_cast<std::size_t>(std::upper_bound(W.begin(), W.end(), lambda) - W.begin());
      // For abscissae 1, 2, 3 and lambda 2.5 this gives i = 1, the segment from 2 to 3. BK counts
      // its rows from 1, hence i + 1 and i + 2 below. Outside the table the end segment is
      // extended as a straight line.
      i = std::clamp<std::size_t>(i, 1, W.size() - 1) - 1;
      const float f0 = A.BK(i + 1, N), f1 = A.BK(i + 2, N);
      flux = f0 + (f1 - f0) * (lambda - W[i]) / (W[i + 1] - W[i]);
    } else if (W.size() == 1) {
      flux = A.BK(1, N);
    }
  } else if (pat.Inc_Spect >= 3) {
    // From 3 upwards Inc_Spect is itself the number of interpolation points, limited to the
    // positions present.
    const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(pat.Inc_Spect), pat.Bkg_Positions.size());
    std::vector<float> y(k);
    std::vector<int> code(k);
    for (std::size_t i = 0; i < k; ++i) {
      y[i] = pat.slot(Pattern_Slot::Bck + static_cast<int>(i)).value;
      code[i] = static_cast<int>(i) + 1;  // the point, not its parameter
    }
    const Spectrum_Point r =
        Incident_Spectrum_Interpolate(std::span<const float>(pat.Bkg_Positions.data(), k), y, code, lambda);
    // After a failed interpolation the flux stays 1 and the refinement goes on.
    if (!r.ok) {
      run::Console_Output(rc) << "  Error in Incident_Spectrum_Interpolate\n";
    } else {
      flux = r.value;
      if (flux >= 1.0e-10f)
        for (int j = 0; j < 2; ++j)
          if (r.code[j] != 0) Put(deriv, pat.slot(Pattern_Slot::Bck + (r.code[j] - 1)), r.weight[j] / flux);
    }
  }
  if (entry) entry->Flux = flux;
  corr *= flux;
  // The detector efficiency.
  const double cb = std::cos(A.BETI(R, N) * kDegree);
  float eff = 1.0f;
  // At beta = 20 degrees this gives 1.064. Values of Det_Eff other than 0 and 1 leave the
  // efficiency at 1.
  if (pat.Det_Eff == 0) {
    eff = static_cast<float>(1.0 / cb);
  } else if (pat.Det_Eff == 1) {
    std::vector<float> d(12), e(12);
    for (int k = 0; k < 12; ++k) e[static_cast<std::size_t>(k)] = pat.slot(Pattern_Slot::Laue_DEff + k).value;
    Chebyshev_Basis(pat, lambda, d);
    double S = 0.0;
    for (int k = 0; k < 12; ++k) S += static_cast<double>(e[static_cast<std::size_t>(k)]) * d[static_cast<std::size_t>(k)];
    // With S = 0.1 and cos(beta) = 0.5 the efficiency is 1.2, and a coefficient whose basis value
    // is 1 has the logarithmic derivative 1 / 0.5 / 1.2 = 1.67.
    eff = static_cast<float>(1.0 + S / cb);
    if (eff >= 1.0e-10f)
      for (int k = 0; k < 12; ++k)
        Put(deriv, pat.slot(Pattern_Slot::Laue_DEff + k), static_cast<float>(d[static_cast<std::size_t>(k)] / cb / eff));
  }
  if (entry) {
    entry->Efficiency = eff;
    for (std::size_t i = 0; i < 3; ++i) entry->hkl[i] = static_cast<int>(std::lround(h[i]));
  }
  corr *= eff;
}

// Adds one row to the normal equations per closed group of observations; resetting them before and
// flushing them after is left to the caller. With nparam 0 the derivative spans are empty, and the
// call serves to fill FF and CORR. Runs with twin domains go to the domain calculation instead.
void Calc_Laue_Intensities_LSQ(run::Run_Context& rc, int n, int nparam) {
  if (Run_Has_Twin_Domains(rc.Model)) {
    Calc_Domain_Intensities_LSQ(rc, n, nparam);
    return;
  }
  model::PCR_Model& m = rc.Model;
  run::Work_Arrays& A = rc.Arrays;
  Laue_Tables& T = rc.State<Laue_Tables>();
  refine::Normal_Accumulator& eq = refine::Normal_Equations(rc);
  const auto N = static_cast<std::size_t>(n);
  const int P = std::max(0, nparam);
  // A view of the shared DERIV array, through which the structure factor kernel hands over its
  // derivatives.
  std::span<float> deriv(A.DERIV.data.data(), static_cast<std::size_t>(P));
  for (int p = 1; p <= m.Nph; ++p) {
    int first = 0, last = 0;
    Phase_Rows(rc, n, p, first, last);
    // Cleared also for phases skipped below, so that unmatched rows do not show F^2 of an earlier
    // cycle.
    if (m.phase_pattern(p, n).Nrefl_Int > 0)
      for (int g = first; g <= last; ++g) A.FF(static_cast<std::size_t>(g), N) = 0.0f;
  }
  if (T.match.size() < N) return;
  const std::vector<int>& match = T.match[N - 1];
  std::vector<Laue_Listing_Entry>& listing = T.listing[N - 1];
  for (int p = 1; p <= m.Nph; ++p) {
    model::Phase_Pattern_Record& pp = m.phase_pattern(p, n);
    if (!Laue_Phase_Of(m, p, n) || pp.Contribution == 0 || T.phases.size() < static_cast<std::size_t>(p)) continue;
    Laue_Tables::Phase_List& L = T.phases[static_cast<std::size_t>(p - 1)];
    const auto count = static_cast<int>(L.s.size());
    if (count == 0 || pp.Nrefl_Int <= 0) continue;
    int first = 0, last = 0;
    Phase_Rows(rc, n, p, first, last);
    // F^2 and its derivatives once per matched generated reflection, in the
    // row of its first observation (the kernel keeps its parts there).
    std::vector<int> row_of(static_cast<std::size_t>(count), 0);
    for (int g = last; g >= first; --g) {
      const int j = match[static_cast<std::size_t>(g)];
      // Going down from the top, the highest matching row is kept. Rows start at 1, so 0 can mark
      // a generated reflection nobody observed.
      if (j >= 1 && j <= count && row_of[static_cast<std::size_t>(j - 1)] == 0) row_of[static_cast<std::size_t>(j - 1)] = g;
    }
    // One block of P derivatives per generated reflection: with P = 5, reflection 3 starts at
    // element 10.
    std::vector<float> dersto(static_cast<std::size_t>(count) * static_cast<std::size_t>(P), 0.0f);
    for (int j = 1; j <= count; ++j) {
      const int g = row_of[static_cast<std::size_t>(j - 1)];
      if (g == 0) continue;
      // The derivative array must be empty before the kernel runs, or the previous reflection's
      // derivatives would be copied along with this one's.
      std::fill(deriv.begin(), deriv.end(), 0.0f);
      const auto& hk = L.hkl[static_cast<std::size_t>(j - 1)];
      const std::array<float, 3> h{static_cast<float>(hk[0]), static_cast<float>(hk[1]), static_cast<float>(hk[2])};
      const float s = L.s[static_cast<std::size_t>(j - 1)];
      L.F2[static_cast<std::size_t>(j - 1)] = Squared_Structure_Factor(rc, n, g, p, hk, 0, h, s * s, P > 0);
      std::copy(deriv.begin(), deriv.end(), dersto.begin() + static_cast<long>(j - 1) * P);
    }
    std::vector<float> D(static_cast<std::size_t>(P), 0.0f);
    // D and G hold the derivatives and the calculated intensity summed over the open group. Being
    // local to the phase, they cannot carry a group into the next one.
    double G = 0.0;
    int listed = 0;
    const float rmua = pp.Intensity_Weight_Factor();
    const double chi_factor = Chi2_Variance_Factor(pp);
    for (int g = last; g >= first; --g) {
      const auto Gr = static_cast<std::size_t>(g);
      std::fill(deriv.begin(), deriv.end(), 0.0f);
      const int j = match[Gr];
      // An unmatched row is passed over before the group rule, so its observation neither joins
      // nor closes a group.
      if (j < 1 || j > count) continue;
      double Ical = 0.0;
      const int icod = A.ICOD(Gr, N);
      // A row of code 0 contributes no intensity, yet its observation still passes through the
      // group rule and can close a group.
      if (icod == 0) {
        A.FF(Gr, N) = 0.0f;
        A.CORR(Gr, N) = 1.0f;
      } else {
        const int d = std::abs(icod);
        const model::Param_Slot& sc = pp.slot(Scale_Place(d));
        const float scale = sc.value;
        const float lambda = A.REFS(Gr, model::Refs_Column::Alpha, N);
        const float F2 = L.F2[static_cast<std::size_t>(j - 1)];
        // Divided by F^2 to make the derivatives logarithmic like those of the corrections; for a
        // vanishing F^2 they stay 0.
        if (F2 >= 1.0e-10f)
          for (int i = 0; i < P; ++i) deriv[static_cast<std::size_t>(i)] = dersto[static_cast<std::size_t>((j - 1) * P + i)] / F2;
        // The F^2 derivatives first, so that the correction's own places
        // (extinction, spectrum, efficiency) take their values.
        std::vector<float> dF(deriv.begin(), deriv.end());
        std::fill(deriv.begin(), deriv.end(), 0.0f);
        // Once the listing is full the pointer is null, and the corrections are calculated without
        // being recorded.
        Laue_Listing_Entry* e = listed < static_cast<int>(listing.size()) ? &listing[static_cast<std::size_t>(listed)] : nullptr;
        ++listed;
        if (e) e->Lambda = lambda;
        const auto& hk = L.hkl[static_cast<std::size_t>(j - 1)];
        float dlnF2 = 0.0f;
        Laue_Reflection_Corrections(rc, n, g, p, {static_cast<float>(hk[0]), static_cast<float>(hk[1]), static_cast<float>(hk[2])},
                                    L.s[static_cast<std::size_t>(j - 1)], lambda, F2, deriv, dlnF2, e);
        for (int i = 0; i < P; ++i) deriv[static_cast<std::size_t>(i)] += dF[static_cast<std::size_t>(i)] * (1.0f + dlnF2);
        Ical = static_cast<double>(A.CORR(Gr, N)) * scale * F2;
        // The intensity is proportional to the scale, so its logarithmic derivative is 1/scale.
        // Times Ical below, a scale of 2.5 and an intensity of 100 give 40, which is CORR F^2.
        if (sc.number >= 1 && sc.number <= P)
          deriv[static_cast<std::size_t>(sc.number - 1)] = scale >= 1.0e-15f ? sc.code / scale : 0.0f;
        for (int i = 0; i < P; ++i) D[static_cast<std::size_t>(i)] += static_cast<float>(deriv[static_cast<std::size_t>(i)] * Ical);
        A.FF(Gr, N) = F2;
      }
      G += Ical;
      const float Iobs = A.FOBS(Gr, N), sigma = A.SIGM(Gr, N);
      const Group_Step step = Group_Rule(pp, Iobs, sigma, icod != 0, true);
      // A member leaves D and G standing for the next row. Calculated intensities of 30 and 20,
      // the first a member and the second closing with 55 observed, give one residual of 5.
      if (step == Group_Step::Member) continue;
      if (step == Group_Step::Closed) {
        // The observed value, sigma and s are those of the closing row, while the calculated value
        // is that of the whole group.
        const Variance var = Observation_Variance(rc, n, p, Iobs, sigma, static_cast<float>(G),
                                                  A.REFS(Gr, model::Refs_Column::Spacing, N));
        // The floor keeps the weight finite when the variance is zero.
        const double V = std::max(1.0e-10, var.v * chi_factor);
        eq.Add_Row(std::span<const float>(D.data(), D.size()), var.q * rmua * m.pattern(n).W_PAT / V, Iobs - G);
      }
      // Closed, or dropped (a weak observation, or one not fitted: the
      // agreement leaves it out too).
      std::fill(D.begin(), D.end(), 0.0f);
      G = 0.0;
    }
    T.listed[N - 1] = std::min(listed, static_cast<int>(listing.size()));
  }
  const refine::Run_Warnings& warn = rc.State<refine::Run_Warnings>();
  // Written once per call after the loops; a later reflection overwrites the text of an earlier
  // one, so only the last is named.
  if (warn.Ext_Warning_Pending) run::Write_Msg(rc, warn.Ext_Warning_Text);
}

}  // namespace engine::intensities
