#pragma once
// Reading a space-group symbol in Hall's notation into the reduced operators of
// its group, and the completion of a set of generators into a group that the
// Hall reader and the reduction of operator lists share.  All symmetry
// arithmetic is exact, in integer twelfths of a lattice translation.
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orbelin/math/arrays.h"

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

namespace detail {

// An operator in twelfths: translation components reduced into 0..11.
struct Seitz12 {
  Mat3I rot{};
  Vec3I tr{};
};

// The lattice of a completion: a kind 1..8 (P A B C I R F Z) and, for Z, the
// centring vectors in twelfths.
struct Lattice12 {
  int kind = 1;
  std::vector<Vec3I> centring;  // used for kind 8 only
};

// Working table of a completion.  A group of operators counted modulo the
// lattice never has more than 48 members; the reduced set, once the inversion
// is taken out, never more than 24.
struct Operator_Table {
  static constexpr int capacity = 48;
  std::array<Seitz12, capacity> op{};
  int count = 0;
};

Seitz12 Product12(const Seitz12& a, const Seitz12& b);
// Reduces every translation component into 0..11.
Vec3I Mod12(Vec3I t);
// True when the two operators have equal rotations and translations that
// differ by a lattice translation.
bool Same_Coset(const Seitz12& a, const Seitz12& b, const Lattice12& lat);

// Completes entries 1.. of the table (entry 0 the identity) into the group
// they generate modulo the lattice: powers of each generator, then products
// in passes until none is new.  An overflow sets Symm_Error with the message
// given (the closure adds the count) and returns false.
bool Complete_Operator_Table(Operator_Table& table, const Lattice12& lat,
                             std::string_view powers_message, std::string_view closure_message,
                             bool closure_count);

// When the completed table holds an inversion, removes it and every product
// with it (keeping the first member of each pair), and returns its
// translation through inv (true); otherwise returns false.
bool Split_Inversion(Operator_Table& table, const Lattice12& lat, Vec3I& inv);

// True when t (twelfths) is a lattice translation of lat.
bool Is_Lattice_Vector12(const Vec3I& t, const Lattice12& lat);

}  // namespace detail

}  // namespace orbelin::symmetry
