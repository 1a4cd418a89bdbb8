#pragma once
// The exact form of symmetry operators inside the space-group module: an
// integer rotation and a translation in whole 24ths of the cell edges, brought
// into 0..23 whenever it is formed (24ths hold the 1/2, 1/3, 1/4, 1/6 and 1/8
// of every conventional setting and of its doubled cells), and the one table
// of the centring vectors of the conventional lattices.
#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "orbelin/math/arrays.h"
#include "orbelin/math/error_state.h"

namespace orbelin::symmetry {

// Translations are counted in 1/24 of the cell edges.
inline constexpr int Translation_Unit = 24;

// t modulo 24, in 0..23.
constexpr int Mod24(int t) {
  const int r = t % Translation_Unit;
  return r < 0 ? r + Translation_Unit : r;
}
constexpr Vec3I Mod24(const Vec3I& t) { return {Mod24(t[0]), Mod24(t[1]), Mod24(t[2])}; }

// x -> rot x + tr / 24.
struct Seitz_Operator {
  Mat3I rot{};
  Vec3I tr{};
  friend bool operator==(const Seitz_Operator&, const Seitz_Operator&) = default;
};

inline constexpr Mat3I Identity_Rotation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
inline constexpr Mat3I Inversion_Rotation = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};

Mat3I Negated(const Mat3I& r);
// The smallest n in 1..6 with r^n the identity, 0 when there is none (the
// powers are formed in 64 bits and given up once an entry outgrows any
// rotation of finite order, so any matrix is safe).
int Rotation_Order(const Mat3I& r);
// a after b (b applied first), translation reduced.
Seitz_Operator Seitz_Product(const Seitz_Operator& a, const Seitz_Operator& b);
// r v for a translation in 24ths, not reduced.
Vec3I Rotate_24ths(const Mat3I& r, const Vec3I& v);

// The translation in whole 24ths, reduced into 0..23: false (out unchanged)
// when a component is not finite or lies farther than `tolerance` (in 24ths)
// from a whole number of 24ths.  The reduction happens before any integer
// is formed, so a component of any size is safe.
bool To_24ths(const Vec3F& t, Vec3I& out, float tolerance = 1.0e-3f);
// The nearest whole 24ths, reduced (0 for a component that is not finite).
Vec3I Nearest_24ths(const Vec3F& t);
// t / 24 as single reals, the nearest to the fractions (1/3 is 0.33333334).
Vec3F From_24ths(const Vec3I& t);
// Each component reduced into [0, 1) (the rule of Reduce_Unit_Interval).
Vec3F Reduce_Into_Cell(const Vec3F& v);

// Lattice kinds 1..8 are the letters P A B C I R F Z.
inline constexpr std::string_view Lattice_Kind_Letters = "PABCIRFZ";
// 1..7 for P A B C I R F in either case, 8 for Z; 0 for any other letter.
int Lattice_Kind_Of(char letter);
// The centring vectors after the null vector of the conventional kinds 1..7,
// in the order of the lattice table: A (0,1/2,1/2); B (1/2,0,1/2);
// C (1/2,1/2,0); I (1/2,1/2,1/2); R (2/3,1/3,1/3), (1/3,2/3,2/3);
// F (1/2,1/2,0), (1/2,0,1/2), (0,1/2,1/2).  Empty for P and other kinds.
std::span<const Vec3I> Centring_24ths(int kind);
// The same as single reals.
std::span<const Vec3F> Centring_Reals(int kind);
// The kind (2 A, 3 B, 4 C, 5 I, 6 R) whose centring vectors above hold v at
// its nearest twelfths of the cell edges (every conventional centring vector
// is a whole number of twelfths), 1 when v rounds to the null vector, 0 for
// any other v.  v is not reduced: (0,-1/2,1/2) is no A vector.  The F
// vectors are those of A, B and C.
int Centring_Kind_Near(const Vec3F& v);

// The lattice of a completion: a kind 1..8 and, for Z, its centring vectors
// in 24ths.
struct Operator_Lattice {
  int kind = 1;
  std::vector<Vec3I> centring;  // kind 8 only
};
// The centring vectors after the null vector of the lattice.
std::span<const Vec3I> Centring_Of(const Operator_Lattice& lat);
// True when t (24ths) is a lattice translation of lat.
bool Is_Lattice_Vector(const Vec3I& t, const Operator_Lattice& lat);
// Equal rotations and translations that differ by a lattice translation.
bool Same_Coset(const Seitz_Operator& a, const Seitz_Operator& b, const Operator_Lattice& lat);

// Working table of a completion.  A group of operators counted modulo the
// lattice never has more than 48 members; the reduced set, once the
// inversion is taken out, never more than 24.
struct Operator_Table {
  static constexpr int capacity = 48;
  std::array<Seitz_Operator, capacity> op{};
  int count = 0;
};

// The representative of a translation modulo a conventional centring that
// the Hall tables use: at most one centring vector is subtracted (A: y and z
// at least 1/2; R: (1/3,2/3,2/3) or (2/3,1/3,1/3) where they fit; F: the
// first of A, B, C that fits); for Z the representative of smallest
// component sum.
Vec3I Reduce_Centring(Vec3I t, const Operator_Lattice& lat);

// Completes entries 1.. of the table (entry 0 the identity) into the group
// they generate modulo the lattice: powers of each generator, then products
// in passes until none is new.  An overflow fails with the message given
// (the closure appends the count when `closure_count`).  The rotations must
// have finite orders up to 6; generators that still give an infinite group
// overflow the table (a member whose entries grow beyond those of any finite
// group counts as the overflow).
Status Complete_Operator_Table(Operator_Table& table, const Operator_Lattice& lat,
                               std::string_view powers_message, std::string_view closure_message,
                               bool closure_count);

// When the completed table holds an inversion, removes it and every product
// with it (keeping the first member of each pair), and returns its
// translation through inv (true); otherwise returns false.
bool Split_Inversion(Operator_Table& table, Vec3I& inv);

}  // namespace orbelin::symmetry
