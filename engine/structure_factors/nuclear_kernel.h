#pragma once
// The structure factor of one reflection of a phase described by
// independent atoms (Jbt 0, and the nuclear part of Jbt 10), with the
// derivatives of |F|^2 by every refined atom parameter, and the user's
// tabulated form factors.
//
// The kernel contract, shared by the engine's structure-factor kernels:
// pattern ipat, reflection slot iref of the pattern, phase iph, the number
// nsym of the phase's operators to sum over, its number of atoms natm, the
// number iat0 of atoms of the phases before it, icent (1: the sine sums are
// formed; 2: a centrosymmetric phase with the centre at the origin), the
// reflection h and s^2 = (sin(theta)/lambda)^2.  The result is
// |F|^2 x Phase_F2_Mult (the phase's Mult_Int); the real and imaginary
// parts of F (times Phase_F_Mult) go to ASFA, BSFA of the slot (or, for
// Irf 3 and -4, are added to the stored contributions there), its phase to
// FHASEN when the pattern's Fou or the run's Rpa -1 asks for it, and the
// derivatives to DERIV at the atoms' parameter numbers, times their
// multiplier (the derivative by the parameter p of a place x = x0 + m p; see
// engine/results/shifts.h).
//
// |F|^2 is the Friedel average (|F(h)|^2 + |F(-h)|^2) / 2 except for single
// reflections of integrated intensities (|Irf| 4 with a data type below 2),
// which take |F(h)|^2.  Its derivatives are those of the whole expression,
// cross terms included.
//
// Atoms are summed through the library's phase-sum kernel in groups that
// share one operator range (In, Fin), four at a time.  The per-call work
// areas live in the run's state (Nuclear_Kernel_Work), sized once.
#include <span>
#include <vector>

#include "engine/run/run_context.h"
#include "orbelin/math/arrays.h"

namespace engine::structure_factors {

// The user table of species sp (1..16) of the pattern at abscissa x
// (2000 sin(theta)/lambda): the end values beyond the table, linear
// interpolation inside; f is left as the caller set it when no interval
// applies, when the table is empty or sp lies outside 1..16.
void Interp_User_FormFactor(const run::Run_Context& rc, int ipat, float x, int sp, float& f);

// The form factor f and f'' of species sp (1..16) of the pattern for the
// phase at s^2: the user table (plus f') for tabulated species, else the
// Gaussian sum plus f' (electrons: the Mott formula); f = 1, f'' = 0 for
// sp outside 1..16 (no species, or an object).
void Atom_Form_Factor(const run::Run_Context& rc, int ipat, int iph, int sp, float ss, double& f,
                      double& fpp);

// The positions of a phase described by symmetry modes: per atom of the
// phase its displaced position and the refined modes that move it, with
// their parameter number, multiplier and the displacement per unit
// amplitude (the sum of c e over the atom's polarisation vectors of the
// mode).
struct Mode_Displacement {
  struct Pair {
    int Number = 0;
    float Mult = 0.0f;
    orbelin::Vec3 Ce{};
  };
  std::vector<orbelin::Vec3> X;
  // The pairs of atom j: Pair_List[Pair_Start[j] .. Pair_Start[j + 1]).
  std::vector<Pair> Pair_List;
  std::vector<int> Pair_Start;
  std::span<const Pair> Pairs(std::size_t j) const {
    return {Pair_List.data() + Pair_Start[j], static_cast<std::size_t>(Pair_Start[j + 1] - Pair_Start[j])};
  }
};

// The rotation of a phase operator: the reference rotation of the signed
// code (negative: the rotation negated), the zero matrix for code 0.
orbelin::Mat3I Operator_Rotation(int rot_code);

// The phase of F = A + iB in [0, 2 pi), as FHASEN keeps it (0 when |F|^2 is
// below 1e-5).
float Structure_Factor_Phase(double A, double B);

// The kernel (see above).
float StrFac_Jbt0(run::Run_Context& rc, int ipat, int iref, int iph, int nsym, int natm,
                  int iat0, int icent, const orbelin::Vec3F& h, float ss);

// The same sums in double precision, for checks of the single-precision
// kernel and of its derivatives (same effects on the work arrays).
float StrFac_Jbt0_Double(run::Run_Context& rc, int ipat, int iref, int iph, int nsym, int natm,
                         int iat0, int icent, const orbelin::Vec3F& h, float ss);

// The kernel with the atoms at the displaced positions: a coordinate with
// a parameter of its own takes its derivative; one without passes it to the
// modes that move it (d|F|^2/dA = sum over the atom's coordinates of
// c e_k d|F|^2/dx_k, times the mode's multiplier).
template <class Real>
float StrFac_Displaced(run::Run_Context& rc, int ipat, int iref, int iph, int nsym, int natm, int iat0,
                       int icent, const orbelin::Vec3F& h, float ss, const Mode_Displacement& modes,
                       bool derivatives = true);

// Whether the kernel forms |F(h)|^2 (single reflections) for the phase in
// the pattern, rather than the Friedel average.
bool Exact_Case(const run::Run_Context& rc, int ipat, int iph);

// The kernel for the phase's own operators, atoms and centre, as the
// kernel table gives it for Jbt 0 (kernels.h); derivatives false keeps the
// call to values (its own conditions can turn them off too).
float StrFac_Jbt0_Phase(run::Run_Context& rc, int ipat, int iref, int iph,
                        const orbelin::Vec3F& h, float ss, bool derivatives = true);

}  // namespace engine::structure_factors
