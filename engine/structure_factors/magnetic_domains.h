#pragma once
// The magnetic value of one reflection of a moment phase, as the pattern
// and intensity calculations use it: the phase's magnetic kernel (helix,
// basis functions or moments) summed over the phase's magnetic domains,
// weighted by their populations, or mixed over the two chiralities by the
// chiral fraction when k is not equivalent to -k.
//
// With a domain set of nd domains (rotation X_d, translation t_d, twin
// mode 'T' when the set is a TWIN set), M_d = K(X_d, t_d) and, with the
// chirality switch, Mc_d = K(opposite chirality, X_d, t_d):
//   M = sum_d pop_d M_d + sum_d cpop_d Mc_d.
// The translation reaches only the moment kernel (never the helix or the
// basis-function kernel).  Population derivatives: with chirality every
// refined pop_d gets M_d - Mc_nd and every refined cpop_d Mc_d - Mc_nd
// (Mc_nd compensates); without, pop_d (d < nd) gets M_d - M_nd.  The
// kernels' own derivatives are weighted by the population of their term.
// Without domains but with the chiral fraction c (phase place 39):
//   M = (1 - c) K + c K(opposite chirality),  dM/dc = K(opp.) - K.
#include <span>
#include <vector>

#include "engine/run/run_context.h"
#include "orbelin/math/arrays.h"

namespace engine::structure_factors {

// helix: whether the helix kernel may be chosen (Hel 2); the k = 0 magnetic
// part of a combined phase never takes it.  form_factors, when not empty,
// holds the magnetic form factors of the phase's atoms for this reflection
// (the searches' cache), read by the moment and basis-function kernels in
// place of the species'.
float Magnetic_Value(run::Run_Context& rc, int ipat, int iref, int iph, const orbelin::Vec3F& h,
                     int vector, float s2, bool derivatives, bool helix = true,
                     std::span<const float> form_factors = {});

// The kernel table's entry of Jbt 1 and -1: Magnetic_Value with the
// phase's own kernel (the helix form for Hel 2, else the basis-function
// form for Isy -2); vector is the reflection's propagation-vector number.
float StrFac_Jbt1_Phase(run::Run_Context& rc, int ipat, int iref, int iph, const orbelin::Vec3F& h, int vector,
                        float s2, bool derivatives);

// The per-domain values of the last domain sum of the run (M_d, then Mc_d
// with chirality), for the domain trace.
struct Domain_Values {
  int Phase = 0;
  std::vector<float> M, Mc;
};
const Domain_Values& Last_Domain_Values(run::Run_Context& rc);
// The same table, for a calculation that sums the domains itself (the
// flipping ratios record each domain's ratio there).
Domain_Values& Domain_Values_Of(run::Run_Context& rc);

// One row of the magnetic-domain trace (_mdom.hkl): the real indices, the
// value and the last domain sum's values of phase iph.  Nothing when the
// file is not open or the last sum was of another phase.
void Write_Domain_Trace_Row(run::Run_Context& rc, int iph, const orbelin::Vec3F& h, float value);

}  // namespace engine::structure_factors
