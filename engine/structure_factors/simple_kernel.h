#pragma once
// The structure factor of the simple calculation modes: a phase of
// independent atoms summed directly over its atoms and operators, in double
// precision, with the derivatives of F^2 by the refined atom parameters.
#include "engine/run/run_context.h"

namespace engine::structure_factors {

// F^2 (times the phase's F^2 factor) of reflection r of a phase of
// independent atoms (Jbt 0) in pattern p by the direct sum over its atoms
// and operators, for the simple pair: ASFA and BSFA of the reflection (or,
// for Irf 3 and -4, the stored parts added), FHASEN when the pattern's Rpa
// asks for it, and with derivatives the atoms' entries added to DERIV.  It
// gives the nuclear kernel's F^2 on every structure it is given (no object
// atoms).
float StrFac_Jbt0_B(run::Run_Context& rc, int p, int r, int phase, const orbelin::Vec3F& h, float s2,
                    bool derivatives);

}  // namespace engine::structure_factors
