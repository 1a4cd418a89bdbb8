#include "engine/job/cycle.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/intensities/fit_listing.h"
#include "engine/intensities/integrated_lsq.h"
#include "engine/intensities/laue.h"
#include "engine/intensities/ratios.h"
#include "engine/intensities/simulation.h"
#include "engine/profile/pattern_pass.h"
#include "engine/refine/agreement.h"
#include "engine/refine/background.h"
#include "engine/refine/cycle_state.h"
#include "engine/refine/normal_equations.h"
#include "engine/refine/restraints.h"
#include "engine/results/bounded_shifts.h"
#include "engine/results/cycle_results.h"
#include "engine/results/end_of_run.h"
#include "engine/results/phase_r_factors.h"
#include "engine/results/shifts.h"
#include "engine/model/places.h"
#include "engine/run/boxes.h"
#include "engine/model/flag_codes.h"
#include "engine/run/messages.h"
#include "engine/run/run_files.h"
#include "engine/search/viewer_file.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace engine::job {

using namespace engine::refine;

using orbelin::text::Write_G;
using orbelin::text::Write_I;
using model::PCR_Model;
using run::Run_Context;

Cycle_Calls::Cycle_Calls()
    : Order_Reflections(profile::Order_Reflections),
      Pattern_Pass(profile::Pattern_Pass),
      Write_Cycle_Results(results::Write_Cycle_Results),
      Write_Viewer_File(search::Write_Viewer_File) {}

void Require_Front_End(Run_Context& rc) {
  const char* missing = !rc.Services.Plot_Refresh         ? "Plot_Refresh"
                        : !rc.Services.Check_Stop_Request ? "Check_Stop_Request"
                                                          : nullptr;
  if (missing != nullptr)
    run::Stop_Warning_Box(rc, std::string(" => Engine service not installed: ") + missing, 1);
}

