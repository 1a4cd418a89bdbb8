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
#include "orbelin/math/integer_vector.h"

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

inline Mat3I Negated(const Mat3I& r) {
  return {{{-r[0][0], -r[0][1], -r[0][2]}, {-r[1][0], -r[1][1], -r[1][2]}, {-r[2][0], -r[2][1], -r[2][2]}}};
}
// The smallest n in 1..6 with r^n the identity, 0 when there is none (the
// powers are formed in 64 bits and given up once an entry outgrows any
// rotation of finite order, so any matrix is safe).
int Rotation_Order(const Mat3I& r);
// r v for a translation in 24ths, not reduced.
inline Vec3I Rotate_24ths(const Mat3I& r, const Vec3I& v) {
  return {r[0][0] * v[0] + r[0][1] * v[1] + r[0][2] * v[2], r[1][0] * v[0] + r[1][1] * v[1] + r[1][2] * v[2],
          r[2][0] * v[0] + r[2][1] * v[1] + r[2][2] * v[2]};
}
// a after b (b applied first), translation reduced.
inline Seitz_Operator Seitz_Product(const Seitz_Operator& a, const Seitz_Operator& b) {
  const int b00 = b.rot[0][0], b01 = b.rot[0][1], b02 = b.rot[0][2];
  const int b10 = b.rot[1][0], b11 = b.rot[1][1], b12 = b.rot[1][2];
  const int b20 = b.rot[2][0], b21 = b.rot[2][1], b22 = b.rot[2][2];
  const int t0 = b.tr[0], t1 = b.tr[1], t2 = b.tr[2];
  Seitz_Operator p;
  for (int i = 0; i < 3; ++i) {
    const int x = a.rot[i][0], y = a.rot[i][1], z = a.rot[i][2];
    p.rot[i][0] = x * b00 + y * b10 + z * b20;
    p.rot[i][1] = x * b01 + y * b11 + z * b21;
    p.rot[i][2] = x * b02 + y * b12 + z * b22;
    p.tr[i] = Mod24(x * t0 + y * t1 + z * t2 + a.tr[i]);
  }
  return p;
}

// The identity operator.
inline constexpr Seitz_Operator Identity_Operator{Identity_Rotation, {0, 0, 0}};
// a after b with the translation as formed, ra tb + ta, not reduced: the
// lattice translation a product carries is kept (its phase against a
// propagation vector is not that of the reduced product).
Seitz_Operator Seitz_Product_Unreduced(const Seitz_Operator& a, const Seitz_Operator& b);
// The inverse, adj(rot) / det(rot) and -rot^-1 tr, the translation not
// reduced; the null operator (all entries 0) when det(rot) is 0.
Seitz_Operator Seitz_Inverse(const Seitz_Operator& a);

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
inline Vec3F Reduce_Into_Cell(const Vec3F& v) {
  return {math::Reduce_Unit(v[0]), math::Reduce_Unit(v[1]), math::Reduce_Unit(v[2])};
}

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
// True when u (24ths, reduced, not null) is one of lat's centring vectors.
bool Lattice_Vector_Of_Centring(const Vec3I& u, const Operator_Lattice& lat);
// True when t (24ths) is a lattice translation of lat.
inline bool Is_Lattice_Vector(const Vec3I& t, const Operator_Lattice& lat) {
  const Vec3I u = Mod24(t);
  if (u[0] == 0 && u[1] == 0 && u[2] == 0) return true;
  return lat.kind != 1 && Lattice_Vector_Of_Centring(u, lat);
}
// Equal rotations, entry by entry.
inline bool Same_Rotation(const Mat3I& a, const Mat3I& b) {
  return a[0][0] == b[0][0] && a[0][1] == b[0][1] && a[0][2] == b[0][2] && a[1][0] == b[1][0] && a[1][1] == b[1][1] &&
         a[1][2] == b[1][2] && a[2][0] == b[2][0] && a[2][1] == b[2][1] && a[2][2] == b[2][2];
}
// Equal rotations and translations that differ by a lattice translation.
inline bool Same_Coset(const Seitz_Operator& a, const Seitz_Operator& b, const Operator_Lattice& lat) {
  if (!Same_Rotation(a.rot, b.rot)) return false;
  return Is_Lattice_Vector({a.tr[0] - b.tr[0], a.tr[1] - b.tr[1], a.tr[2] - b.tr[2]}, lat);
}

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
// with it (keeping the first member of each pair, in place: entries past the
// new count are left as they were), and returns its translation through inv
// (true); otherwise returns false.
bool Split_Inversion(Operator_Table& table, Vec3I& inv);

}  // namespace orbelin::symmetry
