#pragma once
// The orientation matrix UB (z1 = UB h, Busing & Levy) from two reflections
// or from a zone axis and one reflection of the zone, and the direct and
// reciprocal cells of a UB matrix with their report.
#include <array>
#include <iosfwd>
#include <string>

#include "orbelin/crystal/cell.h"
#include "orbelin/crystal/cell_reduction.h"
#include "orbelin/math/arrays.h"

namespace orbelin::instrument {

// UB = U B with U = T_phi T_c^T, T_c the triad of (B h1, B h2) and T_phi the
// triad of (u1, u2).  Code -1, and UB all zero, when either pair is
// collinear or holds a zero vector.
void UB_From_Vector_Pairs(const Mat3F& b, const Vec3F& h1, const Vec3F& h2, const Vec3F& u1,
                          const Vec3F& u2, Mat3F& ub, int& code);

// UB of a crystal in which h2 diffracts in the horizontal plane at crystal
// rotation omega and h1 at omega + alpha + theta1 - theta2 (alpha the angle
// between them).  ok false with the message on co-linear reflections or a
// failed triad; the message is " " on success.
void UB_From_Two_Reflections(float wave, const crystal::Cell_Type& cell, const Vec3F& h1,
                             const Vec3F& h2, float omega, Mat3F& ub, bool& ok,
                             std::string& message);

// The same with h measured at omega and the second reflection the shortest
// vector of the zone of axis zone.Zone_Axis (the second shortest when the
// first is parallel to h); zone receives the zone's two vectors.
void UB_From_Zone_And_Reflection(float wave, const crystal::Cell_Type& cell,
                                 crystal::Zone_Basis& zone, const Vec3F& h, float omega, Mat3F& ub,
                                 bool& ok, std::string& message);

// The direct (a, b, c, alpha, beta, gamma) and reciprocal cells of UB, from
// GR = UB^T UB.  A singular UB (no direct cell) gives code 1 and zero cells;
// otherwise code 0.  With a stream, the report of the cells, of UB^-1 and of
// the angles between the reciprocal and the diffractometer axes is written
// (an angle whose cosine is above 1 gets an error line and the value 0).
void Cell_from_UB(const Mat3F& ub, std::ostream* out = nullptr,
                  std::array<float, 6>* direct = nullptr,
                  std::array<float, 6>* reciprocal = nullptr, int* code = nullptr);

}  // namespace orbelin::instrument