namespace {

void listing(Run_Context& rc, const std::string& line) {
  if (std::fstream* s = run::Channel_Stream(rc, run::Listing_Channel)) *s << line << '\n';
}

bool active(const PCR_Model& m, int n) { return m.pattern(n).Flag != 0; }

// The share of the filtered residual that a cycle adds to a Fourier-filtered
// background.
constexpr float Fourier_Background_Relaxation = 0.75f;

// Rows of the normal matrix and vector, as the Mat listings write them.
void list_matrix(Run_Context& rc, const std::string& title, int cycle, int nparam) {
  listing(rc, title + Write_I(cycle, 4));
  run::Console_Output(rc) << title << Write_I(cycle, 4) << '\n';
  auto& w = rc.Arrays;
  for (int k = 1; k <= nparam; ++k) {
    std::string row;
    for (int j = 1; j <= nparam; ++j)
      row += Write_G(w.RJAC(static_cast<std::size_t>(k), static_cast<std::size_t>(j)), 10, 3);
    row += Write_G(w.VX(k), 14, 3);
    listing(rc, row);
  }
}

void list_diagonal(Run_Context& rc, int cycle, int nparam) {
  listing(rc, " => Diagonal of LSQ matrix before inversion at cycle:" + Write_I(cycle, 4));
  std::string row;
  for (int k = 1; k <= nparam; ++k)
    row += Write_I(k, 5) + ":" + Write_G(rc.Arrays.RJAC(static_cast<std::size_t>(k), static_cast<std::size_t>(k)), 12, 4);
  listing(rc, row);
}

// The axial-divergence ratios S_L and D_L of a phase refined as two
// parameters from equal values, or D_L refined from 0: the profile is
// symmetric in the two, so their derivative columns are equal there (or
// D_L's is zero) and the normal matrix is singular by the model itself,
// whatever the data; said before the solution that meets it.  Started
// within the floor the cycles keep their split at, the two are nearly one
// parameter: said before the first solution.
std::string value_text(float v) {
  char t[32];
  std::snprintf(t, sizeof t, "%.6g", static_cast<double>(v));
  return t;
}

// Calls f(pattern, phase, S_L, D_L) for every phase of an active
// constant-wavelength pattern whose profile carries the axial divergence.
template <class F>
void for_axial_ratios(const Run_Context& rc, F&& f) {
  const PCR_Model& m = rc.Model;
  for (int n = 1; n <= m.NPATT; ++n) {
    if (m.pattern(n).Uni == model::uni::Time_Of_Flight || m.pattern(n).Flag == 0) continue;
    for (int k = 1; k <= m.Nph; ++k) {
      const model::Phase_Pattern_Record& pp = m.phase_pattern(k, n);
      if (pp.Contribution == 0 || (pp.Npr != model::npr::TCH_Pseudo_Voigt && pp.Npr != model::npr::Axial_Pseudo_Voigt)) continue;
      f(n, k, pp.slot(model::Phase_Slot::S_L), pp.slot(model::Phase_Slot::D_L));
    }
  }
}

void equal_axial_ratios(Run_Context& rc, int cycle) {
  for_axial_ratios(rc, [&](int n, int k, const model::Param_Slot& sl, const model::Param_Slot& dl) {
    // Below 1e-6 the profile takes (S_L - D_L)/2 and (S_L + D_L)/2 for the
    // two ratios, equal at D_L = 0, where it is symmetric in them: D_L
    // alone then has no derivative.
    if (dl.number != 0 && dl.number != sl.number && std::fabs(dl.value) < 1.0e-6f) {
      const std::string text = " => D_L of phase " + std::to_string(k) + " in pattern " + std::to_string(n) +
                               " is refined from 0: below 1e-06 the profile takes half the difference and half"
                               " the sum of S_L and D_L, which are equal there, so D_L does not change the"
                               " pattern and the normal matrix is singular; start D_L above 0";
      run::Write_Msg(rc, text);
      listing(rc, text);
      return;
    }
    if (sl.number == 0 || dl.number == 0 || sl.number == dl.number) return;
    const float split = std::fabs(sl.value - dl.value);
    const std::string where = " => S_L and D_L of phase " + std::to_string(k) + " in pattern " + std::to_string(n);
    std::string text;
    if (split <= 1.0e-4f * std::max(std::fabs(sl.value), std::fabs(dl.value)))
      text = where + " are refined as two parameters at equal values (" + value_text(sl.value) +
             "): the profile is symmetric in them, so their derivatives are equal there and the"
             " normal matrix is singular; start them apart (S_L > D_L) or give both one codeword";
    else if (cycle == 1 && split < results::Axial_Split_Floor * std::fabs(sl.value + dl.value))
      // Within the floor the cycles keep the split at (bounded_shifts.h),
      // the two columns are one in single precision.
      text = where + " are refined as two parameters from nearly equal values (" + value_text(sl.value) +
             " and " + value_text(dl.value) +
             "): their derivatives are nearly equal there and the normal matrix may be singular; give both one"
             " codeword to refine them as one, or start them apart";
    if (text.empty()) return;
    run::Write_Msg(rc, text);
    listing(rc, text);
  });
}

// The uniaxial strain E of Strain-Model 7 enters the widths as E^2 and |E|:
// its derivative vanishes at 0, so refined from exactly 0 it makes the
// normal matrix singular at the first cycle.  Said before the solution that
// meets it, with the start to take instead; the user's value is kept.
void uniaxial_strain_starts(Run_Context& rc) {
  PCR_Model& m = rc.Model;
  for (int k = 1; k <= m.Nph; ++k) {
    const model::Phase_Record& ph = m.phase(k);
    if (ph.Str != model::str::Models || ph.Strain_Model != 7) continue;
    for (int n = 1; n <= m.NPATT; ++n) {
      const model::Param_Slot& e = m.phase_pattern(k, n).slot(model::Phase_Slot::Str1);
      if (m.phase_pattern(k, n).Contribution == 0 || e.number == 0 || e.value != 0.0f) continue;
      const std::string text = " => Strain1 (uniaxial strain, Strain-Model 7) of phase " + std::to_string(k) +
                               " in pattern " + std::to_string(n) +
                               " is refined from 0, where the widths do not change with it (they depend on its"
                               " square and its absolute value), so it cannot move and the normal matrix is"
                               " singular; start it above 0 (1 is a strain width of a few 1e-4 of the spacing)";
      run::Write_Msg(rc, text);
      listing(rc, text);
    }
  }
}

// The axial-divergence ratios of a constant-wavelength profile refined from
// S_L = D_L = 0 (S_L with one codeword for both, or alone with D_L fixed at
// 0): the peaks have no axial asymmetry there, and it grows with the square
// of S_L + D_L, so the derivative vanishes and the normal matrix is singular
// at the first cycle.  Said before the solution that meets it, with the
// start to take instead; the user's values are kept.
void axial_ratio_starts(Run_Context& rc) {
  for_axial_ratios(rc, [&](int n, int k, const model::Param_Slot& sl, const model::Param_Slot& dl) {
    if (sl.number == 0 || std::fabs(sl.value) >= 1.0e-6f || std::fabs(dl.value) >= 1.0e-6f) return;
    if (dl.number != 0 && dl.number != sl.number) return;
    const std::string where = " of phase " + std::to_string(k) + " in pattern " + std::to_string(n);
    const std::string text =
        dl.number == sl.number
            ? " => S_L and D_L (axial divergence)" + where +
                  " are refined with one codeword from 0, where the peaks do not change with them (their"
                  " asymmetry grows with the square of S_L + D_L), so they cannot move and the normal matrix is"
                  " singular; start them above 0 (0.02 each is a laboratory diffractometer's)"
            : " => S_L (axial divergence)" + where +
                  " is refined from 0 with D_L fixed at 0, where the peaks do not change with it (their"
                  " asymmetry grows with the square of S_L + D_L), so it cannot move and the normal matrix is"
                  " singular; start it above 0 (0.02 is a laboratory diffractometer's)";
    run::Write_Msg(rc, text);
    listing(rc, text);
  });
}

// E of Strain-Model 7 after the solution of a cycle.  The widths depend on
// E through E^2 (Gaussian part) and |E| (Lorentzian part): the profile is the
// same at E and -E, with a fold at 0.  A linear step that takes E below half
// its value or across 0 wants the squared width along the axis below what it
// is at E = 0 (or overshoots the fold): followed, E jumps from one side of 0
// to the other and the cycles never settle.  Such a step goes half-way to 0
// instead, and the steps of the other parameters become those that are best
// with E's (the least-squares step with E's step given: each moves by its
// covariance with E over E's variance times the change of E's step), so
// that they do not follow the step E does not take.  E keeps its sign and
// multiplier and settles at its minimum or, when the data want less width
// along the axis than across it (which no strain along it gives: the
// general strain's quartic form does), near 0: below 1e-3 (a strain width below 1e-7 of the
// spacing) it is held, said once, since halving on would take its
// derivative to nothing and the normal matrix to singular.  The convergence
// test sees the step taken.
void fold_uniaxial_strains(Run_Context& rc, int nparam, std::vector<float>& history) {
  PCR_Model& m = rc.Model;
  auto& w = rc.Arrays;
  std::vector<int>& given = rc.State<Cycle_State>().Steps_Given;
  given.clear();
  constexpr float held_below = 1.0e-3f;
  for (int k = 1; k <= m.Nph; ++k) {
    const model::Phase_Record& ph = m.phase(k);
    if (ph.Str != model::str::Models || ph.Strain_Model != 7) continue;
    for (int n = 1; n <= m.NPATT; ++n) {
      const model::Param_Slot& e = m.phase_pattern(k, n).slot(model::Phase_Slot::Str1);
      const int j = e.number;
      const float step = m.R_pr * e.code;
      if (m.phase_pattern(k, n).Contribution == 0 || j < 1 || j > nparam || step == 0.0f || e.value == 0.0f)
        continue;
      const auto J = static_cast<std::size_t>(j);
      const float to = e.value + step * w.VX(j);
      if (!(to / e.value < 0.5f)) continue;
      const bool held = std::fabs(e.value) < held_below;
      const float taken = held ? 0.0f : -0.5f * e.value / step;
      std::vector<float> solved(static_cast<std::size_t>(nparam) + 1, 0.0f);
      for (int i = 1; i <= nparam; ++i) solved[static_cast<std::size_t>(i)] = w.VX(i);
      Condition_Steps(w, nparam, solved, {{j, taken}});
      w.VX(j) = taken;
      given.push_back(j);
      if (J <= history.size()) history[J - 1] = taken;
      if (held) continue;
      const std::string where = "Strain1 (uniaxial strain) of phase " + std::to_string(k) + " in pattern " +
                                std::to_string(n);
      std::string text = " => WARNING, " + where + ": the step from " + value_text(e.value) + " to " +
                         value_text(to) +
                         " goes below half its value or across 0, where the widths are those of the other side"
                         " (they depend on its square and its absolute value): it goes half-way to 0, the data"
                         " asking for less width along the strain axis";
      if (std::fabs(e.value) * 0.5f < held_below)
        text += "; " + where + " is held at " + value_text(0.5f * e.value) +
                " from now on, where its width is below 1e-7 of the spacing: the data ask for less width along"
                " the axis than across it, which a uniaxial strain cannot give (a uniaxial size would take a"
                " negative value there); the general strain's quartic form (Str 1, its S_hkl terms) can give it";
      run::Write_Msg(rc, text);
      listing(rc, text);
    }
  }
}

// A parameter whose diagonal element is zero may be one that another
// setting keeps from changing the calculated pattern: an asymmetry term of
// a constant-wavelength pattern none of whose reflections lies below AsyLim
// (the asymmetry is applied only there).  That setting is named after the
// singular-matrix lines.
void name_blocking_setting(Run_Context& rc, int k) {
  PCR_Model& m = rc.Model;
  if (k < 1) return;
  using S = model::Phase_Slot;
  for (int n = 1; n <= m.NPATT; ++n) {
    const model::Pattern_Record& pat = m.pattern(n);
    if (pat.Flag == 0 || pat.Uni != model::uni::Two_Theta || pat.Int) continue;
    const int count = results::Pattern_Reflection_Count(rc, n);
    float lowest = 1.0e30f;
    for (int r = 1; r <= count; ++r)
      lowest = std::min(lowest, rc.Arrays.REFS(static_cast<std::size_t>(r), model::Refs_Column::Position,
                                               static_cast<std::size_t>(n)));
    if (count == 0 || !(lowest > pat.AsyLim)) continue;
    for (int ph = 1; ph <= m.Nph; ++ph)
      for (const S slot : {S::Asy1, S::Asy2, S::Asy3, S::Asy4, S::S_L, S::D_L}) {
        if (m.phase_pattern(ph, n).slot(slot).number != k) continue;
        const std::string where =
            pat.AsyLim_Line > 0 ? ", line " + std::to_string(pat.AsyLim_Line) + " of " + rc.Control_File : "";
        const std::string text =
            " => " + std::string(orbelin::text::Trim_Right(rc.Arrays.NAMPAR(k))) +
            " cannot change the calculated pattern: no reflection of pattern " + std::to_string(n) +
            " is below AsyLim (" + value_text(pat.AsyLim) + " degrees" + where +
            "), so no peak is made asymmetric; raise AsyLim above the peaks to correct, or fix the parameter";
        run::Write_Msg(rc, text);
        listing(rc, text);
        return;
      }
  }
}

// One structure-viewer file per phase after each cycle (Ls2 = 5); a
// magnetic phase named as "magph<s>" in the title of an earlier phase goes
// into that phase's file.
void viewer_files(Run_Context& rc, const Cycle_Calls& calls) {
  PCR_Model& m = rc.Model;
  auto tag_at = [](const std::string& title, const std::string& tag) {
    for (std::size_t at = title.find(tag); at != std::string::npos; at = title.find(tag, at + 1)) {
      const std::size_t next = at + tag.size();
      if (next >= title.size() || !std::isdigit(static_cast<unsigned char>(title[next]))) return true;
    }
    return false;
  };
  for (int s = 1; s <= m.Nph; ++s) {
    const int jbt = m.phase(s).Jbt;
    int kind = jbt == model::jbt::Nuclear_Magnetic ? -10 : 0;
    int host = s;
    if (std::abs(jbt) == model::jbt::Magnetic || std::abs(jbt) == model::jbt::Cone) {
      kind = -1;
      const std::string tag = "magph" + std::to_string(s);
      for (int f = 1; f < s; ++f)
        if (tag_at(m.phase(f).Name, tag)) {
          kind = f;
          host = f;
          break;
        }
    }
    const int channel = run::Viewer_Channel_Base + host;
    if (host == s)
      run::Output_File(rc, rc.Code + std::to_string(s) + ".jqz", run::Output_Form{}.told_by(search::Viewer_File_Test()))
          .to_channel(channel);
    std::fstream* out = run::Channel_Stream(rc, channel);
    if (out != nullptr) calls.Write_Viewer_File(rc, s, m.atoms_before(s), *out, kind);
  }
  for (int s = 1; s <= m.Nph; ++s) {
    if (std::fstream* f = run::Channel_Stream(rc, run::Viewer_Channel_Base + s)) f->flush();
    run::Close_Channel(rc, run::Viewer_Channel_Base + s);
  }
}

// The lines that the results of the last allowed cycle write to the
// summary and to the refined-parameter record, held in memory until the
// convergence test: a cycle that converges writes its results again, with
// its shifts set to zero, and those are what the files keep (as when a run
// converges before its last cycle); one that does not keeps its own.  The
// lines held go to their files when the holder goes without dropping them.
class Held_Results {
 public:
  explicit Held_Results(Run_Context& rc, bool hold) {
    if (!hold) return;
    for (const int channel : {run::Summary_Channel, run::Rpa_Channel})
      if (std::fstream* s = run::Channel_Stream(rc, channel)) {
        auto text = std::make_unique<std::stringbuf>();
        const std::ios::iostate state = s->rdstate();
        std::streambuf* was = static_cast<std::ios&>(*s).rdbuf(text.get());
        held_.push_back({s, was, state, std::move(text)});
      }
  }
  ~Held_Results() { put_back(true); }
  Held_Results(const Held_Results&) = delete;
  Held_Results& operator=(const Held_Results&) = delete;
  // The lines held are not written.
  void drop() { put_back(false); }

