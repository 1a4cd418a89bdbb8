#pragma once
// The structure factor of a phase described by symmetry modes (Jbt 6 and
// -6): every atom sits at its reference position (x, y, z of the atom line)
// displaced by the sum over its polarisation vectors (V_MODES lines whose
// label is the atom's, compared on 6 characters) of the mode's amplitude
// times c e.  The amplitudes are the phase's further parameters in its home
// pattern (PCR_Model::further_home).  Everything else, and the contract, is
// that of the nuclear kernel (nuclear_kernel.h); the position derivatives
// of a coordinate without a parameter of its own go to the refined modes
// that move it.
//
// The displaced positions and the (atom, mode) pairs of the refined modes
// are formed once and kept for the run; they are formed again when an
// amplitude or a reference position changes (the shifts of a cycle), so
// the per-reflection work is that of the nuclear kernel plus one pass over
// the pairs of each coordinate without a code.
#include "engine/run/run_context.h"
#include "engine/structure_factors/nuclear_kernel.h"

namespace engine::structure_factors {

// The displaced positions and pairs of the phase (formed when needed).
const Mode_Displacement& Mode_Positions(run::Run_Context& rc, int iph);

// The kernel (the contract of the nuclear kernel).
float StrFac_Jbt6(run::Run_Context& rc, int ipat, int iref, int iph, int nsym, int natm, int iat0,
                  int icent, const orbelin::Vec3F& h, float ss);

// The same in double precision, for checks.
float StrFac_Jbt6_Double(run::Run_Context& rc, int ipat, int iref, int iph, int nsym, int natm, int iat0,
                         int icent, const orbelin::Vec3F& h, float ss);

// The kernel over the phase's own operators, atoms and centre, as the
// kernel table calls it.
float StrFac_Jbt6_Phase(run::Run_Context& rc, int ipat, int iref, int iph, const orbelin::Vec3F& h,
                        float ss, bool derivatives = true);

}  // namespace engine::structure_factors
