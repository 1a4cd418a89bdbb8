#include "engine/results/cycle_results.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/profile/profile_state.h"
#include "engine/refine/agreement.h"
#include "engine/refine/background.h"
#include "engine/refine/codewords.h"
#include "engine/refine/cycle_state.h"
#include "engine/refine/param_names.h"
#include "engine/refine/restraints.h"
#include "engine/results/bounded_shifts.h"
#include "engine/results/magnetic_report.h"
#include "engine/results/phase_r_factors.h"
#include "engine/results/profile_results.h"
#include "engine/results/report_internal.h"
#include "engine/results/shifts.h"
#include "engine/model/flag_codes.h"
#include "engine/run/messages.h"
#include "engine/structure_factors/mode_kernel.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace engine::results {

using run::Run_Context;

namespace {

void listing_line(Run_Context& rc, const std::string& text) {
  if (std::fstream* out = run::Channel_Stream(rc, run::Listing_Channel)) *out << text << '\n';
}

// A run that converges while the last cycle fixed negative widths of some
// reflections at 1e-10 does not fit them: said beside the convergence, on
// the screen, in the listing and in the summary.
void converged_with_fixed_widths(Run_Context& rc) {
  const model::PCR_Model& m = rc.Model;
  std::vector<std::string> lines;
  for (int n = 1; n <= m.NPATT; ++n) {
    const profile::Width_Fixes& f = profile::Profile(rc).fixes(n);
    for (const auto& [count, kind] : {std::pair{f.gauss.count, "Gaussian"}, std::pair{f.lorentz.count, "Lorentzian"}})
      if (count > 0)
        lines.push_back(" => Convergence reached with negative " + std::string(kind) + " widths fixed at 1e-10 at " +
                        std::to_string(count) + " reflections of pattern " + std::to_string(n) +
                        " in the last cycle: the fit is not sound there; correct the width parameters");
  }
  for (const std::string& l : lines) {
    run::Write_Msg(rc, l);
    for (int ch : {7, 8})
      if (std::fstream* out = run::Channel_Stream(rc, ch)) *out << l << '\n';
  }
}

// The last cycle of a run whose chi-square ended above that of its first
// cycle (by more than 0.1 %, beyond the noise of a converged run): the
// refinement made the fit worse, whatever the convergence test said.
void chi2_rose(Run_Context& rc, float final_chi2) {
  const float first = rc.State<refine::Cycle_State>().Chi2_Cycle1;
  if (!(first > 0.0f) || !(final_chi2 > 1.001f * first)) return;
  const std::string line = " => The final Chi2 (" + std::string(orbelin::text::Trim(orbelin::text::Write_G(final_chi2, 14, 5))) +
                           ") is above that of the first cycle (" +
                           std::string(orbelin::text::Trim(orbelin::text::Write_G(first, 14, 5))) +
                           "): the refinement made the fit worse";
  run::Write_Msg(rc, line);
  listing_line(rc, line);
}

bool magnetic(const model::Phase_Record& ph) {
  const int j = std::abs(ph.Jbt);
  return j == 1 || j == 5 || ((j == 10 || j == 15) && ph.MagMat != 0);
}
bool profile_matching(const model::Phase_Record& ph) {
  const int j = std::abs(ph.Jbt);
  return j == 2 || j == 3;
}

// One group of places of an atom or a pattern, slots first..last, with the
// shifts and deviations of the group in Cycle_Shift and Cycle_Sigma.
template <class Place>
void apply_group(Run_Context& rc, Place&& place, int first, int last, float R, bool pattern_order,
                 bool clip_sigma) {
  Cycle_Results_State& st = Cycle_Results(rc);
  for (int s = first; s <= last; ++s) {
    float& shift = st.Cycle_Shift[static_cast<std::size_t>(s)];
    float& sigma = st.Cycle_Sigma[static_cast<std::size_t>(s)];
    Apply_Place(rc, place(s), R, shift, sigma, pattern_order);
    if (clip_sigma && sigma >= 1.0f) sigma = 0.999999f;
  }
}

// The magnetic places of an atom of a magnetic phase (moments and MagPh,
// slots 6..12; 6..15 for the conical model and basis-function
// coefficients) with R_at, the angles then brought into (-360, 360) and
// MagPh to its fractional part as the model asks; the record follows the
// reduced value.  Atoms of type 0 or 2 carry no moment.
float reduced(float v, float period) { return std::fmod(v, period); }

// The phase described by symmetry modes that gives magnetic phase p its
// atom positions: the first earlier |Jbt| 6 phase whose name holds "magph"
// followed by p (and no further digit); 0 when none does or no phase of
// the control file is described by modes.
int linked_mode_phase(const model::PCR_Model& m, int p) {
  if (!m.Symmetry_Modes) return 0;
  const std::string tag = "magph" + std::to_string(p);
  for (int i = 1; i < p; ++i) {
    if (std::abs(m.phase(i).Jbt) != model::jbt::Symmetry_Modes) continue;
    const std::string& name = m.phase(i).Name;
    for (std::size_t at = name.find(tag); at != std::string::npos; at = name.find(tag, at + 1)) {
      const std::size_t next = at + tag.size();
      if (next >= name.size() || !std::isdigit(static_cast<unsigned char>(name[next]))) return i;
    }
  }
  return 0;
}

// Each atom of magnetic phase p labelled (on six characters) as an atom of
// its linked mode phase takes that atom's displaced position.
void link_mode_positions(Run_Context& rc, int p) {
  model::PCR_Model& m = rc.Model;
  const int linked = linked_mode_phase(m, p);
  if (linked == 0) return;
  const std::vector<orbelin::Vec3> X = structure_factors::Mode_Positions(rc, linked).X;
  const int first = m.atoms_before(linked);
  const auto label6 = [](const std::string& s) {
    std::string t = s.substr(0, std::min<std::size_t>(s.size(), 6));
    t.resize(6, ' ');
    return t;
  };
  const int before = m.atoms_before(p);
  for (int j = 1; j <= m.phase(p).Nat; ++j) {
    model::Atom_Record& a = m.atom(before + j);
    if (a.N_t == 0 || a.N_t == 2) continue;
    for (std::size_t l = 0; l < X.size(); ++l) {
      if (label6(m.atom(first + static_cast<int>(l) + 1).Label) != label6(a.Label)) continue;
      a.P(model::Atom_Column::X) = static_cast<float>(X[l][0]);
      a.P(model::Atom_Column::Y) = static_cast<float>(X[l][1]);
      a.P(model::Atom_Column::Z) = static_cast<float>(X[l][2]);
      break;
    }
  }
}

void apply_magnetic_shifts(Run_Context& rc, const model::Phase_Record& ph, model::Atom_Record& a) {
  if (a.N_t == 0 || a.N_t == 2) return;
  Cycle_Results_State& st = Cycle_Results(rc);
  const int jbt = ph.Jbt;
  const bool helix = ph.Hel == 2;
  const int last = (std::abs(jbt) == model::jbt::Cone || (ph.Isy == model::isy::Basis_Functions && jbt >= 0)) ? 15 : 12;
  for (int s = 6; s <= last; ++s) {
    model::Param_Slot& p = a.slot_at(s);
    float& shift = st.Cycle_Shift[static_cast<std::size_t>(s)];
    float& sigma = st.Cycle_Sigma[static_cast<std::size_t>(s)];
    Apply_Place(rc, p, rc.Model.R_at, shift, sigma, false);
    if (p.number == 0) continue;
    const float v = p.value;
    if (helix) {
      if ((s == 6 || s == 7) && std::abs(p.value) < 1.0e-4f) p.value = 1.0e-4f;
      if (s >= 8 && s <= 10) p.value = reduced(p.value, 360.0f);
    } else {
      if (jbt < 0 && s > 6 && s != 9 && s != 12) p.value = reduced(p.value, 360.0f);
      if (jbt < 0 && s == 6 && std::abs(p.value) < 1.0e-3f) p.value = 1.0e-3f;
      if (jbt == model::jbt::Cone && (s == 7 || s >= 9)) p.value = reduced(p.value, 360.0f);
      if (jbt != model::jbt::Cone && s == 12) p.value -= std::trunc(p.value);
    }
    if (p.value != v) Record_Again(rc, p, shift - (v - p.value));
  }
}

// The populations of the phase's magnetic domains with R_pr, then the
// compensating population made dependent: with chirality Pop(n,2) = 1 -
// sum Pop(i,1) - sum_{i<n} Pop(i,2), without Pop(n,1) = 1 - sum_{i<n} Pop(i,1).
// Returns the shift and deviation of each; the dependent population's shift
// is its change and its deviation that of the sum of the refined ones
// (from the inverted normal matrix, their multipliers included).
std::vector<std::array<Population_Change, 2>> apply_domain_shifts(Run_Context& rc, const model::Phase_Record& ph) {
  model::PCR_Model& m = rc.Model;
  std::vector<std::array<Population_Change, 2>> changes;
  if (ph.Domain_Set < 1 || ph.Domain_Set > static_cast<int>(m.Domain_Sets.size())) return changes;
  model::Domain_Set& ds = m.Domain_Sets[static_cast<std::size_t>(ph.Domain_Set - 1)];
  if (ds.Domains.empty()) return changes;
  changes.resize(ds.Domains.size());
  std::vector<std::pair<int, float>> refined;  // parameter number and multiplier
  for (std::size_t d = 0; d < ds.Domains.size(); ++d)
    for (std::size_t k = 0; k < 2; ++k) {
      model::Domain_Entry& e = ds.Domains[d];
      model::Param_Slot p{e.Population[k], e.Code[k], static_cast<int>(e.Number[k])};
      Apply_Place(rc, p, m.R_pr, changes[d][k].Shift, changes[d][k].Sigma, false);
      e.Population[k] = p.value;
    }
  const std::size_t n = ds.Domains.size();
  const std::size_t last = ds.Chirality ? 1 : 0;
  double rest = 1.0;
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t k = 0; k <= last; ++k) {
      if (i + 1 == n && k == last) continue;
      const model::Domain_Entry& e = ds.Domains[i];
      rest -= e.Population[k];
      if (e.Number[k] >= 1.0f) refined.emplace_back(static_cast<int>(e.Number[k]), e.Code[k]);
    }
  float& dependent = ds.Domains[n - 1].Population[last];
  Population_Change& c = changes[n - 1][last];
  c.Shift = static_cast<float>(rest) - dependent;
  dependent = static_cast<float>(rest);
  const auto& J = rc.Arrays.RJAC;
  double var = 0.0;
  for (const auto& [a, ma] : refined)
    for (const auto& [b, mb] : refined)
      if (static_cast<std::size_t>(std::max(a, b)) <= J.rows)
        var += static_cast<double>(ma) * mb * J(static_cast<std::size_t>(a), static_cast<std::size_t>(b));
  c.Sigma = static_cast<float>(std::sqrt(std::abs(var)));
  return changes;
}

