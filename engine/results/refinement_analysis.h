#pragma once
// The analysis of a refinement for one powder pattern: how well the data
// determine the model (effective numbers of reflections, parameters by
// kind), the agreement the counting statistics allow, where the residuals
// lie, how to read the standard deviations, and the verdicts.  Written to
// the summary (and the .rpa file when Rpa is above 0) at the end of run.
#include <array>
#include <optional>
#include <vector>

#include "engine/run/run_context.h"

namespace engine::results {

// The indicators of one phase.
struct Phase_Indicators {
  bool counted = false;  // Irf not 4
  double x = 0;          // fraction of the pattern's integrated intensity
  double S = 0, Bragg_R = 0, RF = 0;
  int Nint = 0, Nprof = 0, Nref = 0;
  std::array<double, 3> Enref{};  // p = 1, 1/2, 1/4
  double min_fwhm = 1000.0, sharpest = 0.0;
};

struct Refinement_Indicators {
  std::vector<Phase_Indicators> phases;  // phase k at k - 1
  double weighted_Bragg = 0, weighted_RF = 0;
  double expected_Rp = 0, expected_cRp = 0;
  std::array<double, 4> region{};  // sum of yobs - ycalc per quarter
  int Nglob = 0, Nprof = 0, Nint = 0;
  bool preferred_orientation = false;
  std::vector<int> occurrences, distinct;  // per refined parameter (k at k - 1)
  int n_ind = 0, first = 0, last = 0;      // independent reflections, first and last slots
  std::array<double, 3> Enref{};
  double fwhm_sum = 0;
  // Undefined (no independent reflection): empty.
  std::optional<double> average_fwhm, fwhm_over_step;
};

// The indicators of pattern u (phase arrays from the end of run's phase
// analysis); the expected Rp draws counts from rc.Random as it is seeded.
Refinement_Indicators Refinement_Analysis_Indicators(run::Run_Context& rc, int u);

// The whole analysis of pattern u: the clock seeds the expected Rp, the
// section goes to the summary (8) and the records to the .rpa file (2).
void Write_Refinement_Analysis(run::Run_Context& rc, int u);

}  // namespace engine::results
