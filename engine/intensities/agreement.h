#pragma once
// Agreement factors of an integrated-intensity fit, per pattern and phase:
//   RF2  = 100 sum|Iobs - Icalc| / sum Iobs,
//   RF   = 100 sum|sqrt(Iobs) - sqrt|Icalc|| / sum sqrt(Iobs),
//   RF2w = 100 sqrt(sum w (Iobs - Icalc)^2 / sum w Iobs^2),
//   chi2 = sum w (Iobs - Icalc)^2 / (N - P),
// over the observations at or above Rmub sigma with a non-zero code (N as
// the intensity reader counted them, P the refined parameters of the phase),
// with the weights of the least-squares calculation (integrated_lsq.h) but
// for Iwg 2, whose P^2 term takes 0.04 here against the 0.01 of the normal
// equations (the factors of other programs and earlier runs are formed so;
// the chi-square reported is then not the sum minimised).  Overlap groups of
// powder data (|iPow| >= 1) are compared as in the least squares; with
// propagation vectors the factors of the fundamental and the satellite
// reflections are formed too.
#include <vector>

#include "engine/run/run_context.h"

namespace engine::intensities {

struct Integrated_Agreement {
  float RF2 = 0, RF = 0, RF2w = 0, Chi2 = 0;
  float RF2_Fund = 0, RF_Fund = 0, RF2w_Fund = 0;
  float RF2_Sat = 0, RF_Sat = 0, RF2w_Sat = 0;
  // Flipping ratios: R(Flip) is RF, R(1-Flip) RF2, R(1-Flip)W RF2w and
  // R(Flip)W = 100 sqrt(sum w (Robs - Rcalc)^2 / max(sum (R/sigma)^2, 1)).
  float RFlipW = 0;
  int N = 0, P = 0;
  double Residual = 0.0;  // sum w (Iobs - Icalc)^2 of the fitted observations, the chi-square's numerator
  int Undefined = 0;  // flipping ratios whose I- is 0 (weight 0; not in N)
  float Max_Delta_Sigma = 0;  // the largest |Iobs - Icalc| / sigma of an included observation
  // The points of the live plot (Ls2 4 and Ipr >= 0): one per included
  // observation, in the pattern's Y (observed), YC (calculated) and TXV
  // (sin(theta)/lambda) from point 1; 0 without the live plot.
  int Plot_Points = 0;
};

// One reflection of the phase as the factors met it, for the listings: a
// member of an overlap group (its observation in a later row) or the
// reflection that closes a group (a single reflection closes its own).
struct Listed_Reflection {
  int row = 0;
  bool member = false;
  bool excluded = false;   // the flag " Excl": not calculated, or not fitted
  double Ical = 0.0;       // its own scaled intensity, companion included
  double Imag = 0.0;       // the magnetic part
  double half = 0.0;       // the half-wavelength companion's part
  double G = 0.0;          // closing: the calculated sum of the group
  float Iobs = 0.0f, sigma = 0.0f;
  double delta_sigma = 0.0;  // closing: (Iobs - G) / sigma of the weights, 0 when not fitted
  int top = 0;             // closing: the highest row of its group
  float scale = 0.0f;      // the reflection's scale
};

// The run's largest |Iobs - Icalc| / sigma of the last summary pass (0 at
// the start of a run), which picks the reflections of the bad-reflection
// list: rc.State<Listing_State>().
struct Listing_State {
  float Max_Delta_Sigma = 0.0f;
};

// The scale of a reflection of code d (0..24) of the phase: its scale place,
// or with twin domains Scale1 times the domain's fraction (the last domain
// takes 1 less the others), as the least squares take it.
float Code_Scale(const model::Phase_Pattern_Record& pp, int domains, int d);

// The number of distinct refined parameters carried by the phase (its atoms
// and its places in the pattern).
int Phase_Parameter_Count(const run::Run_Context& rc, int n, int p);

// The number of distinct refined parameters carried by the atoms of phase p.
int Atom_Parameter_Count(const run::Run_Context& rc, int p);

// Computes the factors from the calculated FF and CORR of the last
// calculation.  In the calculation mode (Cry 4) the calculated intensities
// replace the observed ones.  With the live plot of the pattern (Ls2 4 and
// Ipr >= 0) the included observations fill its plot points.  Stores the chi-square in the phase's
// Chi2_Intens and RF2 in its Current_RBragg, and RF, RF2w, the chi-square,
// RF over every observation of a calculated reflection and their count in
// its Int_Stats (the structure-report CIF takes them).
// With rows, every reflection of the phase is added to it in the order met
// (from the phase's top row down).
Integrated_Agreement Integrated_Fit_Agreement(run::Run_Context& rc, int n, int p,
                                              std::vector<Listed_Reflection>* rows = nullptr);

}  // namespace engine::intensities
