#pragma once
// The irreducible representations of a little group G_k by Zak's procedure.
// G_k is built up along a chain {E} = H_0 < H_1 < ... < H_n = G_k whose steps
// have index 2 or 3 and whose subgroups are invariant in the next; the irreps
// of H_i come from those of H_(i-1): an irrep equivalent to its conjugate is
// extended to 2 or 3 irreps of its dimension, an orbit of 2 or 3 conjugate
// irreps is induced to one irrep of 2 or 3 times the dimension.  An element
// that equals a stored element followed by the lattice translation tau has
// the stored element's matrix times exp(2 pi i k.tau).
//
// Every complex value is held as a modulus and a phase in units of 1/24 of a
// turn, 0 <= phase < 24; the phases are real numbers, so that any k, also an
// incommensurate one, gives exact conjugation phases.
#include <complex>
#include <string>
#include <vector>

#include "tools/somneth/augmented_ops.h"

namespace tools::somneth {

// Limits of the irreps of one group: the irreps of a little group of a space
// group never pass them.
inline constexpr int Max_Zak_Irreps = 12;
inline constexpr int Max_Zak_Dimension = 6;
// The intertwining system: at most 45 equations in at most 9 unknowns.
inline constexpr int Max_Intertwiner_Rows = 45;
inline constexpr int Max_Intertwiner_Dimension = 3;

// One irrep: per element e its character and its d x d matrix (element (a, b)
// at a * d + b), moduli and phases (1/24 turn).
struct Zak_Irrep {
  int Dim = 0;
  std::vector<float> Char_Mod, Char_Phase;
  std::vector<std::vector<float>> Mat_Mod, Mat_Phase;
};

struct Zak_Result {
  std::vector<Zak_Irrep> Irreps;
  int Order_Reached = 0;
  bool Failed = false;
  std::string Error;  // what failed, when Failed
};

// Modulus and phase (1/24 turn, in [0, 24)) of z; phase 0 for z = 0.
void Modulus_And_Phase(std::complex<float> z, float& modulus, float& phase);
// The value of a modulus and a phase in 1/24 turn.
std::complex<float> Polar24(float modulus, float phase);

// The chain: ops are the elements of G_k in chain order (ops[0] the identity);
// chain[j] (j = 1 .. n_gen) is the index of generator j, which is the order of
// the subgroup of the generators before it (chain[0] = 0).  The elements of
// H_i are ops[0 .. chain[i+1]-1], the last subgroup being the whole list.
Zak_Result Zak_Irreps(const Vec3F& k, const std::vector<int>& chain, const std::vector<Seitz_Operator>& ops);

// The intertwining matrix W of a self-conjugate irrep delta of H (dimension d
// of 2 or 3): W delta(g^-1 h g) = delta(h) W for the generators h of H, found
// as the null space of the homogeneous system, normalised to a unitary
// matrix.  Returns W as moduli and phases, the reference element of W^p (its
// first element of non-negligible modulus) and the phase of W^p there.
struct Intertwiner {
  bool Found = false;
  std::string Error;
  std::vector<float> W_Mod, W_Phase;  // d x d
  int Ref_Row = 0, Ref_Col = 0;
  float Phase_Wp = 0.0f;
};
// x[b], y[b]: delta(g^-1 h_b g) and delta(h_b) for the generators h_b of H.
Intertwiner Zak_Intertwiner(int d, int p, const std::vector<std::vector<std::complex<float>>>& x,
                            const std::vector<std::vector<std::complex<float>>>& y);

// Reduced row-echelon form of the complex system (rows x cols, row-major),
// with scaled partial pivoting; returns the pivot columns.  Elements whose
// real or imaginary part falls below 1e-6 become 0.
std::vector<int> Row_Echelon_Complex(std::vector<std::complex<float>>& a, int rows, int cols);

}  // namespace tools::somneth
