#pragma once
// Integrated intensities in the normal equations: every reflection of every
// integrated-intensity phase of one pattern (single-crystal or powder
// integrated intensities) calculated with its scale, extinction and
// half-wavelength companion and its derivatives by the refined parameters,
// and every observation added to the run's normal equations.
//
// Reflections of a phase sit in the rows the intensity reader filled, from
// the pattern's top row down (phase 1 highest); the companion of the c-th
// reflection with a half-wavelength contribution of a phase sits at
// MaxREFLX - (all reflections of the pattern) - c, c counted over the
// pattern (phase after phase), so that the companions of one phase are still
// there when the agreement factors read them after all phases.
//
// Observations of powder data (|iPow| >= 1) form overlap groups: a negative
// observation marks a reflection whose intensity is in the next observation
// below it, which is compared with the sum of the group.  Single-crystal
// observations are single, negative ones included.  An observation below
// Rmub sigma (and not a group mark) is not fitted and drops its group.  The
// observation of a reflection of code 0 (not calculated) closes its group
// as any other: the group's members are fitted to it.
//
// Weights by the pattern's Iwg: 1 the phase's mean variance, 2 sigma^2 +
// 0.01 P^2 with P = (Iobs + 2 Icalc) / 3 (the agreement factors and the
// search costs take 0.04 P^2), 3 the Wght line's
// sigma^2 + (aP)^2 + bP + d + e s with P = f Iobs + (1 - f) Icalc and the
// factor q of c (s = sin(theta)/lambda), any other sigma^2; times the
// phase's previous chi-square when Rmuc > 0.9, times Rmua and W_PAT.
//
// The scale of a reflection is chosen by its code d = |ICOD| (1..24): the
// phase's Scale1..Scale24; for a phase with N > 0 twin domains, Scale1
// times the fraction of domain d, the last domain's fraction being 1 less
// the others.
#include <array>

#include "engine/run/run_context.h"

