#pragma once
// Regrouping of the intensities a profile-matching fit extracted for the
// reflections of a powder phase (|Jvi| 11 or 12): reflections that overlap
// too much to be told apart are joined into one observation.
//
// Going up the list, the reflection at position i joins the next one when
//   a) twth(i+1) - twth(i) < (fwhm(i) + fwhm(i+1)) cw / 2, or
//   b) twth(i+1) - twth(i) < (fwhm(i) + fwhm(i+1)) / 2 and I(i+1) < ci sum,
// sum the intensity of the open group (cw = Rmub, 1 below 0.01; ci = Rmuc,
// 0.2 below 0.01); a joining position takes -1, the position closing a group
// its summed intensity and sigma = sqrt(sum of the sigma^2), and the last
// position takes what is still open.
//
// |Jvi| 11 writes the phase's integrated-intensity file (code + phase +
// [_pattern] + "_cltr.int", Obs = j LP F^2, or |F| for Jvi -11) for a later
// refinement; |Jvi| 12 writes code + ".pow" (every member with its group's
// values, its group size and mark) and the template code + ".cdr" for a
// structure-solution program.  Time-of-flight lists are written from the
// top down, the members of each group before the position that closes it.
#include <vector>

#include "engine/run/run_context.h"

namespace engine::intensities {

// slots: the reflection slot of every list position (1..N at 0..N-1);
// FOBS and SIGM of pattern n hold the extracted intensity and sigma at the
// list positions and receive the regrouped values.
void Write_Overlap_Groups(run::Run_Context& rc, const std::vector<int>& slots, int phase, int n);

}  // namespace engine::intensities