// The form-factor places of an atom: a shift above 10 in magnitude is not
// applied (shift and deviation 0) and warned about.
void apply_form_factors(Run_Context& rc, model::Atom_Record& a) {
  Cycle_Results_State& st = Cycle_Results(rc);
  auto& w = rc.Arrays;
  for (int s = 13; s <= 50; ++s) {
    model::Param_Slot& p = a.slot_at(s);
    float& shift = st.Cycle_Shift[static_cast<std::size_t>(s)];
    float& sigma = st.Cycle_Sigma[static_cast<std::size_t>(s)];
    const int k = p.number;
    if (k != 0 && static_cast<std::size_t>(k) <= w.VX.data.size() &&
        std::abs(rc.Model.R_an * p.code * w.VX(k)) > 10.0f) {
      shift = sigma = 0.0f;
      run::Write_Msg(rc, " Warning! A form-factor parameter is undergoing a crazy variation!");
      run::Write_Msg(rc, " Program is fixing such parameter to its previous value! ");
      listing_line(rc, "");
      listing_line(rc, " ----> Warning! Some form-factor parameter is undergoing a crazy variation!");
      listing_line(rc, "       Program is fixing such parameter to its previous value (s.d. unreliable)");
      // The parameter moves nowhere this cycle: its other places follow.
      if (rc.Model.Nre != 0 && k <= rc.Model.NPARAM)
        Apply_Shift_Limits(rc, p.value, 0.0f, p.code, k, st.Out_Of_Limit_Count);
      Record_Parameter(rc, k, p.code, p.value, 0.0f, 0.0f);
      continue;
    }
    Apply_Place(rc, p, rc.Model.R_an, shift, sigma);
  }
}

