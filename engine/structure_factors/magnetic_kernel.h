#pragma once
// The magnetic structure factor of one reflection of a magnetic phase
// (Jbt 1: moments as components along the unit cell axes; Jbt -1: moments
// in spherical coordinates m, phi, theta): the vector M(h) summed over the
// phase's magnetic atoms and operators, and the square of its part
// perpendicular to the scattering vector, |M_perp|^2, with the exact
// derivatives of that square by the refined atom parameters (coordinates,
// Biso, Occ, the six moment parameters, MagPh).
//
// For atom a with moment m_c = Mr - i sigma Mi (axis components), weight
// w = p Occ exp(-Biso s2) f (p = 0.2696, or 0.1348 for the magnetic part of
// a combined phase treated as centric) and operators g with rotation R_g,
// translation t_g and magnetic matrix M_g (of the atom's set Mag) with phase
// phi_g, the kernel forms
//   ICENT 1: M(h) += w half sum_g M_g m_c T_g exp(i theta_g),
//   ICENT 2: M(h) += w half 2 sum_g M_g Mr T_g cos(theta_g),
// theta_g = 2 pi ((phi_g + MagPh) ksign + h.t_g + (h R_g).x), and
//   |M_perp|^2 = |M|^2 - |h.M / len|^2 d^2
// with |M|^2 from the cell's angle cosines.  half and ksign come from the
// reflection's propagation vector (see Magnetic_Vector_Factors).  The three
// complex components of M(h) (times the component multiplier Mult_Real) go
// to Mhv(1..3, reflection).
//
// The moments are converted to axis components once per phase while their
// parameters and the cell stay the same (the conversion keys on them), and
// a refined MagPh is reduced to its fractional part then.  The per-call
// work lives in the run's state.
#include <array>
#include <complex>
#include <ostream>
#include <span>

#include "engine/run/run_context.h"
#include "orbelin/math/arrays.h"

