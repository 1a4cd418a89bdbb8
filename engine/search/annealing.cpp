#include "engine/search/annealing.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/run/boxes.h"
#include "engine/run/listing_fields.h"
#include "engine/model/flag_codes.h"
#include "engine/run/messages.h"
#include "engine/run/run_files.h"
#include "engine/search/cost.h"
#include "engine/search/current_structure.h"
#include "engine/search/links.h"
#include "engine/search/magnetic_frames.h"
#include "engine/search/solution_files.h"
#include "engine/search/solutions.h"
#include "engine/search/trial_sums.h"
#include "engine/search/viewer_file.h"
#include "engine/structure_factors/magnetic_kernel.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/string_utilities.h"

namespace engine::search {

using orbelin::text::Write_Formatted;
using model::Phase_Slot;
using run::Run_Context;

namespace {

constexpr int listing = run::Listing_Channel, summary = run::Summary_Channel;

void to_files(Run_Context& rc, const std::string& line) {
  for (int ch : {listing, summary})
    if (std::fstream* s = run::Channel_Stream(rc, ch)) *s << line << '\n';
}

void everywhere(Run_Context& rc, const std::string& line) {
  run::Write_Msg(rc, line);
  to_files(rc, line);
}

Phase_Frame frame_of(const Run_Context& rc, int p) {
  return {1, p, rc.Model.atoms_before(p), rc.Model.phase(p).Nat};
}

// The reflection slots of phase p in pattern 1: first (lowest) .. last.
void block_of(const Run_Context& rc, int p, int& first, int& last) {
  const model::PCR_Model& m = rc.Model;
  int S = 0;
  for (int q = 1; q <= p; ++q) S += m.phase_pattern(q, 1).Nrefl_Int;
  const int Rp = m.phase_pattern(p, 1).Nrefl_Int;
  first = rc.Dims.MaxREFLX - S + 1;
  last = rc.Dims.MaxREFLX - S + Rp;
}

std::array<std::array<float, 3>, 3> metric_of(const model::Phase_Pattern_Record& pp) {
  const float A = pp.value(Phase_Slot::Cell_A), B = pp.value(Phase_Slot::Cell_A + 1),
              C = pp.value(Phase_Slot::Cell_A + 2), D = pp.value(Phase_Slot::Cell_A + 3),
              E = pp.value(Phase_Slot::Cell_A + 4), F = pp.value(Phase_Slot::Cell_A + 5);
  return {{{A, F, E}, {F, B, D}, {E, D, C}}};
}

bool searched_phase(const Run_Context& rc, int p) { return std::abs(rc.Model.phase_pattern(p, 1).Irf) == model::irf::Integrated; }

// Rows of 8: names, numbers and values of the parameters of the lines.
// Rows of 8, each starting with 2 blanks: names (a blank and A8), numbers
// (I9), then each set of values (F9.4).
// A value (or a sigma or step) of limit entry `line` as the user gives it:
// the set-up turns the angles of rigid bodies that the control file gives
// in degrees into radians for the search, and they are shown in degrees
// again, as the control file and the summary's atoms give them.
float shown_value(const Run_Context& rc, int line, float v) {
  const auto& A = rc.Arrays;
  constexpr double to_degrees = 57.29577951308232;
  const bool radians = A.VL_Ch.allocated && line >= 1 && line <= static_cast<int>(A.VL_Ch.data.size()) &&
                       A.VL_Ch(line) != 0;
  return radians ? static_cast<float>(static_cast<double>(v) * to_degrees) : v;
}

std::vector<float> shown_values(const Run_Context& rc, const std::vector<int>& lines, std::vector<float> values) {
  for (std::size_t i = 0; i < values.size() && i < lines.size(); ++i) values[i] = shown_value(rc, lines[i], values[i]);
  return values;
}

void parameter_rows(Run_Context& rc, const std::vector<int>& lines, const std::vector<const std::vector<float>*>& sets,
                    bool message) {
  const auto& A = rc.Arrays;
  for (std::size_t i0 = 0; i0 < lines.size(); i0 += 8) {
    std::vector<std::string> rows(2 + sets.size(), "  ");
    // The values of a row in one record, so that one that fills its field
    // (an angle of -100 degrees or less) keeps a blank before it.
    std::vector<std::vector<orbelin::text::Edit_Value>> values(sets.size());
    for (std::size_t i = i0; i < std::min(lines.size(), i0 + 8); ++i) {
      const int n = A.ILI(lines[i]);
      rows[0] += " " + (A.NAMPAR(n) + std::string(8, ' ')).substr(0, 8);
      rows[1] += Write_Formatted("(I9)", {n});
      for (std::size_t k = 0; k < sets.size(); ++k) values[k].emplace_back(shown_value(rc, lines[i], (*sets[k])[i]));
    }
    for (std::size_t k = 0; k < sets.size(); ++k) rows[2 + k] += run::Apart_Formatted("(8F9.4)", values[k]);
    for (const std::string& l : rows) {
      if (message) run::Write_Msg(rc, l);
      to_files(rc, l);
    }
  }
}

void parameter_rows(Run_Context& rc, const std::vector<int>& lines, const std::vector<float>& values,
                    bool message) {
  parameter_rows(rc, lines, std::vector<const std::vector<float>*>{&values}, message);
}

// The logs of the run: the temperature steps (.anl), the Monte Carlo
// cycles (.cfg) and, with Ls2 6, the configuration after every cycle
// (.snl), opened for the whole run.
struct Anneal_Logs {
  run::Output_File anl_file, cfg_file, snl_file;
  std::ostream &anl, &cfg, &snl;
  bool frames = false, first_frame = true;
  // The streams refer to the files of this object: it stays where it is made.
  Anneal_Logs(const Anneal_Logs&) = delete;
  Anneal_Logs& operator=(const Anneal_Logs&) = delete;
  explicit Anneal_Logs(Run_Context& rc)
      : anl_file(rc, std::string(orbelin::text::Trim_Right(rc.Code)) + ".anl", logged()),
        cfg_file(rc, std::string(orbelin::text::Trim_Right(rc.Code)) + ".cfg", logged()),
        snl_file(rc.Model.pattern(1).Ls2 == 6
                     ? run::Output_File(rc, std::string(orbelin::text::Trim_Right(rc.Code)) + ".snl",
                                        run::Output_Form{}.told_by(orbelin::text::Line_By_Line_Test(
                                            {{orbelin::text::Layout_Literal(Frames_Title) + "{*}"}, {"NFRAMES {#4}"}})))
                     : run::Output_File()),
        anl(anl_file.stream()), cfg(cfg_file.stream()), snl(snl_file.stream()) {
    frames = rc.Model.pattern(1).Ls2 == 6;
    anl << Log_Title << '\n';
    cfg << Log_Title << '\n';
  }
  // The first line of the temperature and cycle logs, and of the frames'
  // file (the job's title follows).
  static constexpr const char* Log_Title = "! Simulated Anneling Run from Quorvane";
  static constexpr const char* Frames_Title = "   Quorvane Simulated Annealing for: ";
  // The logs an earlier run wrote: their first line, whole.
  static run::Output_Form logged() {
    return run::Output_Form{}.told_by(orbelin::text::Whole_Lines_Test({Log_Title}, 1));
  }
  // The headers of phase p, whose search moves the parameters `numbers`.
  void phase_header(const Run_Context& rc, int p, const std::vector<int>& numbers) {
    const model::PCR_Model& m = rc.Model;
    std::string names;
    for (std::size_t i = 0; i < std::min<std::size_t>(numbers.size(), 46); ++i)
      names += "  " + (rc.Arrays.NAMPAR(numbers[i]) + std::string(8, ' ')).substr(0, 8);
    anl << "! " << m.phase(p).Name.substr(0, 30) << '\n'
        << "! NT    Temp  <R-Factor>   %Accpt     <Step>     Cp   " << names << '\n';
    cfg << "! NT    Temp   R-optimum" << names << '\n';
    if (!frames) return;
    const model::Phase_Pattern_Record& pp = m.phase_pattern(p, 1);
    const std::string title(orbelin::text::Trim_Right(m.Title));
    snl << Frames_Title << title << '\n'
        << "NFRAMES " << Write_Formatted("(I4)", {static_cast<int>(std::min<long long>(
                                                     static_cast<long long>(m.NumTemps) * m.NCyclM, 9999))})
        << "\nCELL ";
    for (float v : pp.Phase_Cell) snl << Write_Formatted("(F12.7)", {v});
    snl << "\nLATT " << m.phase(p).Spg.Lattice_Letter.substr(0, 1) << '\n';
    const model::Phase_Record& ph = m.phase(p);
    const int jbt = std::abs(ph.Jbt);
    if (jbt == model::jbt::Nuclear || jbt == model::jbt::Rigid_Body) snl << "Crystal Structure \n";
    if (jbt != model::jbt::Magnetic && jbt != model::jbt::Cone) return;
    snl << "Magnetic Structure \n";
    const int nk = std::min<int>(ph.Minus_K == 'Y' ? ph.Nvk / 2 : ph.Nvk, static_cast<int>(ph.Vectors.size()));
    auto vector_line = [&](int i, const std::array<float, 3>& k) {
      snl << "Vk_" << i % 10 << ' ' << Write_Formatted("(3F9.5)", {k[0], k[1], k[2]}) << '\n';
    };
    if (jbt == model::jbt::Cone && pp.Irf == model::irf::Generate) {
      snl << "VECK " << Write_Formatted("(I3)", {nk + 1}) << '\n' << "Vk_1    0.00000  0.00000  0.00000\n";
      if (!ph.Vectors.empty()) vector_line(2, {ph.Vectors[0].K[0], ph.Vectors[0].K[1], ph.Vectors[0].K[2]});
      return;
    }
    snl << "VECK " << Write_Formatted("(I3)", {nk}) << '\n';
    for (int i = 1; i <= nk; ++i) {
      const auto& K = ph.Vectors[static_cast<std::size_t>(i - 1)].K;
      vector_line(i, {K[0], K[1], K[2]});
    }
  }
  // A line of values: NT (I4), then F10.4 each, the parameters cut at 46.
  static std::string line(int NT, std::initializer_list<float> head, const std::vector<float>& x) {
    std::string l = Write_Formatted("(I4)", {NT});
    for (float v : head) l += Write_Formatted("(F10.4)", {v});
    for (std::size_t i = 0; i < std::min<std::size_t>(x.size(), 46); ++i) l += Write_Formatted("(F10.4)", {x[i]});
    return l;
  }
};

// The current-structure file of the viewer (Ls2 4 and 5), rewritten after
// every cycle.
struct Current_Structure_File {
  std::optional<Rewritten_File> file;
  std::ostringstream text;
  bool failure_said = false;  // a file that cannot be written is said once
  void write(Run_Context& rc, const Phase_Frame& f, int jbt) {
    const bool viewer = jbt == model::jbt::Nuclear || jbt == model::jbt::Rigid_Body || jbt == model::jbt::Magnetic || jbt == model::jbt::Cone || jbt == model::jbt::Nuclear_Magnetic;
    if (jbt != model::jbt::Symmetry_Modes && !viewer) return;
    text.str("");
    if (jbt == model::jbt::Symmetry_Modes)
      Write_Current_Structure(rc, f, text);
    else
      Write_Viewer_File(rc, f.phase, f.first, text, jbt == model::jbt::Nuclear || jbt == model::jbt::Rigid_Body ? 0 : jbt == model::jbt::Nuclear_Magnetic ? -10 : -1);
    if (!file) file.emplace(rc, "simann.jqz", run::Output_Form{}.told_by(Viewer_File_Test()).flagged());
    if (!file->Replace(text.str()) && !failure_said) {
      failure_said = true;
      run::Output_Not_Written(rc, " => Error writing file: simann.jqz");
    }
  }
};

// The magnetic-domain record of phase p (null without one or with no
// domains).
model::Domain_Set* domain_set(Run_Context& rc, int p) {
  const int set = rc.Model.phase(p).Domain_Set;
  if (set < 1 || set > static_cast<int>(rc.Model.Domain_Sets.size())) return nullptr;
  model::Domain_Set& ds = rc.Model.Domain_Sets[static_cast<std::size_t>(set - 1)];
  return ds.Domains.empty() ? nullptr : &ds;
}

// The compensating population of the record: the chiral one of the last
// domain with chirality, else its first.
float& compensating(model::Domain_Set& ds) { return ds.Domains.back().Population[ds.Chirality ? 1 : 0]; }

// All 2D populations of the phase's record divided by their sum; the
// searched values of the lines that drive a population follow (their
// leading slot's value), so the configuration and the model stay one.
void normalise_domains(Run_Context& rc, const Phase_Frame& f, const std::vector<int>& numbers,
                       std::vector<float>& x) {
  model::Domain_Set* ds = domain_set(rc, f.phase);
  if (ds == nullptr) return;
  double sum = 0.0;
  for (const model::Domain_Entry& d : ds->Domains) sum += static_cast<double>(d.Population[0]) + d.Population[1];
  if (!(sum > 0.0)) return;
  for (model::Domain_Entry& d : ds->Domains)
    for (float& v : d.Population) v = static_cast<float>(v / sum);
  std::vector<float> values(static_cast<std::size_t>(rc.Dims.MaxPARAM) + 1, 0.0f);
  Collect_Param_Values(rc, f, values);
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const auto n = static_cast<std::size_t>(numbers[i]);
    if (n >= values.size()) continue;
    bool population = false;
    for (const model::Domain_Entry& d : ds->Domains)
      population = population || static_cast<std::size_t>(d.Number[0]) == n || static_cast<std::size_t>(d.Number[1]) == n;
    if (population) x[i] = values[n];
  }
}

// The run-wide state of the search: its logs, the viewer's current
// structure, the Monte Carlo cycle counts, and the final steps of every
// limit line an annealed phase moved.
struct Anneal_Run {
  Run_Context& rc;
  model::PCR_Model& m;
  run::Work_Arrays& A;
  const int nre;
  Cost_State& cs;
  Anneal_Logs logs;
  Current_Structure_File current;
  const int kept, ncyc, nthc, counted;
  std::vector<float> final_steps;
  std::vector<char> stepped;
  int last_searched = 0;
  bool switching_disabled = false;  // for the rest of the run once set
  Anneal_Run(Run_Context& rc_, int nre_)
      : rc(rc_), m(rc_.Model), A(rc_.Arrays), nre(nre_), cs(Search_Cost(rc_)), logs(rc_),
        kept(Kept_Solutions(rc_)), ncyc(m.NCyclM), nthc(std::clamp(m.NumThCyc, 0, std::max(m.NCyclM - 1, 0))),
        counted(std::max(ncyc - nthc, 1)), final_steps(static_cast<std::size_t>(std::max(nre_, 0)) + 1, 0.0f),
        stepped(final_steps.size(), 0) {}
};

// The sums of the accepted moves of one temperature step over its counted
// cycles, and the last change of cost met.
struct Step_Sums {
  double sE = 0.0, sdE = 0.0, sadE = 0.0, sdE2 = 0.0;
  long long Nacc = 0, Nsw = 0;
  float last_dE = 0.0f;
  void add(float dE, float Et) {
    ++Nacc;
    sdE += dE;
    sadE += std::abs(dE);
    sE += Et;
    sdE2 += static_cast<double>(dE) * dE;
  }
};

// The search of one phase: its limit lines and boxes, its starting
// configuration, the temperature steps and the best configurations.
struct Phase_Anneal {
  Anneal_Run& r;
  Run_Context& rc;
  model::PCR_Model& m;
  run::Work_Arrays& A;
  const int p;
  const Phase_Frame f;
  int lowest = 0, last = 0, lower = 0, jbt = 0;
  float D = 0.0f;
  std::vector<int> lines, numbers;
  std::size_t n = 0;
  std::vector<float> L, U, W, s, c, x, acc, sx, sx2;
  std::vector<Param_Links> links;
  float E = 0.0f, E_best = 0.0f, T = 0.0f;
  long long trials = 0;