// The microabsorption guard of a pattern (MORE 1 or 3): P0 above 1, and
// each of P0, Cp, Tau below 0, go half-way from their values before the
// cycle to the bound they passed, their multipliers kept (the bounds of
// Pattern_Bounds, bounded_shifts.h); one line for each.
void microabsorption_guard(Run_Context& rc, model::Pattern_Record& p, int n) {
  Cycle_Results_State& st = Cycle_Results(rc);
  for (const Place_Bound& b : Pattern_Bounds(rc, n)) {
    model::Param_Slot& place = p.slot_at(b.slot);
    if (!Past_Bound(place.value, b)) continue;
    float& shift = st.Cycle_Shift[static_cast<std::size_t>(b.slot)];
    const float asked = place.value, old = place.value - shift;
    place.value = Toward_Bound(old, b);
    shift = place.value - old;
    Record_Again(rc, place, shift);
    const std::string line = Bound_Line(refine::Pattern_Param_Name(rc.Model, b.slot, n), b, asked, old, place.value);
    run::Write_Msg(rc, line);
    listing_line(rc, line);
  }
}

// Values the calculation derives from refined global parameters.
void refresh_wavelength(model::Pattern_Record& p) {
  const model::Param_Slot& lambda = p.slot(model::Pattern_Slot::Lambda);
  if (lambda.number != 0 && lambda.value > 0.0f) p.Set_Wavelength(lambda.value);
  const model::Param_Slot& ratio = p.slot(model::Pattern_Slot::Lambda_rat);
  if (ratio.number != 0 && ratio.value > 0.0f) p.Ratio = ratio.value;
}

