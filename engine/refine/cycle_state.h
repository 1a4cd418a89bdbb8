#pragma once
// What the least-squares cycles of a run keep (engine/job/cycle.h runs
// them) and the calculators of one cycle read and fill: the current cycle,
// the chi-squares, the counters of every pattern's pass, the marks of the
// structure-factor kernels, and the last extinction warning.
#include <array>
#include <string>
#include <vector>

#include "engine/run/run_context.h"

namespace engine::refine {

// Per pattern, what the cycle and the pattern pass keep.
struct Pattern_Cycle {
  int Points_Used_Count = 0;   // points outside the excluded regions (the pass counts)
  int Bragg_Points_Count = 0;  // points with contributing reflections (the pass counts)
  int Current_First = 0, Current_Last = 0;  // reflections of the point being summed
  bool Background_Refresh = false;  // the cycle evaluates the background model
  bool File_Background = false;     // the background is read from a file
  float Chi2 = 0.0f;                // W_PAT-free chi-square of the pattern's last cycle
  bool Few_Points_Warned = false;
};

// The cycle's state for the run: rc.State<Cycle_State>().
struct Cycle_State {
  int Cycle = 0;  // current cycle number, also the run's evaluation counter
  float Chi2 = 0.0f;
  float Chi2_Cycle1 = 0.0f;
  // The lowest chi-square of the run's cycles so far and its cycle (0
  // before the first).
  float Chi2_Lowest = 0.0f;
  int Lowest_Cycle = 0;
  float Chi2_Initial = 0.0f;
  bool Chi2_Initial_Of_Cycle1 = false;  // the reference is the first cycle's, not the file's
  float Chi2_Previous = 1.0e38f;
  double Weighted_Sum = 0.0;  // sum over patterns of W_PAT x residual sum
  float Condition = 0.0f;     // condition number of the last inversion
  int Statistics_Option = 0;  // 0 during the cycles, 123 once converged
  // How the cycles ended: at their limit (NCY) without meeting the
  // convergence test (said as "Convergence not reached"), or abnormally (a
  // singular matrix, a divergence, a pattern that is not finite: no final
  // output).
  bool Limit_Ended = false;
  bool Abnormal_End = false;
  bool Negative_Width = false;
  std::vector<float> Shift_History;
  // The steps the last cycle took and their standard deviations, by
  // parameter (k at k - 1): what a divergence at the next cycle names.
  std::vector<float> Last_Step, Last_Sigma;
  // Per phase and pattern ([phase - 1][pattern - 1]): the change of the
  // axial-divergence split S_L - D_L applied in the last cycle (0 before
  // the first), the factor its steps take, halved at each reversal, and
  // whether it has been held at its floor (the shifts of the ratios keep
  // them, engine/results).
  struct Axial_Split {
    float Last_Step = 0.0f, Factor = 1.0f;
    bool Held_Apart = false;  // the split has been held at its floor (said once)
    // A step that widened the split from its floor, and the chi-square of
    // the cycle before it; once such a step has raised the chi-square the
    // split stays at its floor.
    bool Widened = false, Kept_At_Floor = false;
    float Chi2_Before_Widening = 0.0f;
  };
  std::vector<std::vector<Axial_Split>> Axial_Split_Steps;
  // The parameters whose step of this cycle a rule has already given, the
  // other steps made conditional on it (the uniaxial strain's fold): the
  // bounded shifts keep these steps when they re-solve the others.
  std::vector<int> Steps_Given;
  std::vector<Pattern_Cycle> Patterns;  // pattern n at n - 1
  // The fit of every phase on every integrated pattern, as the fit
  // listings return it: [phase - 1][pattern - 1].
  struct Integrated_Fit {
    float Chi2 = 0.0f;
    double Residual = 0.0;  // the weighted residual sum of its figures
    int Count = 0;          // the observations fitted
  };
  std::vector<std::vector<Integrated_Fit>> Integrated_Chi2;
  // The factor of the inverse normal matrix of the cycle's solution that
  // makes it the covariance of the parameters (Covariance_Scale of
  // normal_equations.h over every pattern and phase).
  float Covariance_Scale = 1.0f;
  // Per-phase marks of the structure-factor kernels, cleared at every cycle.
  std::array<std::array<bool, 2>, model::NPHT> First_Call{};
  Pattern_Cycle& pattern(int n) {
    if (static_cast<int>(Patterns.size()) < n) Patterns.resize(static_cast<std::size_t>(n));
    return Patterns[static_cast<std::size_t>(n - 1)];
  }
};

// The last extinction warning of the run, raised by the calculators when an
// extinction correction had to be set to 1: repeated at the end of the run.
struct Run_Warnings {
  bool Ext_Warning_Pending = false;
  std::string Ext_Warning_Text;  // 120 characters at most
  int Ext_Failures = 0;          // the corrections set to 1 so far in the run
  // The last calculation's count of the reflections left without a
  // correction and why, repeated at the end of the run (empty: none).
  std::string Ext_Count_Text;
};

}  // namespace engine::refine
