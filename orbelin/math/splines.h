#pragma once
// Single-precision curve tools: the interpolating cubic spline through
// tabulated points, a slope estimate from it at every point, a fixed-weight
// smoothing of an array, and equally spaced points on a plane segment.
//
// A spline is three arrays of n values: strictly increasing abscissae x, the
// ordinates y and the second derivatives y2 that the set-up routines produce.
// Nothing here keeps state or reports errors.
#include <array>
#include <span>

#include "orbelin/math/arrays.h"

namespace orbelin::math {

// An end slope above this means a natural end (zero second derivative there).
inline constexpr float Spline_Natural_Threshold = 1.0e30f;

// Second derivatives y2[0..n-1] of the cubic spline through (x, y) with the
// slopes yp1 at x[0] and ypn at x[n-1]; a slope above 1e30 gives a natural
// end (callers pass 9.9e32).  n = 1 gives y2 = 0; n <= 0 writes nothing.
void Spline_Setup(std::span<const float> x, std::span<const float> y, int n, float yp1, float ypn,
                  std::span<float> y2);
// The same with the end slopes of the first and the last interval.
void Spline_Setup_Secant(std::span<const float> x, std::span<const float> y, int n,
                         std::span<float> y2);

// Value of the spline at xv; outside [x[0], x[n-1]] the cubic of the first or
// the last interval is extrapolated.  n = 1 gives y[0], n <= 0 gives 0.
float Spline_Value(std::span<const float> x, std::span<const float> y, std::span<const float> y2,
                   int n, float xv);

// d[i] = (S(x[i] + h/2) - S(x[i] - h/2)) / h, h being the interval that starts
// at x[i] (the last interval at the last point).  n = 1 gives d = 0.
void Spline_Derivative(std::span<const float> x, std::span<const float> y, int n,
                       std::span<const float> y2, std::span<float> d);

// Smooths y[0..n-1] passes times in place with fixed weights (the point itself
// has weight 0).  Arrays of fewer than 6 points and passes <= 0 leave y
// unchanged.
void Smooth_Array(std::span<float> y, int n, int passes);
// The same on a working copy: the result goes to ys[0..n-1] and y is left
// unchanged.  Fewer than 6 points copy y into ys; passes <= 0 writes nothing.
void Smooth_Array(std::span<const float> y, int n, int passes, std::span<float> ys);

// pts(0, j), pts(1, j) = n equally spaced points from p1 to p2 (columns
// 0..n-1).  Every element of pts is first set to 0; nothing more is written
// when n <= 1 or the segment is not longer than 1e-4.  pts is resized to
// 2 x n when it is smaller.
void Points_On_Segment(const std::array<float, 2>& p1, const std::array<float, 2>& p2, int n,
                       Matrix<float>& pts);

}  // namespace orbelin::math
