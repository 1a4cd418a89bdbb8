#pragma once
// The little group G_k of a propagation vector: the coset representatives of
// the space group that leave k invariant modulo the reciprocal lattice,
// arranged along a chain of generators in which every subgroup is invariant
// in the next with index 2 or 3, and its irreps by Zak's procedure, stored in
// the run's Gk_Irreps with the report lines of the computation.
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/somneth/augmented_ops.h"
#include "tools/somneth/records.h"
#include "tools/somneth/zak_irreps.h"

namespace tools::somneth {

// The chain of G_k chosen from the representatives.
struct Gk_Chain {
  std::vector<Seitz_Operator> Ops;   // G_k in chain order, Ops[0] the identity
  std::vector<int> Chain;    // Chain[0] = 0, Chain[j] = index of generator j
  int Order = 1;             // order of G_k (number of representatives kept)
  int Inversion = -1;        // index among the candidates of the inversion, -1 without
  std::vector<Seitz_Operator> Candidates;  // the representatives that leave k invariant
  bool Complete = true;      // the chain generates every candidate
  int Steps() const { return Chain.size() > 1 ? static_cast<int>(Chain.size()) - 1 : 1; }
};

// True when k R - k is a vector of the reciprocal lattice of the centred cell
// (its two-letter lattice symbol, either case), each component within 1e-4
// of its integer.
bool K_Invariant(const Vec3F& k, const Mat3I& rot, std::string_view lattice_symbol);

// Selects G_k from the representatives and chooses its generator chain.
Gk_Chain Select_Little_Group(const Vec3F& k, const std::vector<Seitz_Operator>& cosets,
                             std::string_view lattice_symbol);

// The generators of the chain as the listing writes them: the heading with
// the BZ label, the count, and one line per generator.
void Write_Chain_Generators(std::ostream& out, const Gk_Chain& chain, std::string_view label);

// The chain of G_k from given representatives with its listing; returns the
// chain and the phase of each generator against the identity in 1/24 turn.
Gk_Chain Little_Group_Generators(std::ostream& out, std::string_view lattice_symbol,
                                 std::string_view label, const Vec3F& k,
                                 const std::vector<Seitz_Operator>& cosets, std::vector<float>& phases);

// The irreps of the chain stored in the record (operators in chain order,
// translations t24 / 24, phases in turns).
void Store_Little_Group(const Gk_Chain& chain, const Zak_Result& irreps, Gk_Irreps& gk);

// The whole computation of the run: space group, coset representatives,
// G_k, its irreps and their storage in run.Gk, with the report lines on
// run.report().  A group that cannot be built, or a capacity passed, stops
// the run with a message.
void Little_Group_Irreps(Somneth_Run& run, const Vec3F& k, std::string_view label,
                         std::string_view group_text, bool generator_list,
                         const std::optional<std::string>& standard_symbol);

}  // namespace tools::somneth
