#pragma once
// Agreement factors of an integrated-intensity fit, per pattern and phase:
//   RF2  = 100 sum|Iobs - Icalc| / sum Iobs,
//   RF   = 100 sum|sqrt(Iobs) - sqrt|Icalc|| / sum sqrt(Iobs),
//   RF2w = 100 sqrt(sum w (Iobs - Icalc)^2 / sum w Iobs^2),
//   chi2 = sum w (Iobs - Icalc)^2 / (N - P),
// over the observations at or above Rmub sigma with a non-zero code (N as
// the intensity reader counted them, P the refined parameters of the phase),
// with the weights of the least-squares calculation (integrated_lsq.h), so
// that the chi-square reported is the one minimised.  Overlap groups of
// powder data (|iPow| >= 1) are compared as in the least squares; with
// propagation vectors the factors of the fundamental and the satellite
// reflections are formed too.
#include "engine/run/run_context.h"

namespace engine::intensities {

struct Integrated_Agreement {
  float RF2 = 0, RF = 0, RF2w = 0, Chi2 = 0;
  float RF2_Fund = 0, RF_Fund = 0, RF2w_Fund = 0;
  float RF2_Sat = 0, RF_Sat = 0, RF2w_Sat = 0;
  int N = 0, P = 0;
  float Max_Delta_Sigma = 0;  // the largest |Iobs - Icalc| / sigma of an included observation
};

// The number of distinct refined parameters carried by the phase (its atoms
// and its places in the pattern).
int Phase_Parameter_Count(const run::Run_Context& rc, int n, int p);

// Computes the factors from the calculated FF and CORR of the last
// calculation.  In the calculation mode (Cry 4) the calculated intensities
// replace the observed ones.  Stores the chi-square in the phase's
// Chi2_Intens and RF2 in its Current_RBragg.
Integrated_Agreement Integrated_Fit_Agreement(run::Run_Context& rc, int n, int p);

// The agreement routine of the cycles and the end of run: mode 0 the
// summary on the console and the listing, 1 the final summary in the
// listing and the summary file, 2 compute only.  Returns the chi-square.
float Write_Integrated_Fit_Listing(run::Run_Context& rc, int n, int p, int mode, int cycle);

}  // namespace engine::intensities