  Phase_Anneal(Anneal_Run& run, int phase)
      : r(run), rc(run.rc), m(run.m), A(run.A), p(phase), f(frame_of(run.rc, phase)) {}

  void search() {
    begin();
    boxes();
    start_configuration();
    first_cost();
    T = m.Anneal != 0.0f ? m.T_ini / m.Anneal : m.T_ini;
    for (int NT = 1; NT <= m.NumTemps; ++NT)
      if (!temperature_step(NT)) break;
    finish();
    best_configurations();
  }

  // The phase's reflections and the sum of the observations the cost takes.
  void begin() {
    model::Phase_Pattern_Record& pp = m.phase_pattern(p, 1);
    r.last_searched = p;
    everywhere(rc, "");
    everywhere(rc, Write_Formatted("(A,I3)", {" => SIMULATED ANNEALING SEARCH FOR PHASE:", p}));
    block_of(rc, p, lowest, last);
    const int Rp = pp.Nrefl_Int;
    Precompute_Atom_FF(rc, 1, p, f.first, last, lowest, metric_of(pp));
    r.cs.Reset();
    if (m.Num_Ref == 0 || m.Num_Ref > Rp) m.Num_Ref = Rp;
    lower = last - m.Num_Ref + 1;
    D = Observed_Sum(rc, 1, p, last, lower);
    Solutions(rc).Clear();
  }

