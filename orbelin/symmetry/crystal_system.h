#pragma once
// The crystal system of a list of rotations (or of operator texts) and the
// centring letter of a list of centring vectors.
#include <span>
#include <string>
#include <string_view>

#include "orbelin/math/arrays.h"

namespace orbelin::symmetry {

// Kind (1 triclinic .. 7 cubic) and family letter (a m o t h h c) of the
// rotations of a reduced operator list.  A rotation that is not
// crystallographic sets Symm_Error (" Axes rotation wrong") and leaves the
// outputs unwritten; Symm_Error is not cleared first.
void Crystal_System_From_Rotations(std::span<const Mat3I> rotations, int& kind, char& letter);

// The same for operator texts, each read with Parse_SymOp_Text.
void Crystal_System_From_Texts(std::span<const std::string> texts, int& kind, char& letter);

// "P", "A", "B", "C", "I", "R", "F" or "Z" of centring vectors given without
// the null vector, compared by their nearest twelfths (not reduced).
std::string Lattice_Letter_Of_Centrings(std::span<const Vec3F> vectors);

}  // namespace orbelin::symmetry
