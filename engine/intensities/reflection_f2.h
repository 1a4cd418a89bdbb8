#pragma once
// The calculated value of one observed reflection of an integrated-intensity
// phase: its squared structure factor from the kernel of the phase's
// structure model (engine/structure_factors/kernels.h), which adds the
// derivatives of F^2 by the refined structural parameters to DERIV.  A
// structure model without a kernel gives 0 and no derivative (the run
// set-up refuses such phases before a cycle).
#include <array>

#include "engine/run/run_context.h"

namespace engine::intensities {

// Slot i of pattern n, phase p, integer indices hkl, vector number v (0
// none), real indices h (vector included) and s2 = (sin(theta)/lambda)^2.
float Calc_Reflection_F2(run::Run_Context& rc, int n, int i, int p, const std::array<int, 3>& hkl,
                         int v, const std::array<float, 3>& h, float s2, bool derivatives);

// The same for the Laue calculations, whose row r may be a generated
// reflection: nuclear and magnetic scatterers in one phase (Jbt 10 and
// -10) always take the nuclear part of a fundamental reflection and never
// a flipping ratio; modulated phases (Jbt 15 and -15) give 0.
float Squared_Structure_Factor(run::Run_Context& rc, int n, int r, int p, const std::array<int, 3>& hkl,
                               int v, const std::array<float, 3>& h, float s2, bool derivatives);

}  // namespace engine::intensities