  // The phase's own lines, their boxes and first steps.
  void boxes() {
    for (int j = 1; j <= r.nre; ++j)
      if (Phase_Carries(rc, f, A.ILI(j))) lines.push_back(j);
    n = lines.size();
    for (std::vector<float>* v : {&L, &U, &W, &s, &x, &acc, &sx, &sx2}) v->assign(n, 0.0f);
    c.assign(n, 2.0f);
    numbers.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
      const int j = lines[i];
      numbers[i] = A.ILI(j);
      L[i] = A.VLIM1(numbers[i]);
      U[i] = A.VLIM2(numbers[i]);
      W[i] = U[i] - L[i];
      s[i] = m.NAlgor == 0 && A.VX(j) == 0.0f ? W[i] : A.DVX(j);
    }
  }

  // The starting configuration: the model's values, or values drawn in the
  // boxes.
  void start_configuration() {
    if (m.InitConf == 1) {
      std::vector<float> values(static_cast<std::size_t>(rc.Dims.MaxPARAM) + 1, 0.0f);
      Collect_Param_Values(rc, f, values);
      for (std::size_t i = 0; i < n; ++i) x[i] = values[static_cast<std::size_t>(numbers[i])];
      return;
    }
    // Domain populations drawn as fractions: one value per flagged line and
    // one more (the compensating population's) with the limits of the last
    // flagged line, all divided by their sum.
    model::Domain_Set* ds = domain_set(rc, p);
    std::vector<std::size_t> flagged;
    for (std::size_t i = 0; i < n; ++i)
      if (ds != nullptr && A.VX(lines[i]) != 0.0f) flagged.push_back(i);
    if (!flagged.empty()) {
      double sum = 0.0;
      for (std::size_t i : flagged) sum += x[i] = L[i] + Uniform_Open(rc) * W[i];
      const std::size_t last_flag = flagged.back();
      const float rest = L[last_flag] + Uniform_Open(rc) * W[last_flag];
      sum += rest;
      for (std::size_t i : flagged) x[i] = static_cast<float>(x[i] / sum);
      compensating(*ds) = static_cast<float>(rest / sum);
    }
    for (std::size_t i = 0; i < n; ++i)
      if (ds == nullptr || A.VX(lines[i]) == 0.0f) x[i] = L[i] + Uniform_Open(rc) * W[i];
    for (std::size_t i = 0; i < n; ++i) Set_Param_Value(rc, f, numbers[i], x[i]);
    // Populations drawn from their boxes: the record made to sum to 1.
    if (flagged.empty()) normalise_domains(rc, f, numbers, x);
  }

