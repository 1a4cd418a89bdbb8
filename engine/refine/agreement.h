#pragma once
// Agreement factors of the profile patterns over two sets of points: all
// points outside the excluded regions, and those that carry Bragg
// contributions.  Scor_Correction forms the sums after a cycle (and, at the
// last cycle or at convergence, the correlated-residual factor Scor);
// Pattern_Fit_Indicators derives the expected values; the report writes
// them.  A value whose divisor is zero (no points, a pattern of zeros, no
// degrees of freedom) is reported as 0.
#include <string>
#include <vector>

#include "engine/run/run_context.h"

namespace engine::refine {

struct Agreement_Set {
  int N = 0;  // points in the set
  // Sums (double precision).
  double SumYdif = 0, S = 0, SumYobs = 0, SumYcal = 0, SumwYobsSQ = 0, SumYnet = 0,
         SumwYnetSQ = 0, G = 0, H = 0;
  // Derived values.
  float Rp = 0, Rwp = 0, cRp = 0, cRwp = 0, DW = 0, GoF = 0;
  float nu = 0, Rexp = 0, cRexp = 0, Chi2 = 0, cChi2 = 0, N_sigma = 0, Dev = 0, DW_exp = 0;
};

struct Pattern_Agreement {
  Agreement_Set all, bragg;
  double DW_numerator = 0;
  float Scor = 0;
  int P_prime = 0;  // NPARAM div NPATT
};

// Per pattern, the state of the last cycle: rc.State<Agreement_State>().
struct Agreement_State {
  std::vector<Pattern_Agreement> patterns;  // pattern n at n - 1
  Pattern_Agreement& of(int n) {
    if (static_cast<int>(patterns.size()) < n) patterns.resize(static_cast<std::size_t>(n));
    return patterns[static_cast<std::size_t>(n - 1)];
  }
};

// The sums and first values of pattern n; Scor and its lines when cycle is
// NCY or option is 123.
void Scor_Correction(run::Run_Context& rc, int n, int cycle, int option);

// nu, Rexp, Chi2, N-sigma, Dev* and DW-exp of both sets of pattern n.
void Pattern_Fit_Indicators(run::Run_Context& rc, int n);

// The report of pattern n to the listing (7), the summary (8), the message
// channel and, when Rpa is above 0, the R-factor file (2); label is the
// pattern's four-character weighting label.
void Write_Reliability_Factors(run::Run_Context& rc, int n, bool listing, bool summary,
                               int cycle, const std::string& label);

// The end of a run whose chi-square (the cycle state's Chi2) lies above
// the lowest of its cycles by more than 0.1 %, a cycle after the first: the
// line that names that cycle, its chi-square and the difference, on the
// screen and in the listing, for a run that completed its cycles (the final
// chi-square; with the values written, that they are the last cycle's) or
// one that a stop ended (the last).  The last cycles of a refinement can
// end above a value they reached (a held axial-divergence split, widths
// freed in a profile matching) while the convergence test compares only
// neighbouring cycles.  The line names what the run refined, by kind
// (Refined_Parameter_Kinds): those are what to free fewer of.  `end` is the
// chi-square the run ended at, the last cycle's unless given (a stop by a
// chi-square that is not finite gives the last finite one).
void Say_End_Above_Lowest(run::Run_Context& rc, bool completed);
void Say_End_Above_Lowest(run::Run_Context& rc, bool completed, float end);

// A run whose final chi-square is Far_Above_Lowest_Ratio times the lowest of
// its cycles or more (a fit lost on the way): what says it, "the final Chi2
// (17.56) is 10.1 times the lowest of the run, 1.74 at cycle 18"; empty for
// any other run.  The series says it and marks the run's block of code.seq.
inline constexpr float Far_Above_Lowest_Ratio = 10.0f;
std::string Far_Above_Lowest(const run::Run_Context& rc);

}  // namespace engine::refine
