#pragma once
// Magnetic form factors of atoms whose magnetisation density is a model
// rather than a tabulated ion: radial integrals of Slater-type, hydrogen-like
// and tabulated radial functions, the orbital models of one electron in a p,
// d or f orbital (DIPO, QUAD, HXAP), the sp-hybrid orbital (DISP), the
// multipole expansion (MULT) and the weighted sum of tabulated radial
// averages (MPOL).
//
// Conventions shared by every routine here:
// - s2 = (sin theta / lambda)^2, Q = 4 pi sqrt(s2) in 1/Angstrom.
// - v (or u) is the scattering vector in the local Cartesian frame of the
//   atom's density; only its direction is used.
// - The form-factor parameters of the atom are its columns 19 to 64
//   (parameter k of the model in column 18 + k).
// - Derivative arrays are indexed like the atom's columns, 0-based:
//   the derivative with respect to column c sits at index c - 1 (parameter
//   k at index 17 + k).  An empty span means "absent": no derivatives are
//   formed for it.  They need at least 64 entries when present.
// - The magnetic coefficient row is the pattern's magnetic species record:
//   four sets of seven reals A a B b C c D for <j0>, <j2>, <j4>, <j6>.
//
// The radial and orbital routines return the form factor without the
// magnetic scattering factor 0.2696; Density_Form_Factor and
// MPOL_Form_Factor return amplitudes in 10^-12 cm.  A routine that cannot
// evaluate its radial function (a hydrogen-like function with l >= n or a
// non-positive charge) returns the message that names the fault; the
// run-context forms stop the run with it.  Orbital amplitudes of zero norm
// give a zero form factor with the message Zero_Orbital_Norm, which the
// run-context forms show on the console without stopping.
#include <array>
#include <complex>
#include <span>
#include <string_view>
#include <vector>

#include "engine/run/run_context.h"
#include "orbelin/math/arrays.h"

