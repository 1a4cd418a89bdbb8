#pragma once
// The structure factor of a phase of rigid-body groups (Jbt 4), with the
// derivatives of |F|^2 by the free atoms' parameters, the groups' origin,
// angles and internal coordinates and the TLS tensors.
//
// It follows the contract of the independent-atom kernel
// (engine/structure_factors/nuclear_kernel.h) on the atoms as the groups
// place them: free atoms with their own betas, group atoms without, and
// atoms of TLS groups with beta = 2 pi^2 A U A' (A: Cartesian to
// fractional, U the Cartesian TLS displacement at the atom's place from
// the group's TLS centre), all operators of the phase summed for every
// atom.  On its first call for a phase after the run's evaluation counter
// has changed it places the groups again (groups.h).
//
// Derivatives go to DERIV at the parameter numbers, times their
// multipliers, as in the independent-atom kernel: every atom's x, y, z, B
// and Occ (a group atom's x, y, z are generated, so they carry no number in
// a sound control file), the betas of free atoms with N_t 2; a main group's
// origin (slots 12-14 of its first atom), Theta, Phi, Chi (7, 8, 15) and
// every group atom's internal coordinates (9-11, by KIND); a satellite's
// atoms move with their main group's origin and angles, and their own
// internal coordinates and Chi; the 21 TLS values of a TLS group at its
// phase slots (S22 is kept at -(S11 + S33), so the S11 and S33 places get
// the derivatives along that constraint and S22's gets none).  The
// displacement of a TLS atom is taken as fixed when its place moves.
//
// Object atoms (a negative species of the pattern: shells, spheres,
// dispersion terms, finite bodies, harmonic shells) are summed operator by
// operator with their complex factor at the rotated indices.  A free
// object keeps its orientation in the phase's Cartesian frame; an object
// held by a group has it in the group's frame and turns with the group, so
// the derivatives by the angles that turn the group (a main group's Theta,
// Phi and Chi, a satellite's Chi and whatever moves its reference atoms)
// include the object's turn; its own columns FF1..FF14 get their
// derivatives as a free object's do.  A Z-matrix group's objects turn with
// the group's frame, not with their own Z-matrix values.
#include <array>

#include "engine/run/run_context.h"
#include "engine/structure_factors/kernels.h"
#include "orbelin/math/arrays.h"

namespace engine::rigid_bodies {

// The kernel: pattern ipat, reflection slot iref, phase iph, the first nsym
// operators, natm atoms after iat0, icent 1 for the sine sums, reflection h,
// s^2; derivatives false keeps the call to values.
float StrFac_Jbt4(run::Run_Context& rc, int ipat, int iref, int iph, int nsym, int natm, int iat0, int icent,
                  const orbelin::Vec3F& h, float ss, bool derivatives = true);

// The same sums in double precision, for checks of the single-precision
// kernel and of its derivatives, over the phase's own operators, atoms and
// centre.
float StrFac_Jbt4_Double(run::Run_Context& rc, int ipat, int iref, int iph, const orbelin::Vec3F& h, float ss,
                         bool derivatives = true);

// The same for the phase's own operators, atoms and centre.
float StrFac_Jbt4_Phase(run::Run_Context& rc, int ipat, int iref, int iph, const orbelin::Vec3F& h, float ss,
                        bool derivatives = true);

// The squared structure factor of a rigid-body phase for the global
// searches (simulated annealing) and the single-crystal simulation: the
// groups placed once per evaluation (the same flags and counter as the
// kernel's, and the same placement, TLS included, so that a search and a
// refinement see one structure), the value without derivatives.
float SF_RigidBody_Groups(run::Run_Context& rc, int ipat, int iref, int iph, int nsym, int natm, int iat0,
                          int icent, const orbelin::Vec3F& h, float ss);

// The structure-factor kernel of model jbt: this group's for Jbt 4 and -4,
// else the structure-factor group's table (engine/structure_factors/kernels.h).
structure_factors::Kernel Kernel_For(int jbt);

}  // namespace engine::rigid_bodies
