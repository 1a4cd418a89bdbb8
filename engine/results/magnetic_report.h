#pragma once
// The magnetic results of a cycle for one magnetic phase: the section
// headers of its model (moments, spherical moments, helices, basis-function
// coefficients or a cone) and, per magnetic atom after its shifts, its
// parameters with their shifts and deviations in the listing, the summary
// and the parameter file, with the moduli of axis-component moments and the
// crystallographic components of spherical ones; imaginary parts for a
// phase with refined imaginary components on vectors not equivalent to
// their opposites.  Atoms of type 0 or 2 are passed over.
#include "engine/run/run_context.h"

namespace engine::results {

void Write_Magnetic_Header(run::Run_Context& rc, int phase);
// The cell of the phase in the first active pattern that contains it
// (pattern 1 when none does): the angles of the moments' metric.
const std::array<float, 6>& Magnetic_Phase_Cell(const run::PCR_Model& m, int phase);
void Write_Magnetic_Atom(run::Run_Context& rc, int phase, int atom);

}  // namespace engine::results
