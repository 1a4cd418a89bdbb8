#pragma once
// Form factors of object atoms: an atom whose scattering species is
// negative stands for a spherical shell (SPHS), a solid sphere (SPHE), an
// atom with refinable dispersion terms (ANOM) or a finite body of given
// shape and orientation: a cylinder or tube (CYLI), a pair of boxes (PARA),
// up to three concentric ellipsoids of revolution (ELLI).  The parameters
// are the atom's form-factor columns FF1..FF13 (columns 19..31):
//
//   SPHS  FF1 shell radius R, FF2 weight N
//   ANOM  FF1 real and FF2 imaginary dispersion terms
//   SPHE  FF1 radius R, FF2 weight N, FF3 profile option (1 uniform, 2 the
//         density (1 - r/R)^2)
//   CYLI  FF1, FF2 radii R1, R2, FF3 half-length L
//   PARA  FF1..FF3 half-edges a1, b1, c1, FF4..FF6 a2, b2, c2
//   ELLI  FF1..FF3 radii R1..R3, FF4 the axial ratio nu
//   SASH  FF1 shell radius R, FF2 weight N, FF3..FF14 the coefficients of
//         the harmonics of its description (real spherical harmonics
//         "ylmp" or cubic harmonics "klj", in a local frame)
//   finite bodies: FF8..FF10 the orientation angles (radians), FF11..FF13
//         the weights w1..w3
//
// The amplitudes of the finite bodies are continuous in every direction:
// the factors sin(q a)/q and J1(q R)/q are taken by their limits (a, R/2)
// where q vanishes, so a scattering vector along or across a cylinder's
// axis, or along a box's edge, gets the finite amplitude of the body.  The
// derivatives are the partial derivatives of FR and FI by every parameter,
// weights and angles included.
#include <array>
#include <string_view>

#include "engine/run/run_context.h"
#include "orbelin/math/arrays.h"

namespace engine::structure_factors {

// The object's rotation matrix of the angles alpha, beta, gamma (u = M v
// takes the phase's Cartesian frame to the object's) and, when dm is given,
// its derivatives by the three angles.
void Object_Rotation(double alpha, double beta, double gamma, orbelin::Mat3& m,
                     std::array<orbelin::Mat3, 3>* dm = nullptr);

// The shape amplitude of a finite body for the scattering vector u in the
// object's frame (|u| = 4 pi sin(theta) / lambda), ff[k - 1] = FFk; d
// (when given) receives dFR/du (d_u) and dFR/dFFk at d_ff[k - 1] for the
// size and weight parameters.  A type that is no finite body gives 1.
double Finite_Object_Amplitude(std::string_view typ, const std::array<double, 13>& ff,
                               const orbelin::Vec3& u, orbelin::Vec3* d_u = nullptr,
                               std::array<double, 13>* d_ff = nullptr);

// Whether the type is one of the objects above.
bool Is_Object_Type(std::string_view typ);

// The frame of an object carried by a rigid body: its orientation angles
// (or a harmonic shell's local frame) are given in the body's frame, so the
// object turns with the body.  F takes the phase's Cartesian components to
// the body's (the body's rotation transposed).  The form factor returns the
// Cartesian scattering vector v in the phase's frame and, with the
// derivative tables, dFR/dw and dFI/dw by the body-frame vector w = F v,
// from which the caller forms the derivatives by the body's angles.
struct Object_Frame {
  orbelin::Mat3 F{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  orbelin::Vec3 v{};
  orbelin::Vec3 dfr_dw{}, dfi_dw{};
};

// Whether the object's factor depends on the direction of the scattering
// vector (the finite bodies and the harmonic shells).
bool Is_Oriented_Object_Type(std::string_view typ);

// The complex factor FR + i FI of object atom iat (1-based in the control
// model, scattering species sp < 0) of phase iph in pattern ipat at
// s^2 = ss for the rotated indices h; with dfr and dfi their derivatives by
// the atom's columns (dfr[m - 1] for column m), zeroed first.  The
// orientation of a finite body is kept per object and formed again only
// when its angles change; each time it is formed its report line goes to
// the listing.
void Object_Form_Factor(run::Run_Context& rc, int ipat, int iph, int sp, int iat, float ss,
                        const orbelin::Vec3& h, double& fr, double& fi,
                        std::array<double, 64>* dfr = nullptr, std::array<double, 64>* dfi = nullptr,
                        Object_Frame* frame = nullptr);

// The harmonic description of a SASH atom (its Spc-th form-factor table
// with a known key), or null.
const model::Form_Factor_Table_Record* Harmonic_Description(const model::PCR_Model& m, const model::Atom_Record& a);

// The factor of a harmonic shell (SASH): atoms of species |sp| on a shell of
// radius R with the angular density sum C_t Y_t, Y_t taken at the
// direction L v of the scattering vector v in the description's local
// frame: FR + i FI = 2 sqrt(pi) N (f + i f'') sum C_t Y_t j_l(Q R) i^l.
// Arguments and derivative tables as Object_Form_Factor (which calls this
// for SASH atoms); derivatives by R, N and the coefficients.
void Object_Form_Factor_RB(run::Run_Context& rc, int ipat, int iph, int sp, int iat, float ss,
                           const orbelin::Vec3& h, double& fr, double& fi,
                           std::array<double, 64>* dfr = nullptr, std::array<double, 64>* dfi = nullptr,
                           Object_Frame* frame = nullptr);

}  // namespace engine::structure_factors
