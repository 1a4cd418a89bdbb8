#pragma once
// Constraints that the symmetry of a site puts on a symmetric second-order
// tensor (11, 22, 33, 12, 13, 23): a test tensor averaged over the site's
// operators shows which components vanish and which follow others, equal,
// opposite or half; the values, refinement codes and multipliers are set to
// match.
#include <array>
#include <iosfwd>
#include <span>
#include <string>

#include "orbelin/crystal/metrics.h"
#include "orbelin/math/arrays.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::crystal {

// The state of the tensor-constraint module: one instance for the program,
// reached through the names below; orbelin::Owned_State (math/module_state.h)
// gives a run or a test its own.
struct Tensor_Constraints_Module_State {
  // Pattern of the last constraint: one letter per component, "a".."f" naming
  // the component it follows (its own letter when free), "0" for a zero.
  std::string Tensor_Constraint_Pattern = "abcdef";
};
inline Tensor_Constraints_Module_State Tensor_Constraints_Module;
inline std::string& Tensor_Constraint_Pattern = Tensor_Constraints_Module.Tensor_Constraint_Pattern;

// site_ops: operator numbers (1-based, identity first) of the site; found
// from the position when empty.  Codes: a free component whose code is below
// 1 and whose entry multiplier exceeds 0.01 in size gets the next parameter
// number; a tied component takes the code of the one it follows; a zero
// component gets code 0.  With debug, the result is written there.
void Tensor_Site_Constraints(const Vec3F& position, Tensor6& values,
                             const symmetry::Spg_Record& group, int& parameter_count,
                             std::array<int, 6>& codes, std::array<float, 6>& multipliers,
                             std::span<const int> site_ops = {}, std::ostream* debug = nullptr);

}  // namespace orbelin::crystal
