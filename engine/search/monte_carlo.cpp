/*
 * Searches for a starting structure by scoring random configurations of each integrated-intensity
 * phase against its observed reflections. A trial draws a configuration, calculates its
 * reflections, fits a scale and gets an RF2, and it enters the ranked solution list only when it
 * beats a kept one. During the trials just the upper part of the phase's reflection range is used.
 * Afterwards the best solution is put back, the kept ones are reported, and the range is evaluated
 * in full to set the phase's R factor and scale factors. The solution list is shared state,
 * cleared for each searched phase, so reporting has to finish before the next phase starts.
 */
#include "engine/search/monte_carlo.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "engine/intensities/integrated_lsq.h"
#include "engine/model/flag_codes.h"
#include "engine/run/messages.h"
#include "engine/search/cost.h"
#include "engine/search/links.h"
#include "engine/search/solution_files.h"
#include "engine/search/solutions.h"
#include "engine/search/trial_sums.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::search {

using orbelin::text::Write_Formatted;
using model::Phase_Slot;
using run::Run_Context;

namespace {

// A channel without an open stream is skipped, so the other one still gets its line.
void to_files(Run_Context& rc, const std::string& line) {
  for (int ch : {7, 8})
    if (std::fstream* s = run::Channel_Stream(rc, ch)) *s << line << '\n';
}

// The scale k of a trial: observed over calculated sums (Nscalef), else 1.
float trial_scale(Run_Context& rc, int p, int upper, int lower, float sum_obs) {
  if (rc.Model.Nscalef == 0) return 1.0f;
  const auto& A = rc.Arrays;
  const model::Phase_Pattern_Record& pp = rc.Model.phase_pattern(p, 1);
  double calc = 0.0;
  for (int r = upper; r >= lower; --r) {
    const auto R = static_cast<std::size_t>(r);
    // The size of ICOD picks which scale factor applies to the reflection; its sign is ignored,
    // and reflections coded 0 stay out of the sum.
    const int d = std::abs(A.ICOD(R, 1));
    if (d == 0) continue;
    calc += static_cast<double>(pp.slot(intensities::Scale_Place(d)).value) * A.FF(R, 1) * A.CORR(R, 1);
  }
  // A calculated sum of zero leaves the scale at 1 instead of dividing by it.
  return calc > 0.0 ? static_cast<float>(sum_obs / calc) : 1.0f;
}

// (n div 8) + 1 pairs of lines: parameter numbers, then their values in
// solution k, in fields of 9.
std::vector<std::string> parameter_lines(const Run_Context& rc, int k, const std::string& indent) {
  const auto& A = rc.Arrays;
  const int n = rc.Model.Nre;
  std::vector<std::string> out;
  // With 10 parameters row 0 holds 1 to 8 and row 1 holds 9 and 10; with exactly 8 a second pair
  // follows that has the indent alone.
  for (int row = 0; row <= n / 8; ++row) {
    std::string numbers = indent, values = indent;
    for (int i = row * 8 + 1; i <= std::min(n, row * 8 + 8); ++i) {
      const int num = A.ILI(i);
      numbers += Write_Formatted("(I9)", {num});
      values += Write_Formatted("(F9.4)", {A.SOLUC(static_cast<std::size_t>(num), static_cast<std::size_t>(k))});
    }
    out.push_back(numbers);
    out.push_back(values);
  }
  return out;
}

}  // namespace

