#pragma once
// Singular-value decomposition (Golub-Kahan-Reinsch) in double and single
// precision, the rank of a matrix built on it, and the tests of whether a
// vector is linearly dependent on the rows or columns of a matrix.
//
// Failures go to Math_Error; nothing here reads Global_Tolerance.  Values
// whose magnitude is at most the smallest normal number of the working
// precision count as zero.
#include <span>

#include "orbelin/math/arrays.h"

namespace orbelin::math {

// A (m x n) = U diag(W) V^T: U is left in a, the singular values (all >= 0,
// unsorted) in w, V (not transposed) in v.  w must hold n values and v be
// n x n, n being the columns of a; otherwise Math_Error is set and nothing is
// touched.  Math_Error is cleared on entry and set when a value does not
// converge within 500 iterations.
void SVDcmp_dp(Matrix<double>& a, std::span<double> w, Matrix<double>& v);
void SVDcmp_sp(Matrix<float>& a, std::span<float> w, Matrix<float>& v);

// Number of singular values of a strictly greater than tol; 0 when a has no
// columns or the decomposition fails.  a is unchanged.
int Matrix_Rank_dp(const Matrix<double>& a, double tol);
int Matrix_Rank_sp(const Matrix<float>& a, float tol);

// True when the vector a (its first na components) and the vectors of b (the
// nb x mb leading block) are linearly dependent.  When na equals mb the rows
// of the block are the vectors (this wins when na also equals nb), otherwise,
// when na equals nb, its columns.  The rank is taken in double precision with
// the tolerance 1e-6.  Math_Error is cleared on entry and set on a dimension
// error, which gives true.  The complex form tests dependence over the complex
// numbers.
bool Linear_DependentI(std::span<const int> a, int na, const Matrix<int>& b, int nb, int mb);
bool Linear_DependentR(std::span<const float> a, int na, const Matrix<float>& b, int nb, int mb);
bool Linear_DependentC(std::span<const Complex> a, int na, const Matrix<Complex>& b, int nb,
                       int mb);

// sqrt(x^2 + y^2) without overflow.
double Safe_Hypot_dp(double x, double y);
float Safe_Hypot_sp(float x, float y);

// The m x n matrix r(i, j) = x[i] y[j].
Matrix<double> Outer_Product_dp(std::span<const double> x, std::span<const double> y);
Matrix<float> Outer_Product_sp(std::span<const float> x, std::span<const float> y);

}  // namespace orbelin::math