  // The links of the lines, the logs' headers and the cost of the starting
  // configuration with its report.
  void first_cost() {
    links = Build_Param_Links(rc, f, numbers);
    r.logs.phase_header(rc, p, numbers);
    jbt = std::abs(m.phase(p).Jbt);
    E = Anneal_Cost(rc, 1, p, f.first, last, lower, D);
    E_best = E;
    Insert_Solution(rc, f, 1, E);
    everywhere(rc, Write_Formatted("(A,A,A,F10.4)", {" => Initial configuration, ", r.cs.Label, ":", E}));
    run::Write_Msg(rc, "");
    to_files(rc, "");
    everywhere(rc, " **** SIMULATED ANNEALING SEARCH FOR STARTING CONFIGURATION ****");
    run::Write_Msg(rc, "");
    to_files(rc, "");
    everywhere(rc, Write_Formatted("(A,F8.2)", {" => Initial configuration cost: ", E}));
    everywhere(rc, " => Initial configuration state vector: ");
    parameter_rows(rc, lines, x, true);
  }

  // An accepted change of the configuration to cost Et, kept among the
  // solutions when it is the best so far.
  void accepted(float Et) {
    E = Et;
    if (Et < E_best) {
      E_best = Et;
      Insert_Solution(rc, f, 1, Et);
    }
  }

