#pragma once
// Lattice centring: the centring vectors of a lattice letter (which set the
// module's Current_Lattice), the lattice of a list of operators, the letter of
// a set of centring vectors, the symbol of a generator list, the lattice
// translation test and the multiplication table of a group.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orbelin/math/arrays.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::symmetry {

// Sets Current_Lattice for the letter of lat (the first character that is
// neither "-" nor a blank, either case).  For Z (or X) the given vectors follow
// the null vector; without them, or with more than the lattice can hold, the
// call fails.  Clears Symm_Error first.
void Lattice_Centring_Vectors(std::string_view lat);
void Lattice_Centring_Vectors(std::string_view lat, std::span<const Vec3F> vectors);

// Lattice, centrosymmetry and crystal system of n operators.  Outputs in
// order: crystal-system kind (1..7), centre code (0, 1, 2), lattice kind
// (1..8), the two-letter lattice symbol, the centre of symmetry and the
// lattice letter.  A non-empty `given` whose first character is not P names
// the lattice instead of the operators.
void Lattice_Type_From_Ops(int& kind_cs, int& centre_code, int& kind_lat, int n,
                           std::span<const Mat3I> rot, std::span<const Vec3F> tr,
                           std::string& lat_symbol, Vec3F& centre, std::string& letter,
                           std::string_view given = {});

// Closes the centring vectors under addition modulo 1 and names their lattice
// ("P" for none, "Z" for a non-conventional set).  vec is rewritten with the
// distinct non-null vectors of the closed set; n becomes their number.  The
// closed set is bounded by Lattice_State::capacity - 1 vectors; a larger set
// sets Symm_Error.
void Lattice_Letter_From_Vectors(int& n, std::vector<Vec3F>& vec, std::string& letter);

// The same routines for the library's own use: the failure is returned and
// Symm_Error left as it is (Current_Lattice is set as above).
namespace detail {
Status Lattice_Centring_Vectors(std::string_view lat);
Status Lattice_Centring_Vectors(std::string_view lat, std::span<const Vec3F> vectors);
Status Lattice_Type_From_Ops(int& kind_cs, int& centre_code, int& kind_lat, int n,
                             std::span<const Mat3I> rot, std::span<const Vec3F> tr,
                             std::string& lat_symbol, Vec3F& centre, std::string& letter,
                             std::string_view given = {});
Status Lattice_Letter_From_Vectors(int& n, std::vector<Vec3F>& vec, std::string& letter);
}  // namespace detail

// Compact symbol of a list of generator texts, e.g. "-C 2 ..." .
void Symbol_From_Generators(std::span<const std::string> gen, int ngen, std::string& symbol);

// True when v is an integer vector, or a centring vector of the letter plus an
// integer vector (tolerance Global_Tolerance per component).  Letters A B C I
// R F in either case; "Z" (upper case) uses Current_Lattice; others only
// integer vectors.
bool Is_Lattice_Translation(const Vec3F& v, std::string_view letter);

// Equal rotations and translations that differ by a lattice translation of
// the centring letter given (the rule of Is_Lattice_Translation).
bool Sym_Op_Equal_Mod_Lattice(const Sym_Operator& a, const Sym_Operator& b,
                              std::string_view lattice);

// Lattice letter (P A B C I R F) of a list of centring vectors, by the
// centring table of seitz.h (Centring_Kind_Near).
std::string Lattice_Symbol_From_Vectors(int n, std::span<const Vec3F> vectors);

// table[i][j] = k (1-based) when operator i after operator j equals operator k
// modulo the lattice.  Sets Symm_Error when a product matches no operator.
void Spg_Multiplication_Table(const Spg_Record& group, std::vector<std::vector<int>>& table,
                              bool full = false);

}  // namespace orbelin::symmetry
