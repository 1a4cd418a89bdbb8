#pragma once
// Small linear systems with integer coefficients and real right-hand sides
// (three, two or one equation in three or two variables) that also describe
// the solution set of a singular system through free variables, the volume of
// a convex polyhedron around a centre, and the centre equidistant from a set
// of points.  All operations clear Math3D_Error on entry and report failures
// there; the systems compare with Tolerance_3D (algebra3d.h).
//
// Result of a linear system, per variable i (1-based variable numbers in ts):
//   ts[i] = 0      the variable is fixed at x[i] (t[i] = 0);
//   ts[i] = i + 1  the variable itself is free (x[i] = 0, t[i] = 1);
//   ts[i] = k      the variable equals x[i] + t[i] u(k), u(k) the free value of
//                  variable k.
// On entry x := 0, t := 1, ts := 0; after a failure they hold what was set
// before it.
#include <array>
#include <span>

#include "orbelin/math/algebra3d.h"
#include "orbelin/math/arrays.h"

namespace orbelin::math {

using Vec2F = std::array<float, 2>;
using Vec2I = std::array<int, 2>;
using Mat2I = std::array<std::array<int, 2>, 2>;
using Mat23I = std::array<std::array<int, 3>, 2>;

// A x = b.  A consistent singular system is described through free variables;
// a system without solution sets "Inconsistent system (3 x 3)".
void Solve_System3(const Mat3I& a, const Vec3F& b, Vec3F& x, Vec3F& t, Vec3I& ts);
// Two equations (rows of m) in three variables.
void Solve_System_2x3(const Mat23I& m, const Vec2F& b, Vec3F& x, Vec3F& t, Vec3I& ts);
void Solve_System_2x2(const Mat2I& n, const Vec2F& b, Vec2F& x, Vec2F& t, Vec2I& ts);
// a[0] x + a[1] y + a[2] z = d.
void Solve_System_1x3(const Vec3I& a, float d, Vec3F& x, Vec3F& t, Vec3I& ts);
// a[0] x + a[1] y = c.
void Solve_System_1x2(const Vec2I& a, float c, Vec2F& x, Vec2F& t, Vec2I& ts);

// Volume of the convex polyhedron of the first n vertices around centre; 0
// with a message when n < 4.
float Polyhedron_Volume(int n, std::span<const Vec3F> vertices, const Vec3F& centre);
// centre := the point equidistant from the first n points (the circumcentre
// for three, the least-squares sphere centre for more); mean := their mean.
// Both are 0 after a failure.
void Centre_And_Centroid(int n, std::span<const Vec3F> points, Vec3F& centre, Vec3F& mean);

}  // namespace orbelin::math