 private:
  struct Held {
    std::fstream* stream;
    std::streambuf* was;
    std::ios::iostate state;
    std::unique_ptr<std::stringbuf> text;
  };
  void put_back(bool write) {
    for (Held& h : held_) {
      static_cast<std::ios&>(*h.stream).rdbuf(h.was);
      h.stream->setstate(h.state);
      if (write) *h.stream << h.text->str();
    }
    held_.clear();
  }
  std::vector<Held> held_;
};

struct Cycles {
  Run_Context& rc;
  PCR_Model& m;
  Cycle_State& st;
  int nparam;
  const Cycle_Calls& calls;
  std::string header;
  std::vector<std::string> pattern_lines;

  bool profile(int n) const { return active(m, n) && !m.pattern(n).Int; }

  // The Fourier-filtered backgrounds (control-file Nba -2), before the
  // least-squares pass: a pass without derivatives gives the calculated
  // profile of the cycle's own parameters, and three quarters of its
  // filtered residual join the background; the least-squares pass then
  // works on the residual that is left.  Filtering after the cycle the
  // residual that its shifts came from corrects the broad part twice (by the
  // shifts and by the background) and the fit oscillates; adding the whole
  // filtered residual lets a background that took Bragg intensity while the
  // peaks were wrong keep it (the widths grow, the scale falls).  Each form
  // stops where the filtered residual vanishes.
  void fourier_backgrounds() {
    Normal_Accumulator& acc = Normal_Equations(rc);
    const int size = acc.Size();
    bool any = false;
    for (int n = 1; n <= m.NPATT; ++n) {
      const model::Pattern_Record& p = m.pattern(n);
      if (!profile(n) || model::nba::File_Value(p.Nba, p.Nba_Sign) != model::nba::Fourier_Filter || (p.Uni != model::uni::Two_Theta && p.Uni != model::uni::Time_Of_Flight && p.Uni != model::uni::Energy)) continue;
      if (!any) acc.Reset(0);
      any = true;
      bool gauss = false, lorentz = false;  // said by the least-squares pass
      calls.Pattern_Pass(rc, n, gauss, lorentz);
      Background_Fourier_Filter(rc, n, 4 * (static_cast<int>(std::lround(p.FWINDOW)) + p.NPTS),
                                Fourier_Background_Relaxation);
      Pattern_Cycle& pc = st.pattern(n);
      pc.Points_Used_Count = pc.Bragg_Points_Count = 0;
    }
    if (any) acc.Reset(size);
  }

