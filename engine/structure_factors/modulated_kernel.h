#pragma once
// The nuclear structure factor of a commensurately modulated phase (Jbt 15
// and -15), summed over the commensurate supercell its structural
// propagation vectors define, with the derivatives of the result by the
// refined atom parameters.
//
// Atom a may carry Nki displacive waves q (slots 19 + 7(q-1) .. 25 + 7(q-1):
// u_re along a, b, c in angstrom, u_im likewise, Ph in cycles; Dep the
// displacement-matrix set, Dvek the wave's propagation vector).  On
// operator w (rotation R_w, translation t_w, displacement matrix M_ws and
// phase p_ws of set s) and cell n of the supercell, the atom sits at
//   R_w r + t_w + n + M_ws u(n),
//   u(n)_c = (u_re,c cos(theta + psi) + u_im,c sin(theta + psi)) / a_c,
// theta = 2 pi k.n, psi = 2 pi (Ph + p_ws), and
//   F(h) = sum_a f Occ T_iso sum_w T_w / (V ICENT) sum_n exp(2 pi i h.(...))
// (ICENT 2 adds the centric partner of every term explicitly).  V_c is the
// least common multiple of the denominators of the c-th components of the
// phase's non-magnetic, non-integral vectors (the smallest fraction within
// 0.001); V = V_1 V_2 V_3.  No phase multiplier enters.
//
// The result is |F(h)|^2 for single reflections of integrated intensities
// (|Irf| 4 with a data type below 2), else the Friedel average; the parts of
// F go to ASFA and BSFA (or, for Irf 3 and -4, the stored contributions
// there are added and kept), its phase to FHASEN as the nuclear kernel
// does.  An object atom (a negative species, as in the nuclear kernel,
// objects.h) scatters with its factor FR + i FI of each operator's rotated
// indices in place of f' + i f''; it carries no waves (the reader refuses
// them: its form-factor columns are the waves' columns).  Derivatives by x,
// y, z, Biso, Occ, the betas (N_t 2, 3 or 5), an object's own columns
// FF1..FF14 and every wave parameter, times the parameters' multipliers.
// Magnetic moments are not summed here (the kernel table adds the moment
// kernel at the reflections of magnetic vectors).
#include <array>

#include "engine/run/run_context.h"

namespace engine::structure_factors {

// The supercell multiplicities (V_1, V_2, V_3) of the phase.
std::array<int, 3> Modulation_Supercell(const model::Phase_Record& ph);

// The kernel (the contract of nuclear_kernel.h).
float StrFac_Jbt15(run::Run_Context& rc, int ipat, int iref, int iph, int nsym, int natm, int iat0, int icent,
                   const orbelin::Vec3F& h, float ss, bool derivatives = true);

}  // namespace engine::structure_factors
