#pragma once
// Reading a Hermann-Mauguin space-group symbol ("P 21/c", "F d -3 m") into the
// reduced operators of its group, built from the symbol's symmetry directions.
#include <span>
#include <string>
#include <string_view>

#include "orbelin/math/arrays.h"
#include "orbelin/math/error_state.h"

namespace orbelin::symmetry {

// Outputs, in order: crystal-system kind (1..7), centre code (1 acentric,
// 2 centric with the inversion at the origin), lattice type (1..7 for
// P A B C I R F), number of reduced operators (1..24, the identity first),
// their rotations and translations (room for at least 24; translations in
// [0, 1)), and the two-letter lattice symbol.  The symbol is read in its first
// 20 characters after leading blanks, in any case.  Sets Current_Lattice; a
// malformed symbol sets Symm_Error.
void Generators_From_HM_Symbol(int& crystal_system, int& centre_code, int& lattice_type,
                               int& count, std::span<Mat3I> rot, std::span<Vec3F> tr,
                               std::string& lattice_symbol, std::string_view symbol);

namespace detail {
// The same for the library's own use: the failure is returned and
// Symm_Error left as it is.
Status Generators_From_HM_Symbol(int& crystal_system, int& centre_code, int& lattice_type,
                               int& count, std::span<Mat3I> rot, std::span<Vec3F> tr,
                               std::string& lattice_symbol, std::string_view symbol);
}  // namespace detail

// Brings translations 0..n-1 into [0, 1) and, when centre_code is given, sets
// it to 1 when no centre was shown (centre_flag true) and to 2 otherwise.
void Reduce_Translations(int n, bool centre_flag, std::span<Vec3F> tr,
                         int* centre_code = nullptr);

}  // namespace orbelin::symmetry
