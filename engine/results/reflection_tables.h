#pragma once
// The reflections of a phase at the end of a run: for every reflection an
// observed integrated intensity by partition of the observed profile in the
// ratio of the calculated one, the matching structure-factor moduli and
// their deviations, written to the listing and the reflection files that the
// control model asks for, and the sums from which the phase's final Bragg
// and structure-factor R factors are formed (End_Of_Run_State::Analysis and
// the phase's current R_Bragg in the model).
#include "engine/run/run_context.h"

namespace engine::results {

// What the partition gives for one reflection.
struct Reflection_Result {
  double A = 0, a = 0, Q = 0;  // integral of the profile, of the profile times the ratio, variance
  double g = 1, s = 0;         // ratio factor sqrt(A / a) and its deviation
  double Icalc = 0, Iobs = 0, Sigma = 0, Fo = 0, Fc = 0, Sigma_Fo = 0, dI = 0;
};

// The partition of reflection slot j of pattern u (its profile window over
// the points that carry reflections); x_k is the reflection's corrected
// position and F_L, F_R the widths of its window below and above.
Reflection_Result Partition_Reflection(run::Run_Context& rc, int u, int j, float x_k, float F_L,
                                       float F_R);
// The same with the pattern's largest observed count given (the tables of a
// phase find it once for all their reflections).
Reflection_Result Partition_Reflection(run::Run_Context& rc, int u, int j, float x_k, float F_L, float F_R,
                                       float largest);

// The header of the refined-intensity file (.sav, channel 11) for pattern u.
void Write_Sav_Header(run::Run_Context& rc, int u);

// Every section of phase p in pattern u: its banner, then the integrated-
// intensity listing, or the reflection tables with the final R factors.
void Write_Phase_Reflections(run::Run_Context& rc, int u, int p);

}  // namespace engine::results
