#pragma once
// The reader of Laue (and monochromatic) single-crystal intensities: the
// files listed for a pattern, read once for the pattern (the first phase
// that asks), every accepted reflection kept from the phase's top row down
// with its code, observation, sigma (2 when below 1e-8), propagation
// vector, wavelength, d-spacing, beta angle and file number, and the
// phase's intensity statistics.
//
// A data line: h k l [ivk] F2 sigma aux1 d aux2 beta lambda aux3 aux4
// [phase code], free format, after a title line; "!" and "#" lines are
// comments, h = k = l (= ivk) = 0 ends a file.  Reflections with d below
// the phase's dmin are skipped; systematic absences of nuclear phases (Jbt
// 0, 4, 10) are excluded (kept with code -1 for magnetic groups), and
// reflections outside Lambda_min..Lambda_max of the pattern are excluded.
// A line that is not such a data line, or indices outside -128..127, stop
// the run with the file, the line and the item.
#include "engine/run/run_context.h"

namespace engine::intensities {

// Which patterns' files were read in this run: rc.State<Laue_Read_State>().
struct Laue_Read_State {
  std::array<bool, model::NPATT_Max> Read{};
};

void Read_Laue_Data(run::Run_Context& rc, int n, int p);

}  // namespace engine::intensities
