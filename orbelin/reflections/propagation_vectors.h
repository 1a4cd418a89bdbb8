#pragma once
// Propagation vectors: their equivalence modulo the reciprocal lattice of a
// centred lattice, the group G_k of a vector k (the operators of the space
// group that leave k invariant modulo that lattice), the star of k with the
// coset decomposition of the group over G_k, and its report.
//
// Vectors are rows in reciprocal-lattice units; an operator acts as k R.
// Operator numbers in the record are positions 1..Multiplicity in the
// operator list of the group (1 the identity) as the report prints them;
// 0 marks an unused entry.
#include <array>
#include <iosfwd>
#include <string_view>

#include "orbelin/math/arrays.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::reflections {

struct K_Group_Record {
  static constexpr int max_ops = 192;
  static constexpr int max_arms = 48;

  symmetry::Spg_Record Spg;  // complete copy of the group it was built from
  int Ngk = 0;
  bool Minus_K_Equivalent = false;
  // [0..Ngk-1]: the operators of G_k ([0] = 1); [max_ops - i]: the operator
  // that generated arm i (1-based), [max_ops - 1] = 1 for arm 1.
  std::array<int, max_ops> Gk_Ops{};
  // Coset_Ops[r][i]: operators that send k to arm i + 1; row 0 the one that
  // generated the arm, then the others by increasing number.  Column 0
  // holds the operators of G_k other than the identity from row 1 on.
  std::array<std::array<int, max_arms>, max_arms> Coset_Ops{};
  int N_Star = 0;
  std::array<Vec3F, max_arms> Star_K{};  // arm i + 1 = k R of its generator
};

// k1 - k2 is a vector of the reciprocal lattice of the centring (first
// non-blank letter of lattice: P, A, B, C, I, R or F, either case).
bool K_Equiv(const Vec3F& k1, const Vec3F& k2, std::string_view lattice);
bool K_Minus_K_Equivalent(const Vec3F& k, std::string_view lattice);

void Build_K_Group(const Vec3F& k, const symmetry::Spg_Record& spg, K_Group_Record& gk);

// h2 = h1 R for an operator R of G_k; with use_minus, also h2 = -h1 R when
// k is equivalent to -k and the group is not centric at the origin.
bool Ops_Vector_Equivalence(const Vec3F& h1, const Vec3F& h2, const K_Group_Record& gk,
                            bool use_minus = false);

void Report_K_Group(const K_Group_Record& gk, std::ostream& out);
void Report_K_Group(const K_Group_Record& gk);

}  // namespace orbelin::reflections
