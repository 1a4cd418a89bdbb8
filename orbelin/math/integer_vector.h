#pragma once
// Small stateless routines of the numerical module: integer arithmetic,
// coprime integer vectors over a table of the first 1000 primes, bisection in
// ascending arrays, positions of extreme elements, an overflow-safe Euclidean
// norm, reduction into the unit interval, metric lengths and products,
// triangular parts and traces of matrices, and the polar angle of a plane
// vector.  Only Factorial_Int reports through Math_Error (on overflow).
#include <array>
#include <cmath>
#include <complex>
#include <optional>
#include <span>
#include <vector>

#include "orbelin/math/arrays.h"

namespace orbelin::math {

// The first 1000 primes, 2 ... 7919.
extern const std::array<int, 1000> Prime_Table;

// |n|! as a 4-byte integer; 0, 1 and -1 give 1.  When |n|! does not fit in a
// 4-byte integer (|n| > 12) the result is 0 and Math_Error is set.
int Factorial_Int(int n);
int Gcd_Int(int a, int b);
// The larger of the two when the smaller is below 2.
int Lcm_Int(int a, int b);
// True when no prime up to the first one at or above bound (default: the
// largest |v[i]|) divides every component.
bool Coprime_Vector(std::span<const int> v, std::optional<int> bound = std::nullopt);
// w := v divided by the common factor of its components (signs kept);
// factor := that factor, 1 when nothing was removed.
void Reduce_Coprime_Vector(std::span<const int> v, std::span<int> w, int* factor = nullptr);

// Bisection in an ascending array x[0..n-1]: the position j with
// x[j] < v <= x[j+1]; 0 when v <= x[0], n-1 when v >= x[n-1].  n is cut to the
// size of x; an empty search gives -1.
int Locate_Sorted(std::span<const float> x, int n, float v);
int Locate_Sorted_All(std::span<const float> x, float v);
int Locate_Sorted_I(std::span<const int> x, int n, int v);
int Locate_Sorted_All_I(std::span<const int> x, int v);

// Position of the first largest (smallest) element; 0 for an empty vector.
// Not-a-number elements never win.
int Max_Index_I(std::span<const int> v);
int Max_Index_R(std::span<const float> v);
int Min_Index_I(std::span<const int> v);
int Min_Index_R(std::span<const float> v);

// Euclidean norm of x[0..n-1] without overflow or underflow of the squares.
float Norm_Safe(int n, std::span<const float> x);

// Every component reduced into [0, 1); Reduce_Unit for one value.
std::vector<float> Reduce_Unit_Interval(std::span<const float> v);
inline float Reduce_Unit(float x) {
  // The shift by 10 keeps the single-precision rounding of the usual range
  // (coordinates above -10); values below it are folded up by one more cell,
  // so every finite value lands in [0, 1).  Within the integer range the
  // truncation is the conversion to an integer and back (the same number).
  const float w = x + 10.0f;
  const float whole = std::fabs(w) < 2147483648.0f ? static_cast<float>(static_cast<int>(w)) : std::trunc(w);
  float f = w - whole;
  if (f < 0.0f) f += 1.0f;
  if (f >= 1.0f) f = 0.0f;
  return f;
}

// sqrt(v . (G v)) and u . (G v).  G is rows x cols with rows * cols equal to
// the squared size of the vectors; on a mismatch 1.1754944e-38 is returned.
float Metric_Norm_I(std::span<const int> v, const Matrix<float>& g);
float Metric_Norm_R(std::span<const float> v, const Matrix<float>& g);
float Metric_Dot_I(std::span<const int> u, std::span<const int> v, const Matrix<float>& g);
float Metric_Dot_R(std::span<const float> u, std::span<const float> v, const Matrix<float>& g);

// n x n matrices holding the upper (i <= j) or lower (i >= j) triangle of the
// leading block of a; zero elsewhere.
Matrix<float> Upper_Triangle_Part(const Matrix<float>& a, int n);
Matrix<int> Upper_Triangle_Part_I(const Matrix<int>& a, int n);
Matrix<float> Lower_Triangle_Part(const Matrix<float>& a, int n);
Matrix<int> Lower_Triangle_Part_I(const Matrix<int>& a, int n);

float Trace_R(const Matrix<float>& a);
int Trace_I(const Matrix<int>& a);
std::complex<float> Trace_C(const Matrix<std::complex<float>>& a);
float Trace_R(const Mat3F& a);
int Trace_I(const Mat3I& a);

// Angle of the plane vector (x, y) in (-pi, pi], in degrees when deg is true.
// Both components below 1e-5 in size give 0.
void Polar_Angle_2D(float y, float x, float& angle, bool deg = false);
void Polar_Angle_2D_Dp(double y, double x, double& angle, bool deg = false);

}  // namespace orbelin::math