  // At the first cycle of a run that read the intensities of a
  // profile-matching phase from a file, before the least-squares pass: a
  // pass without derivatives gives the calculated sum that the reflections
  // the file carries at their floor restart against
  // (results::Restart_Intensities_At_Floor).  The least-squares pass then
  // sees their peaks: its shifts taken from a pattern without them (a third
  // of a file's reflections at the floor, strong ones among them) drove the
  // widths negative and the next cycle's matrix singular.
  void floor_restarts() {
    if (!results::Reads_Matching_Intensities(rc)) return;
    Normal_Accumulator& acc = Normal_Equations(rc);
    const int size = acc.Size();
    acc.Reset(0);
    for (int n = 1; n <= m.NPATT; ++n) {
      const int uni = m.pattern(n).Uni;
      if (!profile(n) || (uni != model::uni::Two_Theta && uni != model::uni::Time_Of_Flight && uni != model::uni::Energy)) continue;
      bool gauss = false, lorentz = false;  // said by the least-squares pass
      calls.Pattern_Pass(rc, n, gauss, lorentz);
      Pattern_Cycle& pc = st.pattern(n);
      pc.Points_Used_Count = pc.Bragg_Points_Count = 0;
    }
    results::Restart_Intensities_At_Floor(rc);
    acc.Reset(size);
  }

