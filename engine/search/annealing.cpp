#include "engine/search/annealing.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/run/boxes.h"
#include "engine/run/messages.h"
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
#include "orbelin/text/string_utilities.h"

namespace engine::search {

using orbelin::text::Write_Formatted;
using run::Phase_Slot;
using run::Run_Context;

namespace {

constexpr int listing = 7, summary = 8;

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
  const run::PCR_Model& m = rc.Model;
  int S = 0;
  for (int q = 1; q <= p; ++q) S += m.phase_pattern(q, 1).Nrefl_Int;
  const int Rp = m.phase_pattern(p, 1).Nrefl_Int;
  first = rc.Dims.MaxREFLX - S + 1;
  last = rc.Dims.MaxREFLX - S + Rp;
}

std::array<std::array<float, 3>, 3> metric_of(const run::Phase_Pattern_Record& pp) {
  const float A = pp.value(Phase_Slot::Cell_A), B = pp.value(Phase_Slot::Cell_A + 1),
              C = pp.value(Phase_Slot::Cell_A + 2), D = pp.value(Phase_Slot::Cell_A + 3),
              E = pp.value(Phase_Slot::Cell_A + 4), F = pp.value(Phase_Slot::Cell_A + 5);
  return {{{A, F, E}, {F, B, D}, {E, D, C}}};
}

bool searched_phase(const Run_Context& rc, int p) { return std::abs(rc.Model.phase_pattern(p, 1).Irf) == 4; }

// Rows of 8: names, numbers and values of the parameters of the lines.
// Rows of 8, each starting with 2 blanks: names (a blank and A8), numbers
// (I9), then each set of values (F9.4).
void parameter_rows(Run_Context& rc, const std::vector<int>& lines, const std::vector<const std::vector<float>*>& sets,
                    bool message) {
  const auto& A = rc.Arrays;
  for (std::size_t i0 = 0; i0 < lines.size(); i0 += 8) {
    std::vector<std::string> rows(2 + sets.size(), "  ");
    for (std::size_t i = i0; i < std::min(lines.size(), i0 + 8); ++i) {
      const int n = A.ILI(lines[i]);
      rows[0] += " " + (A.NAMPAR(n) + std::string(8, ' ')).substr(0, 8);
      rows[1] += Write_Formatted("(I9)", {n});
      for (std::size_t k = 0; k < sets.size(); ++k) rows[2 + k] += Write_Formatted("(F9.4)", {(*sets[k])[i]});
    }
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
  std::ofstream anl, cfg, snl;
  bool frames = false, first_frame = true;
  explicit Anneal_Logs(Run_Context& rc) {
    const std::string code(orbelin::text::Trim_Right(rc.Code));
    anl.open(run::Run_Path(rc, code + ".anl"), std::ios::out | std::ios::trunc);
    cfg.open(run::Run_Path(rc, code + ".cfg"), std::ios::out | std::ios::trunc);
    frames = rc.Model.pattern(1).Ls2 == 6;
    if (frames) snl.open(run::Run_Path(rc, code + ".snl"), std::ios::out | std::ios::trunc);
    anl << "! Simulated Anneling Run from Quorvane\n";
    cfg << "! Simulated Anneling Run from Quorvane\n";
  }
  // The headers of phase p, whose search moves the parameters `numbers`.
  void phase_header(const Run_Context& rc, int p, const std::vector<int>& numbers) {
    const run::PCR_Model& m = rc.Model;
    std::string names;
    for (std::size_t i = 0; i < std::min<std::size_t>(numbers.size(), 46); ++i)
      names += "  " + (rc.Arrays.NAMPAR(numbers[i]) + std::string(8, ' ')).substr(0, 8);
    anl << "! " << m.phase(p).Name.substr(0, 30) << '\n'
        << "! NT    Temp  <R-Factor>   %Accpt     <Step>     Cp   " << names << '\n';
    cfg << "! NT    Temp   R-optimum" << names << '\n';
    if (!frames) return;
    const run::Phase_Pattern_Record& pp = m.phase_pattern(p, 1);
    const std::string title(orbelin::text::Trim_Right(m.Title));
    snl << "   Quorvane Simulated Annealing for: " << title << '\n'
        << "NFRAMES " << Write_Formatted("(I4)", {static_cast<int>(std::min<long long>(
                                                     static_cast<long long>(m.NumTemps) * m.NCyclM, 9999))})
        << "\nCELL ";
    for (float v : pp.Phase_Cell) snl << Write_Formatted("(F12.7)", {v});
    snl << "\nLATT " << m.phase(p).Spg.Lattice_Letter.substr(0, 1) << '\n';
    const run::Phase_Record& ph = m.phase(p);
    const int jbt = std::abs(ph.Jbt);
    if (jbt == 0 || jbt == 4) snl << "Crystal Structure \n";
    if (jbt != 1 && jbt != 5) return;
    snl << "Magnetic Structure \n";
    const int nk = std::min<int>(ph.Minus_K == 'Y' ? ph.Nvk / 2 : ph.Nvk, static_cast<int>(ph.Vectors.size()));
    auto vector_line = [&](int i, const std::array<float, 3>& k) {
      snl << "Vk_" << i % 10 << ' ' << Write_Formatted("(3F9.5)", {k[0], k[1], k[2]}) << '\n';
    };
    if (jbt == 5 && pp.Irf == 0) {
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
  void write(Run_Context& rc, const Phase_Frame& f, int jbt) {
    const bool viewer = jbt == 0 || jbt == 4 || jbt == 1 || jbt == 5 || jbt == 10;
    if (jbt != 6 && !viewer) return;
    text.str("");
    if (jbt == 6)
      Write_Current_Structure(rc, f, text);
    else
      Write_Viewer_File(rc, f.phase, f.first, text, jbt == 0 || jbt == 4 ? 0 : jbt == 10 ? -10 : -1);
    if (!file) file.emplace(run::Run_Path(rc, "simann.jqz"));
    file->Replace(text.str());
  }
};

// The magnetic-domain record of phase p (null without one or with no
// domains).
run::Domain_Set* domain_set(Run_Context& rc, int p) {
  const int set = rc.Model.phase(p).Domain_Set;
  if (set < 1 || set > static_cast<int>(rc.Model.Domain_Sets.size())) return nullptr;
  run::Domain_Set& ds = rc.Model.Domain_Sets[static_cast<std::size_t>(set - 1)];
  return ds.Domains.empty() ? nullptr : &ds;
}

// The compensating population of the record: the chiral one of the last
// domain with chirality, else its first.
float& compensating(run::Domain_Set& ds) { return ds.Domains.back().Population[ds.Chirality ? 1 : 0]; }

// All 2D populations of the phase's record divided by their sum; the
// searched values of the lines that drive a population follow (their
// leading slot's value), so the configuration and the model stay one.
void normalise_domains(Run_Context& rc, const Phase_Frame& f, const std::vector<int>& numbers,
                       std::vector<float>& x) {
  run::Domain_Set* ds = domain_set(rc, f.phase);
  if (ds == nullptr) return;
  double sum = 0.0;
  for (const run::Domain_Entry& d : ds->Domains) sum += static_cast<double>(d.Population[0]) + d.Population[1];
  if (!(sum > 0.0)) return;
  for (run::Domain_Entry& d : ds->Domains)
    for (float& v : d.Population) v = static_cast<float>(v / sum);
  std::vector<float> values(static_cast<std::size_t>(rc.Dims.MaxPARAM) + 1, 0.0f);
  Collect_Param_Values(rc, f, values);
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const auto n = static_cast<std::size_t>(numbers[i]);
    if (n >= values.size()) continue;
    bool population = false;
    for (const run::Domain_Entry& d : ds->Domains)
      population = population || static_cast<std::size_t>(d.Number[0]) == n || static_cast<std::size_t>(d.Number[1]) == n;
    if (population) x[i] = values[n];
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
  const run::PCR_Model& m = rc.Model;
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
        const run::Domain_Set* ds = domain_set(crc, p);
        if (ds != nullptr && searched_phase(rc, p))
          for (const run::Domain_Entry& d : ds->Domains)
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
  run::PCR_Model& m = rc.Model;
  auto& A = rc.Arrays;
  run::Init_Random_Seed(rc, std::span<const int>(m.Seeds));
  Set_Cost_Label(rc, 0);
  Cost_State& cs = Search_Cost(rc);
  Anneal_Logs logs(rc);
  Current_Structure_File current;
  const int kept = Kept_Solutions(rc);
  const int ncyc = m.NCyclM, nthc = std::clamp(m.NumThCyc, 0, std::max(m.NCyclM - 1, 0));
  const int counted = std::max(ncyc - nthc, 1);
  std::vector<float> final_steps(static_cast<std::size_t>(std::max(nre, 0)) + 1, 0.0f);
  std::vector<char> stepped(final_steps.size(), 0);
  int last_searched = 0;
  bool switching_disabled = false;  // for the rest of the run once set
  for (int p = 1; p <= m.Nph; ++p) {
    Set_Cost_Label(rc, p);
    if (!searched_phase(rc, p)) continue;
    const Phase_Frame f = frame_of(rc, p);
    run::Phase_Pattern_Record& pp = m.phase_pattern(p, 1);
    last_searched = p;
    everywhere(rc, "");
    everywhere(rc, Write_Formatted("(A,I3)", {" => SIMULATED ANNEALING SEARCH FOR PHASE:", p}));
    int lowest = 0, last = 0;
    block_of(rc, p, lowest, last);
    const int Rp = pp.Nrefl_Int;
    Precompute_Atom_FF(rc, 1, p, f.first, last, lowest, metric_of(pp));
    cs.Reset();
    if (m.Num_Ref == 0 || m.Num_Ref > Rp) m.Num_Ref = Rp;
    const int lower = last - m.Num_Ref + 1;
    const float D = Observed_Sum(rc, 1, p, last, lower);
    Solutions(rc).Clear();
    // The phase's own lines.
    std::vector<int> lines;
    for (int j = 1; j <= nre; ++j)
      if (Phase_Carries(rc, f, A.ILI(j))) lines.push_back(j);
    const std::size_t n = lines.size();
    std::vector<float> L(n), U(n), W(n), s(n), c(n, 2.0f), x(n), xt(n), acc(n), sx(n), sx2(n);
    std::vector<int> numbers(n);
    for (std::size_t i = 0; i < n; ++i) {
      const int j = lines[i];
      numbers[i] = A.ILI(j);
      L[i] = A.VLIM1(numbers[i]);
      U[i] = A.VLIM2(numbers[i]);
      W[i] = U[i] - L[i];
      s[i] = m.NAlgor == 0 && A.VX(j) == 0.0f ? W[i] : A.DVX(j);
    }
    // The starting configuration.
    if (m.InitConf == 1) {
      std::vector<float> values(static_cast<std::size_t>(rc.Dims.MaxPARAM) + 1, 0.0f);
      Collect_Param_Values(rc, f, values);
      for (std::size_t i = 0; i < n; ++i) x[i] = values[static_cast<std::size_t>(numbers[i])];
    } else {
      // Domain populations drawn as fractions: one value per flagged line
      // and one more (the compensating population's) with the limits of
      // the last flagged line, all divided by their sum.
      run::Domain_Set* ds = domain_set(rc, p);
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
    const std::vector<Param_Links> links = Build_Param_Links(rc, f, numbers);
    logs.phase_header(rc, p, numbers);
    const int jbt = std::abs(m.phase(p).Jbt);
    float E = Anneal_Cost(rc, 1, p, f.first, last, lower, D);
    float E_best = E;
    Insert_Solution(rc, f, 1, E);
    everywhere(rc, Write_Formatted("(A,A,A,F10.4)", {" => Initial configuration, ", cs.Label, ":", E}));
    run::Write_Msg(rc, "");
    to_files(rc, "");
    everywhere(rc, " **** SIMULATED ANNEALING SEARCH FOR STARTING CONFIGURATION ****");
    run::Write_Msg(rc, "");
    to_files(rc, "");
    everywhere(rc, Write_Formatted("(A,F8.2)", {" => Initial configuration cost: ", E}));
    everywhere(rc, " => Initial configuration state vector: ");
    parameter_rows(rc, lines, x, true);
    long long trials = 0;
    float T = m.Anneal != 0.0f ? m.T_ini / m.Anneal : m.T_ini;
    for (int NT = 1; NT <= m.NumTemps; ++NT) {
      T *= m.Anneal;
      std::fill(acc.begin(), acc.end(), 0.0f);
      std::fill(sx.begin(), sx.end(), 0.0f);
      std::fill(sx2.begin(), sx2.end(), 0.0f);
      double sE = 0.0, sdE = 0.0, sadE = 0.0, sdE2 = 0.0;
      long long Nacc = 0, Nsw = 0;
      float last_dE = 0.0f;
      for (int cyc = 1; cyc <= ncyc; ++cyc) {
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
          last_dE = dE;
          if (!Metropolis_Accept(rc, dE, T)) {
            float back = -delta;
            Apply_Param_Step(links[i], back);
            continue;
          }
          E = Et;
          x[i] = trial;
          if (Et < E_best) {
            E_best = Et;
            Insert_Solution(rc, f, 1, Et);
          }
          if (cyc > nthc) {
            acc[i] += 1.0f;
            ++Nacc;
            sdE += dE;
            sadE += std::abs(dE);
            sE += Et;
            sdE2 += static_cast<double>(dE) * dE;
          }
        }
        if (cyc > nthc)
          for (std::size_t i = 0; i < n; ++i) {
            sx[i] += x[i];
            sx2[i] += x[i] * x[i];
          }
        // The real/imaginary switches: each listed coefficient's indicator
        // drawn anew, kept by the Metropolis rule.
        std::vector<int>& flags = m.phase(p).Basis_Imag_Flags;
        if (m.Var_Real_Imag > 0 && !switching_disabled)
          for (int item : m.Real_Imag_Switch) {
            if (item < 1 || item > static_cast<int>(flags.size())) continue;
            int& flag = flags[static_cast<std::size_t>(item - 1)];
            const int kept_flag = flag;
            flag = Uniform_Open(rc) < 0.5f ? 0 : 1;
            ++trials;
            const float Et = Anneal_Cost(rc, 1, p, f.first, last, lower, D);
            const float dE = Et - E;
            last_dE = dE;
            if (!Metropolis_Accept(rc, dE, T)) {
              flag = kept_flag;
              continue;
            }
            E = Et;
            if (Et < E_best) {
              E_best = Et;
              Insert_Solution(rc, f, 1, Et);
            }
            if (cyc > nthc) {
              ++Nacc;
              ++Nsw;
              sdE += dE;
              sadE += std::abs(dE);
              sE += Et;
              sdE2 += static_cast<double>(dE) * dE;
            }
          }
        logs.cfg << Anneal_Logs::line(NT, {T, E}, x) << '\n';
        if (m.pattern(1).Ls2 == 4 || m.pattern(1).Ls2 == 5) current.write(rc, f, jbt);
        if (logs.frames && (jbt == 0 || jbt == 4)) {
          Write_Equivalent_Positions(rc, f, logs.snl, logs.first_frame);
          logs.first_frame = false;
        }
        if (logs.frames && (jbt == 1 || jbt == 5 || jbt == 10)) Write_Magnetic_Structure(rc, p, f.first, logs.snl);
      }
      // The statistics of the temperature step.
      const double M = static_cast<double>(counted) * static_cast<double>(std::max<std::size_t>(n, 1));
      const float pacc = static_cast<float>(100.0 * static_cast<double>(Nacc) / M);
      if (m.Var_Real_Imag > 0 && 100.0 * static_cast<double>(Nsw) / M < 5.0) switching_disabled = true;
      double N = static_cast<double>(Nacc), meanE = 0.0, meanAbs = 0.0, Cp = 0.0;
      if (Nacc == 0) {
        N = 1.0;
        meanE = E;
        sdE = last_dE;
        sadE = std::abs(last_dE);
        sdE2 = static_cast<double>(last_dE) * last_dE;
        meanAbs = sadE;
        Cp = 0.0;
      } else {
        meanE = sE / N;
        meanAbs = sadE / N;
        Cp = T > 0.0f ? (sdE2 / N - (sdE / N) * (sdE / N)) / (static_cast<double>(T) * T) : 0.0;
      }
      std::vector<float> mean(n), sigma(n);
      double step_percent = 0.0;
      for (std::size_t i = 0; i < n; ++i) {
        mean[i] = sx[i] / static_cast<float>(counted);
        sigma[i] = std::sqrt(std::abs(sx2[i] / static_cast<float>(counted) - mean[i] * mean[i]));
        A.VALX(numbers[i]) = mean[i];
        A.SVALX(numbers[i]) = sigma[i];
        step_percent += 100.0 * s[i] / W[i];
      }
      step_percent /= static_cast<double>(std::max<std::size_t>(n, 1));
      run::Write_Msg(rc, Write_Formatted("(A,I3,A,F6.2,A,F6.2,A,F8.4,2X,A,A,F8.4)",
                                         {" => NT:", NT, " Temp:", T, " (%Acc):", pacc, "  <Step>:",
                                          static_cast<float>(step_percent), cs.Label, ":", static_cast<float>(meanE)}));
      to_files(rc, "");
      to_files(rc, Write_Formatted("(A,I3,A,F6.2,A,F6.2,A,F8.4,2X,A,A,F8.4)",
                                   {" => NT:", NT, " Temp:", T, " (%Acc):", pacc, "  <Step>:",
                                    static_cast<float>(step_percent), cs.Label, ":", static_cast<float>(meanE)}));
      to_files(rc, Write_Formatted("(A,F10.4,A,G14.5,A,I10)", {"   Abs|R-F|:", static_cast<float>(meanAbs), "     Cp:",
                                                               static_cast<float>(Cp), "     Num-RF-Evaluations: ",
                                                               static_cast<int>(std::min<long long>(trials, 2000000000))}));
      to_files(rc, " => Average value of parameters, sigmas and steps:");
      parameter_rows(rc, lines, std::vector<const std::vector<float>*>{&mean, &sigma, &s}, false);
      logs.anl << Anneal_Logs::line(NT, {T, static_cast<float>(meanE), pacc, static_cast<float>(step_percent),
                                         static_cast<float>(Cp)},
                                    mean)
               << '\n';
      if (rc.Model.pattern(1).Ls2 == 4 && rc.Services.Plot_Refresh) {
        Anneal_Cost(rc, 1, p, f.first, last, lower, D, true);
        rc.Services.Plot_Refresh(rc, NT);
      }
      // The stop tests: too few accepted moves, or (with adapted steps) a
      // mean step below Accept per cent of the boxes.
      if (cs.After_Temperature && cs.After_Temperature(rc, p, NT)) break;
      if (pacc - m.Accept <= 0.0f) break;
      if ((m.NAlgor == 0 || m.NAlgor == 1) && step_percent < m.Accept) break;
      if (m.NAlgor == 0 || m.NAlgor == 1)
        for (std::size_t i = 0; i < n; ++i) {
          const float rho = acc[i] / static_cast<float>(counted);
          if (rho > 0.6f) s[i] *= 1.0f + c[i] * (rho - 0.6f) / 0.4f;
          if (rho < 0.4f) s[i] /= 1.0f + c[i] * (0.4f - rho) / 0.4f;
          s[i] = std::min(s[i], W[i]);
        }
      normalise_domains(rc, f, numbers, x);
    }
    // The end of the phase: the best configuration, its cost over every
    // reflection of the phase as the phase's Bragg R.
    Apply_Best_Solution(rc, f);
    // The compensating population is no searched parameter: it takes what
    // the best configuration's other populations leave.
    if (run::Domain_Set* ds = domain_set(rc, p)) {
      double rest = 1.0;
      for (const run::Domain_Entry& d : ds->Domains) rest -= static_cast<double>(d.Population[0]) + d.Population[1];
      compensating(*ds) = static_cast<float>(rest + compensating(*ds));
    }
    const float D_all = Observed_Sum(rc, 1, p, last, lowest);
    pp.Current_RBragg = Anneal_Cost(rc, 1, p, f.first, last, lowest, D_all);
    // Moments searched in spherical form, listed as the axis components a
    // phase with Jbt > 0 reads.
    if (m.phase(p).Jbt < 0) structure_factors::Write_Magnetic_Fourier_Coefs(rc, 1, p, f.first);
    for (std::size_t i = 0; i < n; ++i) {
      final_steps[static_cast<std::size_t>(lines[i])] = s[i];
      stepped[static_cast<std::size_t>(lines[i])] = 1;
    }
    // The best configurations.
    run::Write_Msg(rc, "");
    run::Write_Msg_Num(rc, "BEST CONFIGURATIONS FOUND BY Simulated Annealing FOR PHASE:", p, 0.0f, 1);
    to_files(rc, "");
    to_files(rc, Write_Formatted("(5X,A,I3)", {"BEST CONFIGURATIONS FOUND BY Simulated Annealing FOR PHASE:", p}));
    to_files(rc, "");
    everywhere(rc, Write_Formatted("(A,I6,A)", {" -> Configuration parameters (", m.Num_Ref, " reflections):"}));
    for (int k = 1; k <= kept; ++k) {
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
  // The profile of the last evaluation against the profile points.
  const int ipr = m.pattern(1).Ipr;
  if (std::fstream* out = run::Channel_Stream(rc, listing); out != nullptr && (ipr == -1 || ipr == -2)) {
    *out << "\n\n" << std::string(92, '-') << '\n'
         << "--- OBSERVED AND CALCULATED PROFILE FOR THE BEST CONFIGURATION USING SIMULATED ANNEALING ---\n"
         << std::string(92, '-') << "\n\n\n";
    const int npts = std::min<int>(m.Npoi, static_cast<int>(m.SPR_Points.size()));
    for (int i = 0; i < npts; ++i) {
      const run::SPR_Point& q = m.SPR_Points[static_cast<std::size_t>(i)];
      *out << Write_Formatted("(4F14.5)", {q.Position, q.yobs + q.backg, q.ycal + q.backg, q.backg}) << '\n';
    }
  }
  for (int j = 1; j <= nre; ++j)
    if (stepped[static_cast<std::size_t>(j)]) A.DVX(j) = final_steps[static_cast<std::size_t>(j)];
  Write_Solution_Files(rc, 1, last_searched);
}

}  // namespace engine::search