  // One trial move of every line, each kept by the Metropolis rule.
  void moves(int cyc, Step_Sums& sums) {
    for (std::size_t i = 0; i < n; ++i) {
      float trial = (2.0f * Uniform_Open(rc) - 1.0f) * s[i] + x[i];
      if (A.JPOUT(lines[i]) == 0) {
        trial = std::clamp(trial, L[i], U[i]);
      } else {
        if (trial < L[i]) trial += W[i];
        if (trial > U[i]) trial -= W[i];
      }
      float delta = trial - x[i];
      if (Apply_Param_Step(links[i], delta)) trial = x[i] + delta;
      ++trials;
      const float Et = Anneal_Cost(rc, 1, p, f.first, last, lower, D);
      const float dE = Et - E;
      sums.last_dE = dE;
      if (!Metropolis_Accept(rc, dE, T)) {
        float back = -delta;
        Apply_Param_Step(links[i], back);
        continue;
      }
      x[i] = trial;
      accepted(Et);
      if (cyc > r.nthc) {
        acc[i] += 1.0f;
        sums.add(dE, Et);
      }
    }
    if (cyc > r.nthc)
      for (std::size_t i = 0; i < n; ++i) {
        sx[i] += x[i];
        sx2[i] += x[i] * x[i];
      }
  }