void MonteCarlo_Search(Run_Context& rc) {
  model::PCR_Model& m = rc.Model;
  run::Init_Random_Seed(rc, std::span<const int>(m.Seeds));
  Set_Cost_Label(rc, 0);
  Search_Cost(rc).Chi2 = false;  // the search scores by RF2
  const std::string title = m.Cry < 0 ? " **** GRID SEARCH FOR STARTING CONFIGURATION ****"
                                      : " **** MONTECARLO SEARCH FOR STARTING CONFIGURATION ****";
  const int kept = Kept_Solutions(rc);
  int S = 0, last_searched = 0;
  for (int p = 1; p <= m.Nph; ++p) {
    model::Phase_Pattern_Record& pp = m.phase_pattern(p, 1);
    const int nref = pp.Nrefl_Int;
    // Added before the phase test below, because a phase that is not searched still occupies its
    // share of the reflection arrays.
    S += nref;
    if (m.Num_Ref == 0 || m.Num_Ref > nref) m.Num_Ref = nref;
    // Phases are packed from the top of the arrays downwards. With MaxREFLX 1000, a first phase of
    // 200 reflections and Num_Ref 50, upper is 1000, all_lower 801 and lower 951; a second phase
    // of 100 then spans 701 to 800.
    const int upper = nref + std::max(rc.Dims.MaxREFLX - S, 0);
    const int all_lower = std::max(rc.Dims.MaxREFLX - S, 0) + 1;
    const int lower = std::max(upper - m.Num_Ref, 0) + 1;
    if (std::abs(pp.Irf) != model::irf::Integrated) continue;
    last_searched = p;
    const Phase_Frame f{1, p, m.atoms_before(p), m.phase(p).Nat};
    const float A_ = pp.value(Phase_Slot::Cell_A), B_ = pp.value(Phase_Slot::Cell_A + 1),
                C_ = pp.value(Phase_Slot::Cell_A + 2), D_ = pp.value(Phase_Slot::Cell_A + 3),
                E_ = pp.value(Phase_Slot::Cell_A + 4), F_ = pp.value(Phase_Slot::Cell_A + 5);
    // Prepared down to all_lower, not lower, since the final evaluation after the trials needs the
    // reflections the search leaves out.
    Precompute_Atom_FF(rc, 1, p, f.first, upper, all_lower, {{{A_, F_, E_}, {F_, B_, D_}, {E_, D_, C_}}});
    Search_Cost(rc).Reset();
    const float sum_obs = Observed_Sum(rc, 1, p, upper, lower);
    Solutions(rc).Clear();
    int inserted = 0;
    for (int c = 1; c <= m.Nconfg; ++c) {
      Random_Configuration(rc, f);
      Calculate_Trial_F2(rc, p, lower);
      // The scale is fitted anew for each trial, so RF2 compares configurations and not their
      // overall intensity.
      const float k = trial_scale(rc, p, upper, lower, sum_obs);
      const float rf2 = Integrated_R(rc, 1, p, upper, lower, sum_obs, k);
      if (m.Nconfg <= 1) {
        run::Write_Msg(rc, "");
        run::Write_Msg(rc, Write_Formatted("(A,F8.3)", {" => RF2-Factor for the best solution (all reflections): ", rf2}));
        run::Write_Msg(rc, "");
        Insert_Solution(rc, f, 1, rf2);
        ++inserted;
        continue;
      }
      auto& list = Solutions(rc).Best_RF2_List;
      int i = 0;
      // Finds the first rank with a larger RF2, which relies on the list being in ascending order.
      // For 5, 7, 9 a trial of 7 takes rank 3, behind its equal; one of 9 or more finds no rank
      // and is dropped.
      for (int j = 1; j <= kept; ++j)
        if (list[static_cast<std::size_t>(j - 1)] > rf2) {
          i = j;
          break;
        }
      if (i == 0) continue;
      // The title is repeated before every fourth accepted solution.
      if (inserted % 4 == 0) {
        run::Write_Msg(rc, "");
        run::Write_Msg(rc, title);
        run::Write_Msg(rc, "");
      }
      ++inserted;
      run::Write_Msg(rc, "  ");
      run::Write_Msg(rc, Write_Formatted("(A,I2,A,F8.3)", {" => RF2-Factor for the best", i, "th solution: ", rf2}));
      Insert_Solution(rc, f, i, rf2);
      if (c != 1) run::Write_Msg_Num(rc, " -> Parameters of configuration no.: ", c, 0.0f, 1);
      for (const std::string& l : parameter_lines(rc, i, "")) run::Write_Msg(rc, l);
    }
    // The best configuration, when some trial was kept.
    if (inserted > 0) Apply_Best_Solution(rc, f);
    const float obs_all = Observed_Sum(rc, 1, p, upper, all_lower);
    run::Write_Msg(rc, "");
    run::Write_Msg_Num(rc, "     => BEST STARTING CONFIGURATIONS FOR PHASE:", p, 0.0f, 1);
    to_files(rc, "");
    to_files(rc, Write_Formatted("(5X,A,I3)", {"=> BEST STARTING CONFIGURATIONS FOR PHASE:", p}));
    to_files(rc, "");
    const std::string conf = Write_Formatted("(A,I6,A)", {" -> Configuration parameters (", m.Num_Ref, " reflections):"});
    run::Write_Msg(rc, conf);
    to_files(rc, conf);
    to_files(rc, "");
    for (int k = 1; k <= kept; ++k) {
      const std::string head = Write_Formatted("(A,I2,A,F8.3,A)", {" Sol#:", k, " RF2=",
                                                                    Solutions(rc).Best_RF2_List[static_cast<std::size_t>(k - 1)], " :: "});
      run::Write_Msg(rc, "   ");
      run::Write_Msg(rc, head);
      to_files(rc, "");
      to_files(rc, head);
      for (const std::string& l : parameter_lines(rc, k, "  ")) {
        run::Write_Msg(rc, l);
        to_files(rc, l);
      }
    }
    // The last trial need not be the best one and was calculated only down to lower, so the
    // applied solution is calculated again over the full range before its scale and RF2 are taken.
    Calculate_Trial_F2(rc, p, all_lower);
    const float k = trial_scale(rc, p, upper, all_lower, obs_all);
    const float rf2 = Integrated_R(rc, 1, p, upper, all_lower, obs_all, k);
    pp.Current_RBragg = rf2;
    run::Write_Msg(rc, "");
    run::Write_Msg(rc, Write_Formatted("(A,F8.3)", {" => RF2-Factor for the best solution (all reflections): ", rf2}));
    run::Write_Msg(rc, "");
    // k is relative to the scale factors already used in the calculated sum, hence the
    // multiplication: a factor of 0.5 with k = 2 becomes 1.
    if (m.Nscalef != 0)
      for (int d : {1, 2, 3, 4, 5, 6}) {
        model::Param_Slot& s = pp.slot(intensities::Scale_Place(d));
        s.value *= k;
      }
  }
  Write_Solution_Files(rc, 1, last_searched);
}

}  // namespace engine::search
