#pragma once
// The observed-to-calculated ratios of integrated-intensity phases: the
// reflections calculated as the least squares calculate them, without
// derivatives, and the calculation mode's entry for flipping ratios.
#include <vector>

#include "engine/run/run_context.h"

namespace engine::intensities {

// The ratio of the summed observations to the summed calculated values of
// every intensity phase of pattern n over its observation groups, with the
// reflections calculated as the least squares calculate them (no
// derivatives): R[p - 1] for each phase processed, 0 without an accepted
// observation.  In the calculation mode (Cry 4) the calculated flipping
// ratios replace the observed ones first.
void Observed_To_Calculated_Ratios(run::Run_Context& rc, int n, std::vector<float>& R);

// The calculation mode's entry for a pattern of flipping ratios.
void Simulate_Flipping_Ratios(run::Run_Context& rc, int n);

}  // namespace engine::intensities
