#pragma once
// Two single-precision solvers that complete the dense linear algebra: the
// solution of a linear system from the LU factors left by LU_Factorize, and
// the in-place inversion of a square matrix by Gauss-Jordan elimination with
// full pivoting.
#include <span>

#include "orbelin/math/arrays.h"

namespace orbelin::math {

// Replaces b (at least n elements, n = rows of a) by the solution x of M x = b,
// M being the matrix whose LU factors a holds and indx the pivot rows
// (0-based) that LU_Factorize returned.  The forward pass skips the leading
// zeros of the permuted right-hand side.
void LU_Back_Substitute(const Matrix<float>& a, std::span<const int> indx, std::span<float> b);

// Replaces the leading n x n block of a by its inverse; elements outside the
// block are untouched.  A singular block (a zero pivot, or a pivot whose
// reciprocal overflows) sets Math_Error and leaves a unchanged.  Math_Error is
// cleared on entry.
void Gauss_Jordan_Invert(Matrix<float>& a, int n);

}  // namespace orbelin::math