  // The real/imaginary switches: each listed coefficient's indicator drawn
  // anew, kept by the Metropolis rule.
  void switches(int cyc, Step_Sums& sums) {
    std::vector<int>& flags = m.phase(p).Basis_Imag_Flags;
    if (m.Var_Real_Imag <= 0 || r.switching_disabled) return;
    for (int item : m.Real_Imag_Switch) {
      if (item < 1 || item > static_cast<int>(flags.size())) continue;
      int& flag = flags[static_cast<std::size_t>(item - 1)];
      const int kept_flag = flag;
      flag = Uniform_Open(rc) < 0.5f ? 0 : 1;
      ++trials;
      const float Et = Anneal_Cost(rc, 1, p, f.first, last, lower, D);
      const float dE = Et - E;
      sums.last_dE = dE;
      if (!Metropolis_Accept(rc, dE, T)) {
        flag = kept_flag;
        continue;
      }
      accepted(Et);
      if (cyc > r.nthc) {
        ++sums.Nsw;
        sums.add(dE, Et);
      }
    }
  }

  // The configuration after a Monte Carlo cycle, to the logs and the
  // viewer's files.
  void cycle_logs(int NT) {
    Anneal_Logs& logs = r.logs;
    logs.cfg << Anneal_Logs::line(NT, {T, E}, shown_values(rc, lines, x)) << '\n';
    if (m.pattern(1).Ls2 == 4 || m.pattern(1).Ls2 == 5) r.current.write(rc, f, jbt);
    if (logs.frames && (jbt == model::jbt::Nuclear || jbt == model::jbt::Rigid_Body)) {
      Write_Equivalent_Positions(rc, f, logs.snl, logs.first_frame);
      logs.first_frame = false;
    }
    if (logs.frames && (jbt == model::jbt::Magnetic || jbt == model::jbt::Cone || jbt == model::jbt::Nuclear_Magnetic)) Write_Magnetic_Structure(rc, p, f.first, logs.snl);
  }

  // One temperature step: its cycles, its statistics and report, then the
  // stop tests and the adaptation of the steps; false when the search of
  // the phase stops.
  bool temperature_step(int NT) {
    T *= m.Anneal;
    std::fill(acc.begin(), acc.end(), 0.0f);
    std::fill(sx.begin(), sx.end(), 0.0f);
    std::fill(sx2.begin(), sx2.end(), 0.0f);
    Step_Sums sums;
    for (int cyc = 1; cyc <= r.ncyc; ++cyc) {
      moves(cyc, sums);
      switches(cyc, sums);
      cycle_logs(NT);
    }
    float pacc = 0.0f;
    double step_percent = 0.0;
    step_report(NT, sums, pacc, step_percent);
    // The stop tests: too few accepted moves, or (with adapted steps) a
    // mean step below Accept per cent of the boxes.
    if (r.cs.After_Temperature && r.cs.After_Temperature(rc, p, NT)) return false;
    if (pacc - m.Accept <= 0.0f) return false;
    if ((m.NAlgor == 0 || m.NAlgor == 1) && step_percent < m.Accept) return false;
    if (m.NAlgor == 0 || m.NAlgor == 1)
      for (std::size_t i = 0; i < n; ++i) {
        const float rho = acc[i] / static_cast<float>(r.counted);
        if (rho > 0.6f) s[i] *= 1.0f + c[i] * (rho - 0.6f) / 0.4f;
        if (rho < 0.4f) s[i] /= 1.0f + c[i] * (0.4f - rho) / 0.4f;
        s[i] = std::min(s[i], W[i]);
      }
    normalise_domains(rc, f, numbers, x);
    return true;
  }

