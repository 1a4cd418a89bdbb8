#pragma once
// Changes of a built space group to the settings of the conventions "ML",
// "KO", "BC" and "ZA" of the setting-transformation table and back to the
// standard setting "IT"; the inverse of a setting operator; and the text of a
// change of cell written as new axes and origin.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orbelin/math/arrays.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::symmetry {

// Re-expresses spg, given in the setting of convention `from`, in that of
// `to` (codes "IT", "ML", "KO", "BC", "ZA", either case).  The change is
// exact: the transformations are inverted as rational matrices, operators
// are conjugated with them, and the centring vectors are carried over and
// completed, so a change to a primitive cell of a centred group drops its
// centring and the change back restores it.  The operators, their texts,
// the lattice fields, the centre of symmetry and the setting text
// ("Changed from IT to BC") change; everything else keeps its value.
// `table_text` receives the table's text of the last convention read and
// `inverse_text` the operator text of the change back.  A blank or unknown
// code, a number outside 1-230, a table text that cannot be read, or a
// setting whose cell edges are not lattice translations of the group set
// Symm_Error and leave spg unchanged.  Clears Symm_Error first.
void Setting_Change_Conv(std::string_view from, std::string_view to, Spg_Record& spg,
                         std::string& table_text, std::string& inverse_text);

// The exact inverse of the setting operator x -> rot x + tr: inv_rot is the
// real inverse of rot and inv_tr = -inv_rot tr.  A singular rot sets
// Symm_Error ("Inversion Matrix Failed") and gives zero outputs.  Clears
// Symm_Error first.
void Invert_Setting_Operator(const Mat3I& rot, const Vec3F& tr, Mat3F& inv_rot, Vec3F& inv_tr);

// "a'=a+b, b'=-a+b, c'=c  -> Origin: (0,0,1/2)": by default row i of m holds
// new axis i; with a convention beginning with "IT" or "it", column i does.
std::string Transformation_Text(const Mat3F& m, const Vec3F& origin,
                                std::string_view convention = {});

// Each component reduced into [0, 1) as y - trunc(y) with y = x + 10, the
// shift that keeps the single-precision rounding of coordinates above -10.
Vec3F Reduce_Setting_Vector(const Vec3F& v);

// The translation of the operator x -> rot x + tr in the cell of the change
// x = P x' + origin, with pinv = P^-1: pinv (tr + (rot - I) origin), reduced
// by Reduce_Setting_Vector.
Vec3F Setting_Translation(const Mat3F& pinv, const Mat3I& rot, const Vec3F& tr,
                          const Vec3F& origin);

// Candidate centring translations of the cell of a change with pinv = P^-1:
// the group's centring vectors after the first and the old cell edges, in
// the new cell and reduced (vectors whose components sum below 2e-4 left
// out).  They generate every lattice translation the new cell holds, so
// their closure under addition (Lattice_Letter_From_Vectors) is the new
// centring.  `out` receives them; false, without a search, when the new cell
// would hold more lattice translations (|det| times those of the old cell)
// than a lattice can (Lattice_State::capacity).
bool Setting_Centring_Candidates(const Mat3F& pinv, const Spg_Record& spg, float det,
                                 std::vector<Vec3F>& out);

// The centre of symmetry of a group in a new setting from the translation u
// of its inversion there: at the origin (code 2, centre 0) when u is a
// lattice translation of the centring vectors given (null vector first),
// otherwise off the origin (code 0) at u / 2.  One rule for every setting
// change.
int Centre_From_Inversion(const Vec3F& u, std::span<const Vec3F> centring, Vec3F& centre);

}  // namespace orbelin::symmetry
