#pragma once
// The inner kernel of every nuclear structure-factor sum: for one reflection
// and a block of atoms that share one sequence of symmetry operators, the
// cosine and sine sums over the sequence with each atom's anisotropic
// factor, and on request the eighteen derivative sums.  It is stateless and
// reentrant; the list sums, the single-reflection structure factor of this
// module and the refinement engine's nuclear kernel all call it, so the three
// agree term for term.
//
// Definitions, for atom j at x_j and the operators k of the sequence, each
// given as its rotated index h'_k = h R_k and translation product h . t_k
// (see Rotate_Index):
//   phase      phi = 2 pi (h'1 x + h'2 y + h'3 z + h . t), the bracket formed
//              in Real, its whole turns removed before 2 pi is applied;
//   aniso      T = exp(-(b11 h'1^2 + b22 h'2^2 + b33 h'3^2 + 2 b12 h'1 h'2
//              + 2 b13 h'1 h'3 + 2 b23 h'2 h'3)) with the six beta
//              coefficients, or T = 1 when the block carries none;
//   sums       C = sum_k T cos phi,  S = sum_k T sin phi;
//   derivative sums, with (p, q) = (1,1) (2,2) (3,3) (1,2) (1,3) (2,3):
//              G[m] = sum_k T sin phi h'_m,     H[m] = sum_k T cos phi h'_m,
//                                               m = 0, 1, 2 (x, y, z);
//              G[3+n] = sum_k T cos phi h'_p h'_q,  H[3+n] = sum_k T sin phi h'_p h'_q,
//                                               n = 0 .. 5 (b11 .. b23).
// So dC/dx_m = -2 pi G[m], dS/dx_m = 2 pi H[m], dC/db_pq = -c G[3+n] and
// dS/db_pq = -c H[3+n], with c = 1 for the diagonal and 2 for the
// off-diagonal coefficients.  The terms are added in the order of the
// sequence.
//
// For the refinement engine's nuclear kernel (independent atoms): call
// Phase_Sums once per reflection for each group of atoms whose operator
// range (In, Fin) is the same, with the sequence that range selects (the
// identity, then operators In + 1 .. Fin, or all NSYM operators), the sine
// sums only when ICENT is 1 and the derivative sums only in derivative mode.
// For an atom without an object form factor (FR = 1, FI = 0) the engine's
// C^R, S^R are C, S, its C^I, S^I are 0, and the derivative sums of its
// positions and anisotropic coefficients are the G and H above with the
// factors just given.  Object atoms (whose FR, FI change with the operator),
// user-tabulated form factors, the stored Irf contributions and the
// occupancy, isotropic and form factors (g, e) stay with the engine.
//
// Real is float or double.  float runs four atoms per instruction through
// the module's own sine, cosine and exponential (lanes.h); double uses the
// standard library.  A block of one atom is valid but leaves three of the
// four float lanes idle: group atoms where the caller can.
#include <array>
#include <span>

#include "orbelin/math/arrays.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::structurefactors {

// One operator of a sequence applied to one reflection.
template <class Real>
struct Rotated_Index {
  Real H1 = 0, H2 = 0, H3 = 0;  // h' = h R
  Real Ht = 0;                  // h . t
};

// h' = h R (through the reflections module's Hkl_Rotate for integer h) and
// h . t = h t1 + k t2 + l t3, formed in Real.
template <class Real>
Rotated_Index<Real> Rotate_Index(const Vec3I& h, const symmetry::Sym_Operator& op);
template <class Real>
Rotated_Index<Real> Rotate_Index(const Vec3T<Real>& h, const symmetry::Sym_Operator& op);

// Count atoms in columns: X[i], Y[i], Z[i] the fractional coordinates of
// atom i of the block, Beta[n][i] its coefficients b11, b22, b33, b12, b13,
// b23.  Beta all null: no anisotropic factor (T = 1); otherwise all six are
// given (an isotropic atom among anisotropic ones has zero coefficients).
template <class Real>
struct Atom_Block {
  int Count = 0;
  const Real* X = nullptr;
  const Real* Y = nullptr;
  const Real* Z = nullptr;
  std::array<const Real*, 6> Beta{};
};

// Where the sums go, Count values each; every given column is overwritten.
// S null: no sine sums and no H (a group with the inversion at the origin).
// G null: no derivative sums; otherwise all nine G are given, and all nine H
// when S is given.
template <class Real>
struct Phase_Sum_Block {
  Real* C = nullptr;
  Real* S = nullptr;
  std::array<Real*, 9> G{};
  std::array<Real*, 9> H{};
};

template <class Real>
void Phase_Sums(std::span<const Rotated_Index<Real>> ops, const Atom_Block<Real>& atoms,
                const Phase_Sum_Block<Real>& sums);

// The sums of one atom.
template <class Real>
struct Atom_Phase_Sums {
  Real C = 0, S = 0;
  std::array<Real, 9> G{}, H{};
};

// One atom at x, with beta (null: no anisotropic factor); S and H stay 0
// without sine, G and H without derivatives.
template <class Real>
Atom_Phase_Sums<Real> Phase_Sums_Of_Atom(std::span<const Rotated_Index<Real>> ops,
                                         const Vec3T<Real>& x, const std::array<Real, 6>* beta,
                                         bool sine, bool derivatives);

}  // namespace orbelin::structurefactors