void refresh_constants(Run_Context& rc, int n) {
  model::Pattern_Record& p = rc.Model.pattern(n);
  const run::Resolution_File_Values res =
      static_cast<std::size_t>(n) <= rc.Resolution.size() ? rc.Resolution[static_cast<std::size_t>(n - 1)]
                                                          : run::Resolution_File_Values{};
  p.Refresh_Effective_Dtt(res.Dtt1_i, res.Dtt2_i, res.Dtt1t_i, res.Dtt2t_i);
}

// A text in a field of n characters, cut or padded on the right.
std::string field(const std::string& text, std::size_t n) {
  std::string t = text.substr(0, n);
  t.resize(n, ' ');
  return t;
}

// The refined-parameter record file, when records are kept (Rpa above 0)
// and this cycle writes its summary.
std::fstream* record_file(Run_Context& rc) {
  if (rc.Model.Rpa <= 0 || !Cycle_Results(rc).Summary) return nullptr;
  return run::Channel_Stream(rc, run::Rpa_Channel);
}

void record(std::fstream* f, std::string_view format, std::initializer_list<orbelin::text::Edit_Value> v) {
  if (f) *f << orbelin::text::Write_Formatted(format, v) << '\n';
}

// Six values of the places first.. of pattern p, or their deviations.
void record_six(std::fstream* f, const char* key, const model::Pattern_Record& p, int first, bool sigma,
                const Cycle_Results_State& st, int count = 6) {
  if (!f) return;
  std::vector<orbelin::text::Edit_Value> v{key};
  for (int s = first; s < first + count; ++s)
    v.emplace_back(sigma ? st.Cycle_Sigma[static_cast<std::size_t>(s)] : p.slot_at(s).value);
  *f << orbelin::text::Write_Formatted("(A," + std::to_string(count) + "G12.4)", v) << '\n';
}

// The background records of pattern p by its model.
void background_records(Run_Context& rc, const model::Pattern_Record& p) {
  std::fstream* f = record_file(rc);
  if (!f) return;
  const Cycle_Results_State& st = Cycle_Results(rc);
  const int given = p.Nba * (p.Nba_Sign < 0 ? -1 : 1);
  if (given == 0 || given == -1 || given == -3) {
    record_six(f, "BACK ", p, 14, false, st);
    record_six(f, "SIGM ", p, 14, true, st);
    if (given == -3) {
      // The second block: each coefficient with its deviation, then the
      // deviations alone as every other SIGM record.
      std::vector<orbelin::text::Edit_Value> v{"BACK "};
      for (int s = 20; s <= 25; ++s) {
        v.emplace_back(p.slot_at(s).value);
        v.emplace_back(st.Cycle_Sigma[static_cast<std::size_t>(s)]);
      }
      *f << orbelin::text::Write_Formatted("(A,12G12.4)", v) << '\n';
      record_six(f, "SIGM ", p, 20, true, st);
    }
    if (given == -1) {
      record_six(f, "BACQ ", p, 26, false, st);
      record_six(f, "SIGM ", p, 26, true, st);
      record_six(f, "BACD ", p, 32, false, st);
      record_six(f, "SIGM ", p, 32, true, st);
    }
  } else if (given == -4 || given == -5) {
    record_six(f, "BACK ", p, 14, false, st);
    record_six(f, "SIGM ", p, 14, true, st);
    record_six(f, "BACK ", p, 20, false, st);
    record_six(f, "SIGM ", p, 20, true, st);
  } else if (given == 1) {
    record_six(f, "BACT ", p, 14, false, st, 4);
    record_six(f, "SIGM ", p, 14, true, st, 4);
  }
}

// The lines of a restraint report to the listing and, identically, to the
// summary, by the cycle's switches.
void both_files(Run_Context& rc, const std::vector<std::string>& lines, bool summary_too = true) {
  const Cycle_Results_State& st = Cycle_Results(rc);
  for (int ch : {7, 8}) {
    if ((ch == 7 && !st.Listing) || (ch == 8 && (!st.Summary || !summary_too))) continue;
    if (std::fstream* f = run::Channel_Stream(rc, ch))
      for (const std::string& l : lines) *f << l << '\n';
  }
}

std::string fmt(std::string_view f, std::initializer_list<orbelin::text::Edit_Value> v) {
  return orbelin::text::Write_Formatted(f, v);
}

