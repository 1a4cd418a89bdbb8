#pragma once
// Symmetry constraints on the six anisotropic displacement parameters
// b11, b22, b33, b12, b13, b23 of an atom on a special position: for each
// parameter a code and a multiplier, parameter q = multiplier[q] times
// parameter codes[q].  A parameter whose code is its own number is free when
// its multiplier is 1 and fixed at zero when its multiplier is 0.  Codes are
// the parameter numbers 1..6; -1 marks a parameter left unresolved.
#include <array>
#include <span>
#include <string_view>

#include "orbelin/math/arrays.h"

namespace orbelin::symmetry {

// The tensor beta (fractional coordinates) is invariant under a rotation R
// acting on coordinates when R beta R^T = beta.  The whole set of equations
// of all the rotations given is solved exactly; the earliest parameters of
// the order above are kept free and the later ones expressed through them.
// A parameter that would depend on more than one free parameter cannot be
// written as a code and a multiplier: it keeps code -1 and Symm_Error is set.
// Clears Symm_Error first.
void Beta_Constraints_From_Rots(std::span<const Mat3I> rotations, std::array<int, 6>& codes,
                                std::array<float, 6>& multipliers);
// The same for one rotation (and so for the cyclic group it generates).
void Beta_Constraints_From_Rot(const Mat3I& rotation, std::array<int, 6>& codes,
                               std::array<float, 6>& multipliers);
// The rotation of an operator text ("-y,x-y,z"); a text that cannot be read
// leaves the reader's message in Symm_Error and the outputs untouched.
void Beta_Constraints_From_Text(std::string_view text, std::array<int, 6>& codes,
                                std::array<float, 6>& multipliers);

}  // namespace orbelin::symmetry
