#pragma once
// Site-symmetry constraints on an atom's positional codewords (atom slots 1
// to 3) and on its six betas with their codewords (slots 13 to 18, in the
// order beta11, beta22, beta33, beta12, beta13, beta23).  Codewords are
// encoded: sign x (10 x number + multiplier); tied places share a number with
// the right multiplier, fixed places get 0, new numbers are Maximum_Lcode + 1
// upward.
//
// Positions follow the symmetry-element symbols of the site's operators and
// betas the test-tensor table of the library (Tensor_Site_Constraints).  Both
// results are checked exactly against the site's rotations (the invariant
// subspace of displacements, resp. of symmetric tensors); where they do not
// describe it, the exact relations are used instead (earlier coordinates or
// betas free, later ones following them) and the result says so.
#include <array>
#include <vector>

#include "orbelin/math/arrays.h"
#include "orbelin/symmetry/space_group.h"

namespace engine::refine {

// The operators that leave a position invariant (Site_Symmetry_Ops): their
// 1-based numbers in the group's list, identity first, and the lattice
// translation that brings each image back onto the position.
struct Site_Operators {
  std::vector<int> ops;
  std::vector<orbelin::Vec3F> shifts;
};
Site_Operators Site_Operators_Of(const orbelin::Vec3F& x, const orbelin::symmetry::Spg_Record& spg);

// What a constraint did: true when the exact relations replaced those of the
// symbols or of the table.
struct Site_Constraint_Outcome {
  bool exact_relations = false;
};

// Constrains the positional codewords; the site list is computed when none
// is given.
Site_Constraint_Outcome Get_atompos_ctr(const orbelin::Vec3F& x,
                                        const orbelin::symmetry::Spg_Record& spg, int& lcode,
                                        std::array<float, 3>& codes,
                                        const Site_Operators* site = nullptr);

// Constrains the betas and their codewords (nothing is done when the
// codewords' magnitudes sum to less than 0.01).
Site_Constraint_Outcome get_atombet_ctr(const orbelin::Vec3F& x, std::array<float, 6>& betas,
                                        const orbelin::symmetry::Spg_Record& spg, int& lcode,
                                        std::array<float, 6>& codes,
                                        const Site_Operators* site = nullptr);

}  // namespace engine::refine
