#pragma once
// The Shubnikov group of a symbol in which primes mark the symmetry elements
// that carry time reversal (P 4' 2 2', P n' m a', C m' c' m, P -1'), and its
// space-group report.
#include <iostream>
#include <ostream>
#include <string_view>

#include "orbelin/magnetic/magnetic_records.h"

namespace orbelin::magnetic {

// Builds the group of the symbol without primes (a lattice part such as P_c
// is read as its letter) and the time reversal of every operator.  Each
// element of the symbol (primed or not) marks the operators of its kind
// along the directions of its place in the symbol (for a tetragonal group:
// the main axis, then [100] and [010], then [110] and [1-10]); the time
// reversal of every other operator follows from these by products.  The
// record `symmetry` is given its defaults.  A symbol the group cannot be
// built from, or whose primes do not fit one group (an element of odd order
// primed, a product of elements with both signs), sets Magnetic_Error (with
// the message of Symm_Error for the first).
void Build_Shubnikov_Group(std::string_view symbol, Shubnikov_Group& shubnikov,
                           Magnetic_K_Symmetry& symmetry);

namespace detail {
// The same for the library's own use: the failure is returned and every
// error state left as it is.
Status Build_Shubnikov_Group(std::string_view symbol, Shubnikov_Group& shubnikov,
                             Magnetic_K_Symmetry& symmetry);
}  // namespace detail

// The space-group report of the group, with the Shubnikov symbol after its
// title and every operator with its symmetry-element symbol.
void Report_Shubnikov_Group(const Shubnikov_Group& shubnikov, std::ostream& out = std::cout);

}  // namespace orbelin::magnetic
