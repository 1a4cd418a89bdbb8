#pragma once
// The least-squares cycles of a run: per cycle the background refresh, the
// pattern calculation of every profile pattern (adding its observations to
// Normal_Equations(rc)) and the integrated-intensity calculators, the
// chi-square, the restraints, the solution, the results of the cycle, the
// live plot and stop request, and the tests of convergence and divergence.
// What the cycles keep is rc.State<refine::Cycle_State>()
// (engine/refine/cycle_state.h).
#include <functional>
#include <iosfwd>

#include "engine/run/run_context.h"

namespace engine::job {

// What a cycle calls in the other groups: the reflections that reach each
// point of a profile pattern and the pass over its points (engine/profile),
// the results of the cycle (engine/results) and the structure-viewer file of
// a phase (engine/search).  A default-made Cycle_Calls holds those
// routines, and the run uses nothing else; the tests of the cycle's own
// logic (convergence, divergence, listings) put a model of their own in
// their place.
struct Cycle_Calls {
  std::function<void(run::Run_Context&, int pattern, int points)> Order_Reflections;
  std::function<void(run::Run_Context&, int pattern, bool& negative_gaussian,
                     bool& negative_lorentzian)>
      Pattern_Pass;
  std::function<void(run::Run_Context&, int cycle, int status)> Write_Cycle_Results;
  std::function<void(run::Run_Context&, int phase, int atom_offset, std::ostream& out, int kind)>
      Write_Viewer_File;
  Cycle_Calls();
};

// Stops the program when a front-end slot of rc.Services is empty, with the
// message " => Engine service not installed: " and the first empty slot's
// name (Plot_Refresh, then Check_Stop_Request).
void Require_Front_End(run::Run_Context& rc);

// Runs the cycles (after Require_Front_End).  abnormal is set to 1 when they end abnormally (a
// singular diagonal, a strong divergence); nparam is the number of refined
// parameters.
void Refinement_Cycles(run::Run_Context& rc, int& abnormal, int& nparam,
                       const Cycle_Calls& calls = Cycle_Calls());

}  // namespace engine::job