// The distance and angle restraints of phase o with their statistics.
void geometric_restraints(Run_Context& rc, int o) {
  const model::PCR_Model& m = rc.Model;
  const model::Phase_Record& ph = m.phase(o);
  const auto& rs = rc.State<refine::Restraint_State>();
  const refine::Phase_Restraint_Statistics stats =
      o <= static_cast<int>(rs.Phases.size()) ? rs.Phases[static_cast<std::size_t>(o - 1)]
                                              : refine::Phase_Restraint_Statistics{};
  const float chi2 = rc.State<refine::Cycle_State>().Chi2;
  const double S2 = rc.State<refine::Cycle_State>().Weighted_Sum;
  auto statistics = [&](std::vector<std::string>& v, const refine::Restraint_Statistics& st, const char* what,
                        const char* obs, const char* pad) {
    const int N = st.Count;
    const double S = chi2 != 0.0f ? st.Mean_wr2 / chi2 : 0.0;
    const double SM = N * chi2 * S;
    v.push_back("");
    v.push_back(std::string(" => Restraints(") + what + "):");
    v.push_back(fmt("(A,I3,A,G12.3,4X,A,F12.5)", {std::string("         Sum{W(") + obs + "obs-" + obs + "cal)**2}/", N,
                                                   " =", static_cast<float>(S), " SM/S2 =",
                                                   static_cast<float>(S2 != 0.0 ? SM / S2 : 0.0)}));
    v.push_back(fmt("(A,G12.3)", {std::string("    SM= Chi2*Sum{W(") + obs + "obs-" + obs + "cal)**2} =", static_cast<float>(SM)}));
    v.push_back(fmt("(A,G12.3)", {std::string("    S2=      Sum{w(yobs-ycal)**2} ") + pad + "=", static_cast<float>(S2)}));
    v.push_back(fmt("(A,I3,A,F10.4)", {std::string("   Rms=Sqrt{Sum[") + obs + "obs-" + obs + "cal]**2/", N, "}=", st.Rms}));
  };
  if (ph.Dis != 0) {
    std::vector<std::string> v = {"", " => Distance  restraints:      Dobs     Dcalc  diff/sigma", ""};
    for (const model::Soft_Distance& d : ph.Distances)
      v.push_back(fmt("(5A,2F10.5,F12.5)", {"    (", field(d.Label1, 4), " - ", field(d.Label2, 4), "):       ",
                                             d.Distance, d.Calculated,
                                             d.Sigma != 0.0f ? (d.Distance - d.Calculated) / d.Sigma : 0.0f}));
    statistics(v, stats.Distances, "dist", "D", "");
    both_files(rc, v);
  }
  if (ph.Ang != 0) {
    std::vector<std::string> v = {"", " => Angle restraints:       Ang_obs  Ang_calc  diff/sigma    ", ""};
    for (const model::Soft_Angle& a : ph.Angles)
      v.push_back(fmt("(7A,2F10.2,F12.5)", {"    (", field(a.Label1, 4), " - ", field(a.Label2, 4), " - ",
                                             field(a.Label3, 4), "):", a.Angle, a.Calculated,
                                             a.Sigma != 0.0f ? (a.Angle - a.Calculated) / a.Sigma : 0.0f}));
    statistics(v, stats.Angles, "Angles", "Ang", "    ");
    both_files(rc, v);
  }
}

// The general linear restraints after the last pattern.  The equation line
// grows with its terms (ten terms need more than 256 characters).
void linear_restraints(Run_Context& rc) {
  const model::PCR_Model& m = rc.Model;
  if (m.NLI <= 0) return;
  const auto& w = rc.Arrays;
  std::vector<std::string> v = {"", "", " ==> GENERAL LINEAR RESTRAINTS:   Val-obs  Val-calc   diff/sigm", ""};
  int j = 0;
  for (const model::Linear_Restraint& r : m.Restraints) {
    if (++j > m.NLI) break;
    v.push_back(fmt("(A,A,6X,2F10.5,F12.5)", {"    Indentifier: ", field(r.Id, 8), r.Value, r.Calculated,
                                               r.Sigma != 0.0f ? (r.Value - r.Calculated) / r.Sigma : 0.0f}));
    std::string eq = fmt("(A,I2,A)", {"    - Equation#", j, " -> "});
    for (int t = 0; t < r.N && t < 10; ++t) {
      const int k = r.Param[static_cast<std::size_t>(t)];
      const float before = k >= 1 && k <= static_cast<int>(w.VALX.data.size()) ? w.VALX(k) - w.DVX(k) : 0.0f;
      eq += fmt("(F10.5,A,F10.5,A)", {r.Coeff[static_cast<std::size_t>(t)], "*", before, "+"});
    }
    if (!eq.empty() && eq.back() == '+') eq.pop_back();
    eq += fmt("(A,F10.5,A,F10.5)", {" = ", r.Calculated, "        Obs:", r.Value});
    while (!eq.empty() && eq.back() == ' ') eq.pop_back();
    v.push_back(eq);
  }
  both_files(rc, v, false);
  const int N = m.NLI;
  const float chi2 = rc.State<refine::Cycle_State>().Chi2;
  const double LR = rc.State<refine::Restraint_State>().Linear_wr2;
  const double S2 = rc.State<refine::Cycle_State>().Weighted_Sum;
  both_files(rc, {"", " => Sum Restraints(linear):",
                  fmt("(A,I3,A,G12.3,4X,A,F12.5)",
                      {"         Sum{W(Vobs-Vcal)**2}/", N, " =",
                       static_cast<float>(chi2 != 0.0f ? LR / N / chi2 : 0.0), " LR/S2 =",
                       static_cast<float>(S2 != 0.0 ? LR / S2 : 0.0)}),
                  fmt("(A,G12.3)", {"    LR= Chi2*Sum{W(Vobs-Vcal)**2} =", static_cast<float>(LR)}),
                  fmt("(A,G12.3)", {"    S2=      Sum{w(yobs-ycal)**2} =", static_cast<float>(S2)})});
}