  // The pattern pass of every active profile pattern (lsq: the cycle goes
  // on to the least-squares solution).
  void profiles(int c, bool lsq) {
    for (int n = 1; n <= m.NPATT; ++n) {
      if (!profile(n)) continue;
      if (m.Ias == model::ias::Every_Cycle || c == 1) calls.Order_Reflections(rc, n, m.pattern(n).NPTS);
    }
    for (int n = 1; n <= m.NPATT; ++n) {
      if (!profile(n)) continue;
      Pattern_Cycle& pc = st.pattern(n);
      pc.Points_Used_Count = pc.Bragg_Points_Count = 0;
      if (!pc.Background_Refresh) continue;
      const int above = Refresh_Background(rc, n);
      // Said once, at the first cycle: the clamped points take no part in
      // the background's derivatives, which refine on regardless.
      if (above > 0 && c == 1) {
        const std::string text = " => Warning: the starting background of pattern " + std::to_string(n) +
                                 " lies above the highest observed intensity at " + std::to_string(above) +
                                 " points, where it counts as 0: check its coefficients";
        run::Write_Msg(rc, text);
        if (std::fstream* out = run::Channel_Stream(rc, run::Listing_Channel)) *out << text << '\n';
      }
    }
    if (lsq) fourier_backgrounds();
    if (lsq && c == 1) floor_restarts();
    st.Negative_Width = false;  // said by this cycle's passes
    run::Write_Msg(rc, " Calculation of Yi for all points + Normal Matrix & Vector...");
    for (int n = 1; n <= m.NPATT; ++n) {
      if (!profile(n)) continue;
      run::Write_Msg_Num(rc, " Calculation for pattern:", n, 0.0f, 1);
      const int uni = m.pattern(n).Uni;
      if (uni != model::uni::Two_Theta && uni != model::uni::Time_Of_Flight && uni != model::uni::Energy) continue;
      bool gauss = false, lorentz = false;
      calls.Pattern_Pass(rc, n, gauss, lorentz);
      profile::Report_Width_Fixes(rc, n);
      if (gauss) {
        run::Write_Msg_Num(rc, " W A R N I N G: negative GAUSSIAN FWHM somewhere in pattern:", n, 0.0f, 1);
        run::Write_Msg(rc, " The program continue ... but check FWHM parameters next run!");
      }
      if (lorentz) {
        run::Write_Msg_Num(rc, " W A R N I N G: negative LORENTZIAN FWHM somewhere in pattern:", n, 0.0f, 1);
        run::Write_Msg(rc, " The program continue ... but check FWHM parameters next run!");
      }
      if (gauss || lorentz) st.Negative_Width = true;
    }
  }

  void integrated() {
    for (int n = 1; n <= m.NPATT; ++n) {
      const model::Pattern_Record& p = m.pattern(n);
      if (!active(m, n) || !p.Int) continue;
      if (m.Cry == model::cry::Single_Crystal_Calculation) {
        if (p.itypd == 2) {
          run::Write_Msg(rc, " Simulation of flipping ratios");
          intensities::Simulate_Flipping_Ratios(rc, n);
        } else {
          run::Write_Msg(rc, " Simulation of single crystal intensities");
          intensities::Simulate_SX_Intensities(rc, n);
        }
        continue;
      }
      if (m.Single_Pattern_Form)
        run::Write_Msg(rc, " Calculation of Integrated intensities/Flipping ratios + Normal Matrix & vector...");
      // Each calculator applies the phases' extinction models and twin
      // domains itself.
      if (p.Uni == model::uni::Laue)
        intensities::Calc_Laue_Intensities_LSQ(rc, n, nparam);
      else
        intensities::Calc_Integrated_LSQ(rc, n, nparam);
    }
  }

  Cycle_State::Integrated_Fit& integrated_fit(int phase, int n) {
    auto& t = st.Integrated_Chi2;
    if (static_cast<int>(t.size()) < phase) t.resize(static_cast<std::size_t>(phase));
    auto& row = t[static_cast<std::size_t>(phase - 1)];
    if (static_cast<int>(row.size()) < n) row.resize(static_cast<std::size_t>(n));
    return row[static_cast<std::size_t>(n - 1)];
  }

  // The chi-square of the cycle (list: list the integrated fits again), and
  // the covariance scale of its observations.
  float chi_square(int c, bool list) {
    double chi2 = 0.0;
    st.Weighted_Sum = 0.0;
    std::vector<Observation_Set> sets;
    for (int n = 1; n <= m.NPATT; ++n) {
      if (!active(m, n)) continue;
      const model::Pattern_Record& p = m.pattern(n);
      const bool listed = p.Int || (m.Cry != model::cry::Refinement && m.Single_Pattern_Form);
      if (listed) {
        for (int k = 1; k <= m.Nph; ++k) {
          const model::Phase_Pattern_Record& pp = m.phase_pattern(k, n);
          if (pp.Contribution != 1) continue;
          Cycle_State::Integrated_Fit& fit = integrated_fit(k, n);
          // The fit listing follows the Laue rules for a Laue pattern.
          if (list) {
            const intensities::Integrated_Agreement a = intensities::Write_Integrated_Fit_Listing(rc, n, k, 2, c);
            fit = {a.Chi2, a.Residual, a.N};
          }
          if (std::abs(pp.Irf) != model::irf::Integrated) continue;
          chi2 += p.W_PAT * fit.Chi2;
          // The weights of the normal equations carry Rmua (1 below 1e-5).
          const double rmua = pp.Intensity_Weight_Factor();
          sets.push_back({static_cast<double>(p.W_PAT) * rmua, fit.Residual, fit.Count});
        }
        continue;
      }
      if (m.Cry != model::cry::Refinement) continue;
      Scor_Correction(rc, n, c, st.Statistics_Option);
      const Pattern_Agreement& a = rc.State<Agreement_State>().of(n);
      const int pp = m.NPATT > 0 ? m.NPARAM / m.NPATT : 0;
      // The degrees of freedom of the pattern: the points with Bragg
      // contributions less the pattern's share of the parameters, or, when
      // that leaves less than 1, the non-excluded points less it (at least 1).
      int counted = a.bragg.N;
      int divisor = counted - pp;
      if (divisor < 1) {
        Pattern_Cycle& pc = st.pattern(n);
        if (!pc.Few_Points_Warned) {
          run::Write_Msg_Num(rc, " W A R N I N G: fewer points with Bragg contributions than refined parameters in pattern:", n, 0.0f, 1);
          pc.Few_Points_Warned = true;
        }
        counted = a.all.N;
        divisor = std::max(1, counted - pp);
      }
      st.Weighted_Sum += p.W_PAT * a.all.S;
      const double pattern_chi2 = a.all.S / divisor;
      st.pattern(n).Chi2 = static_cast<float>(pattern_chi2);
      chi2 += p.W_PAT * pattern_chi2;
      sets.push_back({static_cast<double>(p.W_PAT), a.all.S, counted});
    }
    st.Chi2 = static_cast<float>(chi2);
    st.Covariance_Scale = static_cast<float>(Covariance_Scale(sets, m.NPARAM));
    return st.Chi2;
  }