namespace engine::structure_factors {

inline constexpr double Bohr_Radius = 0.52917725;
inline constexpr float Magnetic_Scattering_Factor = 0.2696f;

inline constexpr std::string_view Invalid_Hydrogen_N = " Invalid n in hydrogen-like radial function";
inline constexpr std::string_view Invalid_Hydrogen_Zeff =
    "Zeff smaller or equal zero in hydrogen-like radial function";
inline constexpr std::string_view Zero_Orbital_Norm = "Zero norm of an orbital, nothing is calculated";

// vals[i] = <j_2i>(s2) from the tabulated coefficients (i < min(size, 4)),
// times s2 for i >= 1; dvals all zero.  Both are cleared over their extent.
void Tabulated_Radial_Integrals(std::span<const float> coef, float s2, std::span<float> vals,
                                std::span<float> dvals);

// The density (2 zeta)^(2N+3)/(2N+2)! r^(2N) exp(-2 zeta r): vals[m] =
// <j_2m>(Q) for m = 0..Lmax/2, dvals[m] = d<j_2m>/dzeta.  Both are cleared
// over their extent; entries beyond their size are not formed.
void Slater_Radial_Integrals(int N, int Lmax, double zeta, double Q, std::span<float> vals,
                             std::span<float> dvals);

// The normalised hydrogen-like function R_nl of charge Zeff: vals[m] =
// <j_2m>(Q), dvals[m] = d<j_2m>/dZeff.  Returns the fault's message (empty
// when none) for l >= n or Zeff <= 0; the arrays then stay cleared.
std::string_view Hydrogen_Radial_Integrals(int n, int l, int Lmax, double Zeff, double Q,
                                           std::span<float> vals, std::span<float> dvals);

// The radial functions themselves, normalised so that the integral of
// R^2 r^2 dr (r in Angstrom) is 1: the Slater-type (2 zeta)^(N+3/2) /
// sqrt((2N+2)!) r^N exp(-zeta r) and the hydrogen-like R_nl of charge Z
// (0 for l >= n or Z <= 0).
double Slater_Radial_Function(int N, double zeta, double r);
double Hydrogen_Radial_Function(int n, int l, double Z, double r);

// The Gaunt coefficient of real harmonics G(i, j; L, M, s): the integral
// over the sphere of Y_i Y_j Y(L, M, s), with i and j basis functions of
// degree l in the orbital order (ll+), (ll-), (l-1 +), (l-1 -), ..., (l0+)
// (index 0 .. 2l), l = 1..3, L = 0..2l, M = 0..L, s = +1 or -1 (M >= 1).
// Computed once by quadrature over the sphere.
double Orbital_Gaunt(int l, int i, int j, int L, int M, int s);

// The inputs of a density model beyond the atom's parameters: the six
// exponents of its density-species record and the magnetic coefficient row
// of its species in the pattern (empty when it has none).
struct Density_Model_Inputs {
  std::array<int, 6> Exponents{};
  std::span<const float> Coef{};
};

// The form factor of one electron in an orbital of degree l (1 DIPO, 2 QUAD,
// 3 HXAP); F_im is always 0.  Phases are reduced modulo 360 and written
// back into the atom.  A zero norm of the amplitudes gives F = 0 and both
// arrays cleared (the set-up names such an atom once).
std::string_view Orbital_Form_Factor(int l, model::Atom_Record& atom, const Density_Model_Inputs& in,
                                     float s2, const orbelin::Vec3F& u, float& F_re, float& F_im,
                                     std::span<float> dF_re, std::span<float> dF_im);

// The sp-hybrid orbital (DISP): exponents np, ns and the radial model
// (negative Slater-type, else hydrogen-like) in Exponents[0..2].
std::string_view SP_Hybrid_Form_Factor(model::Atom_Record& atom, const Density_Model_Inputs& in,
                                       float s2, const orbelin::Vec3F& v, float& F_re,
                                       float& F_im, std::span<float> dF_re,
                                       std::span<float> dF_im);

// The multipole model (MULT): Slater exponents ns1, ns2, n1..n4 in
// Exponents; clears derivative entries of columns 19 to 50.
void Multipole_Form_Factor(const model::Atom_Record& atom, const Density_Model_Inputs& in, float s2,
                           const orbelin::Vec3F& v, float& F_re, float& F_im,
                           std::span<float> dF_re, std::span<float> dF_im);

// Dispatch on the atom's Typ (DIPO, QUAD, HXAP, DISP, MULT; any other text
// leaves F as passed), zero the derivatives of unrefined parameters 1..14,
// and scale everything by 0.2696.
std::string_view Density_Form_Factor(model::Atom_Record& atom, const Density_Model_Inputs& in,
                                     float s2, const orbelin::Vec3F& v, float& F_re, float& F_im,
                                     std::span<float> dF_re, std::span<float> dF_im);

// MPOL: 0.2696 (C0 <j0> + C2 <j2> + C4 <j4> + C6 <j6>) from the coefficient
// row; derivatives of refined C0..C6 in dF_re, dF_im cleared.
void MPOL_Form_Factor(std::span<const float> coef, const model::Atom_Record& atom, float s2,
                      float& F_re, float& F_im, std::span<float> dF_re, std::span<float> dF_im);

// The run's forms: atom is the global atom number, pattern the pattern
// number.  The inputs come from the atom's density-species record (Spc)
// and its magnetic species in the pattern; a radial fault stops the run
// through the stop box.
Density_Model_Inputs Density_Inputs(const run::Run_Context& rc, int pattern, int atom);
void Density_Form_Factor(run::Run_Context& rc, int pattern, int atom, float s2,
                         const orbelin::Vec3F& v, float& F_re, float& F_im,
                         std::span<float> dF_re = {}, std::span<float> dF_im = {});
void MPOL_Form_Factor(run::Run_Context& rc, int pattern, int atom, float s2, float& F_re,
                      float& F_im, std::span<float> dF_re = {}, std::span<float> dF_im = {});

// The magnetic structure factor, along the field, of the atoms of a phase
// whose magnetisation is a density model (DIPO, QUAD, HXAP, OCTU, DISP,
// MULT) or an MPOL sum, for one reflection h of pattern n (s2 > 0):
//   F = sum_j Occ_j exp(-Biso_j s2) a_j S_j,
//   S_j = sum_s f_js D_js exp(i phi_js),  phi_js = 2 pi ((h R_s).x_j + h.t_s),
// over the phase's operators 1..Nsym, D_js the anisotropic factor of the
// atom's betas at h R_s.  An MPOL atom has a_j = MPOL_Form_Factor and
// f_js = 1; a density atom a_j = 1 and f_js = Density_Form_Factor at the
// scattering vector of h R_s carried into the atom's local frame (the
// image of the atom under operator s carries its density turned by R_s).
// A centric phase (Cen 2) sums the real parts Re(f_js D_js exp(i phi_js)),
// the half of the pair of the atom and its inverted image.  OCTU atoms and
// atoms of other types add nothing.  With derivatives, Terms lists dF by
// every refined form-factor parameter (atom places 19..64) of those atoms.
struct Density_Magnetic_Amplitude {
  std::complex<double> F{};
  struct Term {
    const model::Param_Slot* Slot = nullptr;
    std::complex<double> dF{};
  };
  std::vector<Term> Terms;
  bool Any = false;  // the phase has an atom of these types
};
void Density_Magnetic_Structure_Factor(run::Run_Context& rc, int pattern, int phase, const orbelin::Vec3F& h,
                                       float s2, bool derivatives, Density_Magnetic_Amplitude& out);

}  // namespace engine::structure_factors