// A phase whose atoms carry displacement waves: a modulated phase with
// displacement matrices.
bool with_waves(const model::Phase_Record& ph) { return std::abs(ph.Jbt) == model::jbt::Modulated && ph.DepMat != 0; }

// The displacement waves of the atoms of phase o after their basic groups:
// per atom its waves (slots 7i+12 .. 7i+18 of wave i) with R_at, then its
// wave lines; an atom without waves shows the first wave's slots unshifted.
void wave_groups(Run_Context& rc, int o) {
  model::PCR_Model& m = rc.Model;
  const model::Phase_Record& ph = m.phase(o);
  Cycle_Results_State& st = Cycle_Results(rc);
  Write_Wave_Header(rc, o);
  for (int j = 1; j <= ph.Nat; ++j) {
    model::Atom_Record& a = m.atom(m.atoms_before(o) + j);
    auto place = [&a](int s) -> model::Param_Slot& { return a.slot_at(s); };
    for (int s = 19; s <= 25; ++s)
      st.Cycle_Shift[static_cast<std::size_t>(s)] = st.Cycle_Sigma[static_cast<std::size_t>(s)] = 0.0f;
    for (int i = 1; i <= std::clamp(a.Nki, 0, 6); ++i) apply_group(rc, place, 7 * i + 12, 7 * i + 18, m.R_at, false, true);
    Write_Wave_Lines(rc, o, m.atoms_before(o) + j);
  }
}

// The further atom groups of phase o after its magnetic parameters: the
// anisotropic displacements (or the rigid-body placement) and the
// form-factor parameters, each with its report.  Each atom takes the group
// of its own kind: the phase's largest kind (an object atom, a refined
// imaginary moment) does not keep the betas of its anisotropic atoms from
// their shifts, and the slots from 13 on of an object atom are its form
// factor's, never betas.
void anisotropic_and_form_factor_groups(Run_Context& rc, int o, bool pm) {
  model::PCR_Model& m = rc.Model;
  const model::Phase_Record& ph = m.phase(o);
  const int before = m.atoms_before(o);
  const bool rigid = std::abs(ph.Jbt) == model::jbt::Rigid_Body;
  bool aniso = !pm && rigid;
  for (int j = 1; j <= ph.Nat && !pm; ++j) {
    const int kind = m.atom(before + j).N_t;
    aniso = aniso || kind == 2 || kind == 3;
  }
  if (aniso) {
    Write_Anisotropic_Header(rc, o);
    for (int j = 1; j <= ph.Nat; ++j) {
      model::Atom_Record& a = m.atom(before + j);
      if (!rigid && a.N_t >= 4) continue;
      auto place = [&a](int s) -> model::Param_Slot& { return a.slot_at(s); };
      if (rigid)
        apply_group(rc, place, model::Slot_Number(model::Atom_Column::Dm_In), model::Slot_Number(model::Atom_Column::ChRGB), m.R_an, false, false);
      else
        apply_group(rc, place, model::Slot_Number(model::Atom_Column::Beta11), model::Slot_Number(model::Atom_Column::Beta23), m.R_an, false, false);
      Write_Anisotropic_Lines(rc, o, before + j);
    }
  }
  // Form-factor parameters (in a rigid-body phase, of its objects).
  bool objects = ph.Phase_Atom_Level == 3;
  if (std::abs(ph.Jbt) == model::jbt::Rigid_Body)
    for (int j = 1; j <= ph.Nat; ++j) objects = objects || m.atom(before + j).N_t >= 4;
  if (!pm && objects) {
    Write_Form_Factor_Header(rc, o);
    for (int j = 1; j <= ph.Nat; ++j) {
      model::Atom_Record& a = m.atom(before + j);
      if (a.N_t < 4) continue;
      apply_form_factors(rc, a);
      Write_Form_Factor_Lines(rc, o, before + j);
    }
  }
}

