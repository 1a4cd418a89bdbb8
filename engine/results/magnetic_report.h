#pragma once
// The magnetic results of a cycle for one magnetic phase: the section
// headers of its model (moments, spherical moments, helices, basis-function
// coefficients or a cone) and, per magnetic atom after its shifts, its
// parameters with their shifts and deviations in the listing, the summary
// and the parameter file, with the moduli of axis-component moments and the
// crystallographic components of spherical ones; imaginary parts for a
// phase with refined imaginary components on vectors not equivalent to
// their opposites.  Atoms of type 0 or 2 are passed over.
#include <array>
#include <vector>

#include "engine/run/run_context.h"

namespace engine::results {

// The populations of the phase's magnetic domains after their shifts, per
// domain d the shift and deviation of Pop(d, 1) and Pop(d, 2) (the
// chirality domain): value, shift and deviation in the listing, value and
// deviation in the summary, a chirality line per domain when the set has
// the chirality flag.  Nothing for a phase without a domain set.
struct Population_Change {
  float Shift = 0.0f, Sigma = 0.0f;
};
void Write_Domain_Populations(run::Run_Context& rc, int phase,
                              const std::vector<std::array<Population_Change, 2>>& changes);

void Write_Magnetic_Header(run::Run_Context& rc, int phase);
// The cell of the phase in the first active pattern that contains it
// (pattern 1 when none does): the angles of the moments' metric.
const std::array<float, 6>& Magnetic_Phase_Cell(const model::PCR_Model& m, int phase);
void Write_Magnetic_Atom(run::Run_Context& rc, int phase, int atom);
// The statistics of the phase's moment restraints in the cycle (a phase
// with moment restraints), after its atoms: the count K, W = sum(r / sigma)^2 / K,
// SM = K Chi2 W against S2 = sum w (yobs - ycal)^2, and the rms of r.
void Write_Magnetic_Restraints(run::Run_Context& rc, int phase);

}  // namespace engine::results
