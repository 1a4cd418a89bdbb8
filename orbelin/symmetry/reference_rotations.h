#pragma once
// The reference rotations: the 24 proper rotations of m-3m and the 12 of
// 6/mmm, in the order of the general positions of P m -3 m and P 6/m m m,
// with the operator, element, label and magnetic-moment texts of the 48
// operations of the cubic list and the 24 of the hexagonal list; their search
// and the texts that name a rotation.
#include <string>

#include "orbelin/math/arrays.h"
#include "orbelin/math/error_state.h"
#include "orbelin/symmetry/reference_rotations_data.h"

namespace orbelin::symmetry {

// Signed number (+n, or -n for minus rotation n) of r among the reference
// rotations first..last (1-based); 0 with Symm_Error set when not found.
// Clears Symm_Error first.
int Search_Reference_Rotation(const Mat3I& r, int first, int last);
namespace detail {
// The same for the library's own use: the number in `found` (0 when not
// found, with the message in the status); Symm_Error is left as it is.
Status Search_Reference_Rotation(const Mat3I& r, int first, int last, int& found);
}  // namespace detail

// The moment text (19 characters) of the rotation; Symm_Error on failure.
std::string Rotation_Moment_Text(const Mat3I& r);
// The element text (14 characters) of the rotation in the list of the axes
// of the group built last; Symm_Error on failure.
std::string Rotation_Element_Text(const Mat3I& r);
// The element text, " -> " and the label (21 characters).
std::string Rotation_Element_Label_Text(const Mat3I& r);

// One line "   2 ::   2 ( 0, 0, z) ::  h4 :: -x,-y,z+1/2 :: {...}" (and with
// `magnetic` a second line with the moment text and the phase), each line
// ended by a newline.
std::string Write_SymOp_Notations(int number, const Mat3I& r, const Vec3F& t, float phase,
                                  bool magnetic);

}  // namespace orbelin::symmetry