// The groups and reports of phase o.
void phase_results(Run_Context& rc, int o) {
  model::PCR_Model& m = rc.Model;
  Cycle_Results_State& st = Cycle_Results(rc);
  model::Phase_Record& ph = m.phase(o);
  st.Layer_Factor = {1.0f, 1.0f, 1.0f};
  if (ph.Layer_Kind >= 1 && ph.Layer_Kind <= 3)
    st.Layer_Factor[static_cast<std::size_t>(ph.Layer_Kind - 1)] =
        ph.Cell.Lengths[static_cast<std::size_t>(ph.Layer_Kind - 1)];
  const bool mag = magnetic(ph), pm = profile_matching(ph);
  const int before = m.atoms_before(o);
  Write_Phase_Header(rc, o);
  std::fstream* rpa = record_file(rc);
  record(rpa, "(A,I1,1X,A)", {"PHAS", o, field(ph.Name, 30)});
  record(rpa, "(A,A)", {"SPGR ", field(ph.Symbol, 20)});
  record(rpa, "(A,I4)", {"NATM ", ph.Nat});
  record(rpa, "(A,4I4)", {"COND ", ph.Jbt, ph.Phase_Atom_Level, ph.Str, ph.Furth});
  // The basic group of every atom, then its lines.
  for (int j = 1; j <= ph.Nat; ++j) {
    model::Atom_Record& a = m.atom(before + j);
    auto place = [&a](int s) -> model::Param_Slot& { return a.slot_at(s); };
    apply_group(rc, place, model::Slot_Number(model::Atom_Column::X), mag ? model::Slot_Number(model::Atom_Column::Occ) : model::Slot_Number(model::Atom_Column::Rz), m.R_at, false, true);
    Write_Atom_Lines(rc, o, before + j);
    if (rpa && !pm) {
      const std::string label = field(a.Label, 6);
      record(rpa, "(A,A,5F10.5,2I3,I5)",
             {"ATOM ", label, a.P_at(1), a.P_at(2), a.P_at(3), a.P_at(4), a.P_at(5), a.In, a.Fin, a.Spc});
      record(rpa, "(A,5F10.5)", {"SIGM     ", st.Cycle_Sigma[1], st.Cycle_Sigma[2], st.Cycle_Sigma[3],
                                 st.Cycle_Sigma[4], st.Cycle_Sigma[5]});
    }
  }
  if (with_waves(ph)) wave_groups(rc, o);
  // The magnetic parameters: their shifts, the helix conditions and their
  // report, atom by atom under the headers of the phase's model.
  Write_Domain_Populations(rc, o, apply_domain_shifts(rc, ph));
  if (mag) {
    Write_Magnetic_Header(rc, o);
    link_mode_positions(rc, o);
    const auto& cell = Magnetic_Phase_Cell(m, o);
    const float cosines[3] = {std::cos(cell[3] * 0.017453292f), std::cos(cell[4] * 0.017453292f),
                              std::cos(cell[5] * 0.017453292f)};
    for (int j = 1; j <= ph.Nat; ++j) {
      model::Atom_Record& a = m.atom(before + j);
      apply_magnetic_shifts(rc, ph, a);
      if (ph.Hel == 1 && ph.Isy != model::isy::Basis_Functions && a.N_t != 0 && a.N_t != 2)
        refine::Apply_Helix_Conditions(rc, ph, a, cosines);
      Write_Magnetic_Atom(rc, o, before + j);
    }
    Write_Magnetic_Restraints(rc, o);
  }
  anisotropic_and_form_factor_groups(rc, o, pm);
  geometric_restraints(rc, o);
  for (int n = 1; n <= m.NPATT; ++n)
    if (m.pattern(n).Flag != 0 && m.phase_pattern(o, n).Contribution == 1)
      Write_Profile_Results(rc, n, o, st.Out_Of_Limit_Count, st.Listing, st.Summary);
}