  // The steps of the cycle, kept for the lines of a divergence at the next:
  // the change of the place that records each parameter (its first place of
  // positive multiplier, relaxation and limits applied) and that place's
  // standard deviation.
  void keep_steps() {
    auto& w = rc.Arrays;
    const results::Cycle_Results_State& cr = results::Cycle_Results(rc);
    st.Last_Step.assign(static_cast<std::size_t>(std::max(nparam, 0)), 0.0f);
    st.Last_Sigma.assign(st.Last_Step.size(), 0.0f);
    for (int k = 1; k <= nparam; ++k) {
      const auto K = static_cast<std::size_t>(k);
      if (K >= cr.Applied_Shift.size() || K >= cr.Param_Recorded.size() || !cr.Param_Recorded[K]) continue;
      st.Last_Step[K - 1] = cr.Applied_Shift[K];
      st.Last_Sigma[K - 1] = cr.Applied_Multiplier[K] * std::sqrt(std::abs(w.RJAC(K, K)));
    }
  }

  // The parameters whose steps of the cycle before were the largest in
  // units of their standard deviations (at most five), as one line.
  std::string largest_steps(int c) const {
    std::vector<std::pair<float, int>> ratio;
    for (std::size_t k = 0; k < st.Last_Step.size() && k < st.Last_Sigma.size(); ++k)
      if (st.Last_Step[k] != 0.0f && st.Last_Sigma[k] > 0.0f)
        ratio.push_back({std::fabs(st.Last_Step[k]) / st.Last_Sigma[k], static_cast<int>(k) + 1});
    if (ratio.empty()) return {};
    std::sort(ratio.begin(), ratio.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    ratio.resize(std::min<std::size_t>(ratio.size(), 5));
    std::string line = " => The largest shifts of cycle " + std::to_string(c - 1) + " against their standard deviations:";
    for (std::size_t i = 0; i < ratio.size(); ++i) {
      const int k = ratio[i].second;
      line += std::string(i == 0 ? " " : ", ") + std::string(orbelin::text::Trim_Right(rc.Arrays.NAMPAR(k))) +
              " (shift " + value_text(st.Last_Step[static_cast<std::size_t>(k - 1)]) + ", " +
              value_text(ratio[i].first) + " sigma)";
    }
    return line;
  }

  void strong_divergence(int c, int& abnormal) {
    listing(rc, " ==> Strong DIVERGENCE!!, at cycle no.:" + Write_I(c, 4));
    listing(rc, "  -> Please, fix some parameters in order to determine the origin of divergence");
    listing(rc, "  -> Check wrong box constraints, 0-initial values, etc");
    listing(rc, " => Chi2_Previous: " + Write_G(st.Chi2_Cycle1, 14, 5));
    listing(rc, " => Chi2__Current: " + Write_G(st.Chi2, 14, 5));
    run::Write_Msg_Num(rc, "==> Strong DIVERGENCE!!, at cycle no.:", c, 0.0f, 1);
    run::Write_Msg(rc, "==> Please, fix some parameters in order to determine the origin of divergence");
    run::Write_Msg(rc, "==> Check wrong box constraints, 0-initial values, etc");
    if (const std::string line = largest_steps(c); !line.empty()) {
      listing(rc, line);
      run::Write_Msg(rc, line);
    }
    Say_End_Above_Lowest(rc, false);
    run::Stop_Warning_Box(rc, " Unrecoverable divergence!! ", 0);
    // The run ends as after a singular matrix: no final output, the control
    // file as it was.
    run::Write_Msg(rc, " WARNING: Abnormal end, no final calculations and no files written");
    abnormal = 1;
  }

  // A calculated pattern or chi-square that is not finite (a shape divided
  // by a width of 0, an exponential that grows) gives no agreement factors:
  // the run ends as after a singular matrix, before anything is solved or
  // said converged.
  // A cycle the run passed with a much lower chi-square than the last
  // finite one, `last`, is said as at any other stop.
  void not_finite_end(const std::string& what, int& abnormal, float last) {
    listing(rc, what);
    run::Write_Msg(rc, what);
    if (std::isfinite(last)) Say_End_Above_Lowest(rc, false, last);
    run::Write_Msg(rc, " => The agreement factors cannot be formed: check the profile parameters of its phases");
    run::Write_Msg(rc, " WARNING: Abnormal end, no final calculations and no files written");
    abnormal = 1;
  }
  bool not_finite_pattern(int c, int& abnormal) {
    auto& w = rc.Arrays;
    for (int n = 1; n <= m.NPATT; ++n) {
      if (!profile(n)) continue;
      const auto N = static_cast<std::size_t>(n);
      int count = 0, first = 0;
      for (int i = 1; i <= m.pattern(n).NPTS; ++i)
        if (!std::isfinite(w.YC(static_cast<std::size_t>(i), N)) && count++ == 0) first = i;
      if (count == 0) continue;
      not_finite_end(" => The calculated pattern " + std::to_string(n) + " of cycle " + std::to_string(c) +
                         " is not finite at " + std::to_string(count) + " points, the first at x = " +
                         std::string(orbelin::text::Trim(Write_G(w.TXV(static_cast<std::size_t>(first), N), 14, 7))),
                     abnormal, c > 1 ? st.Chi2 : std::nanf(""));
      return true;
    }
    return false;
  }

  // The shift test: true when every |shift| / (eps sigma) is at most 1.
  bool shifts_converged() {
    auto& w = rc.Arrays;
    int worst = 0;
    float worst_ratio = 0.0f;
    for (int k = 1; k <= nparam; ++k) {
      const float sigma = std::max(m.Eps * std::sqrt(std::abs(w.RJAC(static_cast<std::size_t>(k), static_cast<std::size_t>(k)))), 1.0e-7f);
      const float ratio = w.VX(k) / sigma;
      if (worst == 0 || std::abs(ratio) > std::abs(worst_ratio)) {
        if (worst == 0 || std::abs(ratio) > std::abs(worst_ratio)) {
          worst = k;
          worst_ratio = ratio;
        }
      }
    }
    if (worst == 0 || std::abs(worst_ratio) <= 1.0f) return true;
    run::Write_Msg(rc, " Conv. not yet reached -> [Max] Shift(" +
                           std::string(orbelin::text::Trim_Right(w.NAMPAR(worst))) + ")/(eps*Sigma)=" +
                           Write_G(worst_ratio, 12, 4) + " abs> 1");
    return false;
  }

  // The cycles ran to their limit without converging: said with the last
  // change of the chi-square, so that a run that oscillates is not taken for
  // a finished one.  The chi-square is the one the convergence test of a
  // run without the shift test compares, quoted by its name and as its
  // lines of the cycles show it.
  void cycle_limit_reached(const std::array<float, 2>& chi2) {
    st.Limit_Ended = true;
    std::string line = " => Convergence not reached: the cycle limit (NCY = " + std::to_string(m.NCY) +
                       ") ended the cycles";
    const std::string name = "the \"Global user-weigthed Chi2 (Bragg contrib.)\"";
    auto text = [](float v) { return std::string(orbelin::text::Trim(orbelin::text::Write_F(v, 16, 4))); };
    if (std::isfinite(chi2[0]))
      line += "; the last cycle changed " + name + " from " + text(chi2[0]) + " to " + text(chi2[1]) + " (by " +
              text(chi2[1] - chi2[0]) + ")";
    else if (std::isfinite(chi2[1]))
      line += "; " + name + " of the cycle: " + text(chi2[1]);
    run::Write_Msg(rc, line);
  }

  // Whether the cycles' limit, not their convergence, may be said to have
  // ended them: not for a single cycle (a calculation of the model).  A run
  // of Dum 1 keeps its convergence test (the shift test, or the change of
  // the chi-square in a profile matching of fixed scale), so it is said
  // there too.
  bool limit_can_be_said() const { return m.NCY > 1; }

  void after_loop() {
    const model::Pattern_Record& p1 = m.pattern(1);
    if (std::abs(p1.Ls2) == 4 && !model::job::Is_X_Ray_Or_Neutron_Data(p1.Job) && m.Cry != model::cry::Single_Crystal_Calculation) {
      // Other than a background read from a file, the background is BK.
      const bool file = File_Background(p1);
      for (int i = 1; i <= p1.NPTS; ++i) {
        const auto I = static_cast<std::size_t>(i);
        rc.Arrays.Y(I, 1) = (file ? Background_At_Point(rc, i, 1) : rc.Arrays.BK(I, 1)) + rc.Arrays.YC(I, 1);
      }
      rc.Services.Plot_Refresh(rc, 1);
    }
    if (st.Negative_Width) {
      run::Write_Msg(rc, " Negative GAUSSIAN and/or LORENTZIAN FWHM detected ...");
      run::Write_Msg(rc, " Check the FWHM in the list of reflections given in the OUT file ...");
      run::Write_Msg(rc, " Restart, eventually, with new values of half-width parameters ...");
    }
    run::Write_Msg(rc, " Normal end, final calculations and writing...");
  }

  void run(int& abnormal) {
    header = " Control file *.pcr: " + rc.Code;
    for (int n = 1; n <= m.NPATT; ++n)
      if (active(m, n)) {
        pattern_lines.push_back(" Pattern: " + Write_I(n, 3) + " " +
                                rc.Data_File[static_cast<std::size_t>(n - 1)]);
        Pattern_Cycle& pc = st.pattern(n);
        pc.Background_Refresh = Background_Refresh_Flag(m.pattern(n));
        pc.File_Background = File_Background(m.pattern(n));
        Warn_Chebyshev_Range(rc, n);
      }
    st.Shift_History.assign(static_cast<std::size_t>(std::max(nparam, 0)), 0.0f);
    st.Axial_Split_Steps.clear();
    st.Chi2_Previous = 1.0e38f;
    st.Lowest_Cycle = 0;
    st.Statistics_Option = 0;
    // The reference of the end-of-run choice of the control file: the
    // chi-square the control file brought from the previous run, replaced
    // by the first cycle's when that is below 1e-4 or when the file brought
    // none (a file written by hand: a run that diverges from it must not
    // replace it).
    st.Chi2_Initial = m.Current_Global_Chi2;
    st.Chi2_Initial_Of_Cycle1 = false;
    const bool no_reference = m.Current_Global_Chi2 == model::No_Chi2_Line;
    auto& w = rc.Arrays;
    // The chi-squares of the last two cycles, and whether the cycles ended
    // before the limit (converged, stopped by the user, calculation only).
    std::array<float, 2> last_chi2{std::nanf(""), std::nanf("")};
    bool ended = false;
    for (int c = 1; c <= m.NCY; ++c) {
      for (auto& marks : st.First_Call) marks = {false, false};
      st.Cycle = c;
      run::Write_Msg(rc, "   ");
      run::Write_Msg_Num(rc, " ===================>>> CYCLE:", c, 0.0f, 1);
      run::Write_Msg(rc, "   ");
      run::Write_Msg(rc, header);
      for (const std::string& l : pattern_lines) run::Write_Msg(rc, l);
      for (int j = 1; j <= nparam; ++j) {
        for (int i = 1; i <= nparam; ++i) w.RJAC(static_cast<std::size_t>(i), static_cast<std::size_t>(j)) = 0.0f;
        w.VX(j) = 0.0f;
      }
      Normal_Accumulator& acc = Normal_Equations(rc);
      // A calculation-only run stops after this pass: no derivatives.
      const model::Pattern_Record& first = m.pattern(1);
      const bool lsq = !model::job::Is_Calculation(first.Job);
      acc.Reset(lsq ? nparam : 0);
      if (c == 1 && lsq) {
        uniaxial_strain_starts(rc);
        axial_ratio_starts(rc);
      }
      if (m.Cry == model::cry::Refinement) profiles(c, lsq);
      if (m.Cry == model::cry::Refinement && not_finite_pattern(c, abnormal)) return;
      if (m.Integrated_Present) integrated();
      acc.Store(w);
      const model::Pattern_Record& p1 = m.pattern(1);
      if (model::job::Is_Calculation(p1.Job)) {  // calculation only
        ended = true;
        break;
      }
      if (nparam > 0) run::Write_Msg(rc, " Solving L.S. equations...");
      Held_Results last_results(rc, c == m.NCY);
      const float chi2 = chi_square(c, true);
      if (!std::isfinite(chi2)) {
        not_finite_end(" => The chi-square of cycle " + std::to_string(c) + " is not finite: " +
                           std::string(orbelin::text::Trim(Write_G(chi2, 14, 5))),
                       abnormal, last_chi2[1]);
        return;
      }
      // The current global chi-square, which the control file records.
      m.Current_Global_Chi2 = chi2;
      last_chi2 = {last_chi2[1], chi2};
      if (st.Lowest_Cycle == 0 || chi2 < st.Chi2_Lowest) {
        st.Chi2_Lowest = chi2;
        st.Lowest_Cycle = c;
      }
      if (c == 1) {
        st.Chi2_Cycle1 = chi2;
        if (st.Chi2_Initial < 1.0e-4f || no_reference) {
          st.Chi2_Initial = chi2;
          st.Chi2_Initial_Of_Cycle1 = true;
        }
      } else if (chi2 > 5000.0f * st.Chi2_Cycle1) {
        strong_divergence(c, abnormal);
        return;
      }
      if (m.Soft_Constraints_Present) Apply_Geometric_Restraints(rc, chi2);
      if (m.Mat == 3)
        list_matrix(rc, " => LSQ matrix and vector before applying restraints and inversion at cycle:", c, nparam);
      if (m.NLI > 0) Apply_Linear_Restraints(rc, chi2);
      if (m.Mat == 2) list_diagonal(rc, c, nparam);
      if (m.Mat == 3) list_matrix(rc, " => LSQ matrix and vector before inversion at cycle:", c, nparam);
      equal_axial_ratios(rc, c);
      if (Solve_Normal_Equations(rc, nparam, st.Covariance_Scale, st.Shift_History, st.Condition) ==
          Solve_Result::Singular_Diagonal) {
        name_blocking_setting(rc, Zero_Diagonal_Parameter(w, nparam));
        Say_End_Above_Lowest(rc, false);
        abnormal = 1;
        return;
      }
      fold_uniaxial_strains(rc, nparam, st.Shift_History);
      run::Write_Msg_Num(rc, " Writing results for cycle", c, 0.0f, 1);
      const std::vector<results::Held_Shift> held = results::Hold_Bounded_Shifts(rc, nparam);
      calls.Write_Cycle_Results(rc, c, st.Statistics_Option);
      results::Taken_Shifts(rc, held);
      keep_steps();
      if (p1.Ls2 == 4 || p1.Ls2 == -4) {
        rc.Services.Plot_Refresh(rc, st.Cycle);
        if (p1.Ls2 == -4) rc.Services.Check_Stop_Request(rc, st.Cycle);
      } else if (p1.Ls2 == 5) {
        viewer_files(rc, calls);
      }
      if (m.NCY < st.Cycle) {
        run::Write_Msg_Num(rc, " Termination forced by user at cycle", c, 0.0f, 1);
        run::Write_Msg(rc, " The program proceeds with final calculations");
        ended = true;
        break;
      }
      bool next = false;
      if (m.Shift_Test_Flag != 0) {
        if (m.Dum == 2) {
          if (st.Chi2_Previous - chi2 > 0.0f) {
            st.Chi2_Previous = chi2;
          } else {
            run::Write_Msg_Num(rc, " STOP at cycle", c, 0.0f, 1);
            run::Write_Msg(rc, " because of divergence");
            run::Stop_Warning_Box(rc, " STOP because of divergence", 1);
          }
        }
        next = !shifts_converged();
      } else if (std::abs(chi2 - st.Chi2_Previous) > 0.001f) {
        st.Chi2_Previous = chi2;
        next = true;
      }
      if (next) continue;
      // Converged: the results written again below are the ones the summary
      // keeps.
      last_results.drop();
      st.Statistics_Option = 123;
      for (int k = 1; k <= nparam; ++k) w.VX(k) = 0.0f;
      st.Cycle = m.NCY;
      if (m.Cry == model::cry::Refinement) chi_square(c, false);
      calls.Write_Cycle_Results(rc, c, st.Statistics_Option);
      ended = true;
      break;
    }
    if (!ended && limit_can_be_said()) cycle_limit_reached(last_chi2);
    after_loop();
  }
};

}  // namespace

void Refinement_Cycles(Run_Context& rc, int& abnormal, int& nparam, const Cycle_Calls& calls) {
  Require_Front_End(rc);
  Cycles cy{rc, rc.Model, rc.State<Cycle_State>(), nparam, calls, {}, {}};
  cy.run(abnormal);
  cy.st.Abnormal_End = abnormal != 0;
}

}  // namespace engine::job
