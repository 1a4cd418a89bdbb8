#pragma once
// Symmetry-element symbols of operators ("2 (0,0,1/2) 1/4,0,z", "c x,0,z",
// "-3+ x,x,x; 0,0,0"), the location texts they are made of, the product of
// two operator texts and the site-symmetry codes of distance listings.
#include <string>
#include <string_view>

#include "orbelin/math/arrays.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::symmetry {

// The element of the operator (R, t): kind, sense, screw or glide part and
// location.  Blank for a matrix that is no crystallographic rotation.
// Clears Symm_Error.
std::string Symmetry_Element_Symbol(const Mat3I& rot, const Vec3F& tr);
inline std::string Operator_Element_Symbol(const Sym_Operator& op) {
  return Symmetry_Element_Symbol(op.Rot, op.Tr);
}
namespace detail {
// The same, for the library's own use: Symm_Error is left as it is.
std::string Symmetry_Element_Symbol(const Mat3I& rot, const Vec3F& tr);
}  // namespace detail
// The symbol of an operator text read with Parse_SymOp_Text.
std::string SymOp_Text_To_Symbol(std::string_view text);

// Location "x,x,x", "1/4,0,z" of a point x0, multipliers m and 1-based
// free-parameter indices f (0 for a fixed component).
std::string Element_Location_Text(const Vec3F& x0, const Vec3F& m, const Vec3I& f);

// The text of operator 1 applied after operator 2; translations reduced into
// [0, 1) unless reduce is false.
std::string SymOp_Text_Product(std::string_view text1, std::string_view text2, bool reduce = true);

// "_2", "_2.565" for operator n and lattice translation t; blank for the
// identity without translation and for n <= 0.
std::string Site_Symmetry_Code(int n, const Vec3F& t);

}  // namespace orbelin::symmetry
