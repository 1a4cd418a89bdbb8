#pragma once
// Levenberg-Marquardt minimisation of a sum of squares in the form of the
// published MINPACK algorithms (Moré, Garbow and Hillstrom, "User Guide for
// MINPACK-1", 1980; Moré, "The Levenberg-Marquardt algorithm: implementation
// and theory", 1978): the cores with an analytic and with a forward-
// difference Jacobian, the step bound and parameter search with its
// Givens-rotation solve, the QR factorisation with column pivoting and the
// forward-difference Jacobian, and the one-tolerance entries.
//
// Every routine is a template on the real type T (float or double); the
// machine constants epsmch and dwarf are those of T.  Matrices are held by
// columns with no leading-dimension argument: element (i, j) of an m x n
// matrix is a[i + j m].  Pivot orders hold 0-based column positions: column
// j of A P is column ipvt[j] of A.
//
// Termination codes (info): negative the model's stop value; 0 improper
// input; 1 both reductions of the sum of squares at most ftol; 2 relative
// change of x at most xtol; 3 both; 4 fvec orthogonal to the Jacobian's
// columns within gtol; 5 the evaluation limit reached; 6 ftol, 7 xtol,
// 8 gtol too small for any further progress; 9 (difference core only) fvec
// orthogonal to a difference Jacobian with a column of zeros, where the
// model did not change with a parameter: no convergence.
#include <functional>
#include <span>
#include <vector>

namespace orbelin::fitting {

// Model with Jacobian: iflag 1 fills fvec (m), iflag 2 fills fjac (m x n by
// columns), iflag 0 is a monitoring call; a negative iflag stops the run.
template <class T>
using LM_Der_Model = std::function<void(int m, int n, std::span<const T> x, std::span<T> fvec,
                                        std::span<T> fjac, int& iflag)>;
// Model of residuals only (iflag 1 and 2 both fill fvec; 0 monitors).
template <class T>
using LM_Dif_Model =
    std::function<void(int m, int n, std::span<const T> x, std::span<T> fvec, int& iflag)>;

// Euclidean norm of x[0..n-1] without destructive overflow or underflow.
template <class T>
T Euclidean_Norm(int n, std::span<const T> x);

// Householder QR factorisation of the m x n matrix a, with column pivoting
// when pivot is true.  On exit a holds R above the diagonal (rdiag its
// diagonal) and the Householder vectors on and below it; acnorm the column
// norms of a on entry.
template <class T>
void QR_Factor(int m, int n, std::span<T> a, bool pivot, std::span<int> ipvt, std::span<T> rdiag,
               std::span<T> acnorm);

// Least-squares solution x of A x = b, D x = 0 given A P = Q R (r: n x n,
// upper triangle R; its strict lower triangle receives S transposed), the
// diagonal of D and the first n elements of Q^T b; sdiag the diagonal of S,
// where P^T (A^T A + D D) P = S^T S.
template <class T>
void QR_Solve(int n, std::span<T> r, std::span<const int> ipvt, std::span<const T> diag,
              std::span<const T> qtb, std::span<T> x, std::span<T> sdiag);

// The Levenberg-Marquardt parameter par for the trust radius delta and the
// step x that solves A x = b, sqrt(par) D x = 0 (see QR_Solve).
template <class T>
void LM_Parameter(int n, std::span<T> r, std::span<const int> ipvt, std::span<const T> diag,
                  std::span<const T> qtb, T delta, T& par, std::span<T> x, std::span<T> sdiag);

// Forward-difference Jacobian of a residual model at x (fvec the residuals
// there): the step of x[j] is sqrt(max(epsfcn, epsmch)) max(|x[j]|, 1) and
// each column is divided by the step x[j] really took; each x[j] is restored
// after its column unless the model stops.
template <class T>
void Forward_Diff_Jacobian(const LM_Dif_Model<T>& model, int m, int n, std::span<T> x,
                           std::span<const T> fvec, std::span<T> fjac, int& iflag, T epsfcn);

// The core with an analytic Jacobian.  mode 1 takes the scale factors from
// the Jacobian's column norms (every other value is treated as 1).  On exit
// fjac holds R of the last factorisation in its upper n x n triangle
// (P^T J^T J P = R^T R) and ipvt its pivot order.
template <class T>
void LM_Der_Core(const LM_Der_Model<T>& model, int m, int n, std::span<T> x, std::span<T> fvec,
                 std::span<T> fjac, T ftol, T xtol, T gtol, int maxfev, int mode, T factor,
                 int nprint, int& info, int& nfev, int& njev, std::span<int> ipvt);

// The core with a forward-difference Jacobian (nfev counts every model
// call with iflag 1 or 2, the differences included).
template <class T>
void LM_Dif_Core(const LM_Dif_Model<T>& model, int m, int n, std::span<T> x, std::span<T> fvec,
                 T ftol, T xtol, T gtol, int maxfev, T epsfcn, int mode, T factor, int nprint,
                 int& info, int& nfev, std::span<T> fjac, std::span<int> ipvt);

// One-tolerance entries: ftol = xtol = tol, gtol 0, mode 1, factor 100 and
// at most 100 (n + 1) (analytic) or 200 (n + 1) (differences) evaluations; a
// core code 8 is returned as 4.
template <class T>
void LM_Der_Simple(const LM_Der_Model<T>& model, int m, int n, std::span<T> x, std::span<T> fvec,
                   std::span<T> fjac, T tol, int nprint, int& info, std::span<int> ipvt);
template <class T>
void LM_Dif_Simple(const LM_Dif_Model<T>& model, int m, int n, std::span<T> x, std::span<T> fvec,
                   T tol, int nprint, int& info, std::span<int> ipvt);

}  // namespace orbelin::fitting
