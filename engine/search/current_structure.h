#pragma once
// The current configuration of an annealed phase for the structure viewer:
// the body of the file the search rewrites after every cycle.
#include <iosfwd>

#include "engine/run/run_context.h"
#include "engine/search/links.h"

namespace engine::search {

// The title, space group, cell and box lines, one line per atom of the
// phase (its position displaced by the phase's vector modes, then the
// display part of its comment, a colour name given as its components), then
// the BOND, CONN and POLY texts of the comments.  Nothing for a phase
// without atoms.
void Write_Current_Structure(const run::Run_Context& rc, const Phase_Frame& f, std::ostream& out);

}  // namespace engine::search
