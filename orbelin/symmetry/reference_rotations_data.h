#pragma once
// The reference rotations as data: the 24 proper rotations of m-3m and the 12
// of 6/mmm, in the order of the general positions of P m -3 m and P 6/m m m,
// and the operator, element, label and magnetic-moment texts of the 48
// operations of the cubic list and the 24 of the hexagonal list (generated
// into reference_rotations_data.cpp).
#include <array>
#include <string_view>

#include "orbelin/math/arrays.h"

namespace orbelin::symmetry {

// Texts of one operation of a reference list.
struct Operation_Notation {
  std::string_view Operator;  // "( x, y, z)" (10) or "( x  ,   y, z)" (14)
  std::string_view Element;   // 14: "  2 ( 0, 0, z)"
  std::string_view Label;     // 3: " h4"
  std::string_view Moment;    // 19: "(-Mx,-My, Mz)      "
};

// Rotations 1..36 at index 0..35: 1-24 cubic, 25-36 hexagonal.
extern const std::array<Mat3I, 36> Reference_Rotations;
// Operation k (1..48) at index k-1; k > 24 is minus rotation k-24.
extern const std::array<Operation_Notation, 48> Cubic_Operation_Notations;
// Operation k (1..24) at index k-1: rotation 24+k, or minus rotation 12+k.
extern const std::array<Operation_Notation, 24> Hexagonal_Operation_Notations;

}  // namespace orbelin::symmetry
