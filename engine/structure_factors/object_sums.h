#pragma once
// The operator sums of one object atom (a negative scattering species):
// its complex factor FR + i FI changes with the rotated indices of every
// operator, so the atom's cosine and sine sums carry a real and an
// imaginary part, each with its derivative sums by the position, the six
// betas and the object's own columns.  An object held by a rigid body
// turns with the body: the sums then also keep, per part, the tensor that
// gives their derivative by any change of the body's rotation.
#include <array>
#include <span>

#include "engine/run/run_context.h"
#include "orbelin/math/arrays.h"
#include "orbelin/symmetry/space_group.h"

namespace engine::structure_factors {

// The object factors have derivatives by FF1..FF14 only (the radius,
// weight and twelve coefficients of a harmonic shell; the sizes, angles
// and weights of a finite body).
constexpr std::size_t Object_Columns = 14;

struct Object_Atom_Sums {
  // Sum over the operators of T FR cos(phi), T FI cos(phi), T FR sin(phi),
  // T FI sin(phi), T the anisotropic factor, phi = 2 pi (h'.x + h.t).
  double CR = 0, CI = 0, SR = 0, SI = 0;
  // Derivative sums, the conventions of the phase sums: 0..2 the sums of
  // h'_k times the sine terms (for the cosine parts) and the cosine terms
  // (for the sine parts); 3..8 of h'_i h'_j times the same-kind terms
  // (pairs 11 22 33 12 13 23).
  std::array<double, 9> dCR{}, dCI{}, dSR{}, dSI{};
  // By the object's columns FF1..FF14.
  std::array<std::array<double, Object_Columns>, 4> dFF{};  // CR, SR, CI, SI
  // The body's turn: for the parts CR, SR, CI, SI the tensor
  // sum T (cos|sin phi) (dF/dw) v', w = Rot' v the body-frame scattering
  // vector; a change dRot of the body's rotation changes the part by
  // sum_ij turn[i][j] dRot[j][i] (Turn_Derivative).
  std::array<orbelin::Mat3, 4> turn{};
};

// The sums of object atom iat (species sp < 0) of phase iph in pattern
// ipat over the operators 1 and first+1..last of ops (0-based list), with
// position x and betas (b11 b22 b33 b12 b13 b23), reflection h, s^2 = ss;
// sine false leaves the sine parts 0; deriv forms the derivative sums;
// body (when given) the rotation of the rigid body holding the object
// (body-frame components to the phase's Cartesian ones).
void Object_Operator_Sums(run::Run_Context& rc, int ipat, int iph, int sp, int iat,
                          std::span<const orbelin::symmetry::Sym_Operator> ops, int first, int last,
                          const orbelin::Vec3& x, const std::array<double, 6>& beta, const orbelin::Vec3& h,
                          float ss, bool sine, bool deriv, const orbelin::Mat3* body, Object_Atom_Sums& out);

// The change of part p (0 CR, 1 SR, 2 CI, 3 SI) for the change dRot of the
// body's rotation.
double Turn_Derivative(const Object_Atom_Sums& s, int p, const orbelin::Mat3& dRot);

}  // namespace engine::structure_factors
