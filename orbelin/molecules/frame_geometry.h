#pragma once
// The Z-matrix geometry of one atom and the orthonormal frames it and the
// standard orientation of a molecule rest on.  The frame of three points:
// e1 from the origin point towards the axis point, e3 normal to their plane
// (e1 x (plane - origin)), e2 = e3 x e1 on the side of the plane point.
//
// When every atom placed so far lies on one line, a torsion about that line
// names no particular position (the molecule is the same turned about the
// line): the placement then takes the plane of the line and the coordinate
// axis least aligned with it, so that a line along x gives the xy plane with
// torsion 0 on +y.
#include <span>

#include "orbelin/math/arrays.h"

namespace orbelin::molecules::detail {

enum class Frame_Fault { none, coincident, collinear };

// Lengths and sines below this count as zero: the frame is then undefined.
inline constexpr float Frame_Tolerance = 1.0e-5f;

// e1 alone: coincident when the axis point lies on the origin.
Frame_Fault Frame_Axis(const Vec3F& origin, const Vec3F& axis, Vec3F& e1);
// The whole frame: coincident as above, collinear when the plane point lies
// on the line through the other two.
Frame_Fault Frame_Of_Points(const Vec3F& origin, const Vec3F& axis, const Vec3F& plane, Vec3F& e1,
                            Vec3F& e2, Vec3F& e3);
// e2 and e3 for a given e1, in the plane of e1 and the coordinate axis least
// aligned with it (the lower axis among equals).
void Frame_About_Axis(const Vec3F& e1, Vec3F& e2, Vec3F& e3);
// Every point within 1e-4 of the line through the first two distinct ones.
bool All_On_One_Line(std::span<const Vec3F> points);
// The angle a-b-c is within 0.06 degrees of 0 or 180 (or two points meet).
bool Nearly_On_One_Line(const Vec3F& a, const Vec3F& b, const Vec3F& c);

// The position at distance d from A with the bond angle X-A-B and the
// torsion X-A-B-C (degrees; positive towards e3 of the frame (A, B, C), the
// sign opposite to the IUPAC dihedral).  A position on the line A-B (bond
// angle 0 or 180) needs only the axis; with free_rotation a C on that line
// gives the frame of Frame_About_Axis instead of a fault.
Frame_Fault Place_Zmatrix_Atom(const Vec3F& zvalues, const Vec3F& a, const Vec3F& b, const Vec3F& c,
                               Vec3F& x, bool free_rotation = false);

// The Z-matrix values of x on the references a, b, c: distance |x - a|,
// bond angle x-a-b and torsion x-a-b-c (the sign of Vector_Angle_Cart: minus
// the IUPAC dihedral; -180 is given as 180).  Coincident when x or b lies on
// a.  A torsion with c on the line a-b, for x off that line, is 0 and
// reported as collinear; for x on the line it is 0 and no fault.
Frame_Fault Zmatrix_Values(const Vec3F& x, const Vec3F& a, const Vec3F& b, const Vec3F& c,
                           Vec3F& zvalues);
// Distance and bond angle alone.
Frame_Fault Distance_And_Angle(const Vec3F& x, const Vec3F& a, const Vec3F& b, float& distance,
                               float& angle);

}  // namespace orbelin::molecules::detail