namespace engine::structure_factors {

// The optional arguments of the single-crystal and search callers.
struct Magnetic_Call_Options {
  bool Opposite = false;           // sigma negated
  const orbelin::Mat3I* Record = nullptr;  // X
  char Mode = 'N';                 // 'T': h' = h X; any other: M_g X
  const orbelin::Vec3F* Shift = nullptr;   // with a record: x' = X x + shift
  int Vector = -1;                 // propagation-vector number; -1: IHKL of the reflection
  // When given, receives M(h) (unit-axis components, before the phase's
  // real multiplier), whatever the reflection slot.
  std::array<std::complex<double>, 3>* Vector_Out = nullptr;
  // When not empty, the magnetic form factors of the phase's atoms for
  // this reflection (atom iat0 + 1 first), read in place of the species'.
  std::span<const float> Form_Factors{};
};

// half and ksign of propagation vector k (0: none) of the phase; a vector
// number beyond the phase's list, and k = 0, count as not equivalent to -k.
struct Vector_Factors {
  double half = 1.0;
  int ksign = 1;
};
Vector_Factors Magnetic_Vector_Factors(const model::Phase_Record& ph, int k);

// Whether propagation vector k (1-based) of the phase is equivalent to -k
// by the phase's lattice; false for k = 0 and for numbers beyond its list.
bool K_Equiv_MinusK(const model::Phase_Record& ph, int k);

// |M_perp|^2 x Mult_Int of reflection iref of pattern ipat for phase iph
// (operators 1..nsym, atoms iat0+1 .. iat0+natm), h the real indices and
// s2 = (sin(theta)/lambda)^2 > 0.  Derivatives are added to DERIV when
// derivatives is true, the run refines parameters, |Cry| < 2 and the
// phase's atoms are not all fixed.
float StrFac_Jbt1(run::Run_Context& rc, int ipat, int iref, int iph, int nsym, int natm, int iat0,
                  int icent, const orbelin::Vec3F& h, float s2, bool derivatives = true,
                  const Magnetic_Call_Options& opt = {});

// The same for moments given as coefficients C1..C9 (atom slots 6..11 and
// 13..15) of the basis functions of the phase's operators (Isy -2): atom a
// of representation set s (its Mag) has S_k = sum_b c_b V_bk on operator k,
// c_b = half C_b ((1 - e_b) - i e_b sigma) with e_b the coefficient's
// imaginary indicator and V_bk = BasR - i c_h sigma BasI (c_h = -1 when the
// options ask for the opposite chirality), and
//   M(h) = sum_a p Occ f exp(-Biso s2) sum_k G S_k exp(i phi_k),
//   phi_k = 2 pi (h_k.r + sigma MagPh + h.t_k),
// with G the magnetic domain's rotation (the record of a non-"T" mode).  No
// anisotropic factor and no operator phase enter.  At ICENT 2 the imaginary
// parts are left out of |M_perp|^2 (and of its derivatives, which are those
// of the value formed); they stay in Mhv.  Coefficients beyond the ninth
// are taken as 0.
float StrFac_Jbt1_B(run::Run_Context& rc, int ipat, int iref, int iph, int nsym, int natm, int iat0,
                    int icent, const orbelin::Vec3F& h, float s2, bool derivatives = true,
                    const Magnetic_Call_Options& opt = {});

// The same for an elliptic helix on every atom (Hel 2): slots 6 Mr, 7 Mi,
// 8 Chi, 9 Phi, 10 Theta (degrees), 12 MagPh, 13..18 the betas.  u and v,
// the first two columns of Rz(Phi) Ry(Theta) Rz(Chi) in the Cartesian frame
// of the cell (the third is the normal of the helix plane), give the axis
// components R of Mr u and I of Mi v, and the moment's Fourier component
// m_c = (R - i s' I) / 2 on every reflection (s' = sigma, negated by the
// options' opposite chirality) enters as in StrFac_Jbt1, with its
// magnetic matrices, phases and anisotropic factor.  Derivatives by x, y,
// z, Biso, Occ, Mr, Mi, the three angles and MagPh; the betas get none.
float StrFac_Jbt1_C(run::Run_Context& rc, int ipat, int iref, int iph, int nsym, int natm, int iat0,
                    int icent, const orbelin::Vec3F& h, float s2, bool derivatives = true,
                    const Magnetic_Call_Options& opt = {});

// The conical kernel (Jbt 5 and -5): the phase's atoms listed without
// symmetry, each with Mom, Phic (cone semi-angle, degrees) and Phase
// (cycles) in slots 6..8, and one cone axis e from the first atom's Phi
// and Theta (slots 9, 10; degrees, Cartesian frame of the cell).  At a
// satellite (vector number non-zero) the helix Mom sin(Phic) turning about
// e gives (1 + E^2)/4 |sum_j p_j Mom_j sin(Phic_j) exp(i phi_j)|^2, at a
// fundamental reflection the ferromagnetic part Mom cos(Phic) gives
// (1 - E^2) |sum_j ...|^2, with E the cosine of the angle between the
// scattering vector h and e, phi_j = 2 pi (hi.x_j + sigma Phase_j) (the
// Phase at satellites only), p_j = 0.2696 Occ f exp(-Biso s2).  No
// operator, centre or phase multiplier enters (a phase whose NSYM is not 0
// or ICENT not 1 is warned about in the listing when the axis is formed),
// and Mhv is not written.  A refined Phase is reduced to its fractional
// part.  Derivatives by x, y, z, Biso, Occ, Mom, Phic, Phase and the
// first atom's Phi and Theta.
float StrFac_Jbt5(run::Run_Context& rc, int ipat, int iref, int iph, int nsym, int natm, int iat0,
                  int icent, const std::array<int, 3>& hi, const orbelin::Vec3F& h, float s2,
                  bool derivatives = true, int vector = -1);

// The kernels of the global search and of the single-crystal simulation:
// |M_perp|^2 x Mult_Int of one reflection exactly as StrFac_Jbt1 (moments,
// Jbt 1 or -1: Config_A) and StrFac_Jbt1_B (basis-function coefficients,
// Isy -2: Config_B) form it, without derivatives (DERIV is never touched).
// form_factors holds the magnetic form factors of the phase's atoms for
// this reflection (natm values, atom iat0 + 1 first), filled by the caller
// once per configuration and block of reflections; an empty span takes
// them from the pattern's species.  The options give the opposite
// chirality and a magnetic ('N') or twin ('T') domain, whose shift moves
// the atoms to X x + shift in both kernels.  M(h) goes to Mhv of iref
// when iref is a slot of the table (0: nowhere).  A refined MagPh is
// reduced to its fractional part on the first call of a configuration;
// the moments are converted once per configuration (the conversion keys on
// the atoms' parameters, so nothing needs clearing between configurations).
float StrFac_Config_A(run::Run_Context& rc, int ipat, int iref, int iph, int nsym, int natm, int iat0,
                      int icent, const orbelin::Vec3F& h, float s2, std::span<const float> form_factors,
                      const Magnetic_Call_Options& opt = {});
float StrFac_Config_B(run::Run_Context& rc, int ipat, int iref, int iph, int nsym, int natm, int iat0,
                      int icent, const orbelin::Vec3F& h, float s2, std::span<const float> form_factors,
                      const Magnetic_Call_Options& opt = {});

// The listing (channel 7) of the moments' Fourier components of a phase
// searched in spherical form (Jbt < 0) as the axis components that a phase
// with Jbt > 0 reads: per atom of phase iph (atoms iat0 + 1 ..), Rx Ry Rz Ix
// Iy Iz (Bohr magnetons along the unit vectors of the cell of pattern ipat)
// and MagPh as stored.
void Write_Magnetic_Fourier_Coefs(run::Run_Context& rc, int ipat, int iph, int iat0);

// The magnetic-domain contribution file of the run (code + "_mdom.hkl"):
// created by the first call of the run and kept open, so that every phase
// and pattern that asks for it adds its header and the calculations of the
// first cycle add their rows; null when it cannot be created (reported in
// the listing once).  A file of the user's under its name is kept first: the
// file an earlier run wrote opens with a phase's header, its first two lines
// whole (the phase's number in 2 columns ends the first).
std::ostream* Magnetic_Domain_File(run::Run_Context& rc);
inline constexpr const char* Domain_File_Heading[] = {
    " => Contributions to the square of Magnetic interaction vector of Magnetic Domains for phase:",
    " => Calculations displayed only for the first cycle"};

// The magnetic interaction of one reflection of a moment, helix or
// basis-function phase (Jbt 1 or -1), for callers outside the pattern
// calculation (flipping ratios, single-crystal work): h the real indices
// (the satellite's), vector its propagation-vector number, s2 > 0.  No
// work array is written.  The options give a magnetic domain (its record,
// mode and shift; the shift reaches only the moment kernel) and the
// opposite chirality; their vector and output are set here.
struct Magnetic_Interaction {
  float M_perp2 = 0.0f;  // |M_perp|^2 x Mult_Int, the kernel's value
  std::array<std::complex<double>, 3> M{};       // M(h), unit-axis components
  std::array<std::complex<double>, 3> M_perp{};  // its part perpendicular to h, Cartesian (frame of the cell)
};
Magnetic_Interaction Magnetic_Interaction_Of(run::Run_Context& rc, int ipat, int iph, const orbelin::Vec3F& h,
                                             int vector, float s2, const Magnetic_Call_Options& domain = {});

}  // namespace engine::structure_factors