  // The statistics of the temperature step (the acceptance, the mean
  // values, sigmas and steps) to the messages, files and logs.
  void step_report(int NT, Step_Sums& sums, float& pacc, double& step_percent) {
    const double M = static_cast<double>(r.counted) * static_cast<double>(std::max<std::size_t>(n, 1));
    pacc = static_cast<float>(100.0 * static_cast<double>(sums.Nacc) / M);
    if (m.Var_Real_Imag > 0 && 100.0 * static_cast<double>(sums.Nsw) / M < 5.0) r.switching_disabled = true;
    double N = static_cast<double>(sums.Nacc), meanE = 0.0, meanAbs = 0.0, Cp = 0.0;
    if (sums.Nacc == 0) {
      N = 1.0;
      meanE = E;
      sums.sdE = sums.last_dE;
      sums.sadE = std::abs(sums.last_dE);
      sums.sdE2 = static_cast<double>(sums.last_dE) * sums.last_dE;
      meanAbs = sums.sadE;
      Cp = 0.0;
    } else {
      meanE = sums.sE / N;
      meanAbs = sums.sadE / N;
      Cp = T > 0.0f ? (sums.sdE2 / N - (sums.sdE / N) * (sums.sdE / N)) / (static_cast<double>(T) * T) : 0.0;
    }
    std::vector<float> mean(n), sigma(n);
    step_percent = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      mean[i] = sx[i] / static_cast<float>(r.counted);
      sigma[i] = std::sqrt(std::abs(sx2[i] / static_cast<float>(r.counted) - mean[i] * mean[i]));
      A.VALX(numbers[i]) = mean[i];
      A.SVALX(numbers[i]) = sigma[i];
      step_percent += 100.0 * s[i] / W[i];
    }
    step_percent /= static_cast<double>(std::max<std::size_t>(n, 1));
    const std::string step_line =
        Write_Formatted("(A,I3,A,F6.2,A,F6.2,A,F8.4,2X,A,A,F8.4)",
                        {" => NT:", NT, " Temp:", T, " (%Acc):", pacc, "  <Step>:", static_cast<float>(step_percent),
                         r.cs.Label, ":", static_cast<float>(meanE)});
    run::Write_Msg(rc, step_line);
    to_files(rc, "");
    to_files(rc, step_line);
    to_files(rc, Write_Formatted("(A,F10.4,A,G14.5,A,I10)", {"   Abs|R-F|:", static_cast<float>(meanAbs), "     Cp:",
                                                             static_cast<float>(Cp), "     Num-RF-Evaluations: ",
                                                             static_cast<int>(std::min<long long>(trials, 2000000000))}));
    to_files(rc, " => Average value of parameters, sigmas and steps:");
    parameter_rows(rc, lines, std::vector<const std::vector<float>*>{&mean, &sigma, &s}, false);
    r.logs.anl << Anneal_Logs::line(NT, {T, static_cast<float>(meanE), pacc, static_cast<float>(step_percent),
                                         static_cast<float>(Cp)},
                                    shown_values(rc, lines, mean))
               << '\n';
    if (rc.Model.pattern(1).Ls2 == 4 && rc.Services.Plot_Refresh) {
      Anneal_Cost(rc, 1, p, f.first, last, lower, D, true);
      rc.Services.Plot_Refresh(rc, NT);
    }
  }

  // The end of the phase: the best configuration, its cost over every
  // reflection of the phase as the phase's Bragg R, the final steps.
  void finish() {
    Apply_Best_Solution(rc, f);
    // The compensating population is no searched parameter: it takes what
    // the best configuration's other populations leave.
    if (model::Domain_Set* ds = domain_set(rc, p)) {
      double rest = 1.0;
      for (const model::Domain_Entry& d : ds->Domains) rest -= static_cast<double>(d.Population[0]) + d.Population[1];
      compensating(*ds) = static_cast<float>(rest + compensating(*ds));
    }
    const float D_all = Observed_Sum(rc, 1, p, last, lowest);
    m.phase_pattern(p, 1).Current_RBragg = Anneal_Cost(rc, 1, p, f.first, last, lowest, D_all);
    // Moments searched in spherical form, listed as the axis components a
    // phase with Jbt > 0 reads.
    if (m.phase(p).Jbt < 0) structure_factors::Write_Magnetic_Fourier_Coefs(rc, 1, p, f.first);
    for (std::size_t i = 0; i < n; ++i) {
      r.final_steps[static_cast<std::size_t>(lines[i])] = s[i];
      r.stepped[static_cast<std::size_t>(lines[i])] = 1;
    }
  }

  // The best configurations kept.
  void best_configurations() {
    run::Write_Msg(rc, "");
    run::Write_Msg_Num(rc, "BEST CONFIGURATIONS FOUND BY Simulated Annealing FOR PHASE:", p, 0.0f, 1);
    to_files(rc, "");
    to_files(rc, Write_Formatted("(5X,A,I3)", {"BEST CONFIGURATIONS FOUND BY Simulated Annealing FOR PHASE:", p}));
    to_files(rc, "");
    everywhere(rc, Write_Formatted("(A,I6,A)", {" -> Configuration parameters (", m.Num_Ref, " reflections):"}));
    const Cost_State& cs = r.cs;
    for (int k = 1; k <= r.kept; ++k) {
      const std::string head = Write_Formatted("(A,I2,1X,A,A,F8.3,A)",
                                               {" Sol#:", k, std::string_view(cs.Label).substr(0, cs.Label.find_last_not_of(' ') + 1),
                                                ": ", Solutions(rc).Best_RF2_List[static_cast<std::size_t>(k - 1)], " :: "});
      run::Write_Msg(rc, "   " + head);
      to_files(rc, "");
      to_files(rc, head);
      std::vector<float> values(n);
      for (std::size_t i = 0; i < n; ++i)
        values[i] = A.SOLUC(static_cast<std::size_t>(numbers[i]), static_cast<std::size_t>(k));
      parameter_rows(rc, lines, values, true);
    }
  }
};

