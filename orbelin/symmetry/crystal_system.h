#pragma once
// The crystal system of a list of rotations (or of operator texts) and the
// centring letter of a list of centring vectors.
#include <span>
#include <string>
#include <string_view>

#include "orbelin/math/arrays.h"
#include "orbelin/math/error_state.h"

namespace orbelin::symmetry {

// Kind (1 triclinic .. 7 cubic) and family letter (a m o t h h c) of the
// rotations of a reduced operator list.  A rotation that is not
// crystallographic sets Symm_Error (" Axes rotation wrong") and leaves the
// outputs unwritten; Symm_Error is not cleared first.
void Crystal_System_From_Rotations(std::span<const Mat3I> rotations, int& kind, char& letter);

// The same for operator texts, each read with Parse_SymOp_Text.
void Crystal_System_From_Texts(std::span<const std::string> texts, int& kind, char& letter);

namespace detail {
// The same for the library's own use: the failure is returned, Symm_Error is
// left as it is.
Status Crystal_System_From_Rotations(std::span<const Mat3I> rotations, int& kind, char& letter);
}  // namespace detail

// "P", "A", "B", "C", "I", "R", "F" or "Z" of centring vectors given without
// the null vector, by the centring table of seitz.h (Centring_Kind_Near).
std::string Lattice_Letter_Of_Centrings(std::span<const Vec3F> vectors);

}  // namespace orbelin::symmetry
