#pragma once
// Dense linear algebra in single precision: LU factorisation with implicit
// scaled partial pivoting, determinants, inversion, and the eigenvalues and
// eigenvectors of real symmetric and complex Hermitian matrices (Householder
// reduction to tridiagonal form, then QL iteration with implicit shifts).
//
// Matrices are orbelin::Matrix (0-based m(row, col)).  Where a routine takes an
// order n it works on the leading n x n block; where it takes none, n is the
// number of rows.  Pivot rows and index vectors hold 0-based positions.
// Only the diagonalisations and the QL routines touch Math_Error; singular
// matrices are reported through the caller's flag.
#include <span>
#include <vector>

#include "orbelin/math/arrays.h"

namespace orbelin::math {

// Replaces a (n x n, n = rows) by the LU factors of a row permutation of it:
// unit lower triangle below the diagonal, upper triangle on and above it.
// d = +1 or -1 by the parity of the interchanges; indx[j] = the row exchanged
// with row j at step j (indx is resized to n when given).  On a row of
// negligible scale a is left untouched; on a vanishing pivot that pivot is
// replaced by 1e-20 and the routine returns at once; both set singular.
void LU_Factorize(Matrix<float>& a, float& d, bool& singular, std::vector<int>* indx = nullptr);

// Determinant of the leading n x n block (0 when the factorisation is
// singular), formed through the logarithms of the pivots.
float Determinant_R(const Matrix<float>& a, int n);
// Determinant of the real embedding of the leading n x n block of a complex
// matrix: the square of the modulus of its determinant.
float Determinant_C(const Matrix<Complex>& a, int n);

// Real embedding of the leading n x n block of a complex matrix A = R + iI:
// the 2n x 2n matrix with the blocks (R, -I) over (I, R).  Its determinant is
// |det A| squared; for a Hermitian A it is symmetric and holds every
// eigenvalue of A twice, an eigenvector (u; v) giving u + iv.
Matrix<float> Real_Embedding(const Matrix<Complex>& a, int n);

// b = the inverse of a (n = rows of a); b is resized to n x n when smaller.
// When a is singular (a failed factorisation, or |det| <= 1e-36) singular is
// set and b holds the LU factors instead.  perm receives the pivot rows.
void Invert_Matrix_R(const Matrix<float>& a, Matrix<float>& b, bool& singular,
                     std::vector<int>* perm = nullptr);

// Eigenvalues (decreasing) of the leading n x n block of a symmetric matrix in
// e[0..n-1], and with v the eigenvectors in its columns (column i for e[i]).
// e is resized to n when shorter, v to n x n when smaller.  A matrix smaller
// than n x n sets Math_Error and leaves e zero.
void Diagonalize_SYMM(const Matrix<float>& a, int n, std::vector<float>& e,
                      Matrix<float>* v = nullptr);
// The same for a complex Hermitian matrix, through its real symmetric
// embedding of order 2n; v holds complex eigenvectors in columns, orthonormal
// also within a repeated eigenvalue.
void Diagonalize_HERM(const Matrix<Complex>& a, int n, std::vector<float>& e,
                      Matrix<Complex>* v = nullptr);

// Householder reduction of the symmetric n x n matrix a to tridiagonal form:
// diagonal d and sub-diagonal e (e[0] = 0, e[i] couples rows i-1 and i).
// The values form destroys a; the vectors form replaces it by the orthogonal
// matrix Q of the reduction.  d and e need n elements.
void Tridiagonalize_Values(Matrix<float>& a, int n, std::span<float> d, std::span<float> e);
void Tridiagonalize_Vectors(Matrix<float>& a, int n, std::span<float> d, std::span<float> e);

// QL iteration with implicit shifts on the tridiagonal form (d, e) left by the
// reductions: d receives the eigenvalues, unordered; e is destroyed.  TQLI2
// applies every rotation to the columns of z (n x n).  Both clear Math_Error
// and set it when one eigenvalue needs more than 40 iterations.
void TQLI1(std::span<float> d, std::span<float> e, int n);
void TQLI2(std::span<float> d, std::span<float> e, int n, Matrix<float>& z);

// Orders d[0..n-1] decreasing (the last of equal maxima is taken); with mode 1
// the columns of v are swapped alike.
void Eigen_Sort(std::span<float> d, Matrix<float>& v, int n, int mode);

// idx_out[0..n-1] = idx_in[0..n-1] reordered by ascending keys[idx_in[i]],
// stable.  Positions are 0-based indices into keys.
void Counting_Sort_Index(std::span<const int> keys, int n, std::span<const int> idx_in,
                         std::span<int> idx_out);

}  // namespace orbelin::math
