#pragma once
// Cubic harmonics: the combinations of real spherical harmonics of one
// degree that the rotations of a cubic point group leave invariant, and the
// list of those a cubic point group allows.
//
// A harmonic is addressed by its degree l and an index j: for the degrees
// with two harmonics j = 1 selects the first and any other j the second.
#include <array>
#include <iosfwd>
#include <string_view>
#include <vector>

#include "orbelin/math/arrays.h"

namespace orbelin::reflections {

// K(l, j) of the direction of v; 0 for a degree without harmonics (1, 2, 5,
// 11, 13, 15, 17, 19, negative or above 20).
float Cubic_Harmonic(int l, int j, const Vec3F& v);
// The same at polar angles in degrees, for l <= 10 (0 above).
float Cubic_Harmonic_Angles(int l, int j, float theta, float phi);

// The harmonics (l, j) allowed by the cubic point group "23", "m3", "432",
// "-43m" or "m3m" (trailing blanks ignored), in lj[0..n-1], written as three
// lines on out when a stream is given.  Clears Harmonics_Error; another
// group text sets it and leaves lj and n unchanged.
void Cubic_Harmonic_Indices(std::string_view group, std::vector<std::array<int, 2>>& lj, int& n,
                            std::ostream* out = nullptr);

}  // namespace orbelin::reflections