namespace engine::intensities {

// The phase place of the scale of code d (0..24).
model::Phase_Slot Scale_Place(int d);

// Per-phase set-up of one integrated-intensity calculation.
struct Phase_Frame {
  int phase = 0;
  int first = 0, last = 0;  // rows of the phase
  float lambda = 0.0f;
  bool half_lambda = false;
  int companion_base = 0;  // companions of the phases above this one
  std::array<float, 6> metric{};  // Cell_A..Cell_F
  float s2(const std::array<float, 3>& h) const {
    return 0.25f * (metric[0] * h[0] * h[0] + metric[1] * h[1] * h[1] + metric[2] * h[2] * h[2] +
                    metric[3] * h[1] * h[2] + metric[4] * h[0] * h[2] + metric[5] * h[0] * h[1]);
  }
};

// After the intensities of phase p in pattern n are read: the codes 2 to
// 24 its reflections carry (a scale group each, a run or a batch) whose
// scale the control file leaves at 0 without a codeword share Sc1, its
// value and its codeword, so that they are calculated with the crystal's
// scale and not as 0; said on the screen and in the listing with the codes
// and their reflections.  Not for twin domains, whose codes are domains,
// nor for flipping ratios or powder clusters.
void Share_Scale_Of_Unscaled_Codes(run::Run_Context& rc, int n, int p);

// Before the cycles, for phase p in pattern n whose Ext-Model is 2 or 3:
// refined mosaic parameters that start where the model gives them no
// derivative take start values from the reflections, and the screen and the
// listing say so.  Ext2 needs Ext1 above 0 to act: a refined Ext2 with Ext1
// at or below 0 starts Ext1 where the strongest reflection is corrected by
// y = 0.85 or so (X = 0.2 with phi = 1, its F^2 the observed intensity over
// its scale); a refined Ext2 at 0 starts where x / Ext2 = 1 for the
// reflection of median x.  Other parameters are left as given (Ext1 alone
// refines from 0), but a negative Ext1, no mosaic size, is set to 0 and
// said with the value given.
void Start_Mosaic_Extinction(run::Run_Context& rc, int n, int p);

// The frames of the phases of pattern n whose intensities are calculated
// (|Irf| 4, or every phase in the calculation mode), and the number of
// reflections of all phases of the pattern.
std::vector<Phase_Frame> Integrated_Phases(const run::Run_Context& rc, int n, int& total);

// The frame of phase p among those of pattern n (false when its
// intensities are not calculated), and the reflections of every phase.
bool Frame_Of_Phase(const run::Run_Context& rc, int n, int p, Phase_Frame& frame, int& total);

// The row of the half-wavelength companion c (1-based) of pattern n; stops
// the run when it falls below the first row.
int Companion_Row(run::Run_Context& rc, int n, int total, int c);

// The reflection of row i of pattern n in phase frame f: its integer
// indices, vector number (0 none), real indices (the vector added) and
// s2 = (sin(theta)/lambda)^2 from the frame's cell.
struct Reflection_Geometry {
  std::array<int, 3> hkl{};
  int v = 0;
  std::array<float, 3> h{};
  float s2 = 0.0f;
};
Reflection_Geometry Reflection_Of(const run::Run_Context& rc, const Phase_Frame& f, int n, int i);

// The overlap-group rule of integrated data, one observation at a time
// (rows walked from the top down): in powder data (|iPow| >= 1) a negative
// observation is a member of the group the next observation closes; any
// other observation below Rmub sigma, or of a reflection that is not
// calculated (code 0), drops the open group; every other one closes it and
// is compared with the group's calculated sum.  Single-crystal
// observations are single, negative ones included.  Laue patterns (laue)
// group every negative observation.
enum class Group_Step { Member, Dropped, Closed };
Group_Step Group_Rule(const model::Phase_Pattern_Record& pp, float Iobs, float sigma, bool calculated,
                      bool laue = false);

// The factor of the variances of phase p's observations by Rmuc: above 0.9
// the phase's chi-square of the last agreement (when above 0.1), else 1.
// The least squares and the agreement factors of one cycle take the same.
double Chi2_Variance_Factor(const model::Phase_Pattern_Record& pp);

// The variance and weight factor q of an observation (Iwg), before Rmuc,
// Rmua and W_PAT; s = sin(theta)/lambda, iwg2 the P^2 factor of Iwg 2: 0.01
// in the normal equations, 0.04 in the agreement factors and the costs of
// the searches.
struct Variance {
  double v = 1.0, q = 1.0;
};
inline constexpr double Iwg2_Normal_Factor = 0.01, Iwg2_Agreement_Factor = 0.04;
Variance Observation_Variance(const run::Run_Context& rc, int n, int p, float Iobs, float sigma,
                              float Icalc, float s, double iwg2 = Iwg2_Normal_Factor);

// The least-squares calculation of pattern n with nparam refined parameters.
void Calc_Integrated_LSQ(run::Run_Context& rc, int n, int nparam);

// The same for a pattern of Laue or monochromatic single-crystal data
// (Uni 10) in a run with twin domains: its observed rows are calculated
// directly (no generated list, no incident spectrum or Laue corrections),
// each with its phase's scale times its domain's fraction, F^2 and the
// extinction at its own wavelength (Jtyp -1) or the phase's; every
// negative observation is a member of the group the next one closes; no
// half-wavelength companion.
void Calc_Domain_Intensities_LSQ(run::Run_Context& rc, int n, int nparam);

// The ratio of the summed observations to the summed calculated
// intensities of every intensity phase of a Uni 10 pattern n over its
// observation groups (Laue grouping), each observed row calculated
// directly with the plain scale of its code, its wavelength's extinction
// and no derivative: ratio[p - 1] for each phase processed, 0 without an
// accepted observation.
void Estimate_Phase_Scale_Ratios(run::Run_Context& rc, int n, std::vector<float>& ratio);

// Whether a phase of the run declares twin domains.
bool Run_Has_Twin_Domains(const model::PCR_Model& m);

}  // namespace engine::intensities
