#pragma once
// Reading a space-group symbol in Hall's notation into the reduced operators
// of its group.  All symmetry arithmetic is exact, in the integer form of
// seitz.h (translations in 24ths of the cell edges).
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "orbelin/math/arrays.h"
#include "orbelin/symmetry/seitz.h"

namespace orbelin::symmetry {

// Reads the Hall symbol (its first 16 characters, any case) into the reduced
// operators of its group: one per coset of the centring translations, without
// the products with the centre of symmetry.  Outputs, in order: crystal-system
// kind (1..7), centrosymmetry code (0 centric off the origin, 1 acentric,
// 2 centric at the origin), lattice code (1..7 for P A B C I R F), number of
// operators, their rotations and translations (room for 24 each), the
// two-letter lattice symbol, the centre of symmetry, and the number of matrix
// symbols read.  Sets Current_Lattice on success; a failure sets Symm_Error.
void Operators_From_Hall(int& crystal_system, int& centre_code, int& lattice_code, int& count,
                         std::span<Mat3I> rot, std::span<Vec3F> tr,
                         std::string& lattice_symbol, Vec3F& centre, int& rotation_parts,
                         std::string_view symbol);

// The group of a Hall symbol in exact form: the reduced operators (identity
// first, at most 24), the centrosymmetry code, the translation of the
// inversion (twice the centre, in 24ths), the lattice kind (1..7) and letter
// and the number of matrix symbols read.
struct Hall_Group {
  int count = 0;
  std::array<Seitz_Operator, 24> ops{};
  int centre_code = 1;
  Vec3I inversion{};
  int lattice_kind = 0;
  char letter = ' ';
  int rotation_parts = 0;
};
// Reads the symbol as Operators_From_Hall does, without touching
// Current_Lattice; false (and Symm_Error set) when it does not read.
bool Read_Hall_Group(std::string_view symbol, Hall_Group& group);

namespace detail {
// The two readers for the library's own use: the failure is returned and
// Symm_Error left as it is (Operators_From_Hall still sets Current_Lattice).
Status Read_Hall_Group(std::string_view symbol, Hall_Group& group);
Status Operators_From_Hall(int& crystal_system, int& centre_code, int& lattice_code, int& count,
                           std::span<Mat3I> rot, std::span<Vec3F> tr,
                           std::string& lattice_symbol, Vec3F& centre, int& rotation_parts,
                           std::string_view symbol);
}  // namespace detail

}  // namespace orbelin::symmetry