// The group and reports of pattern n.
void pattern_results(Run_Context& rc, int n, int cycle) {
  Cycle_Results_State& st = Cycle_Results(rc);
  model::Pattern_Record& p = rc.Model.pattern(n);
  std::vector<float> before(model::NGL + 1, 0.0f);
  for (int s = 1; s <= model::NGL; ++s) before[static_cast<std::size_t>(s)] = p.slot_at(s).value;
  auto place = [&p](int s) -> model::Param_Slot& { return p.slot_at(s); };
  apply_group(rc, place, 1, model::NGL, rc.Model.R_gl, true, false);
  if (p.Uni != model::uni::Laue) refresh_wavelength(p);
  Write_Pattern_Head(rc, n);
  if (std::fstream* rpa = p.Uni != model::uni::Laue ? record_file(rc) : nullptr) {
    record(rpa, "(A,2F10.5)", {"ZERO ", p.slot(model::Pattern_Slot::Zero).value, st.Cycle_Sigma[1]});
    if (p.slot(model::Pattern_Slot::Lambda).number != 0) record(rpa, "(A,2F10.5)", {"LAMB ", p.slot(model::Pattern_Slot::Lambda).value, st.Cycle_Sigma[9]});
    if (p.MORE == 1 || p.MORE == 3)
      record(rpa, "(A,6F10.5)", {"MICR ", p.slot(model::Pattern_Slot::P0_mabs).value, st.Cycle_Sigma[10], p.slot(model::Pattern_Slot::Cp_mabs).value,
                                 st.Cycle_Sigma[11], p.slot(model::Pattern_Slot::Tau_mabs).value, st.Cycle_Sigma[12]});
  }
  microabsorption_guard(rc, p, n);
  Write_Microabsorption(rc, n);
  // The transforming coefficients of a file background are bounded.
  if (model::nba::File_Value(p.Nba, p.Nba_Sign) == model::nba::Background_File) {
    auto bound = [&](int j, float limit) {
      model::Param_Slot& c = p.background(j);
      const auto s = static_cast<std::size_t>(model::Slot_Number(model::Pattern_Slot::Bck + (j - 1)));
      if (c.number == 0 || !(std::abs(c.value) > limit)) return;
      c.value = 0.0f;
      st.Cycle_Sigma[s] = 0.9999f;
      Record_Again(rc, c, c.value - before[s]);
    };
    bound(3, 0.1f);
    bound(4, 3.0f);
  }
  Write_Pattern_Tail(rc, n);
  background_records(rc, p);
  refresh_constants(rc, n);
  // The expected factors and chi-squares from the sums of the cycle, then
  // the pattern's reliability factors.
  refine::Pattern_Fit_Indicators(rc, n);
  refine::Write_Reliability_Factors(rc, n, st.Listing, st.Summary, cycle,
                                    st.Fit_Label[static_cast<std::size_t>(n - 1)]);
}

}  // namespace

void Write_Cycle_Results(Run_Context& rc, int cycle, int status) {
  model::PCR_Model& m = rc.Model;
  Cycle_Results_State& st = Cycle_Results(rc);
  Reset_Cycle_Tables(rc);
  st.Cycle = cycle;
  st.Status = status;
  for (int n = 1; n <= model::NPATT_Max; ++n) {
    const bool ml = n <= m.NPATT && m.pattern(n).Flag != 0 && m.pattern(n).Iwg == model::iwg::Maximum_Likelihood;
    st.Fit_Label[static_cast<std::size_t>(n - 1)] = ml ? "M.L." : "L.S.";
  }
  st.Summary = cycle == m.NCY || status == 123;
  st.Listing = st.Summary || m.Sho == 0;

  if (st.Listing) Write_Cycle_Header(rc, cycle);
  if (status == 123) {
    run::Write_Msg(rc, " ");
    run::Write_Msg_Num(rc, " Convergence reached at this CYCLE !!!!: CYCLE No.", cycle, 0.0f, 1);
    listing_line(rc, " =>  Convergence reached at this CYCLE !!!!");
    listing_line(rc, " =>  Parameter shifts set to zero");
  }
  if (st.Summary) Write_Summary_Header(rc);
  if (status == 123) converged_with_fixed_widths(rc);
  // The sums of the agreement factors (Scor_Correction) were formed by the
  // cycle for the same calculated patterns before the solution.

  int last_jbt = 0;
  bool any_phase = false;
  for (int o = 1; o <= m.Nph; ++o) {
    if (m.phase(o).Phase_Inactive) continue;
    any_phase = true;
    last_jbt = m.phase(o).Jbt;
    phase_results(rc, o);
  }
  for (int n = 1; n <= m.NPATT; ++n) {
    const model::Pattern_Record& p = m.pattern(n);
    if (p.Flag == 0 || (p.Int && p.Uni != model::uni::Laue)) continue;
    pattern_results(rc, n, cycle);
  }

  linear_restraints(rc);
  const float chi2 = rc.State<refine::Cycle_State>().Chi2;
  if (st.Listing && m.Nre != 0 && st.Out_Of_Limit_Count > 0)
    Write_Out_Of_Limits(rc, st.Summary, st.Out_Of_Limit_Count, m.NPARAM);
  Write_Chi2_Lines(rc, chi2);
  run::Write_Msg_Num(rc, " => Global user-weigthed Chi2 (Bragg contrib.): ", 0, chi2, 2);
  if (st.Summary) {
    chi2_rose(rc, chi2);
    refine::Say_End_Above_Lowest(rc, true);
  }

  // Unless Opt is set and the last phase written is not profile-matching.
  if (!(m.Opt && any_phase && std::abs(last_jbt) != 2 && std::abs(last_jbt) != 3))
    Write_Phase_R_Factors(rc, st.Listing, cycle);
}

}  // namespace engine::results
