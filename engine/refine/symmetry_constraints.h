#pragma once
// Symmetry constraints and phase commands on the codewords, applied once to
// a control model read in full (the job calls it right after the control
// file is read, before the model is used): the vectors -k of a
// phase with a negative vector count, the DLIM limits and, with automatic
// numbering outside simulated annealing, the VARY, FIX, FIX_ and SAME
// commands, the cell relations of every pattern and the site constraints of
// every atom.  Codewords stay encoded; new numbers come from Maximum_Lcode.
#include <array>

#include "engine/run/run_context.h"

namespace engine::refine {

// Works on the whole control model.  The library's global tolerance is 0.001
// while it runs and is restored on return.
void Set_Phase_Symmetry_Constraints(run::Run_Context& rc);

// Betas (beta11, beta22, beta33, beta12, beta13, beta23) from an isotropic B
// with the phase's cell: B / 4 times the reciprocal metric; the beta11
// codeword takes the B codeword, the others 1.0 (refined, number to come).
void Iso_To_Aniso_Betas(const model::PCR_Model& m, int phase, float b, float b_code,
                        std::array<float, 6>& betas, std::array<float, 6>& codes);

}  // namespace engine::refine
