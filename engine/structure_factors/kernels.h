#pragma once
// The structure-factor kernels of the structure models, by the phase's Jbt:
// the one table the pattern calculation takes its kernels from.  A kernel
// of a new structure model is written in this group and gets its row in
// kernels.cpp; the run set-up refuses a phase whose model has no kernel.
#include <array>

#include "engine/run/run_context.h"

namespace engine::structure_factors {

// A squared structure-factor kernel: pattern, reflection slot, phase, real
// indices h (shifted by the propagation vector), integer indices and vector
// number, (sin(theta)/lambda)^2 and whether derivatives are wanted.  It
// returns F^2 times the phase's F^2 factor, stores the parts of F of the
// slot and adds the derivatives of F^2 by the refined atom parameters
// (times their multipliers) to rc.Arrays.DERIV.
using Kernel = float (*)(run::Run_Context& rc, int pattern, int reflection, int phase,
                         const orbelin::Vec3F& h, const std::array<int, 4>& hkl, float s2,
                         bool derivatives);

// The kernel of structure model jbt; null when this version has none.
// Profile-matching phases (Jbt 2, 3 and their negatives) need none: their
// intensities are refined directly.
Kernel Kernel_For(int jbt);

}  // namespace engine::structure_factors