// The profile of the last evaluation against the profile points (Ipr -1
// and -2), to the listing.
void best_profile_listing(Run_Context& rc) {
  const model::PCR_Model& m = rc.Model;
  const int ipr = m.pattern(1).Ipr;
  std::fstream* out = run::Channel_Stream(rc, listing);
  if (out == nullptr || (ipr != -1 && ipr != -2)) return;
  *out << "\n\n" << std::string(92, '-') << '\n'
       << "--- OBSERVED AND CALCULATED PROFILE FOR THE BEST CONFIGURATION USING SIMULATED ANNEALING ---\n"
       << std::string(92, '-') << "\n\n\n";
  const int npts = std::min<int>(m.Npoi, static_cast<int>(m.SPR_Points.size()));
  for (int i = 0; i < npts; ++i) {
    const model::SPR_Point& q = m.SPR_Points[static_cast<std::size_t>(i)];
    *out << Write_Formatted("(4F14.5)", {q.Position, q.yobs + q.backg, q.ycal + q.backg, q.backg}) << '\n';
  }
}

}  // namespace

bool Metropolis_Accept(Run_Context& rc, float dE, float T) {
  if (dE <= 0.0f) return true;
  const float q = T > 0.0f ? dE / T : 1.0e30f;
  const float P = q <= 88.7228f ? std::exp(-q) : 0.0f;
  return Uniform_Open(rc) < P;
}

std::string Check_Search_Setup(const Run_Context& rc, bool annealing) {
  const model::PCR_Model& m = rc.Model;
  const auto& A = rc.Arrays;
  const std::string file = rc.Code + ".pcr";
  auto& crc = const_cast<Run_Context&>(rc);
  for (int j = 1; j <= m.Nre; ++j) {
    const int n = A.ILI(j);
    const std::string item = file + ": limits line " + std::to_string(j) + " (parameter " +
                             std::to_string(n) + (A.NAMPAR(n).empty() ? "" : " " + A.NAMPAR(n)) + ")";
    bool carried = false;
    for (int p = 1; p <= m.Nph && !carried; ++p) carried = Phase_Carries(crc, frame_of(rc, p), n);
    if (!carried) return item + " names no parameter of the model";
    if (!(A.VLIM2(n) - A.VLIM1(n) > 0.0f))
      return item + ": the box " + std::to_string(A.VLIM1(n)) + " .. " + std::to_string(A.VLIM2(n)) +
             " has no width";
    if (annealing && m.NAlgor != 0 && !(A.DVX(j) > 0.0f)) return item + ": the step is zero";
    if (annealing && A.VX(j) != 0.0f) {
      bool population = false;
      for (int p = 1; p <= m.Nph && !population; ++p) {
        const model::Domain_Set* ds = domain_set(crc, p);
        if (ds != nullptr && searched_phase(rc, p))
          for (const model::Domain_Entry& d : ds->Domains)
            population = population || static_cast<int>(d.Number[0]) == n || static_cast<int>(d.Number[1]) == n;
      }
      if (!population)
        return item + ": a value drawn as a fraction (negative step) must be a magnetic-domain population "
                      "of a searched phase";
    }
  }
  for (int p = 1; p <= m.Nph; ++p) {
    if (!searched_phase(rc, p)) continue;
    const int jbt = m.phase(p).Jbt;
    if (!Has_Search_Model(jbt))
      return "phase " + std::to_string(p) + " with Jbt = " + std::to_string(jbt) +
             ": the search has no structure-factor model for it";
  }
  return {};
}

void Simulated_Annealing_Run(Run_Context& rc, int nre) {
  run::Init_Random_Seed(rc, std::span<const int>(rc.Model.Seeds));
  Set_Cost_Label(rc, 0);
  Anneal_Run run(rc, nre);
  for (int p = 1; p <= rc.Model.Nph; ++p) {
    Set_Cost_Label(rc, p);
    if (!searched_phase(rc, p)) continue;
    Phase_Anneal(run, p).search();
  }
  best_profile_listing(rc);
  for (int j = 1; j <= nre; ++j)
    if (run.stepped[static_cast<std::size_t>(j)]) rc.Arrays.DVX(j) = run.final_steps[static_cast<std::size_t>(j)];
  Write_Solution_Files(rc, 1, run.last_searched);
}

}  // namespace engine::search
